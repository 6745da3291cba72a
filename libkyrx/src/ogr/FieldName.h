#ifndef KYRX_OGR_FIELDNAME_H
#define KYRX_OGR_FIELDNAME_H

#include <cstddef>

namespace kyrx {
namespace ogr {

/// An attribute name a reader asks of many features, made once (at
/// namespace scope) from a literal: each FieldNameCache finds its index in
/// its layout once, and then by the name's number alone, without hashing
/// or comparing the text.
///
///     const kyrx::ogr::FieldName objectName("OBJNAM");
///     ...
///     if (auto f = feature[objectName]) label = f.GetValue<std::string>();
class FieldName {
public:
    /// The text must outlive the name (a literal does).
    explicit FieldName(const char* text);
    FieldName(const FieldName&) = delete;
    FieldName& operator=(const FieldName&) = delete;

    const char* text() const { return text_; }
    /// Numbers run from 0 in the order names are made.
    std::size_t number() const { return number_; }

private:
    const char* text_;
    std::size_t number_;
};

} // namespace ogr
} // namespace kyrx

#endif
