/*
 * Turns reported fixes into a predicted track and draws it. setInfo must come first: it stores a
 * fix, corrects it for current and records its changes against an older reference fix. inputs
 * gathers those values, courseAngle and predictedHeadingChange weigh them with the table row for k
 * seconds, and predictedTrack sums the steps that DrawLowRes draws.
 */
#include "objects/vessels/VesselPredictor.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/model/ObjectType.h"
#include "objects/vessels/BasicVessel.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Heading-change coefficients A0 to A4 and course coefficients B0 to B5
// of the model, for 1 to 10 seconds ahead.
const float A[VesselPredictor::steps][5] = {
    {0.077f, -0.038f, 0.042f, 0.736f, -0.155f}, {0.143f, -0.072f, 0.132f, 1.373f, -0.469f}, {0.175f, -0.081f, 0.247f, 1.932f, -0.759f}, {0.211f, -0.131f, 0.431f, 2.387f, -1.183f}, {0.276f, -0.245f, 0.662f, 2.777f, -1.574f}, {0.350f, -0.414f, 0.951f, 3.089f, -2.048f}, {0.420f, -0.571f, 1.225f, 3.375f, -2.454f}, {0.492f, -0.717f, 1.491f, 3.595f, -2.923f}, {0.585f, -0.893f, 1.763f, 3.782f, -3.345f}, {0.664f, -1.030f, 2.006f, 3.914f, -3.824f}};
const float B[VesselPredictor::steps][6] = {
    {-0.031f, 0.065f, -0.051f, 0.410f, 0.039f, 0.293f}, {-0.035f, 0.119f, -0.086f, 0.790f, 0.000f, 0.565f}, {-0.010f, 0.141f, -0.089f, 1.173f, -0.111f, 0.799f}, {0.042f, 0.129f, -0.052f, 1.548f, -0.300f, 0.992f}, {0.118f, 0.081f, 0.025f, 1.922f, -0.556f, 1.139f}, {0.214f, 0.001f, 0.142f, 2.281f, -0.885f, 1.243f}, {0.321f, -0.098f, 0.292f, 2.631f, -1.273f, 1.305f}, {0.428f, -0.200f, 0.467f, 2.937f, -1.718f, 1.340f}, {0.523f, -0.298f, 0.667f, 3.203f, -2.200f, 1.358f}, {0.610f, -0.409f, 0.896f, 3.417f, -2.708f, 1.367f}};

const float pi = 3.1415927f;
const float radiansPerDegree = 0.017453292f;

// A difference of angles wrapped once into -180..180.
float wrap180(float d)
{
    // Turning from 350 to 10 gives -340 and so 20. One wrap is enough only while the difference
    // stays within -540..540.
    if (d > 180.0f) return d - 360.0f;
    if (d < -180.0f) return d + 360.0f;
    return d;
}

} // namespace

VesselPredictor::VesselPredictor(BasicVessel* owner, int size)
    : Object(1, 513), gain(1.0f), fixes(static_cast<std::size_t>(std::max(size, 2))), newest(-1), reference(-1),
      ringSize(std::max(size, 2)), wrapped(false), drawing(false), vessel(owner), lookahead(steps), showRegular(0)
{
}

VesselPredictor::~VesselPredictor() = default;

Object* VesselPredictor::instantiate()
{
    return new VesselPredictor(nullptr, 40);
}

void VesselPredictor::registerType()
{
    ObjectType<VesselPredictor>::registerAs("VesselPredictor", "", defaultContextMenu, instantiate);
}

ObjectRegistrationEntry* VesselPredictor::getRegistrationEntry() { return ObjectType<VesselPredictor>::entry(); }

int VesselPredictor::setLookahead(int n)
{
    if (n >= 0) lookahead = std::min(n, static_cast<int>(steps));
    return lookahead;
}

int VesselPredictor::showRegularPredictors(int on)
{
    if (on >= 0) showRegular = on;
    return showRegular;
}

