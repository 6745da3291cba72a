/*
 * Opens an X display once per process as a probe before glutInit, which would end the test program
 * if no display could be opened.
 */
#include "objects/charts/tests/ChartTestSupport.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>

namespace charttest {

bool fontsAvailable()
{
    static const bool available = [] {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return false;
        XCloseDisplay(display);
        int argc = 1;
        char name[] = "charts";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        return true;
    }();
    return available;
}

} // namespace charttest
