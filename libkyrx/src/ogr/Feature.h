#ifndef KYRX_OGR_FEATURE_H
#define KYRX_OGR_FEATURE_H

#include "kyrx/ogr/Geometry.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <utility>
#include <vector>

class OGRFeature;
class OGRFeatureDefn;

namespace kyrx {
namespace ogr {

class FieldName;

/// One record of a layer, owned by its handles. Attributes are read by
/// name or index through Field; the geometry through GetGeometry.
class Feature {
public:
    /// A layer's record layout.
    class Definition;
    /// One attribute of one feature.
    class Field;

    Feature() = default;
    /// Takes ownership of a feature read from a layer (null gives empty).
    explicit Feature(OGRFeature* feature);

    explicit operator bool() const { return static_cast<bool>(feature_); }

    int size() const;
    Definition GetDefinition() const;
    Field operator[](int index) const;
    /// A field that converts to false when the feature has no such field.
    Field operator[](const std::string& name) const;
    Field operator[](const char* name) const;
    /// The same for a name made ahead (quicker while a FieldNameCache of
    /// the feature's layout lives).
    Field operator[](const FieldName& name) const;
    bool operator==(const Feature& other) const;

    /// A view of the feature's geometry that keeps the feature alive.
    Geometry GetGeometry() const;

private:
    boost::shared_ptr<OGRFeature> feature_;
};

class Feature::Field {
public:
    /// The name and type text of one attribute.
    class Definition {
    public:
        Definition() : type_("Unknown") {}
        Definition(std::string name, std::string type)
            : name_(std::move(name)), type_(std::move(type))
        {
        }
        std::string GetName() const { return name_; }
        std::string GetType() const { return type_; }

    private:
        std::string name_;
        std::string type_;
    };

    Field() = default;
    Field(boost::shared_ptr<OGRFeature> feature, int index)
        : feature_(std::move(feature)), index_(index)
    {
    }

    /// True when the feature is held, has the field and the field is set
    /// (and not null).
    explicit operator bool() const;
    /// Rebinds to another feature, keeping the index.
    Field& operator()(const Feature& feature);
    Definition GetDefinition() const;

    /// int, double, std::string, std::vector<int>, std::vector<double> or
    /// std::vector<std::string>. A field that converts to false reads as the
    /// type's empty value (0, 0.0, "", an empty vector).
    template <class T>
    T GetValue() const;

    int GetIndex() const { return index_; }

private:
    boost::shared_ptr<OGRFeature> feature_;
    int index_ = -1;
};

class Feature::Definition {
public:
    Definition() = default;
    explicit Definition(boost::shared_ptr<OGRFeatureDefn> definition)
        : definition_(std::move(definition))
    {
    }

    explicit operator bool() const { return static_cast<bool>(definition_); }
    const OGRFeatureDefn* get() const { return definition_.get(); }

    int size() const;
    /// An index or name outside the layout gives an empty name and the
    /// type text "Unknown".
    Field::Definition operator[](int index) const;
    Field::Definition operator[](const std::string& name) const;
    /// The layout's name: for S-57 cells the object-class acronym.
    std::string GetName() const;

private:
    boost::shared_ptr<OGRFeatureDefn> definition_;
};

template <>
int Feature::Field::GetValue<int>() const;
template <>
double Feature::Field::GetValue<double>() const;
template <>
std::string Feature::Field::GetValue<std::string>() const;
template <>
std::vector<int> Feature::Field::GetValue<std::vector<int>>() const;
template <>
std::vector<double> Feature::Field::GetValue<std::vector<double>>() const;
template <>
std::vector<std::string> Feature::Field::GetValue<std::vector<std::string>>() const;

} // namespace ogr
} // namespace kyrx

#endif
