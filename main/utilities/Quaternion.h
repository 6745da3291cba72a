#ifndef KYRX_UTILITIES_QUATERNION_H
#define KYRX_UTILITIES_QUATERNION_H

/// A double-precision quaternion w + xi + yj + zk, as the view manager uses
/// for the eye orientation.
class Quaternion {
public:
    Quaternion() : w(0.0), x(0.0), y(0.0), z(0.0) {}
    Quaternion(double w, double x, double y, double z) : w(w), x(x), y(y), z(z) {}
    /// The pure quaternion (0, x, y, z).
    Quaternion(double x, double y, double z) : w(0.0), x(x), y(y), z(z) {}

    void set(double w, double x, double y, double z);
    /// Rotation by the angle in degrees about the axis, used as given.
    void setDegreeAngleVector(double angle, double x, double y, double z);
    /// The same with the angle in radians.
    void setAngleVector(double angle, double x, double y, double z);

    /// The Hamilton product this × q.
    Quaternion operator*(const Quaternion& q) const;
    Quaternion operator+(const Quaternion& q) const;
    Quaternion Conjugate() const;
    /// this × p × this*.
    Quaternion Rotate(const Quaternion& p) const;
    /// Rotates the vector in place as the pure quaternion (0, v).
    void Rotate(float v[3]) const;

    void print() const;
    double getAngle() const;
    double getDegreeAngle() const;
    double getVectorX() const { return x; }
    double getVectorY() const { return y; }
    double getVectorZ() const { return z; }

    double w;
    double x;
    double y;
    double z;
};

#endif
