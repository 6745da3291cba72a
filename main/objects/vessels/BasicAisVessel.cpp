#include "objects/vessels/BasicAisVessel.h"

#include "feeds/Ais.h"

namespace {

AisTarget* makeTarget()
{
    return new BasicAisVessel;
}

} // namespace

BasicAisVessel::BasicAisVessel() = default;

BasicAisVessel::~BasicAisVessel() = default;

void BasicAisVessel::install()
{
    Ais::setTargetMaker(makeTarget);
}
