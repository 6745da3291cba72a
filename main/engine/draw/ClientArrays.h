#ifndef KYRX_ENGINE_CLIENTARRAYS_H
#define KYRX_ENGINE_CLIENTARRAYS_H

#include <GL/glew.h>

/// The client's arrays for a drawing from vertex arrays, while the guard
/// lives: the vertex array on, the colour and normal arrays on when asked,
/// every other array off; when it ends, all are as they were
/// (glPushClientAttrib).
class ClientArrays {
public:
    explicit ClientArrays(bool colours, bool normals = false);
    ~ClientArrays();
    ClientArrays(const ClientArrays&) = delete;
    ClientArrays& operator=(const ClientArrays&) = delete;
};

#endif
