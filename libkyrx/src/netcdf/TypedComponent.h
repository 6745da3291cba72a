#ifndef KYRX_NETCDF_TYPEDCOMPONENT_H
#define KYRX_NETCDF_TYPEDCOMPONENT_H

#include <boost/weak_ptr.hpp>

#include <string>

class NcFile;
class NcTypedComponent;

namespace kyrx {
namespace netcdf {

/// What variables and attributes share: a name, a type and values. The
/// handle does not keep its file open; once the file closes it is invalid
/// and never touches the file again.
class TypedComponent {
public:
    /// An invalid component.
    TypedComponent();
    TypedComponent(NcTypedComponent* component, const boost::weak_ptr<NcFile>& file);
    /// An attribute of the variable with that id (NC_GLOBAL, -1, for a
    /// global attribute), which the library's own calls need to find it.
    TypedComponent(NcTypedComponent* component, const boost::weak_ptr<NcFile>& file, int holder);

    /// The file is still open, the component is set and the library finds
    /// it. Never throws.
    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    /// Throws "Invalid Component" unless valid.
    void CheckValid() const;

    std::string Name() const;
    /// All elements of a variable, or the length of an attribute.
    long NumVals() const;

    /// Whether the stored type is the netCDF type of T: signed char (byte),
    /// char, short, int, float or double, or one of the types netCDF-4
    /// added: unsigned char (ubyte), unsigned short, unsigned int, long long
    /// (int64) and unsigned long long (uint64).
    template <class T>
    bool Type() const;
    /// Whether the values are text: characters, or the strings of a
    /// netCDF-4 string attribute (ncgen's CDL `string`, netCDF4-python's
    /// setncattr_string), which read as text with As<std::string>.
    bool IsText() const;

    /// The n-th value converted to T (double, float or std::string) as the
    /// netCDF class interface converts it; fill values come back as that
    /// interface's fill value. Values of the numeric types netCDF-4 added
    /// are converted by the library itself (an unsigned value stays
    /// positive) and have no text. The text of a char component is
    /// everything from the n-th character to the end (or to a NUL); that of
    /// a string attribute its n-th string (to a NUL). Throws "Get failed"
    /// when n is not below NumVals(), the values cannot be read, or the type
    /// is one that cannot be converted to T.
    template <class T>
    T As(int n) const;

protected:
    NcTypedComponent* component() const { return component_; }
    /// The n-th string of a valid attribute whose values are netCDF-4
    /// strings; throws "Get failed" when there is none.
    std::string stringValue(int n) const;
    const boost::weak_ptr<NcFile>& file() const { return file_; }

private:
    NcTypedComponent* component_;
    boost::weak_ptr<NcFile> file_;
    int holder_;
};

} // namespace netcdf
} // namespace kyrx

#endif
