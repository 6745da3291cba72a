#ifndef KYRX_X3D_REPORTONCE_H
#define KYRX_X3D_REPORTONCE_H

#include <iostream>
#include <string>

namespace kyrx {

/// Writes a line about skipped model data to the error stream, the first
/// time only for one flag.
inline void ReportOnce(bool& reported, std::string const& message)
{
    if (reported)
        return;
    reported = true;
    std::cerr << message << std::endl;
}

} // namespace kyrx

#endif
