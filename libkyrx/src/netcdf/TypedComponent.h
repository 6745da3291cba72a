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
    /// char, short, int, float or double.
    template <class T>
    bool Type() const;

    /// The n-th value converted to T (double, float or std::string) as the
    /// netCDF class interface converts it; fill values come back as that
    /// interface's fill value. The text of a char component is everything
    /// from the n-th character to the end (or to a NUL). Throws "Get failed"
    /// when n is not below NumVals(), the values cannot be read, or the type
    /// is one the classic interface cannot convert.
    template <class T>
    T As(int n) const;

protected:
    NcTypedComponent* component() const { return component_; }
    const boost::weak_ptr<NcFile>& file() const { return file_; }

private:
    NcTypedComponent* component_;
    boost::weak_ptr<NcFile> file_;
};

} // namespace netcdf
} // namespace kyrx

#endif
