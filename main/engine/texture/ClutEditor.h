#ifndef KYRX_ENGINE_CLUTEDITOR_H
#define KYRX_ENGINE_CLUTEDITOR_H

#include "engine/window/ToglWindow.h"

#include <string>

class Clut;
class Scene3D;

/// The window that shows a colour table: in normal mode the colour-table
/// editor (the interface's "cluteditor .cluted"), in key mode the colour key
/// ("colorkey .key"). The interface creates its OpenGL view right after the
/// window is constructed, which binds the two.
class ClutEditor : public ToglWindow {
public:
    /// Shows the given table, or a new default one when none is given.
    ClutEditor(const std::string& name, Tcl_Interp* interp, Clut* clut, bool keyMode);
    ~ClutEditor() override;

    void Display() override;

    void setScene3D(Scene3D* scene) { scene3D = scene; }
    Scene3D* getScene3D() const { return scene3D; }
    /// The view to redisplay after each edit.
    void SetTargetToglPtr(Togl* widget) { target = widget; }
    Togl* GetTargetToglPtr() const { return target; }
    Clut* getClut() const { return clut; }
    bool isKeyMode() const { return keyMode; }

    /// The font number of the editor's labels.
    static long displayFont;

private:
    Clut* clut;
    bool ownsClut;
    bool keyMode;
    Scene3D* scene3D;
    Togl* target;
};

#endif
