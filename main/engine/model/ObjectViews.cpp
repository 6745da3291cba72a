#include "engine/model/ObjectViews.h"

#include <tcl.h>

Window3D* ObjectViews::window3D(ToglWindow*)
{
    return nullptr;
}

ViewManager* ObjectViews::view(Window3D*)
{
    return nullptr;
}

PosableStateBase* ObjectViews::viewPose(Window3D*)
{
    return nullptr;
}

bool ObjectViews::eyeAndScale(Window3D*, double&, double&, double&)
{
    return false;
}

bool ObjectViews::lockViewTo(Window3D*, Object*)
{
    return false;
}

short ObjectViews::transparencyLevel(Window3D*)
{
    return 0;
}

void ObjectViews::setTransparencyLevel(Window3D*, short) {}

int ObjectViews::findWindow(const std::string&, Window3D*& window)
{
    window = nullptr;
    return TCL_OK;
}

std::string ObjectViews::widgetPath(ToglWindow*)
{
    return std::string();
}

bool ObjectViews::printAt(ToglWindow*, double, double, double, const char*, int, void*, int, int, bool)
{
    return false;
}

int ObjectViews::interfaceType()
{
    return 0;
}

int ObjectViews::dominantEye()
{
    return 0;
}
