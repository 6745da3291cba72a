#ifndef KYRX_TERRAIN_XYZPOINTWA_H
#define KYRX_TERRAIN_XYZPOINTWA_H

#include "objects/terrain/QPN_Data.h"

/// A sounding for cells gridded by the method "swa": it counts for every
/// cell whose centre lies closer than its footprint.
class XYZPointWA : public QPN_Data {
public:
    XYZPointWA();
    XYZPointWA(float x, float y, float z, float alternate, float footprint);
    QPN_DataHandler* NewHandler(double x, double y) override;

    float footprint;
};

#endif
