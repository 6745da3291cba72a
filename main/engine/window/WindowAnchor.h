#ifndef KYRX_ENGINE_WINDOWANCHOR_H
#define KYRX_ENGINE_WINDOWANCHOR_H

#include "engine/event/Interactor.h"
#include "engine/model/Pickable.h"
#include "kyrx/math/Point.h"

class DrawContext;
class PosableStateBase;
class ViewManager;
class Window3D;

/// The proxy of one view window V, drawn in the other windows: a
/// translucent outline of the region V sees (a box for an orthographic
/// view, a pyramid from its eye point for a perspective one), V's eye point
/// as a small cube with a drop line, a cross at the point V looks at, a
/// flag pole above it and, for a sub-window, tethers from its frame to that
/// point. Pressing button 1 on the proxy and dragging moves V's view across
/// the terrain; a double click on the flag pole of a minimised sub-window
/// restores it. V's view manager owns its proxy.
class WindowAnchor : public Interactor, public Pickable {
public:
    WindowAnchor(ViewManager* viewManager, Window3D* window);
    ~WindowAnchor() override;

    /// Re-reads V's view pose.
    void UpdatePose();
    void setVisible(unsigned char on) { visible = on; }
    void setMinimized(unsigned char on) { minimized = on; }
    bool isVisible() const { return visible != 0; }
    bool isMinimized() const { return minimized != 0; }
    bool isDragging() const { return dragging != 0; }
    ViewManager* getDragViewManager() const { return dragViewManager; }

    /// Draws the proxy into the window w; 1.
    int DrawIn(Window3D* w);

    void renderPickableObject(const DrawContext& context) override;
    int pickAction(unsigned short action, InputInfo* info, unsigned int* names, int count) override;
    int HandleInput(unsigned code, InputInfo* info) override;

    /// Starts a button-1 press picking round: only the proxies enabled
    /// after this take part in it.
    static void nextPick() { pickMatch = pickMatch ? 0 : 1; }
    void enablePick() { pickPhase = pickMatch; }
    static int& pickMatch;

    // The settings: a smaller argument than allowed only reads the value.
    int showProxy(int mode);
    int pickProxy(int on);
    int showTethers(int on);
    int showFlagpole(int on);
    int showEyepoint(int on);
    int showCenter(int on);
    float proxyLineWidth(float width);
    float proxyStrength(float alpha);
    float tetherStrength(float alpha);
    float flagpoleStrength(float alpha);
    float centerStrength(float alpha);

    /// How far behind V's reference point the outline's far layer lies, in
    /// window depth, for V's scale and that of the drawing window.
    static double lift(double viewedScale, double drawingScale);
    /// The two tether ends on a sub-window's frame at (x0, y0), of size
    /// sw by sh, for the reference point at window position (rx, ry) in the
    /// parent: {first x, first y, second x, second y}.
    static void tetherEnds(float x0, float y0, float sw, float sh, float rx, float ry, float ends[4]);

private:
    void computeOutline(double lambda);
    void DrawCross();
    void DrawEyepointLines();
    void DrawBox(int clipped);
    void DrawFlagPole(Window3D* w, unsigned char pickForm);
    void drawTethers(Window3D* w);
    bool tethersShown() const;

    Window3D* window;
    ViewManager* viewManager;
    PosableStateBase* viewPose;
    ViewManager* dragViewManager;
    unsigned char visible;
    unsigned char dragging;
    unsigned char minimized;
    int proxyMode;
    unsigned char pickProxyFlag;
    unsigned char showTethersFlag;
    unsigned char showFlagpoleFlag;
    unsigned char showEyepointFlag;
    unsigned char showCenterFlag;
    float proxyAlpha;
    float tetherAlpha;
    float flagpoleAlpha;
    float centerAlpha;
    float lineWidth;
    int pickPhase;
    float outline[2][9][3];
    double viewedScale;
    kyrx::Point<double> reference;
    kyrx::Point<double> eyePoint;
    float referenceOffset[3];
    float eyeOffset[3];
    bool tetherEndsValid;
    kyrx::Point<double> tetherEnd[2];
};

#endif
