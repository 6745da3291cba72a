/*
 * Creates a shared record and loads it, freeing it on failure.
 */
#include "kyrx/x3d/ProtoRecord.h"

namespace kyrx {

ProtoRecord::ProtoRecord(Element element, X3D* model) : record(new X3DPrototypeRecord)
{
    record->Load(element, model);
}

} // namespace kyrx
