#include "objects/vessels/Tail.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/pose/PosableStateBase.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

typedef kyrx::Point<double> P;

P cross(const P& a, const P& b)
{
    return P(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

// The vector divided by its length; a vector shorter than 1e-5 stays.
P unit(const P& v)
{
    double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n < 1e-5) return v;
    return P(v[0] / n, v[1] / n, v[2] / n);
}

const double degreesPerRadian = 57.29577951308232;

// The sines and cosines of the ring's points, the first repeated at the
// end; one table for every wake.
struct RingTable {
    float sines[Tail::pointsPerRing + 1];
    float cosines[Tail::pointsPerRing + 1];
    RingTable()
    {
        const int n = Tail::pointsPerRing;
        for (int k = 0; k < n; ++k) {
            sines[k] = static_cast<float>(std::sin(k * 2.0 * M_PI / n));
            cosines[k] = static_cast<float>(std::cos(k * 2.0 * M_PI / n));
        }
        sines[n] = sines[0];
        cosines[n] = cosines[0];
    }
};

const RingTable& ringTable()
{
    static const RingTable table;
    return table;
}

} // namespace

Tail::Tail(int rings, float tubeRadius)
    : head(0), count(0), limit(std::max(rings, 2)), capacity(std::max(rings, 2)), radius(tubeRadius),
      ringlessSlot(-1), framesRoom(0), lastPosition(0, 0, 0), positionBefore(0, 0, 0), side(0, 0, 0)
{
}

std::array<float, 3> Tail::colorOfSegment(int k) const
{
    // Bands of three dimmed segments and three bright ones, fading from
    // pale yellow at the platform towards blue.
    const float fade = 1.0f - static_cast<float>(k) / capacity;
    const float dim = (k / 3) % 2 == 0 ? 0.7f : 1.0f;
    return {fade * dim, fade * dim, 0.8f * dim};
}

Tail::Frame Tail::frameOf(int slot) const
{
    if (slot >= framesRoom) return Frame{P(0, 0, 0), {0, 0, 0}, {0, 0, 0}};
    return frames[static_cast<std::size_t>(slot)];
}

Tail::Frame& Tail::frameAt(int slot)
{
    if (slot >= framesRoom) {
        // The slots fill from 0 until the buffer wraps: a short wake keeps
        // the first few frames, a longer one all it can hold.
        const int room = slot < firstFrames ? std::min(capacity, firstFrames) : capacity;
        std::unique_ptr<Frame[]> grown(new Frame[static_cast<std::size_t>(room)]());
        std::copy(frames.get(), frames.get() + framesRoom, grown.get());
        frames = std::move(grown);
        framesRoom = room;
    }
    return frames[static_cast<std::size_t>(slot)];
}

int Tail::slotBefore(int k) const
{
    return ((head - 1 - k) % capacity + capacity) % capacity;
}

bool Tail::ringlessSlotInUse() const
{
    if (ringlessSlot < 0 || count == 0) return false;
    int age = ((head - 1 - ringlessSlot) % capacity + capacity) % capacity;
    return age < count;
}

int Tail::segmentsToDraw() const
{
    return std::max(0, std::min(limit, count) - 2);
}

kyrx::Point<double> Tail::vertexOf(const Frame& frame, int j, short* normal) const
{
    float n[3];
    for (int i = 0; i < 3; ++i) {
        n[i] = ringTable().sines[j] * frame.side[i] + ringTable().cosines[j] * frame.up[i];
        if (normal) normal[i] = static_cast<short>(n[i] * 32767.0f);
    }
    const P& p = frame.position;
    return P(p[0] + radius * n[0], p[1] + radius * n[1], p[2] + radius * n[2]);
}

void Tail::buildRing(int slot)
{
    MadeRing& ring = (*made)[static_cast<std::size_t>(slot)];
    const Frame& frame = frames[static_cast<std::size_t>(slot)];
    for (int j = 0; j < pointsPerRing; ++j) ring.points[j] = vertexOf(frame, j, &ring.normals[3 * j]);
}

kyrx::Point<double> Tail::ringVertex(int k, int j) const
{
    return vertexOf(frameOf(slotBefore(k)), j);
}

