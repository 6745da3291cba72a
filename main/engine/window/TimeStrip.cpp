/*
 * Draws the strip that shows the scene clock and turns mouse events on it into changes of that
 * clock's time, speed and pause state. Each draw stores the slider layout and the seconds per
 * pixel, and the mouse code reads them back, so a click is judged by what was last drawn. Presses
 * only record where a drag, glide or page began; motion events and idle cycles then carry it on
 * until the button is released. Idle cycles also compare a snapshot of the shown state with that
 * of the last on-screen draw and redraw only on a difference.
 */
#include "engine/window/TimeStrip.h"
#include "engine/event/IdleDemand.h"

#include "engine/event/InputInfo.h"
#include "engine/pose/RTSource.h"
#include "engine/window/TimeControl.h"
#include "engine/window/Window3D.h"
#include "engine/window/WindowInput.h"
#include "engine/window/WindowNotes.h"
#include "utilities/BBox.h"
#include "utilities/CLocale.h"

#include <GL/glew.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <tcl.h>
#include <togl.h>
// X11 names its mouse buttons as macros; the event codes use the words.
#undef Button1
#undef Button2

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The glyph pictures of the buttons, top row first: "*" a set pixel. The
// forward glyphs are the reverse ones mirrored.
typedef const char* Picture[16];

// toBitmap reads 16 rows of exactly 24 characters, so an edited picture must keep that size.
// Between the active and inactive pictures of pause and reverse only the inside of the symbol
// differs, filled or outlined; the frame stays the same.
const Picture pauseInactive = {
    " ********************** ",
    "************************",
    "**                    **",
    "**    ****  ****      **",
    "**   ****** ******    **",
    "**   **  ** **  **    **",
    "**   **  ** **  **    **",
    "**   **  ** **  **    **",
    "**   **  ** **  **    **",
    "**   **  ** **  **    **",
    "**   **  ** **  **    **",
    "**   ****** ******    **",
    "**    ****  ****      **",
    "**                    **",
    "************************",
    " ********************** ",
};

const Picture pauseActive = {
    " ********************** ",
    "************************",
    "**                    **",
    "**    ****  ****      **",
    "**   ****** ******    **",
    "**   ****** ******    **",
    "**   ****** ******    **",
    "**   ****** ******    **",
    "**   ****** ******    **",
    "**   ****** ******    **",
    "**   ****** ******    **",
    "**   ****** ******    **",
    "**    ****  ****      **",
    "**                    **",
    "************************",
    " ********************** ",
};

const Picture reverseInactive = {
    " ********************** ",
    "************************",
    "**                    **",
    "**            ***     **",
    "**          *** *     **",
    "**        ***   *     **",
    "**      ***     *     **",
    "**    ***       *     **",
    "**    ***       *     **",
    "**      ***     *     **",
    "**        ***   *     **",
    "**          *** *     **",
    "**            ***     **",
    "**                    **",
    "************************",
    " ********************** ",
};

const Picture reverseActive = {
    " ********************** ",
    "************************",
    "**                    **",
    "**            ***     **",
    "**          *****     **",
    "**        *******     **",
    "**      *********     **",
    "**    ***********     **",
    "**    ***********     **",
    "**      *********     **",
    "**        *******     **",
    "**          *****     **",
    "**            ***     **",
    "**                    **",
    "************************",
    " ********************** ",
};

// The active and inactive pictures differ only in the bar below the letters, which is whole here
// and broken in the middle in the inactive one.
const Picture realTimeActive = {
    " ********************** ",
    "************************",
    "**                    **",
    "**   *****   ******   **",
    "**   *    *    **     **",
    "**   *    *    **     **",
    "**   *****     **     **",
    "**   *  *      **     **",
    "**   *   *     **     **",
    "**   *    *    **     **",
    "**                    **",
    "**   *************    **",
    "**  ***************   **",
    "**                    **",
    "************************",
    " ********************** ",
};

const Picture realTimeInactive = {
    " ********************** ",
    "************************",
    "**                    **",
    "**   *****   ******   **",
    "**   *    *    **     **",
    "**   *    *    **     **",
    "**   *****     **     **",
    "**   *  *      **     **",
    "**   *   *     **     **",
    "**   *    *    **     **",
    "**                    **",
    "**   ***       ***    **",
    "**  *****     *****   **",
    "**                    **",
    "************************",
    " ********************** ",
};

const Picture realSpeedActive = {
    " ********************** ",
    "************************",
    "**                    **",
    "**                    **",
    "**   ***        ***   **",
    "**    **         **   **",
    "**    **   **    **   **",
    "**    **   **    **   **",
    "**    **         **   **",
    "**    **   **    **   **",
    "**    **   **    **   **",
    "**   ****       ****  **",
    "**                    **",
    "**                    **",
    "************************",
    " ********************** ",
};

