#ifndef KYRX_ENGINE_TIMESTRIP_H
#define KYRX_ENGINE_TIMESTRIP_H

#include <string>

#include "utilities/TimePieces.h"

class InputInfo;
class TimeControl;

/// The window side of the scene clock: a 40-pixel strip along the bottom of
/// the application window. Its upper half is a time scale centred on the
/// scene time, on which the mouse drags (scrubs), glides and changes the
/// speed of the clock; its lower half holds the play buttons, a range
/// slider showing the scene's whole time range with the visible stretch and
/// the notes marked on it, and the scene time as text. It also draws into
/// movie frames recorded together with the time strip.
///
/// The strip works on its clock's fields directly: they are one object.
class TimeStrip {
public:
    /// While it lives the strip may make its own context current (Togl
    /// does so for the strip's callbacks too); when it goes and the strip's
    /// context is current, the main view's is made current instead, so
    /// that whoever draws or reads pixels next without making a context
    /// current works on the main view, never on the strip.
    class KeepContext {
    public:
        explicit KeepContext(const TimeControl& strip) : strip(strip) {}
        ~KeepContext();
        KeepContext(const KeepContext&) = delete;
        KeepContext& operator=(const KeepContext&) = delete;

    private:
        const TimeControl& strip;
    };

    explicit TimeStrip(TimeControl& clock);
    TimeStrip(const TimeStrip&) = delete;
    TimeStrip& operator=(const TimeStrip&) = delete;

    /// Makes the widget ".timecontrol" with its bindings, when the interface
    /// is there to make it, and puts the strip on the window mediator.
    void open();
    /// The orthographic pixel projection of the strip's own context.
    void reshape();
    /// Draws the strip: into its own back buffer, or, while the main window
    /// captures a movie frame, into the framebuffer bound there.
    void display();
    /// Mouse handling and the per-idle work; 1 when the event was consumed,
    /// −1 when it was not (the window's own handling follows).
    int handleInput(unsigned code, InputInfo* info);

    /// The glyphs of the buttons, 24 × 16 pixels, 3 bytes a row from the
    /// bottom row up, the leftmost pixel in the top bit.
    enum Glyph {
        PauseActive,
        PauseInactive,
        ForwardActive,
        ForwardInactive,
        ReverseActive,
        ReverseInactive,
        RealTimeActive,
        RealTimeInactive,
        RealSpeedActive,
        RealSpeedInactive,
        GlyphCount
    };
    const unsigned char* glyph(Glyph g) const { return bitmaps[g]; }

    // The layout of the last draw, for tests and the mouse handling.
    int getSliderLeft() const { return sliderLeft; }
    int getSliderRight() const { return sliderRight; }
    int getWindowStart() const { return windowStart; }
    int getWindowEnd() const { return windowEnd; }
    double getSecondsPerPixel() const { return secondsPerPixel; }

private:
    void initButtons();
    void drawTimeScale(double yBottom, double yTop, double xLeft, double xRight);
    void drawTicks(double interval, double firstX, long long firstValue, long long wrap, const char* format,
                   int every, double yBottom, double yTop, double xLeft, double xRight);
    void drawButtons();
    void drawNoteMarks(double start, double end, int height);
    /// The scene time moved by a page (one strip width) to the left or right.
    void page(int direction);
    void idle();
    bool capturing() const;

    /// What a drawing of the strip shows: its size, the time text, the
    /// range, the buttons' states, the pixel at which the scale and the
    /// slider stand, and the note marks. An idle cycle draws the strip
    /// again only when this has changed, so that a still strip costs
    /// nothing (its window's own redraws draw it whatever it shows).
    struct Shown {
        std::string text;
        int width = -1, height = -1;
        double start = 0, end = 0, scale = 0;
        int paused = 0, realTime = 0;
        bool source = false;
        long long scalePixel = 0, sliderPixel = 0;
        int noteCount = 0;
        double noteSum = 0;
        bool operator==(const Shown& o) const;
    };
    Shown shownNow() const;

    TimeControl& clock;
    TimePieces stripPieces;
    double glideTarget;
    double glideFrom;
    double glideStart;
    double lastRateTime;
    int rateAnchorY;
    double rateDirection;
    unsigned char bitmaps[GlyphCount][48];
    int scrubY;
    double dragTime;
    double dragScale;
    double secondsPerPixel;
    int windowStart;
    int windowEnd;
    int sliderLeft;
    int sliderRight;
    int sliderWidth;
    int windowCentre;
    double pageLeftSince;
    double pageRightSince;
    float boxColor[3];
    float tickColor[3];
    float textColor[3];
    Shown shown;
};

#endif
