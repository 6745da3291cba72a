/*
 * Neutral answers for a program without windows, so that callers need no special case.
 */
#include "engine/model/ObjectViews.h"

#include <tcl.h>

std::function<void(Window3D*)> ObjectViews::newNavigationPath;

Window3D* ObjectViews::window3D(ToglWindow*)
{
    return nullptr;
}

PosableStateBase* ObjectViews::viewPose(Window3D*)
{
    return nullptr;
}

bool ObjectViews::lockViewTo(Window3D*, Object*)
{
    return false;
}

int ObjectViews::findWindow(const std::string&, Window3D*& window)
{
    window = nullptr;
    return TCL_OK;
}

std::string ObjectViews::widgetPath(ToglWindow*)
{
    return std::string();
}

int ObjectViews::interfaceType()
{
    // Zero lets Object::announcementDue go on to publish; 1 would mark objects published without
    // sending addobj.
    return 0;
}

void ObjectViews::setBridgeView(bool) {}

// The two point arrays are left unwritten, so read them only after true.
bool ObjectViews::lineOfSight(ToglWindow*, double, double, double[3], double[3])
{
    return false;
}
