#include "utilities/EngineContext.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/event/Neighborhood.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/input/PointHandle.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ToglWindow.h"
#include "utilities/AddressLookup.h"
#include "utilities/InterfaceInterp.h"
#include "utilities/ProgramInterp.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins that are only compared, never reached through.
template <typename T>
T* token(int n)
{
    static char places[16];
    return reinterpret_cast<T*>(&places[n]);
}

// Sets every process-wide name to a thing of its own.
void fillThroughTheNames()
{
    InterfaceInterp::interp = token<Tcl_Interp>(1);
    setProgramInterp(token<Tcl_Interp>(2));
    AddressLookup::interp = token<Tcl_Interp>(3);
    mainWindow = token<ToglWindow>(4);
    Scene3D::mainScene = token<Scene3D>(5);
    engineContext.selectedObject = token<Object>(6); // the selection's setter shows it
    Object::setFrameOfReference(token<Object>(11));
    ky = token<kyCommandInterface>(7);
    ObjectNeighborhood = token<DottedAddress>(8);
    pointHandle = token<PointHandle>(9);
    doubleClickInteractor = token<DoubleClickInteractor>(10);
}

} // namespace

TEST(EngineContext, TheProcessWideNamesAreTheContext)
{
    ASSERT_TRUE(engineContext.isFresh());
    fillThroughTheNames();
    EXPECT_EQ(engineContext.interfaceInterp, token<Tcl_Interp>(1));
    EXPECT_EQ(engineContext.programInterp, token<Tcl_Interp>(2));
    EXPECT_EQ(engineContext.addressInterp, token<Tcl_Interp>(3));
    EXPECT_EQ(engineContext.mainWindow, token<ToglWindow>(4));
    EXPECT_EQ(engineContext.mainScene, token<Scene3D>(5));
    EXPECT_EQ(Object::getSelectedObject(), token<Object>(6));
    EXPECT_EQ(engineContext.frameOfReference, token<Object>(11));
    EXPECT_EQ(engineContext.ky, token<kyCommandInterface>(7));
    EXPECT_EQ(engineContext.objectNeighborhood, token<DottedAddress>(8));
    EXPECT_EQ(engineContext.pointHandle, token<PointHandle>(9));
    EXPECT_EQ(engineContext.doubleClickInteractor, token<DoubleClickInteractor>(10));
    // The window's and the command's names for the interpreters are the
    // same places.
    EXPECT_EQ(&ToglWindow::interp, &engineContext.interfaceInterp);
    EXPECT_EQ(&kyCommandInterface::interp, &engineContext.addressInterp);
    EXPECT_EQ(programInterp(), token<Tcl_Interp>(2));
    EXPECT_FALSE(engineContext.isFresh());
    engineContext.reset();
}

TEST(EngineContext, AResetContextIsLikeAFreshOne)
{
    fillThroughTheNames();
    engineContext.reset();

    const EngineContext fresh;
    EXPECT_TRUE(fresh.isFresh());
    EXPECT_TRUE(engineContext.isFresh());
    EXPECT_EQ(engineContext.interfaceInterp, fresh.interfaceInterp);
    EXPECT_EQ(engineContext.programInterp, fresh.programInterp);
    EXPECT_EQ(engineContext.addressInterp, fresh.addressInterp);
    EXPECT_EQ(engineContext.mainWindow, fresh.mainWindow);
    EXPECT_EQ(engineContext.mainScene, fresh.mainScene);
    EXPECT_EQ(engineContext.selectedObject, fresh.selectedObject);
    EXPECT_EQ(engineContext.frameOfReference, fresh.frameOfReference);
    EXPECT_EQ(engineContext.ky, fresh.ky);
    EXPECT_EQ(engineContext.objectNeighborhood, fresh.objectNeighborhood);
    EXPECT_EQ(engineContext.pointHandle, fresh.pointHandle);
    EXPECT_EQ(engineContext.doubleClickInteractor, fresh.doubleClickInteractor);
    // And read through the names.
    EXPECT_EQ(InterfaceInterp::interp, nullptr);
    EXPECT_EQ(programInterp(), nullptr);
    EXPECT_EQ(AddressLookup::interp, nullptr);
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(Scene3D::mainScene, nullptr);
    EXPECT_EQ(Object::getSelectedObject(), nullptr);
    EXPECT_EQ(Object::getFrameOfReference(), nullptr);
    EXPECT_EQ(ky, nullptr);
    EXPECT_EQ(ObjectNeighborhood, nullptr);
    EXPECT_EQ(pointHandle, nullptr);
    EXPECT_EQ(doubleClickInteractor, nullptr);
}

// A scene made after a reset becomes the main scene and lends its objects'
// neighbourhood, as the first one of a fresh process does.
TEST(EngineContext, AfterAResetTheNextSceneIsTheMainOne)
{
    Scene3D first;
    ASSERT_EQ(Scene3D::mainScene, &first);
    ASSERT_EQ(ObjectNeighborhood, first.getRootCollection()->getAddress());
    engineContext.reset();
    {
        Scene3D second;
        EXPECT_EQ(Scene3D::mainScene, &second);
        EXPECT_EQ(ObjectNeighborhood, second.getRootCollection()->getAddress());
    }
    EXPECT_TRUE(engineContext.isFresh());
}
