#ifndef KYRX_OGR_SPATIALREFERENCE_H
#define KYRX_OGR_SPATIALREFERENCE_H

#include <boost/shared_ptr.hpp>

#include <ogr_core.h>

#include <string>

class OGRSpatialReference;

namespace kyrx {
namespace ogr {

/// Shared handle on one OGR spatial reference. Copies share the definition:
/// changing it through one handle changes it for all. Every reference the
/// handle makes or wraps works in longitude-first (easting-first) axis order.
class SpatialReference {
public:
    SpatialReference() = default;
    /// Wraps an OGR-owned reference (null gives an empty handle).
    explicit SpatialReference(OGRSpatialReference* reference);

    /// Gives an empty handle a new reference with an empty definition.
    SpatialReference& init();
    /// A reference of its own with the same definition (copies of a handle
    /// share one); an empty handle for an empty one.
    SpatialReference clone() const;

    /// Parses a definition (WKT, "EPSG:n", PROJ.4 text, well-known names);
    /// files and network resources named in the text are never read.
    OGRErr SetFromUserInput(const std::string& text);
    OGRErr SetWellKnownGeogCS(const std::string& name);
    OGRErr importFromProj4(const std::string& text);
    OGRErr SetUTM(int zone, bool north);

    /// False if either handle is empty.
    bool IsSame(const SpatialReference& other) const;
    bool IsGeographic() const;
    /// "" for an empty handle or a definition PROJ.4 cannot express.
    std::string exportToProj4() const;
    /// A definition that SetFromUserInput reads back as the same reference:
    /// "EPSG:n" where the reference is that code's, else its PROJ.4 text
    /// where that is the same, else its WKT 2; "" for an empty handle.
    std::string exportToUserInput() const;

    void reset();
    explicit operator bool() const { return static_cast<bool>(reference_); }

    /// The OGR object, null when empty.
    OGRSpatialReference* get() const { return reference_.get(); }

private:
    boost::shared_ptr<OGRSpatialReference> reference_;
};

} // namespace ogr
} // namespace kyrx

#endif
