/*
 * Keeps the latest swaths in a fixed set of slots that Add overwrites in turn, and draws them
 * relative to one origin. Both methods share current, the newest slot, and wrapped, which tells
 * Draw whether to go through the whole ring or only up to current.
 */
#include "objects/soundings/SwathBuffer.h"

#include "engine/draw/DrawStateScope.h"

#include "utilities/Report.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>

// A length below 1 becomes 1, so slot 0 exists for current to index.
SwathBuffer::SwathBuffer(const kyrx::Point<double>& at, int n)
    : swaths(static_cast<std::size_t>(std::max(n, 1))), current(0), length(std::max(n, 1)), wrapped(0),
      origin(static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2]))
{
    reportDebug("Creating SwathBuffer of length " + std::to_string(length));
}

void SwathBuffer::Add(const SwathType& swath)
{
    // The index moves before the write: the first of 100 slots filled is 1, and the 100th Add
    // wraps to slot 0.
    if (++current >= length) {
        current = 0;
        wrapped = 1;
    }
    SwathType& s = swaths[static_cast<std::size_t>(current)];
    // A negative count gives 0, and a count of 5 with 3 soundings gives 3.
    const std::size_t n = std::min<std::size_t>(std::max<short>(swath.pointCount, 0), swath.soundings.size());
    s.soundings.assign(swath.soundings.begin(), swath.soundings.begin() + static_cast<long>(n));
    s.pointCount = static_cast<short>(n);
    s.shipX = swath.shipX;
    s.shipY = swath.shipY;
    std::copy(swath.spare, swath.spare + 3, s.spare);
    s.shipZ = swath.shipZ;
}

void SwathBuffer::Draw(float, const DrawContext& context)
{
    // With current at 0, wrapped alone tells a full ring from an unused one.
    if (current == 0 && wrapped == 0) return;
    const int k = wrapped ? length : current + 1;
    glColor3f(1, 0, 0.5f);
    DrawStateScope state(context);
    state.disable(GL_LIGHTING);
    for (int i = 0; i < k; ++i) {
        glBegin(GL_POINTS);
        for (const kyrx::Point<float>& p : swaths[static_cast<std::size_t>(i)].soundings)
            glVertex3f(origin[0] + p[0], origin[1] + p[1], origin[2] + p[2]);
        glEnd();
    }
    const SwathType& newest = swaths[static_cast<std::size_t>(current)];
    // front() and back() need at least one sounding.
    if (!newest.soundings.empty()) {
        const kyrx::Point<float>& a = newest.soundings.front();
        const kyrx::Point<float>& b = newest.soundings.back();
        glBegin(GL_LINE_STRIP);
        glVertex3f(origin[0] + a[0], origin[1] + a[1], origin[2] + a[2]);
        glVertex3f(origin[0] + newest.shipX, origin[1] + newest.shipY, origin[2] + newest.shipZ);
        glVertex3f(origin[0] + b[0], origin[1] + b[1], origin[2] + b[2]);
        glEnd();
    }
}
