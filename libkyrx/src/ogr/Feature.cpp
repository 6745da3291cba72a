/*
 * Reads OGR features through shared handles. A lookup by name is turned into an index, by the
 * thread's FieldNameCache when one serves the layout and by OGR otherwise, and the resulting Field
 * carries the feature handle and that index. Values are read only after Field's bool test has
 * passed, so a missing, unset or null field gives an empty value. Definitions and geometries are
 * tied to the feature's handle, which keeps what they point into alive.
 */
#include "kyrx/ogr/Feature.h"

#include "kyrx/ogr/FieldNameCache.h"
#include "kyrx/ogr/GdalCompat.h"
#include "kyrx/ogr/SharedFromOgr.h"

#include <cpl_string.h>
#include <ogr_feature.h>

#include <limits>
#include <locale>
#include <sstream>

namespace kyrx {
namespace ogr {

namespace {

struct DestroyFeature {
    void operator()(OGRFeature* feature) const
    {
        if (feature)
            OGRFeature::DestroyFeature(feature);
    }
};

// The 64-bit integer types are folded into the plain ones first, so OFTInteger64 also reads
// "Integer".
std::string typeText(OGRFieldType type)
{
    switch (compat::classicFieldType(type)) {
    case OFTInteger:
        return "Integer";
    case OFTIntegerList:
        return "Integer List";
    case OFTReal:
        return "Double Precision floating point";
    case OFTRealList:
        return "List of doubles";
    case OFTString:
        return "String";
    case OFTStringList:
        return "String List";
    case OFTBinary:
        return "Raw Binary";
    case OFTDate:
        return "Date";
    case OFTTime:
        return "Time";
    case OFTDateTime:
        return "Date and Time";
    default:
        return "Unknown";
    }
}

Feature::Field::Definition fieldDefinition(const OGRFieldDefn* definition)
{
    if (!definition)
        return Feature::Field::Definition();
    return Feature::Field::Definition(definition->GetNameRef(), typeText(definition->GetType()));
}

// Joins the elements, each written by a "C"-locale stream set up by format.
template <class T, class Format>
std::string join(const T* values, int count, Format format)
{
    // With a count of 0 the values are never touched, so a null pointer is allowed then and the
    // result is empty. The values 1, 2, 3 give "1, 2, 3".
    std::ostringstream out;
    // Without this the global locale could put in grouping marks or a decimal comma, which would
    // blur with the separators.
    out.imbue(std::locale::classic());
    format(out);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out << ", ";
        out << values[i];
    }
    return out.str();
}

void plain(std::ostream&) {}

void roundTrip(std::ostream& out)
{
    // This is 17 significant digits for an IEEE double, enough to read the same value back; 0.1 is
    // written as 0.10000000000000001.
    out.precision(std::numeric_limits<double>::max_digits10);
}

} // namespace

Feature::Feature(OGRFeature* feature)
{
    if (feature)
        feature_.reset(feature, DestroyFeature());
}

int Feature::size() const
{
    return feature_ ? feature_->GetFieldCount() : 0;
}

Feature::Definition Feature::GetDefinition() const
{
    if (!feature_)
        return Definition();
    // The layout is handed out with the feature as its owner, so a Definition keeps the feature
    // alive.
    return Definition(make_shared_from_ogr(feature_->GetDefnRef(), feature_));
}

Feature::Field Feature::operator[](int index) const
{
    // The index is not checked here; Field tests it on use, so one out of range gives a field that
    // converts to false.
    return Field(feature_, index);
}

Feature::Field Feature::operator[](const std::string& name) const
{
    return (*this)[name.c_str()];
}

Feature::Field Feature::operator[](const char* name) const
{
    // Index -1 marks a field that does not exist, and Field's bool test rejects it.
    if (!feature_ || !name)
        return Field(feature_, -1);
    // The cache is matched by the address of the layout and only among those made on this thread.
    // Both ways give the same index, -1 for an unknown name.
    if (FieldNameCache* cache = FieldNameCache::of(feature_->GetDefnRef()))
        return Field(feature_, cache->indexOf(name));
    return Field(feature_, feature_->GetFieldIndex(name));
}

Feature::Field Feature::operator[](const FieldName& name) const
{
    if (!feature_)
        return Field(feature_, -1);
    if (FieldNameCache* cache = FieldNameCache::of(feature_->GetDefnRef()))
        return Field(feature_, cache->indexOf(name));
    return Field(feature_, feature_->GetFieldIndex(name.text()));
}

bool Feature::operator==(const Feature& other) const
{
    // Two empty handles are equal and an empty one never equals a held one. Otherwise OGR compares
    // the contents, so separate features can be equal.
    if (!feature_ || !other.feature_)
        return feature_ == other.feature_;
    return feature_->Equal(other.feature_.get()) != 0;
}

Geometry Feature::GetGeometry() const
{
    if (!feature_)
        return Geometry();
    return Geometry(feature_->GetGeometryRef(), feature_);
}

int Feature::Definition::size() const
{
    return definition_ ? definition_->GetFieldCount() : 0;
}

Feature::Field::Definition Feature::Definition::operator[](int index) const
{
    if (!definition_ || index < 0 || index >= definition_->GetFieldCount())
        return Field::Definition();
    return fieldDefinition(definition_->GetFieldDefn(index));
}

Feature::Field::Definition Feature::Definition::operator[](const std::string& name) const
{
    if (!definition_)
        return Field::Definition();
    // GetFieldIndex gives -1 for an unknown name, which the lookup by index turns into the
    // "Unknown" definition.
    return (*this)[definition_->GetFieldIndex(name.c_str())];
}

std::string Feature::Definition::GetName() const
{
    return definition_ ? definition_->GetName() : std::string();
}

Feature::Field::operator bool() const
{
    return feature_ && compat::isFieldSet(*feature_, index_);
}

Feature::Field& Feature::Field::operator()(const Feature& feature)
{
    // The index is not looked up again, so it means the same attribute only if the new feature has
    // the same layout.
    feature_ = feature.feature_;
    return *this;
}

Feature::Field::Definition Feature::Field::GetDefinition() const
{
    // The index may be -1, or beyond the end after rebinding to a feature with fewer fields.
    // Whether the field is set does not matter here, unlike in GetValue.
    if (!feature_ || index_ < 0 || index_ >= feature_->GetFieldCount())
        return Definition();
    return fieldDefinition(feature_->GetFieldDefnRef(index_));
}

template <>
int Feature::Field::GetValue<int>() const
{
    return *this ? feature_->GetFieldAsInteger(index_) : 0;
}

template <>
double Feature::Field::GetValue<double>() const
{
    return *this ? feature_->GetFieldAsDouble(index_) : 0.0;
}

template <>
std::vector<int> Feature::Field::GetValue<std::vector<int>>() const
{
    if (!*this)
        return std::vector<int>();
    int count = 0;
    const int* values = feature_->GetFieldAsIntegerList(index_, &count);
    if (!values || count <= 0)
        return std::vector<int>();
    // OGR's array belongs to the feature, so the elements are copied out and the result outlives
    // it.
    return std::vector<int>(values, values + count);
}

template <>
std::vector<double> Feature::Field::GetValue<std::vector<double>>() const
{
    if (!*this)
        return std::vector<double>();
    int count = 0;
    const double* values = feature_->GetFieldAsDoubleList(index_, &count);
    if (!values || count <= 0)
        return std::vector<double>();
    return std::vector<double>(values, values + count);
}

template <>
std::vector<std::string> Feature::Field::GetValue<std::vector<std::string>>() const
{
    std::vector<std::string> result;
    if (!*this)
        return result;
    char** values = feature_->GetFieldAsStringList(index_);
    const int count = values ? CSLCount(values) : 0;
    for (int i = 0; i < count; ++i)
        result.push_back(values[i]);
    return result;
}

template <>
std::string Feature::Field::GetValue<std::string>() const
{
    if (!*this)
        return std::string();
    // The bool test above has shown the index to be within range, so there is a definition to
    // read.
    const OGRFieldDefn* definition = feature_->GetFieldDefnRef(index_);
    switch (compat::classicFieldType(definition->GetType())) {
    case OFTInteger: {
        // Read at 64 bits because OFTInteger64 arrives in this case too: 5000000000 is written in
        // full, where GetValue<int> would give OGR's clamped 2147483647.
        GIntBig value = feature_->GetFieldAsInteger64(index_);
        return join(&value, 1, plain);
    }
    case OFTIntegerList: {
        int count = 0;
        // Both list types reach this case. The unfolded type picks the accessor, so 64-bit
        // elements are not narrowed to int.
        if (definition->GetType() == OFTIntegerList) {
            const int* values = feature_->GetFieldAsIntegerList(index_, &count);
            return join(values, values ? count : 0, plain);
        }
        const GIntBig* values = feature_->GetFieldAsInteger64List(index_, &count);
        return join(values, values ? count : 0, plain);
    }
    case OFTReal: {
        double value = feature_->GetFieldAsDouble(index_);
        return join(&value, 1, roundTrip);
    }
    case OFTRealList: {
        int count = 0;
        const double* values = feature_->GetFieldAsDoubleList(index_, &count);
        return join(values, values ? count : 0, plain);
    }
    case OFTString:
        return feature_->GetFieldAsString(index_);
    case OFTStringList: {
        // The vector is kept in a local because join reads its elements through a bare pointer.
        std::vector<std::string> values = GetValue<std::vector<std::string>>();
        return join(values.data(), static_cast<int>(values.size()), plain);
    }
    default:
        // Binary, date and time fields end here too, although typeText has a name for each.
        return "Unknown type";
    }
}

} // namespace ogr
} // namespace kyrx
