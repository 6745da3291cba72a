#ifndef KYRX_GLO_EXTENSION_H
#define KYRX_GLO_EXTENSION_H

#include <string>

namespace kyrx {
namespace glo {

/// Names the OpenGL extension that an operation relies on. Naming checks
/// nothing; Require refuses an entry point that GLEW did not find, so that
/// a missing one is reported instead of being called.
class Extension {
public:
    void Init(std::string const& name) { (void)name; }

    /// Throws glo::Exception "OpenGL entry point <entry> (<extension>) is
    /// not available" when entryPoint is null.
    static void Require(void const* entryPoint, char const* entry, char const* extension);
};

} // namespace glo
} // namespace kyrx

#endif
