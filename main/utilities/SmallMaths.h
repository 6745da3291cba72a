#ifndef KYRX_UTILITIES_SMALLMATHS_H
#define KYRX_UTILITIES_SMALLMATHS_H

#include <string>

/// The angle (degrees) between a and b at fraction f along the shorter arc;
/// not reduced to any range. With an angle that is not finite the answer
/// is not a number or infinite.
double interpolateDegrees(double a, double b, double f);
/// An angle in degrees less whole turns when it is so large that taking
/// them off one at a time would never end (360 is lost in its rounding) or
/// take too long: its place in the turn is kept exactly. NaN and the
/// infinities come back as they are; a loop that wraps must not run on
/// them.
double fewerTurns(double degrees);
double interpolateValues(double a, double b, double f);
/// The text, lower-cased but not trimmed, is "true", "yes", "on", "1", "t"
/// or "y": kyrx::IsTrue of a text without blanks at its ends.
bool isTrue(const std::string& text);
bool isEven(int n);
/// out = a × b divided by its length.
void scaledCross(const float a[3], const float b[3], float out[3]);
/// Writes every pending OpenGL error's name to the error stream; answers
/// whether any was pending.
bool getGlError();

/// A grid coordinate (in cells) as a whole cell index, truncated toward
/// zero. Far, huge and infinite coordinates stop at ±4e18, which no grid
/// reaches and which leaves room for the index of a neighbouring cell; a
/// coordinate that is not a number gives the lowest index, so that it lies
/// off every grid.
inline long long cellIndex(double v)
{
    constexpr double farthest = 4.0e18;
    if (!(v > -farthest)) return -static_cast<long long>(farthest);
    if (!(v < farthest)) return static_cast<long long>(farthest);
    return static_cast<long long>(v);
}

#endif
