/*
 * Supplies objects that record what they are told and answer what a test has set, with a fixture
 * to run them in. The fixture registers the test types, hangs a fresh object neighbourhood under
 * the root address and installs a Tcl interpreter whose procedures log their calls. Its TearDown
 * undoes the per-test parts, while the registered types stay for the whole process.
 */
#ifndef KYRX_ENGINE_TESTS_OBJECTTESTSUPPORT_H
#define KYRX_ENGINE_TESTS_OBJECTTESTSUPPORT_H

#include "kyrx/testsupport/TempFolder.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/event/Neighborhood.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/scene/Scene3D.h"
#include "objects/ObjectTypes.h"
#include "utilities/Addressable.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/ProgramInterp.h"
#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <string>
#include <vector>

// A small object type that keeps its data in "marker" files, records what
// it is asked to do, and can pretend to have a height.
class Marker : public Object {
public:
    Marker() : Object(1, 0x201)
    {
        SetTypeAndVersion("MARKER", 1, 0);
        ++alive;
    }
    ~Marker() override { --alive; }

    static Object* instantiate() { return new Marker; }
    static ObjectRegistrationEntry* entry;
    // The constructor raises this and the destructor lowers it, so a test can tell whether an
    // object has been deleted.
    static int alive;

    // Null until registerTestTypes has run, since that is what sets the entry.
    ObjectRegistrationEntry* getRegistrationEntry() override { return entry; }
    void DrawLowRes(float detail, const DrawContext& context) override;
    void initializeAs(const std::string& name) override { askedAs = name; }
    float GetHeightAt(double, double, double*, unsigned char) override { return height; }
    float GetHeightNear(double, double, float, int) override { return height; }
    BBox GetBoundingBox() override { return box; }
    void Idle(double time) override { idled.push_back(time); }
    void UseTextures() override { ++textureSwitches; }

    void setEditedFlag(unsigned char flag) { setEdited(flag); }
    void setBox(const BBox& b) { box = b; }
    void markSelectable() { setEditable(1); }
    void setRenderLevel(short level) { setTransparencyLevel(level); }
    void keep() { garbage = 0; }

    std::vector<double> idled;
    int textureSwitches = 0;
    // Grows together with drawnAtLevel: the same index in both describes one DrawLowRes call.
    std::vector<float> drawn;
    std::vector<short> drawnAtLevel;
    std::string askedAs;
    // Both height queries answer this whatever the position, so a Marker has no valid height until
    // a test sets one.
    float height = Object::invalidHeight;
    BBox box;
};

// A collection type of its own for the registry tests.
inline void registerTestTypes()
{
    // Registration is shared by all tests in the process, so only the first call does the work.
    static bool done = false;
    if (done) return;
    done = true;
    installObjectTypes();
    Marker::entry = Object::registerObject("Marker", "marker", Marker::instantiate,
                                           Object::defaultContextMenu);
    Object::registerAlias("Buoy", "Marker", nullptr);
    Object::registerAlias("Beacon", "Marker", "");
}

// Writes down the codes of the named events that reach a mediator.
class EventRecorder : public Interactor {
public:
    explicit EventRecorder(InputMediator* m) : Interactor(0), mediator(m)
    {
        // The mediator gets a plain pointer, so it must outlive the recorder, whose destructor
        // still calls it.
        mediator->PushInteractor(this, -1);
    }
    ~EventRecorder() override { mediator->RemoveInteractor(this, -1); }
    int HandleInput(unsigned code, InputInfo*) override
    {
        // Codes are kept in order of arrival with repeats, so a test can check their sequence as
        // well as their number.
        codes.push_back(code);
        return 0;
    }
    int count(unsigned code) const
    {
        int n = 0;
        for (unsigned c : codes) n += c == code;
        return n;
    }
    InputMediator* mediator;
    std::vector<unsigned> codes;
};

// A scene that counts its resets.
class CountingScene : public Scene3D {
public:
    // The base class's Reset is not called, so a reset here does nothing but count.
    bool Reset() override
    {
        ++resets;
        return false;
    }
    int resets = 0;
};

// A temporary directory, an object neighbourhood and a Tcl interpreter with
// the interface procedures the objects call, which record their arguments.
class ObjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestTypes();
        // The fixture owns the neighbourhood and deletes it in TearDown.
        neighbourhood = new DottedAddress(&anchor, "Objects");
        getRootAddress()->addChild(neighbourhood);
        ObjectNeighborhood = neighbourhood;
        interp = Tcl_CreateInterp();
        // Each procedure appends a sublist headed by its own name: after "addobj 5 Buoy", calls()
        // returns "{addobj 5 Buoy}".
        Tcl_Eval(interp, "set calls {}\n"
                         "proc addobj args {lappend ::calls [list addobj {*}$args]}\n"
                         "proc removeobj args {lappend ::calls [list removeobj {*}$args]}\n");
        setProgramInterp(interp);
    }
    void TearDown() override
    {
        // The context is reset while the interpreter and the neighbourhood, both handed to the
        // engine in SetUp, still exist.
        engineContext.reset();
        Tcl_DeleteInterp(interp);
        // Made before the delete so that it is in place for messages the deletion may cause.
        ReportCatcher quiet;
        delete neighbourhood;
    }

    boost::filesystem::path write(const std::string& name, const std::string& content)
    {
        return folder.write(name, content);
    }
    std::string read(const boost::filesystem::path& p)
    {
        // Binary mode leaves line ends as they are in the file, so the text can be compared byte
        // for byte.
        std::ifstream in(p.string(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string calls() { return Tcl_GetVar(interp, "calls", TCL_GLOBAL_ONLY); }
    // Empties the log, so that a later calls() shows only what came after this point.
    void clearCalls() { Tcl_SetVar(interp, "calls", "", TCL_GLOBAL_ONLY); }

    // The neighbourhood is built on this object, which outlives it because TearDown runs before
    // the members are destroyed.
    Addressable anchor;
    DottedAddress* neighbourhood = nullptr;
    Tcl_Interp* interp = nullptr;
    kyrx::test::TempFolder folder{"kyobjects"};
    // Refers into folder and so must be declared after it, as members are initialised in order of
    // declaration.
    const boost::filesystem::path& dir = folder.path();
};

#endif
