// The offscreen frames of a 3-D window: screenshots and the frames of
// movies, drawn at a size of their own into a framebuffer object.
#include "engine/window/Window3D.h"

#include "engine/scene/Scene3D.h"
#include "engine/window/TimeControl.h"
#include "engine/window/VideoRecorder.h"
#include "utilities/Addressable.h"
#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"
#include "utilities/Report.h"
#include "utilities/CommandTable.h"

#include "kyrx/Exception.h"
#include "kyrx/glo/Framebuffer.h"
#include "kyrx/glo/PixelTransfer.h"
#include "kyrx/glo/Renderbuffer.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <boost/make_shared.hpp>
#include <tcl.h>

#include <cstring>
#include <exception>
#include <string>

// Both names are references into the engine context, so every window shares one companion setting:
// what StartVideoRecorder assigns through one window is what AddFrame reads later, whichever
// window it runs for.
ToglWindow*& Window3D::otherMovieWindow = engineContext.otherMovieWindow;
bool& Window3D::otherMovieWindowIsAbove = engineContext.otherMovieWindowIsAbove;

namespace {

// Without a time control there is no clock to hold, and the call does nothing.
void setClockRecording(int on)
{
    if (Scene3D::timeControl)
        Scene3D::timeControl->setRecording(on);
}

// While it lives the window (and the recorder's flag, when given) draws
// offscreen; when it goes, by return or by exception, the flags, the clock
// hold and the window's own size come back.
class OffscreenFrame {
public:
    // A null recorder is allowed and skips the recorder's flag. holdClock is true for a
    // screenshot, which holds the clock just for its one picture. AddFrame passes false because
    // StartVideoRecorder already holds the clock for the whole movie, and releasing it here would
    // let it go after the first frame.
    OffscreenFrame(Window3D& w, VideoRecorder* r, bool holdClock) : window(w), recorder(r), clock(holdClock)
    {
        if (clock)
            setClockRecording(1);
        if (recorder)
            recorder->setRecordedFrame(true);
        window.setRecordedFrame(true);
    }
    // The flags are cleared before the Reshape calls, so these already find windows that are no
    // longer recording. The companion's flag is cleared here as well as in drawCompanion, because
    // an exception from its Display skips the line there.
    ~OffscreenFrame()
    {
        window.setRecordedFrame(false);
        if (recorder)
            recorder->setRecordedFrame(false);
        if (companion) {
            if (Window3D* other = Window3D::cast(companion))
                other->setRecordedFrame(false);
            companion->Reshape(0, 0, 0, 0);
        }
        window.Reshape(0, 0, 0, 0);
        if (clock)
            setClockRecording(0);
    }
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    /// A second window that draws into the same frame.
    void drawCompanion(ToglWindow* other, int x, int y, int w, int h)
    {
        // Noted before anything is changed, so that the destructor restores the companion even
        // when its Reshape or Display throws.
        companion = other;
        Window3D* other3D = Window3D::cast(other);
        // The time strip learns from the flag, not from the main window,
        // that it draws into this frame: a sub-window may be the one
        // that records.
        TimeControl* strip = other3D ? nullptr : dynamic_cast<TimeControl*>(other);
        if (other3D)
            other3D->setRecordedFrame(true);
        if (strip)
            strip->composedIntoFrame = true;
        other->Reshape(x, y, w, h);
        other->Display();
        if (strip)
            strip->composedIntoFrame = false;
        if (other3D)
            other3D->setRecordedFrame(false);
    }

private:
    Window3D& window;
    // Not owned, and may be null; the caller keeps it alive for as long as this object lives.
    VideoRecorder* recorder;
    bool clock;
    ToglWindow* companion = nullptr;
};

// Puts the text into the interpreter's result and answers TCL_ERROR in every case, so a handler
// can return the call directly. With a null interpreter the text is dropped but the code still
// tells of the failure.
int errorAnswer(Tcl_Interp* in, const std::string& text)
{
    if (in)
        Tcl_SetObjResult(in, Tcl_NewStringObj(text.c_str(), -1));
    return TCL_ERROR;
}

} // namespace

