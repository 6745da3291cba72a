#ifndef KYRX_TESTSUPPORT_KYTESTSUPPORT_H
#define KYRX_TESTSUPPORT_KYTESTSUPPORT_H

#include "testsupport/SceneTestSupport.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/Window3D.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/ProgramInterp.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstring>
#include <string>

// A scene object that answers "say <text>" with the text and "fail" with an
// error, and counts what it is told.
class Teller : public ScenePiece {
public:
    int perform(int argc, const char** argv, Tcl_Interp* in) override
    {
        ++told;
        if (argc >= 1 && std::strcmp(argv[0], "say") == 0) {
            Tcl_SetResult(in, const_cast<char*>(argc >= 2 ? argv[1] : ""), TCL_VOLATILE);
            return TCL_OK;
        }
        if (argc >= 1 && std::strcmp(argv[0], "fail") == 0) {
            Tcl_SetResult(in, const_cast<char*>("failed here"), TCL_STATIC);
            return TCL_ERROR;
        }
        return ScenePiece::perform(argc, argv, in);
    }
    int told = 0;
};

// Counts the events of one code that reach the global mediator.
class Counter : public Interactor {
public:
    explicit Counter(unsigned c) : Interactor(0), code(c) { globalInputMediator->PushInteractor(this, -1); }
    ~Counter() override { globalInputMediator->RemoveInteractor(this, -1); }
    int HandleInput(unsigned c, InputInfo*) override
    {
        if (c == code)
            ++count;
        return 0;
    }
    unsigned code;
    int count = 0;
};

// The ky command on a scene with a main window whose view is published as
// Window.kyview, in an interpreter of its own.
class KyFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Tcl_Eval(interp, "proc appendObjectInfo args {lappend ::info {*}$args}");
        // The address tree as the program hangs it.
        if (!PosableStateBase::posableNeighborhood()->getParent())
            getRootAddress()->addChild(PosableStateBase::posableNeighborhood());
        if (!Interactor::interactorNeighborhood()->getParent())
            getRootAddress()->addChild(Interactor::interactorNeighborhood());
        if (!ToglWindow::windowNeighborhood()->getParent())
            PosableStateBase::posableNeighborhood()->addChild(ToglWindow::windowNeighborhood());
        window->getPoseInfo()->publishName("kyview");
        window->getPoseInfo()->getAddress()->reparent(ToglWindow::windowNeighborhood());
        command.setScene3D(scene);
        ASSERT_EQ(command.Ky_Init(interp), TCL_OK);
    }
    void TearDown() override
    {
        SceneFixture::TearDown();
        engineContext.reset();
    }
    int run(const std::string& script)
    {
        int code = Tcl_Eval(interp, script.c_str());
        result = Tcl_GetStringResult(interp);
        return code;
    }
    template <typename T = Teller>
    T* add(const std::string& label)
    {
        T* object = new T;
        scene->AddObject(object, interp);
        object->SetLabel(label);
        return object;
    }
    std::string id(Object* object) { return std::to_string(object->GetId()); }

    kyCommandInterface command;
    std::string result;
};

#endif
