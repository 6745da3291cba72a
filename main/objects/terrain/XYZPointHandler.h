#ifndef KYRX_TERRAIN_XYZPOINTHANDLER_H
#define KYRX_TERRAIN_XYZPOINTHANDLER_H

#include "objects/terrain/QPN_DataHandler.h"

#include <vector>

/// Method "s": keeps every height in order and reports the element at
/// position n/2 - 1 (the first for one value), i.e. the lower middle.
class XYZPointHandler : public QPN_DataHandler {
public:
    void Add(QPN_Data& sample) override;
    using QPN_DataHandler::Add;
    void Draw() override {}
    void Draw(double, double, double, double) override {}
    void writeTo(std::FILE*) override {}

private:
    std::vector<float> values;
    std::vector<float> alternates;
};

#endif
