// A library put into the running program with LD_PRELOAD by frames_bench,
// which times the program's frames and records one frame's primitives
// for the minimal GL program that stands beside it. It passes every call
// on to the GL it wraps; it adds a clock reading at the start and the end
// of each frame, and a look for a file at each frame's start.
//
// A frame is what a window draws from the glClear that clears its colour
// to its glXSwapBuffers. With KYRONAX_FRAME_LOG set, each frame appends a
// line "drawable start duration" (microseconds, the start on the clock of
// Tcl's clock microseconds) to that file. With KYRONAX_FEEDBACK_REQUEST
// set, a frame that starts while that file exists (holding the size of
// the buffer to use, in floats) is drawn into GL feedback (GL_3D_COLOR)
// instead of the window: the window coordinates, depth and colour of
// every point, line and polygon vertex it sends, after clipping, with a
// pass-through value (1e6 + size or 2e6 + width) wherever the point size
// or the line width changes. At the frame's end the buffer goes into the
// file KYRONAX_FEEDBACK_FILE: the count of floats as a 32-bit integer (-1
// when the buffer was too small), then the floats. The request is removed.

#include <GL/gl.h>
#include <GL/glx.h>

#include <dlfcn.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

template <class F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

long long microseconds()
{
    timeval t;
    gettimeofday(&t, nullptr);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

struct Capture {
    std::FILE* log = nullptr;
    const char* request = nullptr;
    const char* output = nullptr;
    // The frame under way: its drawable and start.
    GLXDrawable drawable = 0;
    long long start = 0;
    // The frame being recorded, and the sizes last passed through.
    bool recording = false;
    // Left as it comes: of a large buffer, only the pages written count.
    std::unique_ptr<GLfloat[]> buffer;
    GLfloat pointSize = -1, lineWidth = -1;

    Capture()
    {
        if (const char* path = std::getenv("KYRONAX_FRAME_LOG")) log = std::fopen(path, "a");
        request = std::getenv("KYRONAX_FEEDBACK_REQUEST");
        output = std::getenv("KYRONAX_FEEDBACK_FILE");
    }
};

Capture& capture()
{
    static Capture c;
    return c;
}

void passSizes()
{
    Capture& c = capture();
    GLfloat size = 0, width = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    glGetFloatv(GL_LINE_WIDTH, &width);
    if (size != c.pointSize) glPassThrough(1e6f + size);
    if (width != c.lineWidth) glPassThrough(2e6f + width);
    c.pointSize = size;
    c.lineWidth = width;
}

void startRecording()
{
    Capture& c = capture();
    std::FILE* f = std::fopen(c.request, "r");
    if (!f) return;
    long floats = 0;
    if (std::fscanf(f, "%ld", &floats) != 1 || floats <= 0) floats = 1 << 24;
    std::fclose(f);
    unlink(c.request);
    c.buffer.reset(new GLfloat[static_cast<std::size_t>(floats)]);
    glFeedbackBuffer(static_cast<GLsizei>(floats), GL_3D_COLOR, c.buffer.get());
    glRenderMode(GL_FEEDBACK);
    c.recording = true;
    c.pointSize = c.lineWidth = -1;
    passSizes();
}

void endRecording()
{
    Capture& c = capture();
    c.recording = false;
    const GLint n = glRenderMode(GL_RENDER);
    if (c.output)
        if (std::FILE* f = std::fopen(c.output, "wb")) {
            const std::int32_t count = n;
            std::fwrite(&count, sizeof count, 1, f);
            if (n > 0) std::fwrite(c.buffer.get(), sizeof(GLfloat), static_cast<std::size_t>(n), f);
            std::fclose(f);
        }
    c.buffer.reset();
}

} // namespace

extern "C" {

void glClear(GLbitfield mask)
{
    static auto next = real<void (*)(GLbitfield)>("glClear");
    Capture& c = capture();
    if ((mask & GL_COLOR_BUFFER_BIT) && !c.drawable) {
        c.drawable = glXGetCurrentDrawable();
        c.start = microseconds();
        if (c.request && access(c.request, F_OK) == 0) startRecording();
    }
    next(mask);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    static auto next = real<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    Capture& c = capture();
    const bool ends = c.drawable && drawable == c.drawable;
    if (ends && c.recording) endRecording();
    next(display, drawable);
    if (!ends) return;
    if (c.log) {
        std::fprintf(c.log, "%lu %lld %lld\n", static_cast<unsigned long>(drawable), c.start, microseconds() - c.start);
        std::fflush(c.log);
    }
    c.drawable = 0;
}

void glPointSize(GLfloat size)
{
    static auto next = real<void (*)(GLfloat)>("glPointSize");
    next(size);
    if (capture().recording) passSizes();
}

void glLineWidth(GLfloat width)
{
    static auto next = real<void (*)(GLfloat)>("glLineWidth");
    next(width);
    if (capture().recording) passSizes();
}

void glPopAttrib()
{
    static auto next = real<void (*)()>("glPopAttrib");
    next();
    if (capture().recording) passSizes();
}

} // extern "C"