void VesselPredictor::setInfo(double time, float rudder, float heading, float course, float speed,
                              float currentDirection, float currentSpeed)
{
    if (newest == -1) {
        newest = 0;
    } else if (fixes[newest].time < time) {
        // Only a later time takes a new slot; the same or an earlier time overwrites the newest
        // fix. Once wrapped is set, every slot holds a fix.
        if (++newest == ringSize) {
            newest = 0;
            wrapped = true;
        }
    }
    Fix& fix = fixes[newest];
    fix.rudder = rudder;
    fix.heading = heading;
    fix.currentDirection = currentDirection;
    fix.currentSpeed = currentSpeed;
    fix.time = time;
    if (currentSpeed == 0.0f) {
        fix.course = course;
        fix.speed = speed;
    } else {
        // The track through the water: the ground track less the drift.
        const float c = course * pi / 180.0f, d = currentDirection * pi / 180.0f;
        // With ground course 90 at speed 5 and a current towards 0 at speed 5, e is 5 and n is -5:
        // course 135, speed about 7.07. Taking e first makes atan2 count clockwise from north.
        const float e = std::sin(c) * speed - std::sin(d) * currentSpeed;
        const float n = std::cos(c) * speed - std::cos(d) * currentSpeed;
        fix.course = std::atan2(e, n) * 180.0f / pi;
        fix.speed = std::sqrt(e * e + n * n);
    }
    if (!wrapped && newest <= 1) return;
    if (reference == -1) reference = 0;
    double remembered = fixes[reference].time;
    // Passes fixes more than a second old and stops at the newest at the latest. With fixes at 0,
    // 0.5, 1.0, 1.5 and 2.0, the last call passes 0 and 0.5 and stops at 1.0; the step back below
    // then picks 0.5.
    for (int guard = 0; guard < ringSize && time - fixes[reference].time > 1.0; ++guard) {
        remembered = fixes[reference].time;
        reference = (reference + 1) % ringSize;
    }
    if (remembered < time && time - remembered < 3.0) {
        // Before the ring wraps, slots beyond newest hold no fix, so stepping back from slot 0 is
        // refused then.
        const int back = reference == 0 ? ringSize - 1 : reference - 1;
        if (wrapped || back <= newest) reference = back;
    }
    const Fix& r = fixes[reference];
    fix.headingChange = wrap180(fix.heading - r.heading);
    fix.courseChange = wrap180(fix.course - r.course);
    // r.courseChange was taken when r was newest, so this is the change of a change, and
    // fix.courseChange must be set before it.
    fix.courseChangeRate = wrap180(fix.courseChange - r.courseChange);
    fix.referenceRudder = r.rudder;
}

// The rudder inputs are those at the reference's own reference (x0), at the reference (x1) and now
// (x2); without a reference the older two are 0. Callers must first check that a fix exists.
void VesselPredictor::inputs(float& x0, float& x1, float& x2, float& x3, float& x5) const
{
    const Fix& n = fixes[newest];
    const Fix* r = referenceFix();
    x0 = r ? r->referenceRudder : 0.0f;
    x1 = r ? r->rudder : 0.0f;
    x2 = n.rudder;
    x3 = n.headingChange;
    x5 = n.courseChange;
}

// Takes the rudder values as arguments so that the fan can put in fixed ones. The result is in
// degrees, before gain and drift. k must be 1 to steps, which the limit on lookahead ensures.
float VesselPredictor::courseAngle(int k, float x0, float x1, float x2) const
{
    float unused0, unused1, unused2, x3, x5;
    inputs(unused0, unused1, unused2, x3, x5);
    const float* b = B[k - 1];
    return b[4] + b[0] * x0 + b[1] * x1 + b[2] * x2 + b[3] * x3 + b[5] * x5;
}

float VesselPredictor::predictedHeadingChange(int k) const
{
    if (newest < 0 || k < 1 || k > steps) return 0.0f;
    float x0, x1, x2, x3, x5;
    inputs(x0, x1, x2, x3, x5);
    const float* a = A[k - 1];
    // For k = 10 with a heading change of 2 and all rudder inputs 0: -3.824 + 3.914 * 2 = 4.004
    // degrees.
    return a[4] + a[0] * x0 + a[1] * x1 + a[2] * x2 + a[3] * x3;
}

