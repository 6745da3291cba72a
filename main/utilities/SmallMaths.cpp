/*
 * Small stateless helpers for angle and value interpolation, flag words, vectors and draining the
 * OpenGL error queue, each callable on its own.
 */
#include "utilities/SmallMaths.h"
#include "utilities/Report.h"

#include "kyrx/IsTrue.h"

#include <GL/gl.h>

#include <cctype>
#include <cmath>

// Moves a to within half a turn of b by whole turns, then blends linearly. For a = 350, b = 10, f
// = 0.5, a becomes -10 and the answer is 0, not 180.
double interpolateDegrees(double a, double b, double f)
{
    // Adding 360 to an infinity leaves it unchanged, so without this test the loops below could
    // run forever.
    if (std::isfinite(a) && std::isfinite(b)) {
        // Far apart, a takes its place in the turn beside b's.
        if (std::fabs(a - b) > 3600.0) a = b + (std::fmod(a, 360.0) - std::fmod(b, 360.0));
        while (a < b - 180.0) a += 360.0;
        while (a > b + 180.0) a -= 360.0;
    }
    return a + (b - a) * f;
}

double fewerTurns(double degrees)
{
    // The remainder keeps the sign of the angle: 3725 gives 125 and -3725 gives -125. Up to 3600
    // either way the angle is left alone.
    if (std::isfinite(degrees) && std::fabs(degrees) > 3600.0) return std::fmod(degrees, 360.0);
    return degrees;
}

double interpolateValues(double a, double b, double f)
{
    return a + (b - a) * f;
}

bool isTrue(const std::string& text)
{
    // The library's test trims white space first; here a blank at either
    // end makes the word no flag at all.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    if (!text.empty() && (blank(text.front()) || blank(text.back()))) return false;
    return kyrx::IsTrue(text);
}

bool isEven(int n)
{
    // Holds for negative numbers too, since an odd one leaves -1, which is not 0.
    return n % 2 == 0;
}

void scaledCross(const float a[3], const float b[3], float out[3])
{
    // All three components are computed before out is written, so out may be the same array as a
    // or b.
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    float length = std::sqrt(x * x + y * y + z * z);
    // Parallel or zero vectors have no normal; dividing by 1 gives the zero vector instead of NaN.
    if (length == 0.0f) length = 1.0f;
    out[0] = x / length;
    out[1] = y / length;
    out[2] = z / length;
}

bool getGlError()
{
    bool any = false;
    // Bounded, since without a context some drivers never stop answering.
    int guard = 64;
    for (GLenum code = glGetError(); code != GL_NO_ERROR && guard-- > 0; code = glGetError()) {
        any = true;
        switch (code) {
        case GL_INVALID_ENUM:
            reportError("GL_INVALID_ENUM");
            break;
        case GL_INVALID_VALUE:
            reportError("GL_INVALID_VALUE");
            break;
        case GL_INVALID_OPERATION:
            reportError("GL_INVALID_OPERATION");
            break;
        case GL_STACK_OVERFLOW:
            reportError("GL_STACK_OVERFLOW");
            break;
        case GL_STACK_UNDERFLOW:
            reportError("GL_STACK_UNDERFLOW");
            break;
        case GL_OUT_OF_MEMORY:
            reportError("GL_OUT_OF_MEMORY");
            break;
        default:
            ReportLine(Severity::Error) << "Unkown GL error: " << code;
        }
    }
    return any;
}
