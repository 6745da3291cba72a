#include "objects/charts/S57_land.h"

ObjectRegistrationEntry* S57_landRegistrationEntry = nullptr;

S57_land::S57_land() = default;

S57_land::~S57_land() = default;

Object* S57_land::instantiate()
{
    return new S57_land;
}

void S57_land::registerType()
{
    registerChartType<S57_land>(S57_landRegistrationEntry, "S57_land");
}

ObjectRegistrationEntry* S57_land::getRegistrationEntry()
{
    return S57_landRegistrationEntry;
}
