#include "kyrx/ogr/SharedFromOgr.h"

#include <ogrsf_frmts.h>

namespace kyrx {
namespace ogr {
namespace detail {

void giveBackReference(OGRLayer* object)
{
    object->Dereference();
}

} // namespace detail
} // namespace ogr
} // namespace kyrx
