/*
 * Holds a coordinate system through a counted OGR pointer and keeps it in longitude-first order
 * when its definition changes. The setters create a reference on first use, let OGR fill it and
 * pass on its error code. The exports write the definition as text that the caller owns.
 */
#include "kyrx/ogr/SpatialReference.h"

#include "kyrx/ogr/GdalCompat.h"
#include "kyrx/ogr/SharedFromOgr.h"

#include <cpl_conv.h>
#include <ogr_spatialref.h>

namespace kyrx {
namespace ogr {

SpatialReference::SpatialReference(OGRSpatialReference* reference)
    : reference_(compat::shareInTraditionalOrder(reference))
{
}

SpatialReference& SpatialReference::init()
{
    if (!reference_)
        reference_ = compat::newReference();
    return *this;
}

SpatialReference SpatialReference::clone() const
{
    SpatialReference copy;
    if (reference_)
        if (OGRSpatialReference* own = reference_->Clone()) {
            compat::useTraditionalAxisOrder(*own);
            // Clone hands over an object that already carries one reference, and the deleter gives
            // that one back. Going through make_shared_from_ogr would add a second that nobody
            // releases.
            copy.reference_.reset(own, ogr_deleter<OGRSpatialReference>());
        }
    return copy;
}

OGRErr SpatialReference::SetFromUserInput(const std::string& text)
{
    // An existing reference is changed in place, so whoever shares the object sees the new
    // definition; clone() gives a separate one.
    init();
    return compat::setFromUserInput(*reference_, text.c_str());
}

OGRErr SpatialReference::SetWellKnownGeogCS(const std::string& name)
{
    init();
    OGRErr result = reference_->SetWellKnownGeogCS(name.c_str());
    // Set again after the definition changes, and also when the call failed, so the order does not
    // depend on the result.
    compat::useTraditionalAxisOrder(*reference_);
    return result;
}

OGRErr SpatialReference::importFromProj4(const std::string& text)
{
    init();
    OGRErr result = reference_->importFromProj4(text.c_str());
    compat::useTraditionalAxisOrder(*reference_);
    return result;
}

OGRErr SpatialReference::SetUTM(int zone, bool north)
{
    init();
    OGRErr result = reference_->SetUTM(zone, north ? 1 : 0);
    compat::useTraditionalAxisOrder(*reference_);
    return result;
}

bool SpatialReference::IsSame(const SpatialReference& other) const
{
    // Two empty handles do not count as the same system.
    if (!reference_ || !other.reference_)
        return false;
    return reference_->IsSame(other.reference_.get()) != 0;
}

bool SpatialReference::IsGeographic() const
{
    return reference_ && reference_->IsGeographic() != 0;
}

std::string SpatialReference::exportToProj4() const
{
    if (!reference_)
        return std::string();
    char* text = nullptr;
    reference_->exportToProj4(&text);
    std::string result = text ? text : "";
    // OGR allocates the text, so it goes back through CPLFree once copied.
    CPLFree(text);
    return result;
}

std::string SpatialReference::exportToUserInput() const
{
    if (!reference_)
        return std::string();
    // Parses a candidate into a fresh handle and compares, so a form that loses part of the
    // definition is turned down.
    const auto readsBack = [this](const std::string& text) {
        SpatialReference read;
        return !text.empty() && read.SetFromUserInput(text) == OGRERR_NONE && read.IsSame(*this);
    };
    const char* authority = reference_->GetAuthorityName(nullptr);
    const char* code = reference_->GetAuthorityCode(nullptr);
    if (authority && code && EQUAL(authority, "EPSG")) {
        // Code 4326 gives "EPSG:4326", kept only if the definition still matches what that code
        // stands for.
        const std::string coded = std::string("EPSG:") + code;
        if (readsBack(coded))
            return coded;
    }
    const std::string proj4 = exportToProj4();
    if (readsBack(proj4))
        return proj4;
    // The last resort is returned without being read back, and is empty when OGR writes no text.
    static const char* const wkt2[] = {"FORMAT=WKT2_2019", nullptr};
    char* text = nullptr;
    reference_->exportToWkt(&text, wkt2);
    std::string result = text ? text : "";
    CPLFree(text);
    return result;
}

void SpatialReference::reset()
{
    reference_.reset();
}

} // namespace ogr
} // namespace kyrx
