// The class a pattern's class filter sees for an item of the address tree:
// a pose answers for the object that owns it.
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateUser.h"
#include "utilities/ClassName.h"
#include "utilities/DottedAddress.h"

std::string DottedAddress::classNameOfItem(Addressable* item)
{
    if (!item) return std::string();
    if (auto* pose = dynamic_cast<PosableStateBase*>(item))
        if (PosableStateUser* owner = pose->getUser()) return classNameOf(*owner);
    return classNameOf(*item);
}
