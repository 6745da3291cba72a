#include "engine/tools/Tool3D.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/input/PickInteractor.h"
#include "engine/tools/Tool3DPallette.h"
#include "utilities/DottedAddress.h"

Tool3D::Tool3D(std::string name) : Interactor(name, 1), hotkey(-1), selected(false)
{
    if (!name.empty() && getAddress())
        if (DottedAddress* palette = Tool3DPallette::instance()->getAddress())
            getAddress()->reparent(palette);
}

int Tool3D::select()
{
    PickInteractor::disable();
    selected = true;
    return 1;
}

int Tool3D::HandleInput(unsigned code, InputInfo* info)
{
    if (code & EventCode::Custom) {
        // A break ends the tool (the mediator takes it out of the chain and
        // offers the break on to the tools armed before it).
        return code == EventCode::Break ? -1 : 0;
    }
    if (IsCancelAction(static_cast<int>(code), info))
        return -1;
    if ((code & EventCode::KeyDown) && info && info->value1.intValue == hotkey)
        return 1;
    return 0;
}

void Tool3D::RemovalNotify(InputMediator*)
{
    if (!selected)
        return;
    PickInteractor::enable();
    selected = false;
}
