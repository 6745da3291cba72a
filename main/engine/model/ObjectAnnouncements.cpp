#include "engine/model/ObjectAnnouncements.h"

#include "utilities/ProgramInterp.h"

ObjectAnnouncements::ObjectAnnouncements(int parentId)
    : interp_(programInterp()), parentId_(parentId), parent_(parentId == 0 ? std::string("root") : std::to_string(parentId)),
      together_(false), waiting_(nullptr), count_(0), lastClassWord_(nullptr)
{
    Tcl_CmdInfo info;
    together_ = interp_ && Tcl_GetCommandInfo(interp_, "::addobjs", &info) != 0;
}

ObjectAnnouncements::~ObjectAnnouncements()
{
    flush();
    if (lastClassWord_) Tcl_DecrRefCount(lastClassWord_);
}

bool ObjectAnnouncements::add(int id, const std::string& label, const std::string& className)
{
    if (!together_) return false;
    if (!waiting_) {
        waiting_ = Tcl_NewListObj(0, nullptr);
        Tcl_IncrRefCount(waiting_);
    }
    if (!lastClassWord_ || className != lastClass_) {
        if (lastClassWord_) Tcl_DecrRefCount(lastClassWord_);
        lastClass_ = className;
        lastClassWord_ = Tcl_NewStringObj(className.data(), static_cast<int>(className.size()));
        Tcl_IncrRefCount(lastClassWord_);
    }
    const std::string idText = std::to_string(id);
    Tcl_ListObjAppendElement(nullptr, waiting_, Tcl_NewStringObj(idText.data(), static_cast<int>(idText.size())));
    Tcl_ListObjAppendElement(nullptr, waiting_, Tcl_NewStringObj(label.data(), static_cast<int>(label.size())));
    Tcl_ListObjAppendElement(nullptr, waiting_, lastClassWord_);
    if (++count_ >= mostWaiting) flush();
    return true;
}

void ObjectAnnouncements::flush()
{
    if (!waiting_) return;
    Tcl_Obj* list = waiting_;
    waiting_ = nullptr;
    count_ = 0;
    Tcl_Obj* command[3] = {Tcl_NewStringObj("addobjs", -1), Tcl_NewStringObj(parent_.data(), static_cast<int>(parent_.size())),
                           list};
    Tcl_IncrRefCount(command[0]);
    Tcl_IncrRefCount(command[1]);
    Tcl_EvalObjv(interp_, 3, command, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(command[0]);
    Tcl_DecrRefCount(command[1]);
    Tcl_DecrRefCount(list);
}
