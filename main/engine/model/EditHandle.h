#ifndef KYRX_ENGINE_EDITHANDLE_H
#define KYRX_ENGINE_EDITHANDLE_H

#include "engine/model/Pickable.h"
#include "kyrx/math/Point.h"

class DrawContext;
class Object;
class Window3D;

/// The scene's edit handle as the objects see it: the marker the selected
/// object carries, which takes a press on that object to drag it. The
/// input layer provides the handle and installs how it is found; without
/// that there is none (current() answers null).
class EditHandle : public Pickable {
public:
    using Pickable::Pickable;

    /// Draws the handle's dot at the point (relative to the view's reference
    /// point unless the point is local); mode 0 current and active, 1 current,
    /// 2 other points of the current line, 3 points of other lines.
    virtual void drawIn(const DrawContext& context, const kyrx::Point<double>& point, int mode, unsigned char pointIsLocal,
                        float size) = 0;
    /// Starts dragging the object in the window.
    virtual void dragObject(Object* object, Window3D* window) = 0;
    /// Lets go of the pose it moves.
    virtual void reset() = 0;
    /// While a drag or a move from the keyboard is under way.
    virtual bool isActive() const = 0;
    /// While it lays out the points of a line.
    virtual bool isInLayout() const = 0;

    /// The program's handle, or null.
    static EditHandle* current() { return finder ? finder() : nullptr; }
    static void install(EditHandle* (*find)()) { finder = find; }

private:
    static inline EditHandle* (*finder)() = nullptr;
};

#endif
