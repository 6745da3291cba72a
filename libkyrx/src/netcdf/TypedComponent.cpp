#include "kyrx/netcdf/TypedComponent.h"

#include "kyrx/netcdf/Exception.h"
#include "kyrx/netcdf/Library.h"

#include <netcdf.h>

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace kyrx {
namespace netcdf {

namespace {

// The library's code of each type a value can be stored as; the class
// interface names the classic ones only, and hands the others out under
// their library code.
template <class T>
constexpr int typeCode()
{
    if constexpr (std::is_same<T, signed char>::value) return NC_BYTE;
    else if constexpr (std::is_same<T, char>::value) return NC_CHAR;
    else if constexpr (std::is_same<T, short>::value) return NC_SHORT;
    else if constexpr (std::is_same<T, int>::value) return NC_INT;
    else if constexpr (std::is_same<T, float>::value) return NC_FLOAT;
    else if constexpr (std::is_same<T, double>::value) return NC_DOUBLE;
    else if constexpr (std::is_same<T, unsigned char>::value) return NC_UBYTE;
    else if constexpr (std::is_same<T, unsigned short>::value) return NC_USHORT;
    else if constexpr (std::is_same<T, unsigned int>::value) return NC_UINT;
    else if constexpr (std::is_same<T, long long>::value) return NC_INT64;
    else {
        static_assert(std::is_same<T, unsigned long long>::value, "no netCDF type");
        return NC_UINT64;
    }
}

template <class T>
T convert(NcValues& values, long n, NcType type);

template <>
double convert<double>(NcValues& values, long n, NcType)
{
    return values.as_double(n);
}

template <>
float convert<float>(NcValues& values, long n, NcType)
{
    return values.as_float(n);
}

template <>
std::string convert<std::string>(NcValues& values, long n, NcType type)
{
    if (type == ncChar) {
        // The library's text of a char block copies the whole block's
        // length from position n on, which runs past the block's end; take
        // the same characters without doing so.
        const char* text = static_cast<const char*>(values.base()) + n;
        const std::size_t rest = static_cast<std::size_t>(values.num() - n);
        const void* nul = std::memchr(text, '\0', rest);
        return std::string(text, nul ? static_cast<const char*>(nul) - text : rest);
    }
    std::unique_ptr<char[]> text(values.as_string(n));
    return text ? std::string(text.get()) : std::string();
}

// A netCDF-4 string as the type asked for: text as it is; a string is no
// number.
template <class T>
T fromString(const std::string&)
{
    throw Exception("Get failed");
}

template <>
std::string fromString<std::string>(const std::string& text)
{
    return text;
}

// A value of a newer netCDF-4 numeric type, which the library read as a
// double, as the type asked for; such numbers have no text here.
template <class T>
T fromNumber(double value)
{
    return static_cast<T>(value);
}

template <>
std::string fromNumber<std::string>(double)
{
    throw Exception("Get failed");
}

} // namespace

TypedComponent::TypedComponent() : component_(nullptr), holder_(NC_GLOBAL) {}

TypedComponent::TypedComponent(NcTypedComponent* component, const boost::weak_ptr<NcFile>& file)
    : component_(component), file_(file), holder_(NC_GLOBAL)
{
}

TypedComponent::TypedComponent(NcTypedComponent* component, const boost::weak_ptr<NcFile>& file, int holder)
    : component_(component), file_(file), holder_(holder)
{
}

bool TypedComponent::IsValid() const
{
    const boost::shared_ptr<NcFile> file = file_.lock();
    if (!file || !component_)
        return false;
    Library::Guard guard;
    return component_->is_valid();
}

void TypedComponent::CheckValid() const
{
    if (!IsValid())
        throw Exception("Invalid Component");
}

std::string TypedComponent::Name() const
{
    CheckValid();
    Library::Guard guard;
    const char* name = component_->name();
    return name ? std::string(name) : std::string();
}

long TypedComponent::NumVals() const
{
    CheckValid();
    Library::Guard guard;
    return component_->num_vals();
}

template <class T>
bool TypedComponent::Type() const
{
    CheckValid();
    Library::Guard guard;
    return static_cast<int>(component_->type()) == typeCode<T>();
}

bool TypedComponent::IsText() const
{
    CheckValid();
    Library::Guard guard;
    const NcType type = component_->type();
    return type == ncChar || (Library::IsStringType(type) && !dynamic_cast<const NcVar*>(component_));
}

template <class T>
T TypedComponent::As(int n) const
{
    CheckValid();
    Library::Guard guard;
    const NcType type = component_->type();
    if (Library::IsStringType(type) && !dynamic_cast<const NcVar*>(component_))
        return fromString<T>(stringValue(n));
    // The class interface has no value block for the newer netCDF-4 types,
    // and converts without looking at the block's length.
    if (n < 0 || n >= component_->num_vals())
        throw Exception("Get failed");
    const NcVar* var = dynamic_cast<const NcVar*>(component_);
    const boost::shared_ptr<NcFile> file = file_.lock();
    if (Library::IsNewerNumberType(type)) {
        double value = 0;
        const bool read = file && (var ? Library::ReadNumber(*file, *var, n, value)
                                       : Library::ReadNumber(*file, holder_, component_->name(), n, value));
        if (!read)
            throw Exception("Get failed");
        return fromNumber<T>(value);
    }
    if (!Library::IsClassicType(type))
        throw Exception("Get failed");
    // A numeric variable's value is read alone; attributes and text come
    // whole, text because it runs from the n-th character to the end.
    long at = n;
    std::unique_ptr<NcValues> values;
    try {
        if (var && type != ncChar && file) {
            values.reset(Library::ReadValue(*file, *var, n));
            at = 0;
        } else {
            values.reset(component_->values());
        }
    } catch (const std::bad_alloc&) {
        throw Exception("Get failed");
    }
    if (!values || at >= values->num())
        throw Exception("Get failed");
    return convert<T>(*values, at, type);
}

std::string TypedComponent::stringValue(int n) const
{
    const boost::shared_ptr<NcFile> file = file_.lock();
    std::string text;
    if (!file || n < 0 || !Library::ReadString(*file, holder_, component_->name(), n, text))
        throw Exception("Get failed");
    return text;
}

template bool TypedComponent::Type<signed char>() const;
template bool TypedComponent::Type<char>() const;
template bool TypedComponent::Type<short>() const;
template bool TypedComponent::Type<int>() const;
template bool TypedComponent::Type<float>() const;
template bool TypedComponent::Type<double>() const;
template bool TypedComponent::Type<unsigned char>() const;
template bool TypedComponent::Type<unsigned short>() const;
template bool TypedComponent::Type<unsigned int>() const;
template bool TypedComponent::Type<long long>() const;
template bool TypedComponent::Type<unsigned long long>() const;

template double TypedComponent::As<double>(int) const;
template float TypedComponent::As<float>(int) const;
template std::string TypedComponent::As<std::string>(int) const;

} // namespace netcdf
} // namespace kyrx
