/*
 * Formats both angles once, on construction, as degrees, minutes, seconds and a hemisphere letter;
 * later changes to the numbers leave the texts alone.
 */
#include "utilities/DecimalDegrees.h"

#include "utilities/CLocale.h"

#include <cmath>
#include <cstdlib>

namespace {

std::string degreeText(double v, int degreeDigits, char positive, char negative,
                       const std::string& separator, bool withDegrees)
{
    // Truncates toward zero: -63.25 gives d -63 and f 0.25, so 15 minutes and 0 seconds.
    int d = static_cast<int>(v);
    float f = static_cast<float>(std::fabs(v - d));
    int minutes = static_cast<int>(f * 60.0f);
    float seconds = (f * 60.0f - static_cast<float>(minutes)) * 60.0f;
    std::string text;
    if (withDegrees) text += formatC("%0*d`", degreeDigits, std::abs(d));
    text += formatC("%02d'%05.2f", minutes, static_cast<double>(seconds));
    text += separator;
    // Tests v rather than d, as -0.5 truncates to 0 degrees; zero takes the positive letter.
    text += v < 0.0 ? negative : positive;
    return text;
}

} // namespace

DecimalDegrees::DecimalDegrees(double lat, double lon, const std::string& separator,
                               bool withDegrees)
    : latitude(lat), longitude(lon),
      latitudeText(degreeText(lat, 2, 'N', 'S', separator, withDegrees)),
      longitudeText(degreeText(lon, 3, 'E', 'W', separator, withDegrees))
{
}
