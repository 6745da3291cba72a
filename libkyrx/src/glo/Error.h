#ifndef KYRX_GLO_ERROR_H
#define KYRX_GLO_ERROR_H

namespace kyrx {
namespace glo {

/// The hook called after the layer's OpenGL calls. It examines nothing:
/// OpenGL errors are left for the caller to query.
inline void Error() {}

} // namespace glo
} // namespace kyrx

#endif