std::vector<kyrx::Point<double>> VesselPredictor::predictedTrack() const
{
    std::vector<kyrx::Point<double>> track;
    if (newest < 0 || fixes[newest].speed == 0.0f) return track;
    const Fix& n = fixes[newest];
    float x0, x1, x2, x3, x5;
    inputs(x0, x1, x2, x3, x5);
    const float drift = wrap180(n.course - n.heading);
    const float relative = (n.currentDirection - n.heading) * radiansPerDegree;
    // Heading 90 with a current towards 180 at speed 2 gives relative 90, so cx is 2 and cy 0: x
    // points to starboard, y ahead.
    const float cx = std::sin(relative) * n.currentSpeed, cy = std::cos(relative) * n.currentSpeed;
    float x = 0, y = 0;
    track.push_back(kyrx::Point<double>(0, 0, 0));
    for (int k = 1; k <= lookahead; ++k) {
        const float angle = (courseAngle(k, x0, x1, x2) * gain + drift) * radiansPerDegree;
        x += std::sin(angle) * n.speed + cx;
        y += std::cos(angle) * n.speed + cy;
        track.push_back(kyrx::Point<double>(x, y, 0));
    }
    return track;
}

void VesselPredictor::DrawLowRes(float, const DrawContext& context)
{
    // A call that comes back here while the outline is being drawn ends at once instead of
    // recursing. The speed test matches predictedTrack's, so track.back() below has a point.
    if (newest < 0 || drawing || fixes[newest].speed == 0.0f) return;
    const Fix& n = fixes[newest];
    const std::vector<kyrx::Point<double>> track = predictedTrack();
    const float drift = wrap180(n.course - n.heading);
    const float relative = (n.currentDirection - n.heading) * radiansPerDegree;
    const float cx = std::sin(relative) * n.currentSpeed, cy = std::cos(relative) * n.currentSpeed;

    DrawStateScope state(context);
    state.disable(GL_LIGHTING);
    state.enable(GL_BLEND);
    state.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor3f(0.9f, 0.9f, 0.5f);
    state.lineWidth(5);
    if (lookahead > 0) {
        glBegin(GL_LINE_STRIP);
        for (const kyrx::Point<double>& p : track) glVertex3d(p[0], p[1], p[2]);
        glEnd();
    }
    if (showRegular && lookahead > 0) {
        state.lineWidth(1);
        float x3, x5, unused;
        inputs(unused, unused, unused, x3, x5);
        const float rudders[5] = {-30, -15, 0, 15, 30};
        for (int i = 0; i < 5; ++i) {
            if (i % 2 == 0)
                glColor3f(0.7f, 0.7f, 0.9f);
            else
                glColor3f(0.9f, 0.7f, 0.7f);
            glBegin(GL_LINE_STRIP);
            glVertex3f(0, 0, 0);
            for (int k = 1; k <= lookahead; ++k) {
                const float r = rudders[i];
                const float angle = (courseAngle(k, r, r, r) * gain + drift) * radiansPerDegree;
                // Unlike predictedTrack this is no sum: point k lies k seconds out along the
                // single angle for k, so k = 3 uses row 3's angle for all three seconds.
                glVertex3f(k * (std::sin(angle) * n.speed + cx), k * (std::cos(angle) * n.speed + cy), 0);
            }
            glEnd();
        }
    }
    state.enable(GL_LIGHTING);
    state.lineWidth(1);
    if (vessel) {
        drawing = true;
        glPushMatrix();
        if (lookahead > 0) {
            const kyrx::Point<double>& end = track.back();
            glTranslated(end[0], end[1], 0);
            // OpenGL turns counter-clockwise for positive angles while headings grow clockwise,
            // hence the minus. Translating first makes the outline turn about the track's end.
            glRotatef(-predictedHeadingChange(lookahead), 0, 0, 1);
        }
        vessel->DrawAsFlatIcon(context, 0.6f, false);
        glPopMatrix();
        drawing = false;
    }
}
