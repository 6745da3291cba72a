#include "engine/model/ObjectAnnouncements.h"

#include "utilities/ProgramInterp.h"

ObjectAnnouncements::ObjectAnnouncements(int parentId)
    : interp_(programInterp()), parentId_(parentId), parent_(parentId == 0 ? std::string("root") : std::to_string(parentId)),
      together_(false), lastClassWord_(nullptr)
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
    if (waiting_.empty()) waiting_.reserve(3 * mostWaiting);
    if (!lastClassWord_ || className != lastClass_) {
        if (lastClassWord_) Tcl_DecrRefCount(lastClassWord_);
        lastClass_ = className;
        lastClassWord_ = Tcl_NewStringObj(className.data(), static_cast<int>(className.size()));
        Tcl_IncrRefCount(lastClassWord_);
    }
    const std::string idText = std::to_string(id);
    for (Tcl_Obj* word : {Tcl_NewStringObj(idText.data(), static_cast<int>(idText.size())),
                          Tcl_NewStringObj(label.data(), static_cast<int>(label.size())), lastClassWord_}) {
        Tcl_IncrRefCount(word);
        waiting_.push_back(word);
    }
    if (waiting_.size() >= 3 * static_cast<std::size_t>(mostWaiting)) flush();
    return true;
}

void ObjectAnnouncements::flush()
{
    if (waiting_.empty()) return;
    // The list takes its own references; the queue's go with it.
    Tcl_Obj* list = Tcl_NewListObj(static_cast<int>(waiting_.size()), waiting_.data());
    Tcl_IncrRefCount(list);
    for (Tcl_Obj* word : waiting_) Tcl_DecrRefCount(word);
    waiting_.clear();
    Tcl_Obj* command[3] = {Tcl_NewStringObj("addobjs", -1), Tcl_NewStringObj(parent_.data(), static_cast<int>(parent_.size())),
                           list};
    Tcl_IncrRefCount(command[0]);
    Tcl_IncrRefCount(command[1]);
    Tcl_EvalObjv(interp_, 3, command, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(command[0]);
    Tcl_DecrRefCount(command[1]);
    Tcl_DecrRefCount(list);
}
