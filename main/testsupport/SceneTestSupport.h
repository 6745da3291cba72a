#ifndef KYRX_ENGINE_TESTS_SCENETESTSUPPORT_H
#define KYRX_ENGINE_TESTS_SCENETESTSUPPORT_H

#include "kyrx/testsupport/TempFolder.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectRegistrationEntry.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "objects/ObjectTypes.h"
#include "utilities/ProgramInterp.h"
#include "testsupport/ReportCatcher.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <tcl.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class DrawContext;

// An object type for scene tests. Its files hold one line: "fail" makes
// the load fail; otherwise a preferred scale, an optional preferred offset
// (x y z) and an optional spatial reference. It records how it is drawn.
class ScenePiece : public Object {
public:
    ScenePiece() : Object(1, 0x201) {}

    static Object* instantiate() { return new ScenePiece; }
    static inline ObjectRegistrationEntry* entry = nullptr;
    /// Registers the type (extension ".piece") once, after the program's own
    /// types, which lead the table as they do in the program.
    static void registerType()
    {
        installObjectTypes();
        if (!entry)
            entry = Object::registerObject("ScenePiece", "piece", instantiate, Object::defaultContextMenu);
    }

    ObjectRegistrationEntry* getRegistrationEntry() override { return entry; }
    int Load() override
    {
        std::ifstream in(GetFilename().string());
        std::string first;
        if (!(in >> first) || first == "fail")
            return 1;
        scale = std::stod(first);
        double x, y, z;
        if (in >> x >> y >> z)
            offset = kyrx::Point<double>(x, y, z);
        std::string srs;
        if (in >> srs) {
            spatialReference.init();
            spatialReference.SetFromUserInput(srs);
        }
        return 0;
    }
    double getPreferredScale() override { return scale; }
    kyrx::Point<double> getPreferredOffset() override { return offset; }

    void DrawLowRes(float detail, const DrawContext& context) override
    {
        lowRes.push_back(context.window() ? context.transparencyLevel() : -1);
        eyes.push_back(context.hasView() ? context.eye() : -1);
        details.push_back(detail);
    }
    int DrawHighRes(int pass, const DrawContext& context) override
    {
        highRes.push_back({pass, context.window() ? context.transparencyLevel() : -1});
        // As real objects, a piece finishes a level only in the pass of the
        // dominant eye, or the one pass of a mono picture (eye index 2);
        // each level takes `cyclesPerLevel` such passes.
        if (pass != 2 && pass != context.dominantEye())
            return 0;
        return ++highResCalls % cyclesPerLevel == 0 ? 1 : 0;
    }
    void ResetHighRes() override { ++resets; }

    double scale = 0;
    kyrx::Point<double> offset = kyrx::Point<double>::Invalid();
    std::vector<short> lowRes;
    std::vector<int> eyes;
    std::vector<float> details;
    std::vector<std::pair<int, short>> highRes;
    int highResCalls = 0;
    int cyclesPerLevel = 1;
    int resets = 0;
};

// A temporary directory with small files.
/// A fresh folder of the scene tests' own, removed when it goes.
class TempDir : public kyrx::test::TempFolder {
public:
    TempDir() : TempFolder("kyscene") {}
    const boost::filesystem::path& path = TempFolder::path();
};

// A scene with a main window and an interpreter whose interface procedures
// record their calls in the Tcl list calls.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScenePiece::registerType();
        interp = Tcl_CreateInterp();
        Tcl_Eval(interp, "set calls {}\n"
                         "proc addobj args {lappend ::calls [list addobj {*}$args]}\n"
                         "proc removeobj args {lappend ::calls [list removeobj {*}$args]}\n"
                         "proc appendObjectInfo args {lappend ::calls [list appendObjectInfo {*}$args]}\n"
                         "proc clearObjectInfo args {lappend ::calls clearObjectInfo}\n");
        setProgramInterp(interp);
        window = new Window3D("sceneTestMain");
        savedMain = mainWindow;
        mainWindow = window;
        scene = new Scene3D;
        window->setScene3D(scene);
    }
    void TearDown() override
    {
        // The window goes first: it lets go of the scene's lock as it goes.
        mainWindow = savedMain;
        delete window;
        delete scene;
        setProgramInterp(nullptr);
        Tcl_DeleteInterp(interp);
    }
    PosableStateBase* view() { return window->getPoseInfo(); }
    std::string calls() { return Tcl_GetVar(interp, "calls", TCL_GLOBAL_ONLY); }
    Object* load(const boost::filesystem::path& p)
    {
        ReportCatcher caught;
        Object* o = scene->LoadObject(p, interp, nullptr, false, nullptr);
        errors = caught.errors;
        return o;
    }

    TempDir dir;
    Tcl_Interp* interp = nullptr;
    Window3D* window = nullptr;
    ToglWindow* savedMain = nullptr;
    Scene3D* scene = nullptr;
    std::string errors;
};

#endif
