#ifndef KYRX_OBJECTS_CHARTS_S57_LAND_H
#define KYRX_OBJECTS_CHARTS_S57_LAND_H

#include "objects/charts/S57_object.h"

/// A land area of a chart: a chart feature of a type of its own.
class S57_land : public S57_object {
public:
    S57_land();
    ~S57_land() override;

    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
};

#endif
