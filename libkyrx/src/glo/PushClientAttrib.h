#ifndef KYRX_GLO_PUSHCLIENTATTRIB_H
#define KYRX_GLO_PUSHCLIENTATTRIB_H

#include <GL/glew.h>

namespace kyrx {
namespace glo {

/// Saves the OpenGL client attributes of a mask for the guard's scope.
class PushClientAttrib {
public:
    explicit PushClientAttrib(unsigned mask) { glPushClientAttrib(mask); }
    ~PushClientAttrib() { glPopClientAttrib(); }
    PushClientAttrib(PushClientAttrib const&) = delete;
    PushClientAttrib& operator=(PushClientAttrib const&) = delete;
};

} // namespace glo
} // namespace kyrx

#endif
