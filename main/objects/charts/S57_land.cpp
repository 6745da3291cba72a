/*
 * Registers the land area as an object type of its own; its other behaviour comes from S57_object.
 */
#include "objects/charts/S57_land.h"

#include "engine/model/ObjectType.h"

S57_land::S57_land() = default;

S57_land::~S57_land() = default;

void S57_land::registerType() { ObjectType<S57_land>::registerAs("S57_land", "", defaultContextMenu); }

ObjectRegistrationEntry* S57_land::getRegistrationEntry() { return ObjectType<S57_land>::entry(); }
