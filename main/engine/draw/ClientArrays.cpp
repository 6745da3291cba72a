/*
 * Saves the client's vertex array switches on a stack and takes them back from it, so guards must
 * end in the reverse order of their making.
 */
#include "engine/draw/ClientArrays.h"

#include <initializer_list>

ClientArrays::ClientArrays(bool colours, bool normals)
{
    // Pushed before the first switch, or the pop would bring back changed ones.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    for (GLenum other : {GL_TEXTURE_COORD_ARRAY, GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY,
                         GL_SECONDARY_COLOR_ARRAY, GL_FOG_COORD_ARRAY})
        glDisableClientState(other);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (normals)
        glEnableClientState(GL_NORMAL_ARRAY);
    else
        glDisableClientState(GL_NORMAL_ARRAY);
    if (colours)
        glEnableClientState(GL_COLOR_ARRAY);
    else
        glDisableClientState(GL_COLOR_ARRAY);
}

ClientArrays::~ClientArrays() { glPopClientAttrib(); }
