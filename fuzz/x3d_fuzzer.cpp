// The X3D model reader (XML encoding), which builds the node tree of a
// file; the same XML parsing carries the scene files.
#include "FuzzSupport.h"

#include "kyrx/x3d/X3D.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::quiet();
    kyrx::X3D model;
    // Malformed XML and field values pass out as exceptions, which the
    // model object turns into its message.
    try {
        model.Load(fuzz::writeFile("model.x3d", data, size));
    } catch (const std::exception&) {
    }
    return 0;
}
