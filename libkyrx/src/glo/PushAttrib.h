#ifndef KYRX_GLO_PUSHATTRIB_H
#define KYRX_GLO_PUSHATTRIB_H

#include <GL/glew.h>

namespace kyrx {
namespace glo {

/// Saves the OpenGL server attributes of a mask for the guard's scope.
class PushAttrib {
public:
    explicit PushAttrib(unsigned mask) { glPushAttrib(mask); }
    ~PushAttrib() { glPopAttrib(); }
    PushAttrib(PushAttrib const&) = delete;
    PushAttrib& operator=(PushAttrib const&) = delete;
};

} // namespace glo
} // namespace kyrx

#endif