// Runs in three stages: build a framebuffer with colour and depth storage of w by h, draw the
// window into it and read the pixels back, then save them once the window is restored. A standard
// exception from any stage, saving included, ends in the outer handler, which both reports the
// text and returns it.
std::string Window3D::ScreenShot(int w, int h, const char* path)
{
    try {
        establishValidContext();
        if (!glXGetCurrentContext())
            throw kyrx::Exception("no OpenGL context");
        const int maximum = kyrx::glo::Renderbuffer::GetMaxSize();
        // A maximum of zero or less switches off the upper limit, leaving just the check that both
        // sides are at least 1. With a maximum of 4096, 4096 x 1 passes and 4097 x 1 is refused.
        if (w < 1 || h < 1 || (maximum > 0 && (w > maximum || h > maximum)))
            throw kyrx::Exception(formatC("the size %d x %d is outside 1 to %d pixels", w, h, maximum));
        kyrx::glo::Framebuffer framebuffer(GL_FRAMEBUFFER_EXT);
        kyrx::glo::Renderbuffer colour(GL_RGB8);
        kyrx::glo::Renderbuffer depth(GL_DEPTH_COMPONENT32);
        typedef kyrx::Raster<kyrx::Pixel<kyrx::RGB8>> RGBRaster;
        auto raster = boost::make_shared<RGBRaster>();
        try {
            framebuffer.Bind();
            colour.Bind();
            colour.Storage(w, h);
            framebuffer.Attach(colour);
            depth.Bind();
            depth.Storage(w, h);
            framebuffer.Attach(depth);
            // Checked after both attachments have storage, since completeness depends on them, and
            // before the window's state is touched.
            framebuffer.CheckStatus();
            {
                // The inner block ends this object's life before the file is written, so the clock
                // and the window's size do not wait for the encoding.
                OffscreenFrame frame(*this, videoRecorder.get(), true);
                Reshape(0, 0, w, h);
                Display();
                raster->Allocate(static_cast<unsigned>(w), static_cast<unsigned>(h));
                // ReadPixels takes its colours from the selected read buffer, here the colour
                // attachment just drawn into.
                glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
                kyrx::glo::ReadPixels(*raster, 0, 0);
                // Unbound while the frame object still lives, so that its closing Reshape acts on
                // the window's own framebuffer.
                framebuffer.Unbind();
            }
        } catch (...) {
            // Stack unwinding has already destroyed the frame object here. Without this call later
            // drawing would still go into the offscreen buffer.
            framebuffer.Unbind();
            throw;
        }
        kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>>(raster).Save(path ? path : "");
    } catch (const std::exception& e) {
        const std::string problem = std::string("Screenshot failed: ") + e.what();
        reportError(problem);
        return problem;
    }
    return std::string();
}

const CommandTable<Window3D>& Window3D::videoWords()
{
    // The words after videoRecorder; each handler takes the words from its
    // own on.
    using Words = const CommandWords&;
    // Built on the first call and kept, so the enrolment below can refer to the function during
    // static initialisation without depending on any order between source files.
    static const CommandTable<Window3D> table{
        {"start", 0, -1, "videoRecorder start [<argument>...]",
         [](Window3D& v, Words w) { return v.StartVideoRecorder(w.wordCount(), w.words()); }},
        {"stop", 0, -1, "videoRecorder stop",
         [](Window3D& v, Words w) { return v.StopVideoRecorder(w.wordCount(), w.words()); }},
        {"addFrame", 0, -1, "videoRecorder addFrame [<argument>...]",
         [](Window3D& v, Words w) { return v.AddFrame(w.wordCount(), w.words()); }},
        {"recordFrame", 0, -1, "videoRecorder recordFrame [<argument>...]",
         [](Window3D& v, Words w) { return v.RecordFrame(w.wordCount(), w.words()); }},
        {"set", 0, -1, "videoRecorder set <parameter> <value>",
         [](Window3D& v, Words w) {
             std::string message;
             if (!v.videoRecorder->setParameter(w.wordCount(), w.words(), message)) return errorAnswer(w.interp, message);
             return TCL_OK;
         }},
        {"get", 0, -1, "videoRecorder get <parameter>",
         [](Window3D& v, Words w) {
             if (w.interp)
                 Tcl_SetObjResult(w.interp,
                                  Tcl_NewStringObj(v.videoRecorder->getParameter(w.wordCount(), w.words()).c_str(), -1));
             return TCL_OK;
         }},
    };
    return table;
}

// The constant is never read; it exists so that its initialiser enrols the table at program start.
[[maybe_unused]] const bool videoWordsListed = enrolWords("Window3D videoRecorder", &Window3D::videoWords);

int Window3D::VideoRecorderCommand(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    if (in)
        Tcl_ResetResult(in);
    // run answers whether a word of the table took the action, and the handler's own result comes
    // back in code. A handler that fails therefore still returns here, with its own message
    // instead of the usage.
    int code = TCL_OK;
    if (videoWords().run(*this, argc, argv, 0, in, code)) return code;
    // No action, or one the recorder does not know: the usage.
    const std::string usage = "usage: videoRecorder {" + videoWords().joined(" | ") + "} [<argument>...]";
    return errorAnswer(in, argc >= 1 ? std::string("videoRecorder: no action ") + argv[0] + "; " + usage : usage);
}

