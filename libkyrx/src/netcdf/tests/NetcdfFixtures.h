#ifndef KYRX_NETCDF_TESTS_NETCDFFIXTURES_H
#define KYRX_NETCDF_TESTS_NETCDFFIXTURES_H

// netCDF files written from CDL text by ncgen into a private temporary
// folder, and the values ncdump prints for a variable.

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/TempFolder.h"

#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace kyrx_test {

class NetcdfFolder : public kyrx::test::TempFolder {
public:
    NetcdfFolder() : TempFolder("kyrx-netcdf") {}

    /// Writes the CDL text and turns it into a netCDF file of the given
    /// kind (ncgen -k); returns the file's path, "" when ncgen failed.
    std::string generate(const std::string& cdl, const std::string& name,
                         const std::string& kind = "classic") const
    {
        const std::string source = write(name + ".cdl", cdl).string();
        const std::string target = file(name);
        const std::string command = "ncgen -k " + kind + " -o '" + target + "' '" + source + "'";
        if (std::system(command.c_str()) != 0)
            return std::string();
        return target;
    }
};

/// The values ncdump prints for one variable, in file order; empty when
/// ncdump fails.
inline std::vector<double> ncdumpValues(const std::string& path, const std::string& variable)
{
    std::vector<double> values;
    const std::string command = "ncdump -v " + variable + " '" + path + "'";
    int status = 0;
    const std::string text = kyrx::test::commandOutput(command, &status);
    if (status != 0)
        return values;
    const size_t data = text.find("\ndata:");
    const size_t start = text.find(" " + variable + " =", data);
    if (data == std::string::npos || start == std::string::npos)
        return values;
    const size_t first = text.find('=', start) + 1;
    std::string list = text.substr(first, text.find(';', first) - first);
    for (char& c : list)
        if (c == ',')
            c = ' ';
    std::istringstream in(list);
    in.imbue(std::locale::classic());
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

} // namespace kyrx_test

#endif
