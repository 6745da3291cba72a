#ifndef KYRX_TERRAIN_XYZPOINTWAHANDLER_H
#define KYRX_TERRAIN_XYZPOINTWAHANDLER_H

#include "objects/terrain/QPN_DataHandler.h"

/// Method "swa": the mean of the heights weighted by 1 - d / footprint,
/// d being the sample's distance from the cell centre; samples at or beyond
/// their footprint do not count.
class XYZPointWAHandler : public QPN_DataHandler {
public:
    XYZPointWAHandler(double centerX, double centerY);
    void Add(QPN_Data& sample) override;
    using QPN_DataHandler::Add;
    /// One point at the cell centre and value, in the current colour.
    void Draw() override;
    void Draw(double, double, double, double) override {}
    void writeTo(std::FILE*) override {}

private:
    double weightedSum = 0;
    double weightedAlternateSum = 0;
    double weightSum = 0;
    double centerX;
    double centerY;
};

#endif
