/*
 * Gives tests GL contexts that draw to nothing visible, through GLX on one X connection opened at
 * first need. The constructor tries a pbuffer, falls back to an unmapped window, and then makes
 * the context on whichever it got. A step that fails leaves its reason in error_ and a null
 * context, which valid() tests. makeCurrent has to succeed before GL is called, since GLEW is set
 * up there. The last X error and the GLEW flag are plain process-wide variables without a lock.
 */
#include "kyrx/testsupport/OffscreenContext.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace kyrx {
namespace test {

namespace {

// X errors raised while a drawable or context is being made are collected
// here instead of ending the process (Xlib's default handler exits).
int lastXError = 0;

// Keeps the newest error code alone; Xlib ignores the value returned.
int recordXError(Display*, XErrorEvent* event)
{
    lastXError = event->error_code;
    return 0;
}

// Installs recordXError for one scope and puts the earlier handler back on each way out. X errors
// arrive asynchronously, so XSync has to run before lastXError is read, or the error of a request
// just sent is missed.
struct XErrorTrap {
    XErrorTrap() : previous(XSetErrorHandler(recordXError)) { lastXError = 0; }
    ~XErrorTrap() { XSetErrorHandler(previous); }
    int (*previous)(Display*, XErrorEvent*);
};

// One connection for every test context of the process: contexts can only
// share lists on the same connection, and the server keeps it cheap.
Display* sharedDisplay(std::string& error)
{
    // The result of the one attempt is kept: after a failure the display is not tried again, and
    // later callers get the same reason.
    static Display* display = nullptr;
    static std::string openError;
    static bool tried = false;
    if (!tried) {
        tried = true;
        char const* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0') {
            openError = "no X display: DISPLAY is not set (run the tests through ./test.sh or xvfb-run)";
        } else {
            display = XOpenDisplay(name);
            if (display == nullptr)
                openError = std::string("cannot open X display ") + name;
        }
    }
    if (display == nullptr)
        error = openError;
    return display;
}

bool glewReady = false;

} // namespace

// At most one of pbuffer and window stays nonzero, and it is the drawable of the context. Zero and
// null mean "not made", which lets the destructor release exactly what exists.
struct OffscreenContext::Impl {
    Display* display = nullptr;
    GLXContext context = nullptr;
    GLXPbuffer pbuffer = 0;
    Window window = 0;
    Colormap colormap = 0;
    GLXDrawable drawable() const { return pbuffer != 0 ? pbuffer : window; }
};