const Picture realSpeedInactive = {
    " ********************** ",
    "************************",
    "**                    **",
    "**                    **",
    "**   ****       ****  **",
    "**   *  *       *  *  **",
    "**   *  *  ***  *  *  **",
    "**   *  *  * *  *  *  **",
    "**   *  *  ***  *  *  **",
    "**   *  *  ***  *  *  **",
    "**   *  *  * *  *  *  **",
    "**   ****  ***  ****  **",
    "**                    **",
    "**                    **",
    "************************",
    " ********************** ",
};

// A picture as a bitmap: its top row becomes row 15, three bytes a row with
// the leftmost pixel in the top bit.
void toBitmap(const Picture& picture, bool mirrored, unsigned char* bits)
{
    for (int row = 0; row < 16; ++row) {
        // glBitmap takes its rows from the bottom up, while the pictures are written from the top
        // down: row 0 of the bitmap reads picture[15].
        const char* text = picture[15 - row];
        for (int b = 0; b < 3; ++b) {
            unsigned char byte = 0;
            for (int i = 0; i < 8; ++i) {
                const int column = b * 8 + i;
                // Mirroring reads the same row from its far end: column 0 takes character 23 and
                // column 23 takes character 0.
                const char c = text[mirrored ? 23 - column : column];
                if (c == '*')
                    byte |= static_cast<unsigned char>(0x80 >> i);
            }
            bits[row * 3 + b] = byte;
        }
    }
}

void* const bigFont = GLUT_BITMAP_HELVETICA_18;
void* const smallFont = GLUT_BITMAP_HELVETICA_12;

void text(ToglWindow& window, double x, double y, const char* words, void* font)
{
    window.printAt(x, y, 0, words, 0, font);
}

void line(double x0, double y0, double x1, double y1)
{
    glBegin(GL_LINES);
    glVertex2d(x0, y0);
    glVertex2d(x1, y1);
    glEnd();
}

void rectangle(double x0, double y0, double x1, double y1)
{
    glBegin(GL_QUADS);
    glVertex2d(x0, y0);
    glVertex2d(x1, y0);
    glVertex2d(x1, y1);
    glVertex2d(x0, y1);
    glEnd();
}

// Rounding down rather than towards zero keeps the result from 0 up to 1 for negative values too:
// -0.25 gives 0.75.
double fraction(double v)
{
    return v - std::floor(v);
}

// Zones of the strip, in window y from the top edge.
const int scaleZoneLeft = 20;
// One pixel less than the left button's zone: a press at y 20 starts a scrub with the left button,
// but no glide with the middle one.
const int scaleZoneMiddle = 19;
const int lowerZone = 21;

} // namespace

// Acts only if the strip's own window exists and is the drawable that is current now. If another
// window's context is current, as when a recording window draws the strip, it is left alone. A
// main window without a widget also leaves the context as it is.
TimeStrip::KeepContext::~KeepContext()
{
    Togl* own = strip.GetTogl();
    Tk_Window window = own ? Togl_TkWin(own) : nullptr;
    if (!window || Tk_WindowId(window) == 0 || !glXGetCurrentContext() ||
        glXGetCurrentDrawable() != static_cast<GLXDrawable>(Tk_WindowId(window)))
        return;
    if (mainWindow && mainWindow->GetTogl())
        Togl_MakeCurrent(mainWindow->GetTogl());
}

TimeStrip::TimeStrip(TimeControl& c)
    : clock(c), stripPieces(NAN), glideTarget(0), glideFrom(0), glideStart(0), lastRateTime(0), rateAnchorY(0),
      rateDirection(0), scrubY(0), dragTime(0), dragScale(1), secondsPerPixel(0.02),
      // Until a draw lays the slider out, a click in the lower half only
      // presses buttons.
      windowStart(1), windowEnd(0), sliderLeft(1), sliderRight(0), sliderWidth(0), windowCentre(0),
      pageLeftSince(0), pageRightSince(0), boxColor{0.1f, 0.1f, 0.2f}, tickColor{0, 0.9f, 0}, textColor{1, 1, 1}
{
    initButtons();
}

// The forward bitmaps come from the reverse pictures with mirroring on, so a change to a reverse
// picture changes both buttons.
void TimeStrip::initButtons()
{
    toBitmap(pauseActive, false, bitmaps[PauseActive]);
    toBitmap(pauseInactive, false, bitmaps[PauseInactive]);
    toBitmap(reverseActive, true, bitmaps[ForwardActive]);
    toBitmap(reverseInactive, true, bitmaps[ForwardInactive]);
    toBitmap(reverseActive, false, bitmaps[ReverseActive]);
    toBitmap(reverseInactive, false, bitmaps[ReverseInactive]);
    toBitmap(realTimeActive, false, bitmaps[RealTimeActive]);
    toBitmap(realTimeInactive, false, bitmaps[RealTimeInactive]);
    toBitmap(realSpeedActive, false, bitmaps[RealSpeedActive]);
    toBitmap(realSpeedInactive, false, bitmaps[RealSpeedInactive]);
}

