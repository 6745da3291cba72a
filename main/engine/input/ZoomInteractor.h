#ifndef KYRX_ENGINE_ZOOMINTERACTOR_H
#define KYRX_ENGINE_ZOOMINTERACTOR_H

#include "engine/event/Interactor.h"
#include "kyrx/math/Point.h"

class PosableStateBase;
class ViewManager;
class Window3D;

/// Zooms a window's view with the mouse. While button 2 is held the view
/// glides towards the point that was under the cursor at the press and,
/// as the zooming interface says, zooms in or out at a rate per 40 ms;
/// the wheel zooms in fixed steps.
///
/// zoomInterface bits: 1 the Shift key zooms out, 2 throttle zoom (moving
/// the mouse down past a 4-pixel dead band zooms out, up zooms in), 4 the
/// throttle reversed.
class ZoomInteractor : public Interactor {
public:
    /// A non-zero interaction type replaces the class-wide zoomInterface.
    ZoomInteractor(ViewManager* view, int interactionType);
    ~ZoomInteractor() override;

    /// Adds the "Zooming Interface" option menu and links the settings;
    /// non-zero when a link failed.
    static int RegisterWithTcl(Window3D* window);

    int HandleInput(unsigned code, InputInfo* info) override;
    /// Of the custom events only break.
    bool takesEvent(unsigned code) override;
    int startZoom(InputInfo* info);
    /// One idle step, scaled by the smoothed frame time.
    void continueZoom();
    /// One step for a frame of that many milliseconds.
    void stepFor(double frameMilliseconds);
    void Zoom(double factor);
    void uponThreshhold(int y);
    int uponShift(unsigned code);
    void SetScale(float scale);

    bool isZooming() const { return zoomState != NotZooming; }
    int getZoomState() const { return zoomState; }
    kyrx::Point<double> getTargetOffset() const { return targetOffset; }

    static constexpr int NotZooming = -2, ZoomingIn = -1, Gliding = 0, ZoomingOut = 1;

    static int& zoomInterface;
    static double& zoomInRate;
    static double& zoomOutRate;
    static double& translateRate;

private:
    void endZoom();
    PosableStateBase* pose() const;

    double throttleReference;
    kyrx::Point<double> targetOffset;
    unsigned char shiftHeld;
    int zoomState;
    ViewManager* viewManager;
};

#endif
