#include "engine/texture/ClutEditor.h"

#include "engine/texture/Clut.h"
#include "engine/window/MainWindow.h"

#include <GL/gl.h>
#include <togl.h>

long ClutEditor::displayFont = 7;

ClutEditor::ClutEditor(const std::string& name, Tcl_Interp*, Clut* table, bool key)
    : ToglWindow(name), clut(table), ownsClut(false), keyMode(key), scene3D(nullptr), target(nullptr)
{
    if (!clut) {
        clut = new Clut();
        ownsClut = true;
    }
    // The interface makes the view, which binds this (pending) window.
    Tcl_Eval(keyMode ? "colorkey .key" : "cluteditor .cluted");
    // Without a view the window must not take the next one made.
    if (creatingWindow == this)
        creatingWindow = nullptr;
}

ClutEditor::~ClutEditor()
{
    if (MainWindow* main = dynamic_cast<MainWindow*>(mainWindow))
        main->forgetEditor(this);
    if (ownsClut)
        delete clut;
}

void ClutEditor::Display()
{
    if (!togl)
        return;
    Togl_MakeCurrent(togl);
    glClearColor(bgColor[0], bgColor[1], bgColor[2], 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (clut) {
        clut->Build();
        glPushAttrib(GL_VIEWPORT_BIT | GL_TRANSFORM_BIT);
        clut->Draw(true);
        glPopAttrib();
    }
    Togl_SwapBuffers(togl);
}
