#ifndef KYRX_GLO_EXCEPTION_H
#define KYRX_GLO_EXCEPTION_H

#include "kyrx/Exception.h"

#include <string>

namespace kyrx {
namespace glo {

/// A failure of the OpenGL layer: a name that could not be created, an
/// unsupported target, an incomplete framebuffer or a missing entry point.
class Exception : public kyrx::Exception {
public:
    explicit Exception(std::string message);
    Exception(Exception const& other) = default;
    Exception& operator=(Exception const& other) = default;
    ~Exception() override;
};

} // namespace glo
} // namespace kyrx

#endif
