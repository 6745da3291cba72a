#ifndef KYRX_NETCDF_LIBRARY_H
#define KYRX_NETCDF_LIBRARY_H

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

#include <netcdfcpp.h>

namespace kyrx {
namespace netcdf {

/// The one place that deals with the netCDF class interface's own error
/// handling. Left alone, that interface ends the process on the first
/// missing name; every call into it from this library runs while a Guard
/// is alive, so failures come back as results instead.
class Library {
public:
    /// Silent, non-fatal netCDF error mode for the guard's lifetime; the
    /// previous mode comes back when it goes.
    class Guard {
    public:
        Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        NcError error_;
    };

    /// Opens a file read-only, with one open of the file. A file that
    /// cannot be opened, and one with more dimensions or variables than the
    /// class interface can hold, give an NcFile whose is_valid() is false;
    /// a path that names no regular file (a named pipe, a device) gives
    /// none at all (null), after a message that names it.
    /// The NcFile is closed (under a Guard) when the last share goes.
    static boost::shared_ptr<NcFile> OpenReadOnly(const boost::filesystem::path& path);

    /// The n-th value (in file order, over all elements) of a numeric
    /// variable, read alone into a one-value block; null when it cannot be
    /// read. The class interface would read the whole variable for it.
    static NcValues* ReadValue(const NcFile& file, const NcVar& var, long n);

    /// The n-th value of a variable of one of the numeric types netCDF-4
    /// added (unsigned bytes, shorts and ints, 64-bit integers), converted
    /// to double by the library; false when it cannot be read.
    static bool ReadNumber(const NcFile& file, const NcVar& var, long n, double& value);
    /// The n-th value of the numeric attribute of that name of the variable
    /// with id holder (NC_GLOBAL for a global attribute), converted to
    /// double; false when there is none or it cannot be read.
    static bool ReadNumber(const NcFile& file, int holder, const char* name, long n, double& value);

    /// The n-th string of the netCDF-4 string attribute of that name of the
    /// variable with id holder (NC_GLOBAL for a global attribute); false
    /// when there is no such string or it cannot be read.
    static bool ReadString(const NcFile& file, int holder, const char* name, long n, std::string& text);

    /// Whether the type is netCDF-4's string type, which the class
    /// interface knows no values of.
    static bool IsStringType(NcType type);

    /// Whether values of this type can be held by the class interface's
    /// value blocks (the six classic types).
    static bool IsClassicType(NcType type);

    /// Whether the type is one of the numeric types netCDF-4 added, whose
    /// values only the library's own calls read.
    static bool IsNewerNumberType(NcType type);
};

} // namespace netcdf
} // namespace kyrx

#endif
