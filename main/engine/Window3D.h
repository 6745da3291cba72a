#ifndef KYRX_ENGINE_WINDOW3D_H
#define KYRX_ENGINE_WINDOW3D_H

#include "engine/ToglWindow.h"

#include <string>

class ViewManager;

/// A 3-D window as the scene objects see it while they draw: the
/// transparency pass being drawn and the window's view.
class Window3D : public ToglWindow {
public:
    explicit Window3D(std::string name);
    ~Window3D() override;

    /// The transparency pass being drawn.
    short getTransparencyLevel() const { return transparencyLevel; }
    void setTransparencyLevel(short level) { transparencyLevel = level; }
    /// The window's view, or null before it has one.
    ViewManager* getViewInfo() const { return viewInfo; }

protected:
    short transparencyLevel;
    ViewManager* viewInfo;
};

#endif
