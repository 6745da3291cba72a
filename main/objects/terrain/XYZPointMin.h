#ifndef KYRX_TERRAIN_XYZPOINTMIN_H
#define KYRX_TERRAIN_XYZPOINTMIN_H

#include "objects/terrain/QPN_Data.h"

/// A sounding for cells gridded by the method "min".
class XYZPointMin : public QPN_Data {
public:
    using QPN_Data::QPN_Data;
    QPN_DataHandler* NewHandler(double x, double y) override;
};

#endif