void TimeStrip::open()
{
    Tcl_Interp* in = ToglWindow::interp;
    // Only an interface with Tk and its view procedure can make the widget.
    if (!in || !Tcl_PkgPresent(in, "Tk", nullptr, 0) || Tcl_Eval(in, "info commands kyTogl") != TCL_OK ||
        std::strlen(Tcl_GetStringResult(in)) == 0) {
        // The checks may leave text in the interpreter's result, which is cleared so that the
        // caller's command does not return it. The clock is also withdrawn as the window being
        // created, or the next widget made would be bound to it.
        if (in)
            Tcl_ResetResult(in);
        if (ToglWindow::creatingWindow == &clock)
            ToglWindow::creatingWindow = nullptr;
        return;
    }
    Tcl_ResetResult(in);
    ToglWindow::Tcl_Eval("kyTogl .timecontrol -ident timecontrol -width 400 -height 40; "
                         "pack .timecontrol -side bottom -fill x; global guiMode");
    // The wheel is passed on as a press of button 4 or 5, in the same form as a real press, so
    // handleInput needs only one branch for both. The focus is moved to the strip first.
    ToglWindow::Tcl_Eval("bind .timecontrol <MouseWheel> {focus .timecontrol; if {%D > 0} {.timecontrol mouse %x %y %s "
                         "4 0} else {.timecontrol mouse %x %y %s 5 0}}");
    ToglWindow::Tcl_Eval("bind .timecontrol <ButtonPress> {focus .timecontrol; .timecontrol mouse %x %y %s %b 0}");
    ToglWindow::Tcl_Eval("bind .timecontrol <ButtonRelease> {focus .timecontrol; .timecontrol mouse %x %y %s %b 1}");
    ToglWindow::Tcl_Eval("bind .timecontrol <Motion> {.timecontrol motion %x %y %s 0}");
    Tcl_ResetResult(in);
    // Without a view the clock must not take the next one made.
    if (ToglWindow::creatingWindow == &clock)
        ToglWindow::creatingWindow = nullptr;
    WindowInput::addWindow(&clock);
}

// True when the strip is drawn for a movie frame, either because a window has set
// composedIntoFrame or because the clock's isCapturingFrame says so. That callback may be unset,
// so it is tested before it is called.
bool TimeStrip::capturing() const
{
    return clock.composedIntoFrame || (clock.isCapturingFrame && clock.isCapturingFrame());
}

