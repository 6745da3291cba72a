#ifndef KYRX_OBJECTS_NETCDFSCENEDATA_H
#define KYRX_OBJECTS_NETCDFSCENEDATA_H

#include <string>

class Object;

/// What the objects whose data live in the netCDF file of a scene share: a
/// file of their own holds none of their data, so a load from one fails,
/// and a scene file cannot hold them, so a save refuses them.
class NetCDFSceneData {
public:
    /// Reports, as an error, that the object's file `lacks` (a phrase such
    /// as "holds no current model") and that such an object is read from
    /// its element of a scene stored in a netCDF file; answers 1, the
    /// failed load.
    static int refuseLoad(Object& object, const std::string& lacks);
    /// Why a scene file cannot hold such an object.
    static std::string saveRefusal();
};

#endif
