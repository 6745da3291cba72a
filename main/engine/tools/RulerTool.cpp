/*
 * Turns a press of the first mouse button into a post in the pressed window's scene, once the base
 * class has had its say on cancel keys, breaks and the hotkey.
 */
#include "engine/tools/RulerTool.h"

#include "engine/event/InputInfo.h"
#include "engine/model/ObjectCollection.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/Window3D.h"

namespace {

RulerTool::PostMaker postMaker = nullptr;

} // namespace

void RulerTool::installPostMaker(PostMaker maker)
{
    postMaker = maker;
}

RulerTool::RulerTool() : Tool3D("ruler")
{
    hotkey = 'r';
}

int RulerTool::HandleInput(unsigned code, InputInfo* info)
{
    if (int result = Tool3D::HandleInput(code, info))
        return result;
    if ((code & EventCode::Custom) || !isMouseButton1Pressed(static_cast<int>(code)) || !info)
        return 0;
    Window3D* window = Window3D::cast(info->window);
    kyrx::Point<double> point;
    // Without a surface or an installed maker nothing is added, yet the answer below still disarms
    // the tool.
    if (window && window->getScene3D() && window->getSelectedLocation(info, point, nullptr, true) && postMaker) {
        auto* root = dynamic_cast<ObjectCollection*>(window->getScene3D()->GetObjectPtr(0));
        window->addObject(postMaker(root, point[0], point[1], point[2]), 0);
    }
    return -1;
}
