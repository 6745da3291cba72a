/*
 * Gives the owner of a pose its default behaviour: it deletes the pose along with itself, ignores
 * the optional notices and looks attribute names up in a table that starts empty. Words told to it
 * are tried in its own table first and then go on to TellableInterface.
 */
#include "engine/pose/PosableStateUser.h"

#include "engine/pose/PosableStateBase.h"
#include "utilities/CommandTable.h"

#include <tcl.h>

#include <cstring>

PosableStateUser::PosableStateUser(PosableStateBase* p) : posable(p), attributeCount(0), attributeNames(nullptr) {}

PosableStateUser::~PosableStateUser()
{
    PosableStateBase* p = posable;
    // Both links are cut before the delete, so that the pose, while being destroyed, does not find
    // a user whose derived part is already gone.
    posable = nullptr;
    if (p) {
        if (p->user == this)
            p->user = nullptr;
        delete p;
    }
}

DottedAddress* PosableStateUser::getAddress()
{
    return posable ? posable->getAddress() : nullptr;
}

void PosableStateUser::setPosable(PosableStateBase* p)
{
    posable = p;
}

void PosableStateUser::PoseReplaced(PosableStateBase*, PosableStateBase*) {}

void PosableStateUser::PoseContinuouslyChanging(PosableStateBase*, unsigned char) {}

int PosableStateUser::getNumAttributes()
{
    return attributeCount;
}

int PosableStateUser::getAttributeIndex(std::string name)
{
    for (int i = 0; i < attributeCount && attributeNames; ++i)
        if (attributeNames[i] && name == attributeNames[i])
            return i;
    return -1;
}

std::string PosableStateUser::getAttributeName(int index)
{
    if (index < 0 || index >= attributeCount || !attributeNames || !attributeNames[index])
        return std::string();
    return attributeNames[index];
}

int PosableStateUser::getAttribute(SmartValue&, int)
{
    // Nonzero means failure to the attribute word, so attributes stay unreadable until a derived
    // class overrides this.
    return 1;
}

int PosableStateUser::setAttribute(SmartValue&, int)
{
    return 1;
}

const CommandTable<PosableStateUser>& PosableStateUser::userWords()
{
    static const CommandTable<PosableStateUser> table{
        {"listAttributes", 0, -1, "listAttributes",
         [](PosableStateUser& u, const CommandWords& w) {
             std::string names;
             for (int i = 0; i < u.attributeCount; ++i) {
                 if (i) names += '\n';
                 // An entry without a name adds an empty line, which keeps the later names at
                 // their index.
                 names += u.getAttributeName(i);
             }
             return w.answer(names);
         }},
    };
    return table;
}

[[maybe_unused]] const bool userWordsListed = enrolWords("PosableStateUser", &PosableStateUser::userWords);

int PosableStateUser::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // A word found in this table ends here, whatever its result code.
    if (userWords().run(*this, argc, argv, 0, interp, code)) return code;
    return TellableInterface::perform(argc, argv, interp);
}

int PosableStateUser::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, userWords().list().c_str(), (char*)nullptr);
    return TellableInterface::list(interp);
}

void PosableStateUser::getHtmlInfo(std::stringstream& out, short level)
{
    out << "<h" << level << ">PosableStateUser:</h" << level << ">";
}
