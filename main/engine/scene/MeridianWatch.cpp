#include "engine/scene/MeridianWatch.h"

#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectVisitor.h"
#include "utilities/BBox.h"
#include "utilities/Report.h"

#include "kyrx/math/Numeric.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

void MeridianWatch::watch(const kyrx::ogr::SpatialReference& scene)
{
    reference = scene;
    told.clear();
    nearWest = nearSouth = 1;
    nearEast = nearNorth = 0;
    projected = centralMeridian(scene, meridian);
    fromGeographic = projected ? kyrx::geo::WGS84Projection(scene) : kyrx::geo::WGS84Projection();
}

bool MeridianWatch::centralMeridian(const kyrx::ogr::SpatialReference& reference, double& meridian)
{
    const OGRSpatialReference* ogr = reference.get();
    if (!ogr || !ogr->IsProjected())
        return false;
    // A WGS84 UTM zone, the projection of a scene whose first object is
    // geographic, has its meridian in the middle of the zone. GDAL answers
    // a parameter only after writing the whole reference out as WKT, which
    // looks its names up in PROJ's database: longer than the rest of a
    // first AIS report.
    bool north = true;
    if (const int zone = kyrx::geo::WGS84UTMZoneOf(reference.exportToProj4(), north)) {
        meridian = zone * 6.0 - 183.0;
        return true;
    }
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

double MeridianWatch::away(double longitude) const
{
    return std::remainder(longitude - meridian, 360.0);
}

bool MeridianWatch::isFar(double longitude) const
{
    return projected && std::isfinite(longitude) && std::fabs(away(longitude)) > farLongitude;
}

std::string MeridianWatch::meridianText() const
{
    std::ostringstream text;
    text << meridian << " degrees";
    int north = 0;
    if (const int zone = reference.get() ? reference.get()->GetUTMZone(&north) : 0)
        text << ", UTM zone " << zone;
    text << ", taken from the scene's first georeferenced object";
    return text.str();
}

std::string MeridianWatch::distanceText(double longitude) const
{
    const double degrees = away(longitude);
    return std::to_string(std::lround(std::fabs(degrees))) + " degrees of longitude " + (degrees > 0 ? "east" : "west");
}

bool MeridianWatch::boxIsNear(double west, double east, double south, double north) const
{
    // Along a row of the scene the longitude moves away from the meridian
    // towards either end, along a column towards the pole: of a box, its
    // corners lie farthest.
    for (double x : {west, east})
        for (double y : {south, north}) {
            const double longitude = longitudeAt(x, y);
            if (!std::isfinite(longitude) || isFar(longitude))
                return false;
        }
    return true;
}

void MeridianWatch::widenNearBox(double x, double y)
{
    const bool empty = nearWest > nearEast;
    // With room around the point, so that a track along the box takes few
    // looks back; without, where the room would reach too far.
    const double room = empty ? 10000.0 : std::max(10000.0, (nearEast - nearWest + nearNorth - nearSouth) / 4);
    for (double margin : {room, 0.0}) {
        const double west = std::min(empty ? x : nearWest, x - margin), east = std::max(empty ? x : nearEast, x + margin);
        const double south = std::min(empty ? y : nearSouth, y - margin),
                     north = std::max(empty ? y : nearNorth, y + margin);
        if (boxIsNear(west, east, south, north)) {
            nearWest = west;
            nearEast = east;
            nearSouth = south;
            nearNorth = north;
            return;
        }
    }
}

bool MeridianWatch::farPoint(double x, double y, double& longitude)
{
    if (x >= nearWest && x <= nearEast && y >= nearSouth && y <= nearNorth)
        return false;
    longitude = longitudeAt(x, y);
    if (isFar(longitude))
        return true;
    if (std::isfinite(longitude))
        widenNearBox(x, y);
    return false;
}

bool MeridianWatch::passedOver(const Object& object) const
{
    return object.farPlacesToldByFeed() || told.count(object.GetId()) != 0;
}

bool MeridianWatch::farthestOf(Object& object, double& farthest)
{
    std::vector<std::pair<double, double>> points;
    const BBox box = object.GetBoundingBox();
    // An object never placed stands at the origin, which says nothing.
    const kyrx::Point<double> p = object.GetPosition();
    const bool placed = p[0] != 0 || p[1] != 0;
    if (box.east != box.west || box.north != box.south) {
        // A box that leaves out the object's own place is in the object's
        // frame (a drawing's, placed by its origin in the scene).
        const bool own = placed && (p[0] < box.west || p[0] > box.east || p[1] < box.south || p[1] > box.north);
        for (double x : {box.west, box.east})
            for (double y : {box.south, box.north})
                points.emplace_back(own ? x + p[0] : x, own ? y + p[1] : y);
    } else if (placed) {
        points.emplace_back(p[0], p[1]);
    }
    bool far = false;
    for (const auto& point : points) {
        double longitude = 0;
        if (farPoint(point.first, point.second, longitude) &&
            (!far || std::fabs(away(longitude)) > std::fabs(away(farthest)))) {
            farthest = longitude;
            far = true;
        }
    }
    return far;
}

void MeridianWatch::look(ObjectCollection& root)
{
    if (!projected)
        return;
    std::vector<Object*> objects;
    auto each = [&objects](Object* child) { objects.push_back(child); };
    ObjectVisitor::visit(root, each, ObjectVisitor::Reach::Children, ObjectVisitor::Garbage::PassOver);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        Object& object = *objects[i];
        ObjectCollection* group = dynamic_cast<ObjectCollection*>(&object);
        if (group && group->isPlainGrouping()) {
            ObjectVisitor::visit(*group, each, ObjectVisitor::Reach::Children, ObjectVisitor::Garbage::PassOver);
            continue;
        }
        double longitude = 0;
        if (!passedOver(object) && farthestOf(object, longitude))
            tell(object, longitude);
    }
}

void MeridianWatch::placed(Object& object, double x, double y)
{
    if (!projected || (x >= nearWest && x <= nearEast && y >= nearSouth && y <= nearNorth) || passedOver(object))
        return;
    double longitude = 0;
    if (farPoint(x, y, longitude))
        tell(object, longitude);
}

void MeridianWatch::leaveToFeed(Object& object)
{
    object.tellFarPlacesByFeed();
}

void MeridianWatch::tell(Object& object, double longitude)
{
    told.insert(object.GetId());
    const std::string name =
        object.GetFilename().empty() ? object.GetLabel() : object.GetFilename().filename().string();
    ReportLine(Severity::Warning) << name << " reaches " << distanceText(longitude)
                                  << " of the scene's central meridian (" << meridianText()
                                  << "): beyond " << farLongitude << " degrees from it, the scene draws it sheared "
                                  << "and stretched";
}
