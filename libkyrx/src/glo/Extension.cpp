/*
 * Turns a null OpenGL entry point into a glo::Exception naming the function and its extension,
 * before anything could call through it.
 */
#include "kyrx/glo/Extension.h"

#include "kyrx/glo/Exception.h"

namespace kyrx {
namespace glo {

void Extension::Require(void const* entryPoint, char const* entry, char const* extension)
{
    if (entryPoint == nullptr)
        throw Exception(std::string("OpenGL entry point ") + entry + " (" + extension +
                        ") is not available");
}

} // namespace glo
} // namespace kyrx
