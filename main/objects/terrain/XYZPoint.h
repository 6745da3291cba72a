#ifndef KYRX_TERRAIN_XYZPOINT_H
#define KYRX_TERRAIN_XYZPOINT_H

#include "objects/terrain/QPN_Data.h"

/// A sounding for cells gridded by the method "s".
class XYZPoint : public QPN_Data {
public:
    using QPN_Data::QPN_Data;
    QPN_DataHandler* NewHandler(double x, double y) override;
};

#endif
