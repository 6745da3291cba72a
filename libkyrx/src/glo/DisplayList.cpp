/*
 * Records drawing into an OpenGL display list and replays it until a rebuild is asked for;
 * recording, replay and destruction need a context that has the list to be current.
 */
#include "kyrx/glo/DisplayList.h"

#include <GL/glew.h>

namespace kyrx {
namespace glo {

DisplayList& DisplayList::operator=(DisplayList const& other)
{
    // The list keeps its own OpenGL name and records again.
    if (this != &other)
        rebuild = true;
    return *this;
}

DisplayList::~DisplayList()
{
    if (name != 0)
        glDeleteLists(name, 1);
}

bool DisplayList::Call(bool compile)
{
    if (name == 0) {
        name = glGenLists(1);
        rebuild = true;
    }
    if (rebuild) {
        if (compile && name != 0)
            glNewList(name, GL_COMPILE);
        // If glGenLists gave 0, nothing is being recorded: the caller's drawing takes effect
        // directly and End returns at once.
        return false;
    }
    glCallList(name);
    return true;
}

void DisplayList::New()
{
    if (name == 0)
        name = glGenLists(1);
    if (name != 0)
        glNewList(name, GL_COMPILE);
}

void DisplayList::End(bool call)
{
    if (name == 0)
        return;
    glEndList();
    if (call)
        glCallList(name);
    rebuild = false;
}

} // namespace glo
} // namespace kyrx
