/*
 * Supplies the shared error report and save refusal for objects that read their data through a
 * netCDF scene; refuseLoad's 1 can serve directly as Load's answer.
 */
#include "objects/netcdf/NetCDFSceneData.h"

#include "engine/model/Object.h"
#include "utilities/Report.h"

int NetCDFSceneData::refuseLoad(Object& object, const std::string& lacks)
{
    reportError(object.getClassName() + " " + object.GetFilename().string() + " " + lacks +
                ": it is read from its element of a scene stored in a netCDF file");
    return 1;
}

std::string NetCDFSceneData::saveRefusal()
{
    return "its data lives in the netCDF file of its scene, which a scene file cannot hold";
}
