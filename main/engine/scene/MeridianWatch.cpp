#include "engine/scene/MeridianWatch.h"

#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectVisitor.h"
#include "utilities/BBox.h"
#include "utilities/Report.h"

#include "kyrx/math/Numeric.h"

#include <ogr_spatialref.h>

#include <cmath>

void MeridianWatch::watch(const kyrx::ogr::SpatialReference& scene)
{
    reference = scene;
    told = false;
    projected = centralMeridian(scene, meridian);
    fromGeographic = kyrx::geo::Projection();
    if (projected) {
        kyrx::ogr::SpatialReference wgs84;
        wgs84.init();
        wgs84.SetWellKnownGeogCS("WGS84");
        fromGeographic = kyrx::geo::Projection(wgs84, scene);
    }
}

bool MeridianWatch::centralMeridian(const kyrx::ogr::SpatialReference& reference, double& meridian)
{
    const OGRSpatialReference* ogr = reference.get();
    if (!ogr || !ogr->IsProjected())
        return false;
    OGRErr error = OGRERR_NONE;
    const double value = ogr->GetNormProjParm(SRS_PP_CENTRAL_MERIDIAN, kyrx::Nan<double>(), &error);
    if (error != OGRERR_NONE || !std::isfinite(value))
        return false;
    meridian = value;
    return true;
}

double MeridianWatch::longitudeAt(double x, double y) const
{
    if (!fromGeographic)
        return kyrx::Nan<double>();
    // A point the projection cannot take back is passed over, not told.
    const kyrx::geo::Position<double> at = fromGeographic.inverseQuietly(x, y);
    return at.IsValid() ? at.longitude() : kyrx::Nan<double>();
}

void MeridianWatch::placeOf(Object& object, double& x, double& y)
{
    const BBox box = object.GetBoundingBox();
    if (box.hasVolume()) {
        x = (box.west + box.east) / 2;
        y = (box.south + box.north) / 2;
        return;
    }
    const kyrx::Point<double> p = object.GetPosition();
    x = p[0];
    y = p[1];
}

void MeridianWatch::look(ObjectCollection& root)
{
    if (told || !projected)
        return;
    // The scene's box first: while neither of its sides lies far from the
    // meridian, no object does, and the objects need no look of their own.
    const BBox box = root.GetBoundingBox();
    const double middle = (box.south + box.north) / 2;
    const double sides[2] = {longitudeAt(box.west, middle), longitudeAt(box.east, middle)};
    bool farSide = false;
    for (double side : sides)
        farSide = farSide || (std::isfinite(side) && std::fabs(side - meridian) > farLongitude);
    if (!farSide)
        return;
    Object* farthest = nullptr;
    double farthestLongitude = meridian;
    auto measure = [&](Object* child) {
        double x = 0, y = 0;
        placeOf(*child, x, y);
        const double longitude = longitudeAt(x, y);
        if (std::isfinite(longitude) && std::fabs(longitude - meridian) > std::fabs(farthestLongitude - meridian)) {
            farthest = child;
            farthestLongitude = longitude;
        }
    };
    ObjectVisitor::visit(root, measure, ObjectVisitor::Reach::Children, ObjectVisitor::Garbage::PassOver);
    if (farthest && std::fabs(farthestLongitude - meridian) > farLongitude)
        tell(*farthest, farthestLongitude);
}

void MeridianWatch::tell(Object& object, double longitude)
{
    const std::string name =
        object.GetFilename().empty() ? object.GetLabel() : object.GetFilename().filename().string();
    const double away = longitude - meridian;
    int north = 0;
    const int zone = reference.get() ? reference.get()->GetUTMZone(&north) : 0;
    ReportLine line(Severity::Warning);
    line << name << " lies " << static_cast<long>(std::lround(std::fabs(away))) << " degrees of longitude "
         << (away > 0 ? "east" : "west") << " of the scene's central meridian (" << meridian << " degrees";
    if (zone != 0)
        line << ", UTM zone " << zone;
    line << ", taken from the scene's first georeferenced object): so far from it, the scene draws it sheared "
            "and stretched";
    told = true;
}
