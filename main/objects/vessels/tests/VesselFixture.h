#ifndef KYRX_OBJECTS_VESSELS_TESTS_VESSELFIXTURE_H
#define KYRX_OBJECTS_VESSELS_TESTS_VESSELFIXTURE_H

#include "kyrx/testsupport/TempFolder.h"
#include "engine/clock/SceneClock.h"
#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "objects/ObjectTypes.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/ReportCatcher.h"
#include "utilities/ProgramInterp.h"

#include "kyrx/XmlDoc.h"
#include "kyrx/io/IPSocket.h"
#include "kyrx/io/UDPSocket.h"

#include <gtest/gtest.h>

#include <string>

// Sends one datagram to a loopback port.
inline void send(int port, const std::string& datagram)
{
    kyrx::UDPSocket out;
    out.SendTo(datagram, kyrx::IPSocket::Address("LOOPBACK", port));
}

inline kyrx::Point<double> position(Object* o) { return o->getPosable()->getPosition(PoseMask::CurrentPosition); }
inline kyrx::Point<double> angles(PosableStateBase* p) { return p->getOrientationAxis(PoseMask::CurrentOrientation); }

// A scene with its root collection, and an interpreter whose interface
// procedures (the information panel, the progress dialog, the object list)
// record their arguments in the list "calls".
class VesselFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        installObjectTypes();
        interp = Tcl_CreateInterp();
        Tcl_Eval(interp, "set calls {}\n"
                         "proc addobj args {}\n"
                         "proc removeobj args {}\n"
                         "proc appendObjectInfo args {lappend ::calls [list info {*}$args]}\n"
                         "proc clearObjectInfo args {}\n"
                         "proc ProgressDlg args {lappend ::calls [list progress {*}$args]}\n");
        setProgramInterp(interp);
        scene = new Scene3D;
        SceneClock::currentKYTime = 0;
    }
    void TearDown() override
    {
        delete scene;
        setProgramInterp(nullptr);
        Tcl_DeleteInterp(interp);
        SceneClock::currentKYTime = 0;
    }

    std::string calls() { return Tcl_GetVar(interp, "calls", TCL_GLOBAL_ONLY); }
    void clearCalls() { Tcl_SetVar(interp, "calls", "", TCL_GLOBAL_ONLY); }
    /// The text of the information panel since the last clearCalls.
    std::string info()
    {
        Tcl_Eval(interp, "set t {}; foreach c $calls {if {[lindex $c 0] eq {info}} {append t [lindex $c 1]}}; set t");
        return Tcl_GetStringResult(interp);
    }

    /// Tells the object the words; the code, with the answer in `answer`.
    int tell(Object* object, std::initializer_list<const char*> words)
    {
        std::vector<const char*> argv(words);
        Tcl_ResetResult(interp);
        int code = object->perform(static_cast<int>(argv.size()), argv.data(), interp);
        answer = Tcl_GetStringResult(interp);
        return code;
    }

    /// Loads an element of scene XML into a new object of the type.
    template <class T>
    T* loadXml(const std::string& xml)
    {
        T* object = new T;
        kyrx::xml::Doc doc;
        doc.Parse(xml);
        object->LoadXML(doc.GetFirstNode(), folder.path(), kyrx::netcdf::File());
        scene->getRootCollection()->AddObject(object, 0);
        return object;
    }

    Tcl_Interp* interp = nullptr;
    Scene3D* scene = nullptr;
    std::string answer;
    kyrx::test::TempFolder folder{"kyrx-vessel"};
};

#endif
