#ifndef KYRX_UTILITIES_DECIMALDEGREES_H
#define KYRX_UTILITIES_DECIMALDEGREES_H

#include <string>

/// A latitude and a longitude with their degree, minute and second texts,
/// for example 45`30'00.00 N and 063`15'00.00 W (degrees shown, a blank as
/// separator).
class DecimalDegrees {
public:
    DecimalDegrees(double latitude, double longitude, const std::string& separator = " ",
                   bool withDegrees = true);

    double latitude;
    double longitude;
    std::string latitudeText;
    std::string longitudeText;
};

#endif
