/*
 * Computes a floater's whole drift once and afterwards only looks up where it is. setCurrent steps
 * through the layer's velocities from the start time to the field's last time and stores a track
 * of points evenly spaced in time. Idle records the current time, and DrawLowRes lets placeNow
 * blend the two nearest track points into a place for the dot, with a tail behind it. The track
 * holds x and y as offsets from the floater's position, so the position must be set before
 * setCurrent. Until then the track is empty and nothing is drawn.
 */
#include "objects/currents/Floater.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectKeywords.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "objects/currents/Current.h"
#include "objects/currents/CurrentLayer.h"
#include "utilities/SmartValue.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Must stay the position of "tailLength" in FloaterAttributeNames; lower indices are passed on to
// Object.
constexpr int tailLengthAttribute = 9;

} // namespace

const char* const Floater::FloaterAttributeNames[] = {
    "wireframe", "visible", "clutMode", "useTextures", "isEditable", "respondToPress",
    "respondToPress2", "degradation", "hud", "tailLength"};

Floater::Floater() : Object(1, 0), tailLength(120), dt(0), layer(nullptr), currentTime(0)
{
    // Has to equal the number of names in the table.
    attributeCount = 10;
    attributeNames = FloaterAttributeNames;
}

Floater::~Floater() = default;

void Floater::registerType() { ObjectType<Floater>::registerAs("Floater", "floater", defaultContextMenu); }

ObjectRegistrationEntry* Floater::getRegistrationEntry() { return ObjectType<Floater>::entry(); }

int Floater::readFrom(std::FILE*) { return ObjectKeywords(*this).readSomething(); }

int Floater::getAttribute(SmartValue& value, int index)
{
    if (index != tailLengthAttribute) return Object::getAttribute(value, index);
    value.set(tailLength);
    return 0;
}

int Floater::setAttribute(SmartValue& value, int index)
{
    if (index != tailLengthAttribute) return Object::setAttribute(value, index);
    // A value that does not read as a number is refused with 1, and the old length stays.
    if (!value.readsAsNumber(true)) return 1;
    tailLength = value.asInteger();
    Current::redrawAll();
    return 0;
}

// Without a carrier the track is all zeros and the time span shrinks to the start time. A start
// after the field's last time gives a span that no time can meet, so the floater does not show.
void Floater::setCurrent(CurrentLayer* carrier, double startTime)
{
    layer = carrier;
    bbox.start = startTime;
    bbox.end = carrier ? carrier->getField().lastTime() : startTime;
    // Point i lies at start + i * dt, so the last point comes one dt before the end, and the
    // floater rests there for the remaining time.
    dt = (bbox.end - bbox.start) / trackLength;
    const double x = GetPosition(0), y = GetPosition(1);
    track.assign(trackLength, TrackPoint{0, 0, 0});
    if (!carrier) return;
    track[0][2] = carrier->getZ(static_cast<float>(y), static_cast<float>(x), startTime);
    double t = startTime + dt;
    for (int i = 1; i < trackLength; ++i) {
        const TrackPoint& from = track[static_cast<std::size_t>(i - 1)];
        TrackPoint& to = track[static_cast<std::size_t>(i)];
        double u = 0, v = 0;
        // Takes the velocity at the previous point and the new point's time. With dt = 60 and u =
        // 0.5 the floater moves 30 units. Off the grid the velocity is zero and it stays where it
        // is.
        carrier->getInterpolatedCurrent(x + from[0], y + from[1], t, u, v);
        to[0] = from[0] + dt * u;
        to[1] = from[1] + dt * v;
        // The third value is the level's height itself, not an offset like the first two.
        to[2] = carrier->getZ(static_cast<float>(y + to[1]), static_cast<float>(x + to[0]), t);
        t += dt;
    }
}

bool Floater::isShowing() const
{
    return !track.empty() && bbox.start <= currentTime && currentTime <= bbox.end;
}

// Blends the track points on either side of the current time: with dt = 60, 150 seconds after the
// start give q = 2.5, hence points 2 and 3 at half weight each. On false, place and index are left
// untouched.
bool Floater::placeNow(TrackPoint& place, int* index) const
{
    if (!isShowing()) return false;
    const int last = static_cast<int>(track.size()) - 1;
    // Without a time between track points the floater rests at its start.
    const double q = dt > 0 ? (currentTime - bbox.start) / dt : 0;
    const int i0 = std::min(last, std::max(0, static_cast<int>(std::floor(q))));
    const int i1 = std::min(last, std::max(0, static_cast<int>(std::ceil(q))));
    const double f = dt > 0 ? std::min(1.0, std::max(0.0, q - i0)) : 0;
    for (int k = 0; k < 3; ++k)
        place[static_cast<std::size_t>(k)] = track[static_cast<std::size_t>(i0)][static_cast<std::size_t>(k)] * (1 - f) +
            track[static_cast<std::size_t>(i1)][static_cast<std::size_t>(k)] * f;
    if (index) *index = i0;
    return true;
}

void Floater::Idle(double time)
{
    Object::Idle(time);
    currentTime = time;
    if (isShowing()) Current::redrawAll();
}

void Floater::DrawLowRes(float, const DrawContext& context)
{
    // The colour found is put back, and with it the material, which follows
    // the floater's colours while colours are tracked.
    DrawStateScope state(context);
    state.keepColour();
    TrackPoint place;
    int i0 = 0;
    if (placeNow(place, &i0)) {
        state.enable(GL_LINE_SMOOTH);
        state.enable(GL_POINT_SMOOTH);
        const int last = static_cast<int>(track.size()) - 1;
        const double q = dt > 0 ? (currentTime - bbox.start) / dt : 0;
        // The same fraction as in placeNow, applied to every tail point, so the tail slides along
        // smoothly and ends exactly at the dot.
        const double f = dt > 0 ? std::min(1.0, std::max(0.0, q - i0)) : 0;
        // The tail counts in track points: at point 200 a length of 120 starts it at point 80. A
        // length of zero or less leaves only the dot.
        const int first = std::max(0, i0 - tailLength);
        auto between = [&](int a) {
            const TrackPoint& p = track[static_cast<std::size_t>(a)];
            const TrackPoint& n = track[static_cast<std::size_t>(std::min(last, a + 1))];
            glVertex3d(p[0] * (1 - f) + n[0] * f, p[1] * (1 - f) + n[1] * f, p[2] * (1 - f) + n[2] * f);
        };
        state.pointSize(10);
        glColor3f(1, 0, 0);
        glBegin(GL_POINTS);
        glVertex3d(place[0], place[1], place[2]);
        glEnd();
        // Lets the smaller yellow dot and the tail's second line pass over what was drawn at the
        // same depth.
        state.depthFunc(GL_LEQUAL);
        state.pointSize(5);
        glColor3f(1, 1, 0);
        glBegin(GL_POINTS);
        glVertex3d(place[0], place[1], place[2]);
        glEnd();
        // A line needs two points, and this also keeps the division for w from being by zero.
        if (i0 > first) {
            state.lineWidth(5);
            glColor3f(1, 0, 0);
            glBegin(GL_LINE_STRIP);
            for (int a = first; a <= i0; ++a) between(a);
            glEnd();
            state.lineWidth(2.5f);
            glBegin(GL_LINE_STRIP);
            for (int a = first; a <= i0; ++a) {
                // Runs from 0 at the oldest point to 1 at the dot, fading the inner line from blue
                // to yellow over the wider red one.
                const float w = static_cast<float>(a - first) / static_cast<float>(i0 - first);
                glColor3f(w, w, 1 - w);
                between(a);
            }
            glEnd();
        }
    }
}
