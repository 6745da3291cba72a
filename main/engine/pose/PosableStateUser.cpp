#include "engine/pose/PosableStateUser.h"

#include "engine/pose/PosableStateBase.h"

#include <tcl.h>

#include <cstring>

PosableStateUser::PosableStateUser(PosableStateBase* p) : posable(p), attributeCount(0), attributeNames(nullptr) {}

PosableStateUser::~PosableStateUser()
{
    PosableStateBase* p = posable;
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
    return 1;
}

int PosableStateUser::setAttribute(SmartValue&, int)
{
    return 1;
}

int PosableStateUser::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    if (argc >= 1 && std::strcmp(argv[0], "listAttributes") == 0) {
        std::string names;
        for (int i = 0; i < attributeCount; ++i) {
            if (i)
                names += '\n';
            names += getAttributeName(i);
        }
        Tcl_SetObjResult(interp, Tcl_NewStringObj(names.c_str(), -1));
        return TCL_OK;
    }
    return TellableInterface::perform(argc, argv, interp);
}

int PosableStateUser::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "listAttributes ", (char*)nullptr);
    return TellableInterface::list(interp);
}

void PosableStateUser::getHtmlInfo(std::stringstream& out, short level)
{
    out << "<h" << level << ">PosableStateUser:</h" << level << ">";
}