void Tail::newPosition(const kyrx::Point<double>& p)
{
    if (p == lastPosition) {
        // A platform that stops shrinks its wake by a ring a repeat.
        if (count > 0) --count;
        return;
    }
    if (ringlessSlot == head) ringlessSlot = -1;
    if (count == 0) {
        lastPosition = p;
        ringlessSlot = head;
    } else {
        P direction;
        if (count == 1) {
            direction = p - lastPosition;
            side = P(direction[2], direction[0], direction[1]);
        } else {
            // The step over two positions, centred on the last; the side
            // keeps its direction so that the rings do not twist.
            direction = p - positionBefore;
        }
        const P up = unit(cross(direction, side));
        side = unit(cross(up, direction));
        Frame& frame = frameAt(head);
        frame.position = p;
        for (int i = 0; i < 3; ++i) {
            frame.side[i] = static_cast<float>(side[i]);
            frame.up[i] = static_cast<float>(up[i]);
        }
        // A slot whose ring the drawing has made keeps it up to date; the
        // drawing makes the others.
        if (made && static_cast<std::size_t>(head) < made->size()) buildRing(head);
        positionBefore = lastPosition;
        lastPosition = p;
    }
    count = std::min(count + 1, capacity);
    head = (head + 1) % capacity;
}

void Tail::truncateTailAt(int n)
{
    limit = n < 0 ? count : n;
}

float Tail::getAverageCourse(int n, PosableStateBase* pose)
{
    double pitch = 0, heading = 0;
    const float speed = motionMadeGood(n, pose ? &pitch : nullptr, pose ? &heading : nullptr);
    if (pose && speed > 0.0f) pose->setOrientation(pitch, heading, PoseMask::CurrentOrientation);
    return speed;
}

float Tail::motionMadeGood(int n, double* pitch, double* heading) const
{
    if (n >= capacity) n = capacity - 1;
    const int rings = count - (ringlessSlotInUse() ? 1 : 0);
    if (n < 1 || rings < 2) return 0.0f;
    // The reference is n positions back, or the oldest ring there is; the
    // motion is divided by the steps it really spans.
    const int steps = std::min(n, rings - 1);
    const P newest = ringVertex(0, 0), reference = ringVertex(steps, 0);
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = static_cast<float>(newest[i]) - static_cast<float>(reference[i]);
    const float speed = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / steps;
    const float horizontal = std::sqrt(d[0] * d[0] + d[1] * d[1]) / steps;
    if (pitch && heading && speed > 0.0f) {
        // The bearing and the climb of the motion: a platform going north
        // has course 0.
        *heading = std::atan2(d[0], d[1]) * degreesPerRadian;
        // A level motion (a flattened wake's) does not climb: its pitch is
        // the zero of its height, as atan2 answers it.
        const float climb = d[2] / steps;
        *pitch = (climb == 0.0f && horizontal > 0.0f ? climb : std::atan2(climb, horizontal)) * degreesPerRadian;
    }
    return speed;
}

void Tail::DrawIn(const DrawContext& context)
{
    const double r = context.viewScale();
    const P viewOrigin = context.referencePoint();
    if (!made) made = std::make_unique<std::vector<MadeRing>>();
    const std::size_t built = made->size();
    if (built < static_cast<std::size_t>(framesRoom)) {
        // Every slot with room for a frame gets the ring it makes, the
        // first time the wake is drawn and as the wake grows.
        made->resize(static_cast<std::size_t>(framesRoom));
        for (std::size_t slot = built; slot < made->size(); ++slot) buildRing(static_cast<int>(slot));
    }
    DrawStateScope state(context);
    state.shadeModel(GL_FLAT);
    glPushMatrix();
    state.lineWidth(2.0f);
    const int m = std::min(limit, count);
    auto vertex = [&viewOrigin](const P& p) {
        glVertex3f(static_cast<float>(p[0] - viewOrigin[0]), static_cast<float>(p[1] - viewOrigin[1]),
                   static_cast<float>(p[2] - viewOrigin[2]));
    };
    for (int k = 0; k < m - 2; ++k) {
        glColor3fv(colorOfSegment(k).data());
        const int s = slotBefore(k), t = slotBefore(k + 1);
        const P* later = (*made)[static_cast<std::size_t>(s)].points;
        const P* earlier = (*made)[static_cast<std::size_t>(t)].points;
        if (r <= 0.001) {
            glBegin(GL_LINES);
            vertex(earlier[0]);
            vertex(later[0]);
            glEnd();
            continue;
        }
        const short* laterNormals = (*made)[static_cast<std::size_t>(s)].normals;
        const short* earlierNormals = (*made)[static_cast<std::size_t>(t)].normals;
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= pointsPerRing; ++j) {
            const int i = j % pointsPerRing;
            glNormal3sv(&earlierNormals[3 * i]);
            vertex(earlier[i]);
            glNormal3sv(&laterNormals[3 * i]);
            vertex(later[i]);
        }
        glEnd();
    }
    glPopMatrix();
}
