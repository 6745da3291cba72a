#include "kyrx/geo/WGS84Projection.h"

#include <proj.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace kyrx {
namespace geo {

/// A PROJ context of its own and the pipeline made in it.
struct WGS84Projection::Pipeline {
    PJ_CONTEXT* context = nullptr;
    PJ* pj = nullptr;
    ~Pipeline()
    {
        if (pj) proj_destroy(pj);
        if (context) proj_context_destroy(context);
    }
};

WGS84Projection::WGS84Projection(const ogr::SpatialReference& target) : target_(target)
{
    if (!target_) return;
    bool north = true;
    const int zone = WGS84UTMZoneOf(target_.exportToProj4(), north);
    if (zone == 0) return;
    // What GDAL's transformation runs for such a target: degrees to
    // radians, then the zone's transverse Mercator on the WGS84 ellipsoid.
    const std::string definition = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=utm +zone=" +
        std::to_string(zone) + (north ? "" : " +south") + " +ellps=WGS84";
    std::shared_ptr<Pipeline> pipeline = std::make_shared<Pipeline>();
    pipeline->context = proj_context_create();
    if (!pipeline->context) return;
    // The pipeline names no grid or database entry: nothing is looked up.
    proj_context_set_enable_network(pipeline->context, 0);
    // What it refuses, GDAL reports (below); PROJ itself says nothing.
    proj_log_level(pipeline->context, PJ_LOG_NONE);
    pipeline->pj = proj_create(pipeline->context, definition.c_str());
    if (pipeline->pj) pipeline_ = pipeline;
}

WGS84Projection::operator bool() const
{
    return pipeline_ || (target_ && static_cast<bool>(general()));
}

const Projection& WGS84Projection::general() const
{
    if (!general_) {
        ogr::SpatialReference wgs84;
        wgs84.init();
        wgs84.SetWellKnownGeogCS("WGS84");
        general_ = std::make_shared<Projection>(wgs84, target_);
    }
    return *general_;
}

Point<double> WGS84Projection::operator()(double latitude, double longitude) const
{
    return convert(latitude, longitude, false);
}

Point<double> WGS84Projection::quietly(double latitude, double longitude) const
{
    return convert(latitude, longitude, true);
}

Position<double> WGS84Projection::inverse(double x, double y) const { return invert(x, y, false); }

Position<double> WGS84Projection::inverseQuietly(double x, double y) const { return invert(x, y, true); }

Position<double> WGS84Projection::invert(double x, double y, bool quiet) const
{
    if (pipeline_) {
        PJ_COORD c = proj_coord(x, y, 0.0, 0.0);
        c = proj_trans(pipeline_->pj, PJ_INV, c);
        // The pipeline's inverse ends in degrees: longitude, latitude.
        if (std::isfinite(c.xy.x) && std::isfinite(c.xy.y))
            return Position<double>(c.xy.y, c.xy.x);
        proj_errno_reset(pipeline_->pj);
        if (quiet)
            return Position<double>();
    }
    if (!target_)
        return Position<double>();
    return quiet ? general().inverseQuietly(x, y) : general().inverse(x, y);
}

Point<double> WGS84Projection::convert(double latitude, double longitude, bool quiet) const
{
    if (pipeline_) {
        PJ_COORD c = proj_coord(longitude, latitude, 0.0, 0.0);
        c = proj_trans(pipeline_->pj, PJ_FWD, c);
        if (std::isfinite(c.xyz.x) && std::isfinite(c.xyz.y) && std::isfinite(c.xyz.z))
            return Point<double>(c.xyz.x, c.xyz.y, c.xyz.z);
        proj_errno_reset(pipeline_->pj);
        // A point PROJ refuses is refused by GDAL too, in its own words.
        if (quiet)
            return Point<double>::Invalid();
    }
    if (!target_)
        return Point<double>::Invalid();
    return quiet ? general().quietly(latitude, longitude, 0.0) : general()(latitude, longitude, 0.0);
}

} // namespace geo
} // namespace kyrx
