#ifndef KYRX_TERRAIN_XYZPOINTAVG_H
#define KYRX_TERRAIN_XYZPOINTAVG_H

#include "objects/terrain/QPN_Data.h"

/// A sounding for cells gridded by the method "sa".
class XYZPointAvg : public QPN_Data {
public:
    using QPN_Data::QPN_Data;
    QPN_DataHandler* NewHandler(double x, double y) override;
};

#endif
