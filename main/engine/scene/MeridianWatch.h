#ifndef KYRX_ENGINE_SCENE_MERIDIANWATCH_H
#define KYRX_ENGINE_SCENE_MERIDIANWATCH_H

#include "kyrx/geo/WGS84Projection.h"
#include "kyrx/ogr/SpatialReference.h"

#include <string>
#include <unordered_set>

class Object;
class ObjectCollection;

/// Tells of each object that places any part of what it shows far from the
/// central meridian of the scene's projection, once for the object and the
/// projection. A scene draws every object in the projection of its first
/// georeferenced one (the UTM zone of its first geographic object), which
/// stretches and shears what lies some zones away; the user learns which
/// object and how far. An object is judged by the whole of its box and by
/// every point of its track, not by its middle.
class MeridianWatch {
public:
    /// Farther than this from the meridian (in degrees of longitude) an
    /// object lies beyond the zones next to the scene's and the one after.
    static constexpr double farLongitude = 15.0;

    /// Forgets what was told: the scene has taken another projection (or
    /// none).
    void watch(const kyrx::ogr::SpatialReference& scene);
    /// Looks at the objects of the scene (the children of plain groupings
    /// each on its own) and tells of those that reach far from the
    /// meridian.
    void look(ObjectCollection& root);
    /// The object places something at the scene point (a sample of its
    /// track): told when the point lies far from the meridian.
    void placed(Object& object, double x, double y);
    /// Leaves the object to one that tells of it with others (a feed of
    /// many targets tells of them together), whatever the projection.
    static void leaveToFeed(Object& object);

    /// Whether the scene's projection has a central meridian to watch.
    bool watching() const { return projected; }
    /// The degrees east (positive) or west of the meridian of a longitude,
    /// from -180 to 180.
    double away(double longitude) const;
    /// Whether a longitude lies far from the meridian (false while there
    /// is none to watch).
    bool isFar(double longitude) const;
    /// The meridian as the messages name it: "-69 degrees, UTM zone 19,
    /// taken from the scene's first georeferenced object".
    std::string meridianText() const;
    /// "17 degrees of longitude east": how far the longitude lies from the
    /// meridian, rounded to a degree.
    std::string distanceText(double longitude) const;

    /// The central meridian of a projected reference; false for one that
    /// has none (a geographic one, an empty one).
    static bool centralMeridian(const kyrx::ogr::SpatialReference& reference, double& meridian);
    /// The longitude of a scene point, or NaN.
    double longitudeAt(double x, double y) const;

private:
    /// Whether a scene point lies far from the meridian, and its longitude;
    /// points in the box known to lie near it are not projected back.
    bool farPoint(double x, double y, double& longitude);
    /// Takes in the box around a point near the meridian, as far as all of
    /// it is near.
    void widenNearBox(double x, double y);
    bool boxIsNear(double west, double east, double south, double north) const;
    /// The farthest of what the object places, by its box's corners or,
    /// without a box, its position; false when nothing lies far.
    bool farthestOf(Object& object, double& longitude);
    bool passedOver(const Object& object) const;
    void tell(Object& object, double longitude);

    kyrx::ogr::SpatialReference reference;
    /// The scene's points back to longitudes: straight through PROJ for a
    /// WGS84 UTM zone, through GDAL (made when first asked) otherwise.
    kyrx::geo::WGS84Projection fromGeographic;
    double meridian = 0;
    bool projected = false;
    /// A box of the scene (west, east, south, north) all of which lies near
    /// the meridian; empty while nearWest > nearEast.
    double nearWest = 1, nearEast = 0, nearSouth = 1, nearNorth = 0;
    /// The persistent ids of the objects told of under this projection.
    std::unordered_set<int> told;
};

#endif
