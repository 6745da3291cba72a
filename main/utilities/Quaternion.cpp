/*
 * Stores a rotation as the cosine of half its angle and the axis times the sine, and turns vectors
 * by multiplying from both sides with the quaternion and its conjugate. Nothing here normalizes,
 * so lengths are kept only for a unit quaternion, which takes an axis of unit length.
 */
#include "utilities/Quaternion.h"
#include "utilities/Report.h"

#include <cmath>

namespace {
const double pi = 3.141592653589793;
}

void Quaternion::set(double nw, double nx, double ny, double nz)
{
    w = nw;
    x = nx;
    y = ny;
    z = nz;
}

void Quaternion::setAngleVector(double angle, double ax, double ay, double az)
{
    // Half the angle, because Rotate applies the quaternion twice: 90 degrees about z gives w = z
    // = 0.7071, which turns (1, 0, 0) into (0, 1, 0).
    double h = angle / 2.0;
    double s = std::sin(h);
    set(std::cos(h), s * ax, s * ay, s * az);
}

void Quaternion::setDegreeAngleVector(double angle, double ax, double ay, double az)
{
    setAngleVector(angle * pi / 180.0, ax, ay, az);
}

Quaternion Quaternion::operator*(const Quaternion& q) const
{
    return Quaternion(w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                      w * q.y + y * q.w + z * q.x - x * q.z, w * q.z + z * q.w + x * q.y - y * q.x);
}

Quaternion Quaternion::operator+(const Quaternion& q) const
{
    return Quaternion(w + q.w, x + q.x, y + q.y, z + q.z);
}

Quaternion Quaternion::Conjugate() const
{
    return Quaternion(w, -x, -y, -z);
}

Quaternion Quaternion::Rotate(const Quaternion& p) const
{
    return *this * p * Conjugate();
}

void Quaternion::Rotate(float v[3]) const
{
    Quaternion r = Rotate(Quaternion(0.0, v[0], v[1], v[2]));
    v[0] = static_cast<float>(r.x);
    v[1] = static_cast<float>(r.y);
    v[2] = static_cast<float>(r.z);
}

void Quaternion::print() const
{
    ReportLine(Severity::Debug) << "Quaternion: " << w << " " << x << " " << y << " " << z;
}

double Quaternion::getAngle() const
{
    // Takes w to be a cosine, from -1 to 1.
    return 2.0 * std::acos(w);
}

double Quaternion::getDegreeAngle() const
{
    return getAngle() * 180.0 / pi;
}
