/*
 * Maps a button-1 drag onto a float owned by someone else. The press stores the pointer position
 * and the starting value, and each motion projects the whole movement since then onto the axis and
 * rewrites the variable, so rounding errors do not build up. The release and the break event
 * answer -1.
 */
#include "engine/input/ValueDrag.h"

#include "engine/event/InputInfo.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"

#include <cmath>

ValueDrag::ValueDrag(float* value, float angle, float unitsPerPixel)
    : Interactor("valueDrag", 1), pressX(0), pressY(0), startValue(0), variable(value), axisAngle(0), axisSine(0),
      axisCosine(1), scale(unitsPerPixel), alwaysPositive(false), flagVariable(nullptr)
{
    setAxisAngle(angle);
}

void ValueDrag::setAxisAngle(float angle)
{
    const double pi = 3.141592653589793;
    axisAngle = angle;
    // The sine is negated because window y grows downwards: at 90 degrees, moving up 10 pixels
    // gives dy = -10 and d = 10.
    axisSine = static_cast<float>(std::sin(angle * -pi / 180));
    axisCosine = static_cast<float>(std::cos(angle * pi / 180));
}

int ValueDrag::HandleInput(unsigned code, InputInfo* info)
{
    if (code & EventCode::Custom)
        return code == EventCode::Break ? -1 : 0;
    if (!info || !(code & EventCode::IntValue))
        return 0;
    if (code & EventCode::Button1) {
        if (code & EventCode::ButtonDown) {
            pressX = static_cast<float>(info->x.intValue);
            pressY = static_cast<float>(info->y.intValue);
            startValue = variable ? *variable : 0;
            return 1;
        }
        return (code & EventCode::ButtonUp) ? -1 : 0;
    }
    if (!(code & EventCode::Motion) || !variable)
        return 0;
    const int dx = static_cast<int>(info->x.intValue - pressX);
    const int dy = static_cast<int>(info->y.intValue - pressY);
    float d = dx * axisCosine + dy * axisSine;
    // A zero scale takes the pixel size from the window's view; without a view the movement stays
    // in pixels.
    if (scale != 0) {
        d = scale * d;
    } else if (Window3D* window = Window3D::cast(info->window)) {
        if (ViewManager* view = window->getViewInfo())
            d = static_cast<float>(d * view->getPixelSize());
    }
    // Movement along the axis lowers the value: from 20, 10 pixels at scale 0.5 give 15.
    float value = startValue - d;
    if (alwaysPositive && value < 0)
        value = -value;
    *variable = value;
    if (flagVariable)
        *flagVariable = true;
    return 1;
}
