#ifndef KYRX_ENGINE_LIGHTDIRECTOR_H
#define KYRX_ENGINE_LIGHTDIRECTOR_H

#include "engine/event/Interactor.h"
#include "engine/model/Pickable.h"

class DrawContext;
class QPN_Light;
class Window3D;

/// The lighting control of a 3-D window: a small lit sphere with a needle
/// and a knob, drawn among the on-screen widgets, that shows the direction
/// of the window's light. A button-1 press on it puts it at the head of the
/// window's chain, where it turns pointer motion into a new light direction,
/// like a trackball, until the button is released.
class LightDirector : public Interactor, public Pickable {
public:
    /// The centre in widget units (the widget set passes (400, 400, 0)).
    LightDirector(Window3D* window, const double* position);

    void setVisible(bool visible);
    bool isVisible() const { return (flags & Visible) != 0; }
    bool isDragging() const { return (flags & Dragging) != 0; }

    /// Draws the director in the window's eye frame; nothing while hidden.
    void DrawIn(Window3D* window);
    void renderPickableObject(const DrawContext& context) override;
    int pickAction(unsigned short action, InputInfo* info, unsigned int* names, int count) override;
    /// Drawn for picking in the eye frame, not under the scene's view.
    bool pickAsObject() override { return false; }

    int HandleInput(unsigned code, InputInfo* info) override;
    void RemovalNotify(InputMediator* mediator) override;

    enum : unsigned { Visible = 0x1,
                      Dragging = 0x2 };

private:
    QPN_Light* light;
    Window3D* window;
    double position[3];
    float ballRadius;
    float knobRadius;
    float needleLength;
    unsigned flags;
    double projection[16];
};

#endif