int Window3D::StartVideoRecorder(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    if (!establishValidContext())
        return TCL_ERROR;
    try {
        if (!videoRecorder->Init())
            return TCL_ERROR;
    } catch (const std::exception& e) {
        // Nothing is recorded and the clock goes on.
        return errorAnswer(in, std::string("videoRecorder start: ") + e.what());
    }
    // Held only after Init has succeeded, so the early returns above leave the clock alone.
    // StopVideoRecorder releases it.
    setClockRecording(1);
    // Forgets the companion of an earlier movie. argv[0] is the action, so "start with time" has
    // argc 3 and the companion's name in argv[2].
    otherMovieWindow = nullptr;
    if (argc >= 3 && std::strcmp(argv[1], "with") == 0) {
        if (std::strcmp(argv[2], "time") == 0) {
            // The strip composes only when the interface made its view.
            TimeControl* strip = Scene3D::timeControl;
            otherMovieWindow = strip && strip->GetTogl() ? strip : nullptr;
            otherMovieWindowIsAbove = false;
        } else {
            Addressable* found = nullptr;
            Window3D* window = nullptr;
            Window3D::findWindow(argv[2], found, window, 0);
            // The window itself is refused as its own companion, and an unknown name leaves null;
            // either way the movie shows this window alone. The result is then reset, so a message
            // left by the lookup does not appear as the answer of a successful start.
            otherMovieWindow = window != this ? window : nullptr;
            otherMovieWindowIsAbove = true;
            if (in)
                Tcl_ResetResult(in);
        }
    }
    return TCL_OK;
}

int Window3D::StopVideoRecorder(int, const char**)
{
    if (!establishValidContext())
        return TCL_ERROR;
    // The failure is kept until the clock has been released, so a movie that cannot be finished
    // does not leave the clock held.
    std::string failure;
    try {
        videoRecorder->Done();
    } catch (const std::exception& e) {
        failure = std::string("videoRecorder stop: ") + e.what();
    }
    setClockRecording(0);
    if (!failure.empty()) {
        reportError(failure);
        return errorAnswer(widgetInterp(), failure);
    }
    return TCL_OK;
}

// Draws one weighted picture into the recorder's buffers, the companion's strip first and this
// window in the remaining height. RecordFrame is the separate step that has the frame written.
int Window3D::AddFrame(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    if (argc < 2)
        return errorAnswer(in, "usage: videoRecorder addFrame <weight>");
    if (!establishValidContext())
        return TCL_ERROR;
    VideoRecorder* recorder = videoRecorder.get();
    if (!recorder->isRecording()) {
        // A preview has no buffers to draw into.
        if (recorder->isPreview())
            return TCL_OK;
        return errorAnswer(in, "videoRecorder addFrame: no movie is being recorded.");
    }
    const float weight = static_cast<float>(parseDouble(argv[1]));
    const int W = recorder->getWidth(), H = recorder->getHeight();
    ToglWindow* other = otherMovieWindow;
    // The companion keeps its own height, limited to 0 up to the movie's height, so the height
    // left for this window cannot become negative.
    int h = other ? other->getHeight() : 0;
    if (h < 0)
        h = 0;
    if (h > H)
        h = H;
    recorder->bind();
    try {
        OffscreenFrame frame(*this, recorder, false);
        if (other) {
            // Rows count from the bottom. In a movie 720 high with a companion of 100, a companion
            // above takes rows 620 to 720 and this window 0 to 620; one below takes 0 to 100 and
            // this window 100 to 720. Without a companion h is 0 and this window fills the frame.
            const int y = otherMovieWindowIsAbove ? H - h : 0;
            frame.drawCompanion(other, 0, y, W, h);
            recorder->AddFrame(weight, y, y + h, false);
        }
        const int y = otherMovieWindowIsAbove ? 0 : h;
        Reshape(0, y, W, H - h);
        Display();
        recorder->AddFrame(weight, y, y + H - h, true);
        // Unbinding comes before the frame object's destructor reshapes the windows; after an
        // exception the handler below does it instead.
        recorder->unbind();
    } catch (const std::exception& e) {
        recorder->unbind();
        return errorAnswer(in, std::string("videoRecorder addFrame: ") + e.what());
    }
    return TCL_OK;
}

// Draws nothing itself: the frame must already have been put together by AddFrame calls. A false
// answer from WriteFrame becomes a Tcl error, and the cause is left for the stop command to tell.
int Window3D::RecordFrame(int, const char**)
{
    if (!videoRecorder->WriteFrame())
        return errorAnswer(widgetInterp(), "videoRecorder recordFrame: the movie writer has stopped; stop the "
                                           "recording to see why.");
    return TCL_OK;
}