OffscreenContext::OffscreenContext(int width, int height, OffscreenContext const* share)
    : impl_(new Impl), width_(width), height_(height)
{
    Display* display = sharedDisplay(error_);
    if (display == nullptr)
        return;
    // Stored before anything is made on the server, because the destructor releases nothing while
    // this is null.
    impl_->display = display;

    int glxMajor = 0, glxMinor = 0;
    // Frame-buffer configurations, pbuffers and glXMakeContextCurrent came with GLX 1.3, so 1.2 is
    // refused here and 1.4 goes on.
    if (!glXQueryVersion(display, &glxMajor, &glxMinor) || glxMajor < 1 ||
        (glxMajor == 1 && glxMinor < 3)) {
        error_ = "the X display offers no GLX 1.3";
        return;
    }

    // Lives to the end of the constructor, early returns included.
    XErrorTrap trap;
    int const screen = DefaultScreen(display);
    int const common[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT,
                          GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                          GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8,
                          GLX_DOUBLEBUFFER, False};
    // Picks a configuration for one kind of drawable, or null when none fits. The list takes 14
    // common values and 3 more, 17 of the 32 places.
    auto choose = [&](int drawableBit) -> GLXFBConfig {
        int attributes[32];
        int n = 0;
        for (int value : common)
            attributes[n++] = value;
        attributes[n++] = GLX_DRAWABLE_TYPE;
        attributes[n++] = drawableBit;
        attributes[n++] = None;
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
        // Mesa's software rasteriser copies pixels out with XShmPutImage,
        // which fails on a drawable deeper than the screen: prefer a
        // configuration whose visual has the screen's depth.
        GLXFBConfig chosen = nullptr;
        for (int i = 0; i < count && chosen == nullptr; ++i) {
            // The visual may be null, as a pbuffer configuration need not have one.
            XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
            if (visual != nullptr && visual->depth == DefaultDepth(display, screen))
                chosen = configs[i];
            if (visual != nullptr)
                XFree(visual);
        }
        // No configuration has the screen's depth: take the first, which GLX ranks best.
        if (chosen == nullptr && count > 0)
            chosen = configs[0];
        // Frees the array alone; the chosen handle stays usable.
        if (configs != nullptr)
            XFree(configs);
        return chosen;
    };

    GLXFBConfig config = choose(GLX_PBUFFER_BIT);
    if (config != nullptr) {
        int const pbufferAttributes[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height,
                                         GLX_PRESERVED_CONTENTS, True, None};
        impl_->pbuffer = glXCreatePbuffer(display, config, pbufferAttributes);
        // Waits until the server has answered, so that a refused pbuffer shows in lastXError. The
        // id returned above proves nothing by itself, as it is handed out on the client's side.
        XSync(display, False);
        if (lastXError != 0 && impl_->pbuffer != 0) {
            glXDestroyPbuffer(display, impl_->pbuffer);
            impl_->pbuffer = 0;
        }
    }
    if (impl_->pbuffer == 0) {
        // No pbuffer: a window that is never mapped.
        lastXError = 0;
        // Replaces the pbuffer's configuration, since the context below must be made with one that
        // fits its drawable.
        config = choose(GLX_WINDOW_BIT);
        if (config == nullptr) {
            error_ = "no GLX frame-buffer configuration with RGB8, depth 24 and stencil 8";
            return;
        }
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
        if (visual == nullptr) {
            error_ = "no X visual for the GLX configuration";
            return;
        }
        Window root = RootWindow(display, visual->screen);
        // A window whose visual differs from its parent's needs a colormap and a border pixel of
        // its own; with the inherited ones the server answers BadMatch.
        impl_->colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        XSetWindowAttributes attributes{};
        attributes.colormap = impl_->colormap;
        attributes.border_pixel = 0;
        impl_->window = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth,
                                      InputOutput, visual->visual, CWColormap | CWBorderPixel,
                                      &attributes);
        XFree(visual);
        XSync(display, False);
        // On this return the colormap, and the window if there is one, stay in impl_ for the
        // destructor.
        if (lastXError != 0 || impl_->window == 0) {
            error_ = "cannot create an X window for GL";
            return;
        }
    }

    // When the context to share with could not be made itself, its handle is null and the new
    // context simply shares with none.
    GLXContext shared = (share != nullptr && share->impl_) ? share->impl_->context : nullptr;
    impl_->context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, shared, True);
    XSync(display, False);
    if (impl_->context == nullptr || lastXError != 0) {
        // A handle can come back even though the server reported an error; it is destroyed so that
        // valid() is false.
        if (impl_->context != nullptr)
            glXDestroyContext(display, impl_->context);
        impl_->context = nullptr;
        error_ = "cannot create a GLX context";
    }
}

OffscreenContext::~OffscreenContext()
{
    Display* display = impl_->display;
    if (display == nullptr)
        return;
    if (impl_->context != nullptr) {
        // GLX puts off destroying a context that is still current, so it is released first. The
        // drawables go after the context, and the shared connection stays open for the others.
        if (glXGetCurrentContext() == impl_->context)
            glXMakeContextCurrent(display, None, None, nullptr);
        glXDestroyContext(display, impl_->context);
    }
    if (impl_->pbuffer != 0)
        glXDestroyPbuffer(display, impl_->pbuffer);
    if (impl_->window != 0)
        XDestroyWindow(display, impl_->window);
    if (impl_->colormap != 0)
        XFreeColormap(display, impl_->colormap);
    XSync(display, False);
}

bool OffscreenContext::valid() const
{
    return impl_->context != nullptr;
}

bool OffscreenContext::makeCurrent()
{
    if (!valid())
        return false;
    GLXDrawable drawable = impl_->drawable();
    if (!glXMakeContextCurrent(impl_->display, drawable, drawable, impl_->context)) {
        error_ = "cannot make the GLX context current";
        return false;
    }
    if (!glewReady) {
        // GLEW needs a current context to find its entry points.
        GLenum status = glewInit();
        if (status != GLEW_OK) {
            error_ = std::string("GLEW initialisation failed: ") +
                reinterpret_cast<char const*>(glewGetErrorString(status));
            return false;
        }
        // Set on success alone, so a failed initialisation is tried again at the next call.
        glewReady = true;
        // glewInit may leave an error behind on some drivers.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    return true;
}

OffscreenContext& OffscreenContext::Default()
{
    // Made once even if several threads call first; a failure is kept too, so callers check
    // valid().
    static OffscreenContext context(256, 256);
    return context;
}

} // namespace test
} // namespace kyrx
