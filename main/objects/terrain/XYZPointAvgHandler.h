#ifndef KYRX_TERRAIN_XYZPOINTAVGHANDLER_H
#define KYRX_TERRAIN_XYZPOINTAVGHANDLER_H

#include "objects/terrain/QPN_DataHandler.h"

/// Method "sa": the mean of the heights; the alternate sum is divided by
/// the count of all samples.
class XYZPointAvgHandler : public QPN_DataHandler {
public:
    void Add(QPN_Data& sample) override;
    using QPN_DataHandler::Add;
    void Draw() override {}
    void Draw(double, double, double, double) override {}
    void writeTo(std::FILE*) override {}

private:
    double sum = 0;
    double alternateSum = 0;
    int count = 0;
};

#endif