// Does nothing during a capture, because the current context may then belong to the recording
// window, whose projection would be overwritten. display() does not rely on this projection; it
// loads its own.
void TimeStrip::reshape()
{
    if (capturing() || !clock.GetTogl())
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(clock.getViewportX(), clock.getWidth(), clock.getViewportY(), clock.getHeight(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void TimeStrip::display()
{
    clock.updateCurrentTime(0);
    const bool offscreen = capturing();
    // Constructed before the strip's context is made current, so that its destructor runs on every
    // way out of this function, the early return included.
    KeepContext keep(clock);
    if (!offscreen) {
        if (!clock.GetTogl())
            return;
        Togl_MakeCurrent(clock.GetTogl());
        glDrawBuffer(GL_BACK);
        glClearColor(0.1f, 0.1f, 0.2f, 0);
    } else {
        glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
        glClearColor(0, 0, 0, 0);
    }
    const int W = clock.getWidth(), H = clock.getHeight();
    const int centre = W / 2;

    // Everything set here goes back as it was: while capturing, the strip
    // draws in the context of the window that records.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel with y 0 at the bottom. Mouse events count y from the top edge, so the
    // scale is at high y here but at low y in handleInput.
    glOrtho(0, W, 0, H, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(2);

    // A second of real time covers 50 pixels of the scale at any speed. At speed 1 a pixel is 0.02
    // s and a 400-pixel strip spans 8 s; at speed 10 it spans 80 s.
    secondsPerPixel = std::fabs(clock.scale) / 50;
    const double t = clock.lastKYTime;
    const double leftTime = t - secondsPerPixel * centre;

    // The scene time as text, in the room at the right end.
    const char* timeText = TimeControl::KYtimestr ? TimeControl::KYtimestr : "";
    // The text gets at least 240 pixels, so the slider's right end, which is derived from textX,
    // does not shift with each small change in the text's width.
    int room = ToglWindow::printingWidth(timeText, bigFont) + 2;
    if (room < 240)
        room = 240;
    const int textX = W - room;
    glColor3f(1, 1, 1);
    text(clock, textX, 2, timeText, bigFont);

    const BBox* range = clock.bbox;
    if (range && range->end > range->start) {
        const double S = range->start, E = range->end;
        glColor3f(0.8f, 0.8f, 0.8f);
        line(0, H, W, H);

        // The time scale around the scene time.
        stripPieces.decompose(leftTime, clock.timezone);
        const float box[3] = {0.1f, 0.1f, 0.2f}, tick[3] = {0, 0.9f, 0}, label[3] = {1, 1, 1};
        std::memcpy(boxColor, box, sizeof box);
        std::memcpy(tickColor, tick, sizeof tick);
        std::memcpy(textColor, label, sizeof label);
        drawTimeScale(H / 2, H, 0, W);

        glColor3f(0.3f, 0.3f, 0.9f);
        glLineWidth(3);
        line(centre, H, centre, H / 2);
        glLineWidth(2);

        // Outside the time range the scale is shaded.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(0.9f, 0.3f, 0.3f, 0.4f);
        // The pixel at which the range starts. With centre 200, 0.02 s per pixel and a scene time
        // 2 s after the start, it is 200 - 100 = 100, so pixels 0 to 100 are shaded. A start left
        // of the strip gives a negative value and no shading.
        const double before = centre - (t - S) / secondsPerPixel;
        if (before > 0)
            rectangle(0, H / 2, before, H);
        const double after = centre - (t - E) / secondsPerPixel;
        if (after < W)
            rectangle(after, H / 2, W, H);
        glDisable(GL_BLEND);

        drawButtons();

        // The range slider: the whole time range, with the visible stretch.
        sliderLeft = 2 + 28 * (clock.rtSource ? 5 : 4) + 2;
        sliderRight = textX - 2;
        sliderWidth = sliderRight - sliderLeft;
        if (sliderWidth > 0) {
            // Maps the times at the strip's left and right edges onto the slider. With the slider
            // at 116, 500 pixels wide and a range of 1000 s, a left edge 100 s into the range
            // lands at 116 + 50 = 166.
            windowStart = sliderLeft + static_cast<int>(sliderWidth * (leftTime - S) / (E - S));
            windowEnd = sliderLeft + static_cast<int>(sliderWidth * (t + secondsPerPixel * centre - S) / (E - S));
            windowCentre = windowStart + (windowEnd - windowStart) / 2;

            stripPieces.decompose(S, clock.timezone);
            // drawTimeScale takes its resolution and start from the members, so both are switched
            // to the slider's here. secondsPerPixel must get the upper scale's value back
            // afterwards, because scrubbing, gliding and paging read it between draws.
            secondsPerPixel = (E - S) / sliderWidth;
            const float sliderBox[3] = {1, 1, 1}, sliderText[3] = {0.1f, 0.1f, 0.2f};
            std::memcpy(boxColor, sliderBox, sizeof sliderBox);
            std::memcpy(textColor, sliderText, sizeof sliderText);
            glColor3f(1, 1, 1);
            rectangle(sliderLeft, 0, sliderRight, H / 2);
            drawTimeScale(0, H / 2, sliderLeft, sliderRight);

            drawNoteMarks(S, E, H);

            // A short stretch of a long range would be too narrow to see or grab, so it is widened
            // evenly to about 30 pixels: a width of 10 grows by 10 on each side. windowCentre was
            // taken before this and is not affected.
            if (windowEnd - windowStart < 30) {
                const int grow = (30 - (windowEnd - windowStart)) / 2;
                windowStart -= grow;
                windowEnd += grow;
            }
            // Both ends are held inside the slider, each against both borders. When the visible
            // stretch lies wholly outside the range, they meet at the nearer border instead of
            // reaching over the buttons or the time text.
            if (windowStart < sliderLeft)
                windowStart = sliderLeft;
            if (windowEnd > sliderRight)
                windowEnd = sliderRight;
            if (windowStart > sliderRight)
                windowStart = sliderRight;
            if (windowEnd < sliderLeft)
                windowEnd = sliderLeft;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(0, 0.9f, 0, 0.5f);
            rectangle(windowStart, 0, windowEnd, H / 2);
            glColor4f(1, 1, 1, 0.5f);
            line(windowCentre, 0, windowCentre, H / 2);
            glDisable(GL_BLEND);

            // The label of a tick just before the range's end reaches past
            // the slider over the time text: what lies right of the slider
            // is cleared and the text drawn again.
            GLfloat background[4];
            // The clear colour is read back instead of repeated, since it differs between the
            // strip's own window and a movie frame.
            glGetFloatv(GL_COLOR_CLEAR_VALUE, background);
            glColor4fv(background);
            rectangle(sliderRight + 1, 0, W, H / 2);
            glColor3f(1, 1, 1);
            text(clock, textX, 2, timeText, bigFont);
        }
        secondsPerPixel = std::fabs(clock.scale) / 50;
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    if (!offscreen) {
        Togl_SwapBuffers(clock.GetTogl());
        // Recorded only for draws into the strip's own window. If a movie frame updated it, idle()
        // would take the window for up to date and leave it stale.
        shown = shownNow();
    }
}

// At speed 1 and not paused, both the forward and the real-speed button show as active. The order
// and the 28-pixel steps must match the x limits in handleInput.
void TimeStrip::drawButtons()
{
    const bool paused = clock.paused != 0;
    const double s = clock.scale;
    glColor3f(0, 0.9f, 0);
    // The glyph rows are 3 bytes long. With the default alignment of 4, GL would skip a byte after
    // each row and the pictures would come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL takes the bitmap colour at the moment the raster position is set, so glColor has to come
    // before this call. Each glBitmap then moves the position 28 pixels on.
    glRasterPos2i(2, 2);
    const Glyph shown[4] = {
        s < 0 && !paused ? ReverseActive : ReverseInactive,
        paused ? PauseActive : PauseInactive,
        s > 0 && !paused ? ForwardActive : ForwardInactive,
        s == 1.0 && !paused ? RealSpeedActive : RealSpeedInactive,
    };
    for (Glyph g : shown)
        glBitmap(24, 16, 0, 0, 28, 0, bitmaps[g]);
    if (clock.rtSource)
        glBitmap(24, 16, 0, 0, 28, 0, bitmaps[clock.isRT() ? RealTimeActive : RealTimeInactive]);
}

void TimeStrip::drawNoteMarks(double start, double end, int height)
{
    Window3D* main = Window3D::cast(mainWindow);
    WindowNotes* notes = main ? main->GetNotes() : nullptr;
    if (!notes)
        return;
    glLineWidth(4);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 0.5f, 0.5f, 0.5f);
    // Walks the notes with their own cursor, so it has to be reset first, and the walk leaves it
    // at the end. A time of 0 ends the list.
    notes->ResetCursor();
    for (double tau = notes->GetNextTime(); tau != 0; tau = notes->GetNextTime()) {
        const int x = static_cast<int>(sliderLeft + sliderWidth * (tau - start) / (end - start));
        line(x, 0.2 * height, x, 0.5 * height);
    }
    glDisable(GL_BLEND);
    glLineWidth(2);
}

// The caller must set stripPieces to the time at xLeft, secondsPerPixel and the three colours
// first. The units are drawn from the finest to the coarsest, so the label boxes of coarser units
// cover the ticks of finer ones.
void TimeStrip::drawTimeScale(double yBottom, double yTop, double xLeft, double xRight)
{
    glColor3fv(tickColor);
    line(xLeft, yBottom, xRight, yBottom);
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // A clock at speed 0 has no scale to draw, only the base line.
    if (!(secondsPerPixel > 0) || !std::isfinite(secondsPerPixel))
        return;
    const TimePieces& p = stripPieces;
    const double s = p.getSeconds();
    const int m = p.getMinutes(), h = p.getHour(), D = p.getDayOfMonth(), M = p.getMonth();
    const long long Y = p.getYear();
    const int w = p.getDayOfWeek(), d = p.getDayOfYear();
    const double q = 3600.0 * h + 60.0 * m + s;
    const double secondOfYear = d * 86400.0 + q;
    const double year = 31557600;
    // Turns the seconds from the left edge to a unit's first tick into the x of that tick.
    auto at = [&](double toFirst) { return xLeft + toFirst / secondsPerPixel; };

    // For 12.3456 s the fraction of 12345.6 ms is 0.6, so the first tick lies 0.4 ms to the right
    // and carries the number 12346 % 1000 = 346.
    drawTicks(0.001, at(0.001 - fraction(1000 * s) / 1000), static_cast<long long>(std::ceil(1000 * s)) % 1000,
              1000, "%lldms", 50, yBottom, yTop, xLeft, xRight);
    drawTicks(0.1, at(0.1 - fraction(10 * s) / 10), static_cast<long long>(std::ceil(10 * s)) % 10, 10, "%llds", 5,
              yBottom, yTop, xLeft, xRight);
    drawTicks(1, at(1 - fraction(s)), static_cast<long long>(std::ceil(s)), 60, "%llds", 15, yBottom, yTop, xLeft,
              xRight);
    drawTicks(60, at(60 - s), m + 1, 60, "%lldm", 15, yBottom, yTop, xLeft, xRight);
    drawTicks(3600, at(3600 - (60 * m + s)), h + 1, 24, "%lldh", 6, yBottom, yTop, xLeft, xRight);
    drawTicks(86400, at(86400 - q), w + 1, 7, "d", 0, yBottom, yTop, xLeft, xRight);
    // The first tick is the real start of the next month: at noon on the 30th of a 31-day month it
    // is 2 days less 12 hours away, 129600 s. Later ticks follow at the average month of 2629800
    // s, a twelfth of the 365.25-day year used below.
    drawTicks(2629800, at((p.getDaysInMonth() - (D - 1)) * 86400.0 - q), M + 1, 12, "m", 0, yBottom, yTop, xLeft,
              xRight);
    drawTicks(year, at(year - secondOfYear), Y + 1, 0, "y%lld", 25, yBottom, yTop, xLeft, xRight);
    struct Millennia {
        double n;
        const char* format;
    };
    const Millennia big[3] = {{1e3, "y%lldk"}, {1e6, "y%lldm"}, {1e9, "y%lldg"}};
    for (const Millennia& b : big) {
        const long long N = static_cast<long long>(b.n);
        // For the year 2024 and steps of 1000, 24 years and the elapsed part of this one are taken
        // from 1000 years, leaving just under 976. The label is 2.024 rounded up, "y3k". Years
        // below 1 take the other branch, because % on a negative number would give a negative
        // remainder.
        const double toFirst = Y >= 1 ? year * b.n - ((Y % N) * year + secondOfYear)
                                      : ((-Y) % N) * year + year - secondOfYear;
        drawTicks(year * b.n, at(toFirst), static_cast<long long>(std::ceil(static_cast<double>(Y) / b.n)), 0,
                  b.format, 10, yBottom, yTop, xLeft, xRight);
    }
}

// firstX and firstValue belong to the first tick after the left edge; later ones follow at equal
// spacing. A wrap of 0 means the value counts on without limit, as for years.
void TimeStrip::drawTicks(double interval, double firstX, long long firstValue, long long wrap, const char* format,
                          int every, double yBottom, double yTop, double xLeft, double xRight)
{
    const double p = interval / secondsPerPixel;
    // Ticks closer than 3 pixels would run together, and units of 100000 pixels or more are left
    // out. The negated test also stops on NaN, which would otherwise reach the loop.
    if (!(p >= 3) || p >= 100000)
        return;
    const double h = yTop - yBottom;
    // Coarser units get longer ticks: the length is 0 at a spacing of 3 pixels and nears 0.8 of
    // the height as the spacing grows. At 6 pixels in a 20-pixel band it is 0.5 * 0.8 * 20 = 8.
    const double length = (1 - 3 / p) * 0.8 * h;
    const bool named = std::strcmp(format, "d") == 0 || std::strcmp(format, "m") == 0;
    long long value = firstValue;
    for (double x = firstX; x < xRight; x += p, ++value) {
        // The loop step still runs for a skipped tick, so the value stays matched to its position.
        if (x <= xLeft)
            continue;
        // Callers may pass a first value equal to the wrap, such as hour 23 + 1 = 24, which
        // becomes 0 here.
        if (wrap && value >= wrap)
            value = 0;
        glColor3fv(tickColor);
        line(x, yBottom, x, yBottom + length);
        // Above 50 pixels each tick gets a large label. Below that, numbered units get a small one
        // at each multiple of "every", if those are more than 50 pixels apart: seconds at 4 pixels
        // are labelled at 0, 15, 30 and 45 (60 pixels apart), at 3 pixels not at all. Days and
        // months pass 0, which also keeps the modulo from dividing by zero.
        if (p > 50) {
            std::string label;
            if (std::strcmp(format, "d") == 0)
                label = TimePieces::getDayStr(static_cast<int>(value));
            else if (std::strcmp(format, "m") == 0)
                label = TimePieces::getMonthStr(static_cast<int>(value));
            else
                label = formatC(format, value);
            const int width = ToglWindow::printingWidth(label.c_str(), bigFont);
            glColor3fv(boxColor);
            rectangle(x + 1, yBottom + 0.1 * h, x + width + 6, yBottom + 0.9 * h);
            glColor3fv(textColor);
            text(clock, x + 3, yBottom + 0.1 * h, label.c_str(), bigFont);
            glColor3fv(tickColor);
        } else if (!named && std::strlen(format) > 1 && every > 0 && every * p > 50 && value % every == 0) {
            glColor3fv(textColor);
            text(clock, x + 3, yBottom + 0.1 * h, formatC(format, value).c_str(), smallFont);
            glColor3fv(tickColor);
        }
    }
}

// Relies on secondsPerPixel holding the upper scale's value: 400 pixels at 0.02 s move the time by
// 8 s.
void TimeStrip::page(int direction)
{
    clock.setKYTime(TimeControl::getKYTime() + direction * secondsPerPixel * clock.getWidth(), 0);
}

// Carries on what handleInput started, and each action has its own "off" value of 0. All steps use
// the clock's sysTime, so their speed follows elapsed time and not the number of cycles, except
// for held paging, which moves one page a cycle.
void TimeStrip::idle()
{
    // A glide, a held speed button or a held page button goes on at every
    // cycle.
    if (glideTarget != 0 || rateDirection != 0 || pageLeftSince != 0 || pageRightSince != 0)
        IdleDemand::more();
    const double now = clock.sysTime;
    if (glideTarget != 0) {
        // Moves evenly from the start to the target in 0.25 s; after 0.1 s, f is 0.4. The last
        // step sets the exact target, so no rounding or late cycle leaves the time beside it.
        const double f = (now - glideStart) / 0.25;
        if (f <= 1) {
            clock.setKYTime(glideFrom + f * (glideTarget - glideFrom), 0);
        } else {
            clock.setKYTime(glideTarget, 0);
            glideTarget = 0;
        }
    }
    if (rateDirection != 0) {
        // The factor grows with the time since the last step: 0.02 s gives 1.02. Slowing down uses
        // the reciprocal, so equal times up and down cancel out.
        const double k = (now - lastRateTime) + 1;
        clock.multiplyScale(rateDirection > 0 ? k : 1 / k);
        lastRateTime = now;
    }
    // The press itself has already moved one page; repeating starts only after the button has been
    // held for half a second.
    if (pageLeftSince != 0 && pageLeftSince < now - 0.5)
        page(-1);
    if (pageRightSince != 0 && pageRightSince < now - 0.5)
        page(1);
    if (shownNow() == shown)
        return;
    display();
}

bool TimeStrip::Shown::operator==(const Shown& o) const
{
    return text == o.text && width == o.width && height == o.height && start == o.start && end == o.end &&
        scale == o.scale && paused == o.paused && realTime == o.realTime && source == o.source &&
        scalePixel == o.scalePixel && sliderPixel == o.sliderPixel && noteCount == o.noteCount &&
        noteSum == o.noteSum;
}

// Must cover whatever display() draws from changing state; something new drawn there but missing
// here would not cause an idle redraw. Without a valid range only the text and the size count,
// since nothing else is drawn then.
TimeStrip::Shown TimeStrip::shownNow() const
{
    Shown now;
    now.text = TimeControl::KYtimestr ? TimeControl::KYtimestr : "";
    now.width = clock.getWidth();
    now.height = clock.getHeight();
    const BBox* range = clock.bbox;
    if (!range || !(range->end > range->start))
        return now;
    now.start = range->start;
    now.end = range->end;
    now.scale = clock.scale;
    now.paused = clock.paused;
    now.realTime = clock.isRT();
    now.source = clock.rtSource != nullptr;
    const double t = TimeControl::currentKYTime;
    const double perPixel = std::fabs(clock.scale) / 50;
    // Whole pixels are compared instead of times, so a small advance causes no redraw: at speed 1,
    // 10.050 s and 10.055 s both give pixel 502, while 10.070 s gives 503.
    if (perPixel > 0)
        now.scalePixel = static_cast<long long>(std::floor(t / perPixel));
    now.sliderPixel = static_cast<long long>(std::floor(sliderWidth * (t - now.start) / (now.end - now.start)));
    Window3D* main = Window3D::cast(mainWindow);
    if (WindowNotes* notes = main ? main->GetNotes() : nullptr) {
        // Uses the same cursor as drawNoteMarks, so neither walk may run inside the other. The
        // count and the sum of times stand in for the list, which avoids keeping a copy of it.
        notes->ResetCursor();
        for (double tau = notes->GetNextTime(); tau != 0; tau = notes->GetNextTime()) {
            ++now.noteCount;
            now.noteSum += tau;
        }
    }
    return now;
}

int TimeStrip::handleInput(unsigned code, InputInfo* info)
{
    // Idle comes first because it needs no info, which the next test requires. It returns -1 so
    // that the window's own idle work still follows.
    if (code == EventCode::Idle) {
        idle();
        return -1;
    }
    if ((code & EventCode::Custom) || !info)
        return -1;
    const int x = info->x.intValue, y = info->y.intValue;
    const int button = info->value1.intValue;
    const int state = info->value2.intValue;
    const double now = clock.sysTime;
    const double sceneTime = TimeControl::getKYTime();

    if ((code & EventCode::ButtonDown) && (button == 4 || button == 5)) {
        double factor;
        if (state & 4)
            factor = 0.6;
        else if (state & 1)
            factor = 0.95;
        else
            factor = 0.8;
        // Button 5 uses the reciprocal of button 4's factor, so one notch each way restores the
        // speed: 0.8 * 1.25 = 1. Button 4 slows the clock, which also spreads the scale out.
        clock.multiplyScale(button == 4 ? factor : 1 / factor);
        return 1;
    }
    if ((code & EventCode::ButtonDown) && (code & EventCode::Button1)) {
        if (y <= scaleZoneLeft) {
            // A scrubX of 0 or more marks a scrub in progress and -1 marks none. The time and
            // speed are kept because motion events change both, and the release needs the old
            // speed.
            clock.scrubX = x;
            scrubY = y;
            dragTime = sceneTime;
            dragScale = clock.scale;
        } else if (y >= lowerZone) {
            if (x < 28) {
                // The direction is reversed only when the clock runs the other way, so pressing
                // the button again does not turn it back.
                if (clock.scale > 0)
                    clock.rev();
                clock.paused = 0;
            } else if (x < 56) {
                clock.paused = clock.paused ? 0 : 1;
            } else if (x < 84) {
                if (clock.scale < 0)
                    clock.rev();
                clock.paused = 0;
            } else if (x < 112) {
                // Speed 1 with the offset sceneTime - now yields the present scene time again, so
                // the clock changes speed without a jump.
                clock.setOffsetAndScale(sceneTime - now, 1);
                clock.paused = 0;
            } else if (x < 140 && clock.rtSource) {
                clock.useRT();
            }
            // Tested after the buttons but independent of them. Inside the visible stretch the
            // press starts a drag; beside it, it moves a page towards the pointer at once and
            // notes the time for idle() to repeat it.
            if (windowStart <= x && x <= windowEnd) {
                clock.sliderDragX = x;
                dragTime = sceneTime;
            } else if (sliderLeft <= x && x <= sliderRight) {
                if (x < windowStart) {
                    pageLeftSince = now;
                    page(-1);
                } else {
                    pageRightSince = now;
                    page(1);
                }
            }
        }
        return 1;
    }
    if ((code & EventCode::ButtonDown) && (code & EventCode::Button2)) {
        if (y <= scaleZoneMiddle) {
            // The time under the pointer: with a width of 400 and 0.02 s per pixel, a click at x
            // 300 aims 100 pixels right of the centre, 2 s ahead. The same press sets the anchor
            // from which vertical motion controls the speed.
            glideTarget = sceneTime + (x - clock.getWidth() / 2) * secondsPerPixel;
            glideFrom = sceneTime;
            glideStart = now;
            rateAnchorY = y;
            lastRateTime = now;
            return 1;
        }
        return -1;
    }
    if ((code & EventCode::ButtonUp) && (code & EventCode::Button2)) {
        // Releasing stops a glide wherever it is, so the button has to be held for the full
        // quarter second to reach the target.
        glideTarget = 0;
        rateAnchorY = 0;
        rateDirection = 0;
        return -1;
    }
    if ((code & EventCode::ButtonUp) && (code & EventCode::Button1)) {
        if (clock.scrubX >= 0) {
            clock.scrubX = -1;
            // Puts back the speed from before the press, since pulling the pointer far away during
            // the scrub has multiplied it.
            clock.setTimeAndScale(sceneTime, dragScale);
        }
        clock.sliderDragX = -1;
        pageLeftSince = 0;
        pageRightSince = 0;
        return -1;
    }
    if (code & EventCode::Motion) {
        if (clock.scrubX >= 0) {
            // Up to 100 pixels of vertical distance the speed stays as it was. Beyond that it
            // grows, at 130 pixels to 1 + 30 / 3 = 11 times, and after the next draw each pixel of
            // the drag covers 11 times as much time.
            const int dy = std::abs(y - scrubY);
            const double factor = dy <= 100 ? 1 : 1 + (dy - 100) / 3.0;
            // The scale follows the pointer, so dragging right goes back in time: 50 pixels at
            // 0.02 s are 1 s. Steps are added up from the last position because the seconds per
            // pixel may change during the drag.
            dragTime -= secondsPerPixel * (x - clock.scrubX);
            clock.scrubX = x;
            clock.setTimeAndScale(dragTime, dragScale * factor);
        }
        // Unlike the scrub, this measures from the point of the press, so sliderDragX stays fixed.
        // On a 500-pixel slider over 1000 s, 10 pixels are 20 s. The width test keeps the division
        // valid.
        if (clock.sliderDragX >= 0 && sliderWidth > 0 && clock.bbox) {
            const double span = clock.bbox->end - clock.bbox->start;
            clock.setKYTime(dragTime + (x - clock.sliderDragX) * span / sliderWidth, 0);
        }
        // Within 10 pixels of the anchor the speed is left alone. Further down idle() speeds the
        // clock up, further up it slows it down, and moving back stops the change.
        if (rateAnchorY != 0) {
            if (y > rateAnchorY + 10)
                rateDirection = 1;
            else if (y < rateAnchorY - 10)
                rateDirection = -1;
            else
                rateDirection = 0;
        }
    }
    return -1;
}
