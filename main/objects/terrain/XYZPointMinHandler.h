#ifndef KYRX_TERRAIN_XYZPOINTMINHANDLER_H
#define KYRX_TERRAIN_XYZPOINTMINHANDLER_H

#include "objects/terrain/QPN_DataHandler.h"

/// Method "min": keeps the greatest height, which for soundings stored as
/// negative heights is the least depth.
class XYZPointMinHandler : public QPN_DataHandler {
public:
    void Add(QPN_Data& sample) override;
    using QPN_DataHandler::Add;
    void Draw() override {}
    void Draw(double, double, double, double) override {}
    void writeTo(std::FILE*) override {}
};

#endif
