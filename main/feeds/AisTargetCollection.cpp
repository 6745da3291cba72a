#include "feeds/AisTargetCollection.h"

#include "feeds/Ais.h"

AisTargetCollection::AisTargetCollection() : ObjectCollection(1, 513)
{
    SetLabel("AIS_Targets");
}

AisTargetCollection::~AisTargetCollection()
{
    Ais::targetsGone(this);
}

bool AisTargetCollection::SaveXMLelement(XmlElement&, const boost::filesystem::path&)
{
    return true;
}

void AisTargetCollection::childLeft(Object* child)
{
    Ais::targetLeft(this, child);
}
