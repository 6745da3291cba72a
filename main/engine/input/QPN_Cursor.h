#ifndef KYRX_ENGINE_QPN_CURSOR_H
#define KYRX_ENGINE_QPN_CURSOR_H

#include "engine/window/WindowCursor.h"

class ToglWindow;

/// The pointer drawn by the program into the front buffer of the dominant
/// eye only, for stereo viewing, where the system's pointer floats at screen
/// depth: a white arrow with a black outline, 16 by 24 pixels, its tip at the
/// mouse. The pixels under it are saved before it is drawn and put back to
/// erase it, so moving it never redraws the scene. It also feeds mouse
/// positions to the windows' 3-D cursor while mouse tracking is on.
class QPN_Cursor : public WindowCursor {
public:
    explicit QPN_Cursor(int* stereoFlag);
    ~QPN_Cursor() override;

    /// Never consumes.
    int HandleInput(unsigned code, InputInfo* info) override;
    /// Of the custom events only objectSelected.
    bool takesEvent(unsigned code) override;
    /// Each does nothing for a window other than the cursor's own.
    void DrawCursor(ToglWindow* window) override;
    void RemoveCursor(ToglWindow* window) override;
    void Resample(ToglWindow* window);
    /// Enters (true) or leaves the 2-D drawing state; nested calls set it up
    /// and restore it once.
    void Set2DMode(bool on);

    static void SetDominantEye(int eye);
    static int GetDominantEye();
    void SetOneEyedFlagPtr(int* flag) override { oneEyedFlag = flag; }
    ToglWindow* getWindow() const { return window; }
    int getDrawnX() const { return drawnX; }
    int getDrawnY() const { return drawnY; }

    static const unsigned short fillRows[24];
    static const unsigned short outlineRows[24];

private:
    bool ownWindow(ToglWindow* w) const { return window && (!w || w == window); }
    /// The dominant eye's front buffer (the front buffer without stereo).
    unsigned frontBuffer() const;
    void lowerLeft(int& x, int& y) const;

    int mouseX, mouseY;
    int drawnX, drawnY;
    int windowWidth, windowHeight;
    int* stereoFlag;
    ToglWindow* window;
    unsigned char outline[48];
    unsigned char fill[48];
    unsigned char saved[16 * 24 * 4];
    int* oneEyedFlag;
    int savedReadBuffer, savedDrawBuffer;
    int depth2D;
};

#endif
