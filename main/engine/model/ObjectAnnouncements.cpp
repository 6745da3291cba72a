/*
 * Children queue up as id, label and class in one growing Tcl list text, and each flush evaluates
 * a single addobjs command with it. Where the interpreter has no such command, add answers false
 * and the caller has to announce the child another way. The destructor flushes too, so whatever
 * must not go out has to be dropped before.
 */
#include "engine/model/ObjectAnnouncements.h"

#include "utilities/ProgramInterp.h"

namespace {

// Appends the text as one element of a Tcl list, a blank before it unless
// it comes first.
void appendElement(std::string& list, const char* text, int length)
{
    int flags = 0;
    const int most = Tcl_ScanCountedElement(text, length, &flags);
    const std::size_t at = list.size() + (list.empty() ? 0 : 1);
    // Room for the element and the null the conversion may end it with.
    list.resize(at + most + 1);
    if (at > 0) list[at - 1] = ' ';
    list.resize(at + Tcl_ConvertCountedElement(text, length, &list[at], flags | TCL_DONT_QUOTE_HASH));
}

} // namespace

ObjectAnnouncements::ObjectAnnouncements(int parentId)
    : interp_(programInterp()), parentId_(parentId), parent_(parentId == 0 ? std::string("root") : std::to_string(parentId)),
      together_(false), count_(0)
{
    Tcl_CmdInfo info;
    together_ = interp_ && Tcl_GetCommandInfo(interp_, "::addobjs", &info) != 0;
}

ObjectAnnouncements::~ObjectAnnouncements()
{
    flush();
}

bool ObjectAnnouncements::add(int id, const std::string& label, const std::string& className)
{
    if (!together_) return false;
    // The class is quoted again only when it changes. The emptiness test covers the first child,
    // whose class name could equal the still empty lastClass_.
    if (lastClassElement_.empty() || className != lastClass_) {
        lastClass_ = className;
        lastClassElement_.clear();
        appendElement(lastClassElement_, className.data(), static_cast<int>(className.size()));
    }
    // A number needs no quoting.
    if (!waiting_.empty()) waiting_ += ' ';
    waiting_ += std::to_string(id);
    appendElement(waiting_, label.data(), static_cast<int>(label.size()));
    waiting_ += ' ';
    waiting_ += lastClassElement_;
    if (++count_ >= mostWaiting) flush();
    return true;
}

void ObjectAnnouncements::flush()
{
    if (count_ == 0) return;
    Tcl_Obj* command[4] = {Tcl_NewStringObj("addobjs", -1), Tcl_NewStringObj(parent_.data(), static_cast<int>(parent_.size())),
                           Tcl_NewStringObj(waiting_.data(), static_cast<int>(waiting_.size())), Tcl_NewIntObj(count_)};
    // The words hold copies of the text, so the queue is emptied before the evaluation: an add or
    // flush reached from the script starts a fresh list and sends nothing twice.
    waiting_.clear();
    count_ = 0;
    for (Tcl_Obj* word : command) Tcl_IncrRefCount(word);
    Tcl_EvalObjv(interp_, 4, command, TCL_EVAL_GLOBAL);
    for (Tcl_Obj* word : command) Tcl_DecrRefCount(word);
}

void ObjectAnnouncements::drop()
{
    waiting_.clear();
    count_ = 0;
}
