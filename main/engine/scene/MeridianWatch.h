#ifndef KYRX_ENGINE_SCENE_MERIDIANWATCH_H
#define KYRX_ENGINE_SCENE_MERIDIANWATCH_H

#include "kyrx/geo/Projection.h"
#include "kyrx/ogr/SpatialReference.h"

class Object;
class ObjectCollection;

/// Tells, once for each projection the scene takes, of an object that lies
/// far from the projection's central meridian. A scene draws every object
/// in the projection of its first georeferenced one (the UTM zone of its
/// first geographic object), which stretches and shears what lies some
/// zones away; the user learns which object and how far, once, rather than
/// at every object of a far region.
class MeridianWatch {
public:
    /// Farther than this from the meridian (in degrees of longitude) an
    /// object lies beyond the zones next to the scene's and the one after.
    static constexpr double farLongitude = 15.0;

    /// Forgets what was told: the scene has taken another projection (or
    /// none).
    void watch(const kyrx::ogr::SpatialReference& scene);
    /// Looks at the objects of the scene after some were added, until one
    /// lies far from the meridian; that one is told.
    void look(ObjectCollection& root);

    /// The central meridian of a projected reference; false for one that
    /// has none (a geographic one, an empty one).
    static bool centralMeridian(const kyrx::ogr::SpatialReference& reference, double& meridian);
    /// The longitude of a scene point, or NaN.
    double longitudeAt(double x, double y) const;

private:
    /// Where an object lies in the scene: the middle of its box, else its
    /// position.
    static void placeOf(Object& object, double& x, double& y);
    void tell(Object& object, double longitude);

    kyrx::ogr::SpatialReference reference;
    kyrx::geo::Projection fromGeographic;
    double meridian = 0;
    bool projected = false;
    bool told = false;
};

#endif
