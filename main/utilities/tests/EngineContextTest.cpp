/*
 * Checks that the engine's process-wide variables, spread over many classes, are names for members
 * of the one global engineContext, and that engineContext.reset() takes them back to the state of
 * a new process. fillThroughTheNames() gives the names recognisable values, and the tests read
 * them back from the context, or read the names again after a reset. What sits under
 * engineContext.lasting is checked for the opposite: it has the same address under both names and
 * survives a reset. Later tests cover state that is enrolled in the context from outside it. The
 * tests share the one global context, so a test that dirties it has to leave it fresh for the
 * next.
 */
#include "utilities/EngineContext.h"

#include "engine/animation/Animator.h"
#include "engine/animation/ImitatingAnimator.h"
#include "engine/clock/SceneClock.h"
#include "engine/command/SessionRecorder.h"
#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/event/Neighborhood.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/input/Isotrack.h"
#include "engine/input/KeySynthesis.h"
#include "engine/input/PickInteractor.h"
#include "engine/input/PointHandle.h"
#include "engine/input/WindowMediator.h"
#include "engine/input/ZoomInteractor.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/Pickable.h"
#include "engine/model/SceneEvents.h"
#include "engine/pose/InterpolationSupport.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateWrapper.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneTextures.h"
#include "engine/texture/Clut.h"
#include "engine/texture/LatTexture.h"
#include "engine/texture/TextureMap.h"
#include "engine/tools/Tool3DPallette.h"
#include "engine/widgets/Pk_Widgets.h"
#include "engine/window/ClutEditor.h"
#include "engine/window/MainWindow.h"
#include "engine/clock/SoundTrack.h"
#include "engine/window/SubWindow.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "engine/window/WindowAnchor.h"
#include "engine/window/WindowLasting.h"
#include "feeds/Ais.h"
#include "objects/charts/S57.h"
#include "objects/charts/S57_buoy.h"
#include "objects/dxf/DXF_POLYLINE.h"
#include "objects/dxf/DXF_reader.h"
#include "objects/screens/TextureScreen.h"
#include "objects/terrain/DynamicTides.h"
#include "objects/terrain/RubberbandInteractor.h"
#include "objects/terrain/Srtm.h"
#include "objects/terrain/Tarn.h"
#include "objects/terrain/TarnGrid.h"
#include "testsupport/ObjectTestSupport.h"
#include "utilities/AddressLookup.h"
#include "utilities/InterfaceInterp.h"
#include "utilities/Persistence.h"
#include "utilities/ProgramInterp.h"
#include "utilities/RealRand.h"
#include "utilities/SmartMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tcl.h>

namespace {

// Stand-ins that are only compared, never reached through.
template <typename T>
T* token(int n)
{
    // The array is static inside a template, so there is one per type T, and n has to stay below
    // 64. Equal n with the same T gives the same address again, which lets a test write
    // token<Object>(6) a second time instead of keeping the pointer from the fill.
    static char places[64];
    // The address is not null and takes no account of T's alignment, and no T lives there. It can
    // be stored and compared, but following it as a T would be undefined.
    return reinterpret_cast<T*>(&places[n]);
}

// Sets every process-wide name to a thing of its own.
void fillThroughTheNames()
{
    // Each token number is used once in this function, so two names of the same type that were
    // bound to each other's member would show: the three interpreters get 1, 2 and 3. The values
    // here are repeated as literals in the tests below, so a change here needs the same change
    // there. Afterwards the context is full of pointers that lead nowhere, so a caller has to
    // reset it before real engine code runs.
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
    Persistence::nextid = 41;
    Persistence::objProg = 50.0;
    // The text takes ten bytes with its terminator, and strcpy does not check that the target has
    // room for them.
    std::strcpy(SmartMemory::returnValue, "left over");
    // One call is enough to change the generator's table, its index and the first-or-second flag
    // of the Gaussian draw. The tests compare these three with a fresh state instead of with fixed
    // numbers.
    RealRand::gauss(0.0, 1.0, 7); // seeds and draws
    InputInfo::serialNumberGenerator = 12;
    PosableStateBase::askingPointerForSet = true;
    PosableStateBase::supressRecordingRequest = 2;
    SceneClock::currentKYTime = 3600.0;
    SceneClock::KYtimeFraction = 0.5;
    SceneClock::tcl = 1;
    Pk_Widgets::showCompass = 0;
    Pk_Widgets::showHorizontalScale = 0;
    Pk_Widgets::showVerticalScale = 0;
    Pk_Widgets::showLightingControl = 1;
    Pk_Widgets::shallowAngleCompensation = 1;
    Pk_Widgets::selectionHeight = 4.0;
    Pk_Widgets::selectionWidth = 5.0;
    Pk_Widgets::isVisible = token<bool>(12);
    DynamicTides::setDefault(token<DynamicTides>(13));
    tarnRubberband = token<RubberbandInteractor>(14);
    TarnGrid::normalsOnTheFly = false;
    TarnGrid::precomputedExaggeration = 3.0f;
    // One element is enough for an array: the comparison after a reset goes over the full length,
    // so an array that was not put back differs at this index.
    Tarn::surfaceColor[2] = 0.25f;
    Tarn::useHighResZone = 1;
    Srtm::threadSetting = 2;
    TextureScreen::emphasisFactor = 2.0f;
    DXF_POLYLINE::warn = true;
    S57::dim = 0.5f;
    ToglWindow::creatingWindow = token<ToglWindow>(15);
    ToglWindow::pointerForRetrieval = token<ToglWindow>(16);
    ToglWindow::toglIsValid = true;
    ToglWindow::bgColor[1] = 0.5f;
    ToglWindow::mouseTracking = true;
    ToglWindow::hbInterface = true;
    ToglWindow::fishtankVR_flag = 1;
    ToglWindow::headtracking_flag = 1;
    ToglWindow::stereo_flag = 1;
    ToglWindow::ssstereo_flag = 1;
    ToglWindow::dominantEye = 1;
    ToglWindow::oneEyedFlag = 1;
    // The char tokens point into zeroed static storage, so a place that did get read as text would
    // look like an empty string. What tells the five apart is their address, not their content.
    ToglWindow::datadir = token<char>(17);
    ToglWindow::appdir = token<char>(18);
    ToglWindow::masterPort = 5000;
    ToglWindow::masterAddress = token<char>(19);
    ToglWindow::slavePort = 5001;
    ToglWindow::ioPort = 5002;
    ToglWindow::ioBindAddress = token<char>(20);
    ToglWindow::masterSource = token<char>(21);
    ToglWindow::screenWidth_pix = 800;
    ToglWindow::screenHeight_pix = 600;
    // The four edges and the three eye coordinates all differ, with opposite signs for opposite
    // edges, so left bound to right or eyeX bound to eyeY would be noticed.
    ToglWindow::screenLeft = -1.0;
    ToglWindow::screenRight = 1.0;
    ToglWindow::screenTop = 0.75;
    ToglWindow::screenBottom = -0.75;
    ToglWindow::eyeX = 0.1;
    ToglWindow::eyeY = 0.2;
    ToglWindow::eyeZ = 0.3;
    ToglWindow::mainRight = 1;
    ToglWindow::disableRTVideo = 0;
    Ais::targetLimit = 7;
    ToglWindow::setupScript = "set left over";
    MainWindow::interfaceType = 2;
    ClutEditor::displayFont = 3;
    Window3D::usePriorities = 1;
    Window3D::currentPriorityTotal = 2.5f;
    Window3D::priorityParticipants = 3;
    // A call rather than an assignment: it raises the flag that the context holds under the same
    // name, and the test below expects to find it true.
    Window3D::exitNextIdle();
    Window3D::bridgeView = false;
    Window3D::compassAlpha = 0.75f;
    Window3D::otherMovieWindow = token<ToglWindow>(22);
    Window3D::otherMovieWindowIsAbove = true;
    SoundTrack::currentSound = token<SoundTrack>(23);
    SoundTrack::setRecording(1);
    WindowAnchor::pickMatch = 4;
    ViewManager::heightExaggeration = 5.0f;
    ViewManager::viewMovesWithWindow = 1;
    SubWindow::totalSubwindowCount = 6;
    SubWindow::subwindowsBehavior = 0;
    Scene3D::frametime = 70;
    // Written on the member itself and not through a name, like selectedObject,
    // objectGarbageMarked and clickInFlight. These four therefore matter for the comparison after
    // a reset, and EveryValueIsSetThroughItsName does not look for them.
    engineContext.smoothedFrameTime = 60; // smoothed by Scene3D::timeForLastFrame
    Scene3D::interactivityHint = 0.25;
    Scene3D::numEditedObjects = 2;
    Scene3D::continuouslyChanging = 1;
    TextureMap::transparentBlendThreshold = 0.5f;
    Object::lastHeightExaggeration = 3.0f;
    engineContext.objectGarbageMarked = true; // only letting go of objects sets it
    ZoomInteractor::zoomInterface = 1;
    ZoomInteractor::zoomInRate = 2.0;
    ZoomInteractor::zoomOutRate = 3.0;
    ZoomInteractor::translateRate = 4.0;
    // Turns picking off through the class's own call, which has to arrive in the context as
    // pickingEnabled being false.
    PickInteractor::disable();
    engineContext.clickInFlight = token<InputInfo>(24); // only the detector sets it
    // Index 2 is changed in all seven arrays, and the same index is read back later. The arrays
    // are indexed by station: the record beginning with 01 further down belongs to index 1.
    for (float* readings : {Isotrack::x, Isotrack::y, Isotrack::z, Isotrack::q1, Isotrack::q2, Isotrack::q3, Isotrack::q4})
        readings[2] = 0.5f;
    // Two bytes are fewer than a whole record, so the tracker has to keep them and wait for the
    // rest. That pending start is state of its own, and it counts against the context being fresh.
    Isotrack::feed("01", 2); // a record begun
    // This and the warnings below have no member in EngineState. They test that a reset also
    // reaches values kept by a layer that the context does not know by type, which is why they are
    // read back by name only.
    DXF_reader::valueString = "left over";
    DXF_reader::warnings["SPLINE"] = true;
}

// True when every value of the state equals the fresh one's, member by
// member (arrays by their elements).
void expectLikeFresh(const EngineState& state)
{
    // A default-constructed state is the reference, so no default value is repeated here. The list
    // is written by hand: a member added to EngineState is compared only once it gets a line of
    // its own. In return, a failure names the member that differs, which isFresh() cannot do.
    const EngineState fresh;
    EXPECT_EQ(state.interfaceInterp, fresh.interfaceInterp);
    EXPECT_EQ(state.programInterp, fresh.programInterp);
    EXPECT_EQ(state.addressInterp, fresh.addressInterp);
    EXPECT_EQ(state.mainWindow, fresh.mainWindow);
    EXPECT_EQ(state.mainScene, fresh.mainScene);
    // The fill does not assign this member directly, nor dxfInsertDepth, idleCalls, aisTargets or
    // aisProjectionsMade. For these the comparison shows that they hold their defaults after the
    // reset.
    EXPECT_EQ(state.sceneClock, fresh.sceneClock);
    EXPECT_EQ(state.selectedObject, fresh.selectedObject);
    EXPECT_EQ(state.frameOfReference, fresh.frameOfReference);
    EXPECT_EQ(state.ky, fresh.ky);
    EXPECT_EQ(state.objectNeighborhood, fresh.objectNeighborhood);
    EXPECT_EQ(state.pointHandle, fresh.pointHandle);
    EXPECT_EQ(state.doubleClickInteractor, fresh.doubleClickInteractor);
    EXPECT_EQ(state.nextPersistentId, fresh.nextPersistentId);
    EXPECT_EQ(state.objectProgress, fresh.objectProgress);
    // EXPECT_EQ on two arrays would compare their addresses, which differ between two objects, so
    // the elements are compared instead. This form of std::equal takes the second length on trust,
    // which holds because both sides are the same member of the same type.
    EXPECT_TRUE(std::equal(std::begin(state.smartMemoryText), std::end(state.smartMemoryText),
                           std::begin(fresh.smartMemoryText)));
    // The whole table of the generator is compared, not only the index below, because seeding
    // rewrites the table and a reset that restored the index alone would still give other numbers.
    EXPECT_TRUE(std::equal(std::begin(state.randomState), std::end(state.randomState),
                           std::begin(fresh.randomState)));
    EXPECT_EQ(state.randomIndex, fresh.randomIndex);
    EXPECT_EQ(state.randomGaussFirst, fresh.randomGaussFirst);
    EXPECT_EQ(state.inputSerialNumber, fresh.inputSerialNumber);
    EXPECT_EQ(state.askingPointerForSet, fresh.askingPointerForSet);
    EXPECT_EQ(state.recordingSuppressed, fresh.recordingSuppressed);
    EXPECT_EQ(state.sceneTime, fresh.sceneTime);
    EXPECT_EQ(state.sceneTimeFraction, fresh.sceneTimeFraction);
    EXPECT_EQ(state.sceneTimeLinked, fresh.sceneTimeLinked);
    EXPECT_EQ(state.showCompass, fresh.showCompass);
    EXPECT_EQ(state.showHorizontalScale, fresh.showHorizontalScale);
    EXPECT_EQ(state.showVerticalScale, fresh.showVerticalScale);
    EXPECT_EQ(state.showLightingControl, fresh.showLightingControl);
    EXPECT_EQ(state.shallowAngleCompensation, fresh.shallowAngleCompensation);
    EXPECT_EQ(state.selectionHeight, fresh.selectionHeight);
    EXPECT_EQ(state.selectionWidth, fresh.selectionWidth);
    EXPECT_EQ(state.widgetsVisible, fresh.widgetsVisible);
    EXPECT_EQ(state.defaultTides, fresh.defaultTides);
    EXPECT_EQ(state.terrainRubberband, fresh.terrainRubberband);
    EXPECT_EQ(state.gridNormalsOnTheFly, fresh.gridNormalsOnTheFly);
    EXPECT_EQ(state.gridPrecomputedExaggeration, fresh.gridPrecomputedExaggeration);
    EXPECT_TRUE(std::equal(std::begin(state.terrainSurfaceColor), std::end(state.terrainSurfaceColor),
                           std::begin(fresh.terrainSurfaceColor)));
    EXPECT_EQ(state.terrainHighResZone, fresh.terrainHighResZone);
    EXPECT_EQ(state.srtmThreads, fresh.srtmThreads);
    EXPECT_EQ(state.screenEmphasis, fresh.screenEmphasis);
    EXPECT_EQ(state.polylineWarned, fresh.polylineWarned);
    EXPECT_EQ(state.dxfInsertDepth, fresh.dxfInsertDepth);
    EXPECT_EQ(state.chartDim, fresh.chartDim);
    EXPECT_EQ(state.creatingWindow, fresh.creatingWindow);
    EXPECT_EQ(state.windowForRetrieval, fresh.windowForRetrieval);
    EXPECT_EQ(state.windowContextValid, fresh.windowContextValid);
    EXPECT_TRUE(std::equal(std::begin(state.windowBackground), std::end(state.windowBackground),
                           std::begin(fresh.windowBackground)));
    EXPECT_EQ(state.mouseTracking, fresh.mouseTracking);
    EXPECT_EQ(state.hbInterface, fresh.hbInterface);
    EXPECT_EQ(state.fishtankFlag, fresh.fishtankFlag);
    EXPECT_EQ(state.headtrackingFlag, fresh.headtrackingFlag);
    EXPECT_EQ(state.stereoFlag, fresh.stereoFlag);
    EXPECT_EQ(state.sideBySideStereoFlag, fresh.sideBySideStereoFlag);
    EXPECT_EQ(state.dominantEye, fresh.dominantEye);
    EXPECT_EQ(state.oneEyedFlag, fresh.oneEyedFlag);
    EXPECT_EQ(state.dataFolder, fresh.dataFolder);
    EXPECT_EQ(state.programFolder, fresh.programFolder);
    EXPECT_EQ(state.masterPort, fresh.masterPort);
    EXPECT_EQ(state.masterAddress, fresh.masterAddress);
    EXPECT_EQ(state.slavePort, fresh.slavePort);
    EXPECT_EQ(state.ioPort, fresh.ioPort);
    EXPECT_EQ(state.ioBindAddress, fresh.ioBindAddress);
    EXPECT_EQ(state.masterSource, fresh.masterSource);
    EXPECT_EQ(state.screenWidthPixels, fresh.screenWidthPixels);
    EXPECT_EQ(state.screenHeightPixels, fresh.screenHeightPixels);
    EXPECT_EQ(state.screenLeft, fresh.screenLeft);
    EXPECT_EQ(state.screenRight, fresh.screenRight);
    EXPECT_EQ(state.screenTop, fresh.screenTop);
    EXPECT_EQ(state.screenBottom, fresh.screenBottom);
    EXPECT_EQ(state.eyeX, fresh.eyeX);
    EXPECT_EQ(state.eyeY, fresh.eyeY);
    EXPECT_EQ(state.eyeZ, fresh.eyeZ);
    EXPECT_EQ(state.mainRight, fresh.mainRight);
    EXPECT_EQ(state.disableRealTimeVideo, fresh.disableRealTimeVideo);
    EXPECT_EQ(state.interfaceType, fresh.interfaceType);
    EXPECT_EQ(state.clutDisplayFont, fresh.clutDisplayFont);
    EXPECT_EQ(state.usePriorities, fresh.usePriorities);
    EXPECT_EQ(state.currentPriorityTotal, fresh.currentPriorityTotal);
    EXPECT_EQ(state.priorityParticipants, fresh.priorityParticipants);
    EXPECT_EQ(state.exitNextIdle, fresh.exitNextIdle);
    EXPECT_EQ(state.bridgeView, fresh.bridgeView);
    EXPECT_EQ(state.compassAlpha, fresh.compassAlpha);
    EXPECT_EQ(state.otherMovieWindow, fresh.otherMovieWindow);
    EXPECT_EQ(state.otherMovieWindowIsAbove, fresh.otherMovieWindowIsAbove);
    EXPECT_EQ(state.idleCalls, fresh.idleCalls);
    EXPECT_EQ(state.currentSound, fresh.currentSound);
    EXPECT_EQ(state.soundRecording, fresh.soundRecording);
    EXPECT_EQ(state.pickMatch, fresh.pickMatch);
    EXPECT_EQ(state.heightExaggeration, fresh.heightExaggeration);
    EXPECT_EQ(state.viewMovesWithWindow, fresh.viewMovesWithWindow);
    EXPECT_EQ(state.subwindowCount, fresh.subwindowCount);
    EXPECT_EQ(state.subwindowsBehavior, fresh.subwindowsBehavior);
    EXPECT_EQ(state.zoomInterface, fresh.zoomInterface);
    EXPECT_EQ(state.zoomInRate, fresh.zoomInRate);
    EXPECT_EQ(state.zoomOutRate, fresh.zoomOutRate);
    EXPECT_EQ(state.zoomTranslateRate, fresh.zoomTranslateRate);
    EXPECT_EQ(state.pickingEnabled, fresh.pickingEnabled);
    EXPECT_EQ(state.clickInFlight, fresh.clickInFlight);
    // The pairs hold pointers to the arrays, not the arrays: std::make_pair would turn an array
    // into a pointer to its first element, and std::begin and std::end need the length. The braces
    // also need one common pair type, so the seven arrays must have equal lengths, and an array of
    // another size would not compile here.
    for (const auto& readings : {std::make_pair(&state.trackerX, &fresh.trackerX),
                                 std::make_pair(&state.trackerY, &fresh.trackerY),
                                 std::make_pair(&state.trackerZ, &fresh.trackerZ),
                                 std::make_pair(&state.trackerQ1, &fresh.trackerQ1),
                                 std::make_pair(&state.trackerQ2, &fresh.trackerQ2),
                                 std::make_pair(&state.trackerQ3, &fresh.trackerQ3),
                                 std::make_pair(&state.trackerQ4, &fresh.trackerQ4)})
        EXPECT_TRUE(std::equal(std::begin(*readings.first), std::end(*readings.first), std::begin(*readings.second)));
    EXPECT_EQ(state.frameTime, fresh.frameTime);
    EXPECT_EQ(state.smoothedFrameTime, fresh.smoothedFrameTime);
    EXPECT_EQ(state.interactivityHint, fresh.interactivityHint);
    EXPECT_EQ(state.editedObjects, fresh.editedObjects);
    EXPECT_EQ(state.continuouslyChanging, fresh.continuouslyChanging);
    EXPECT_EQ(state.transparentBlendThreshold, fresh.transparentBlendThreshold);
    EXPECT_EQ(state.objectHeightExaggeration, fresh.objectHeightExaggeration);
    EXPECT_EQ(state.objectGarbageMarked, fresh.objectGarbageMarked);
    EXPECT_EQ(state.aisTargets, fresh.aisTargets);
    EXPECT_EQ(state.aisProjectionsMade, fresh.aisProjectionsMade);
    EXPECT_EQ(state.aisTargetLimit, fresh.aisTargetLimit);
}

} // namespace

TEST(EngineContext, TheProcessWideNamesAreTheContext)
{
    // The test needs a clean start, and in one process it gets that from the tests that ran before
    // it. ASSERT leaves the test here, before the fill, so a context left dirty elsewhere is
    // reported as such and not as a row of wrong values.
    ASSERT_TRUE(engineContext.isFresh());
    fillThroughTheNames();
    EXPECT_EQ(engineContext.interfaceInterp, token<Tcl_Interp>(1));
    EXPECT_EQ(engineContext.programInterp, token<Tcl_Interp>(2));
    EXPECT_EQ(engineContext.addressInterp, token<Tcl_Interp>(3));
    EXPECT_EQ(engineContext.mainWindow, token<ToglWindow>(4));
    EXPECT_EQ(engineContext.mainScene, token<Scene3D>(5));
    // The selection goes the other way from its neighbours: the fill wrote the member, and here
    // the class's getter has to find it. Both directions together show one place and not two that
    // happen to agree.
    EXPECT_EQ(Object::getSelectedObject(), token<Object>(6));
    EXPECT_EQ(engineContext.frameOfReference, token<Object>(11));
    EXPECT_EQ(engineContext.ky, token<kyCommandInterface>(7));
    EXPECT_EQ(engineContext.objectNeighborhood, token<DottedAddress>(8));
    EXPECT_EQ(engineContext.pointHandle, token<PointHandle>(9));
    EXPECT_EQ(engineContext.doubleClickInteractor, token<DoubleClickInteractor>(10));
    // The window's and the command's names for the interpreters are the
    // same places.
    EXPECT_EQ(&ToglWindow::interp, &engineContext.interfaceInterp);
    // Comparing addresses is stronger than comparing values: a separate variable that had been
    // given the same interpreter would pass the checks above and fail here.
    EXPECT_EQ(&kyCommandInterface::interp, &engineContext.addressInterp);
    EXPECT_EQ(programInterp(), token<Tcl_Interp>(2));
    EXPECT_FALSE(engineContext.isFresh());
    engineContext.reset();
}

TEST(EngineContext, AResetContextIsLikeAFreshOne)
{
    fillThroughTheNames();
    engineContext.reset();

    // A second context built next to the global one gives an independent idea of fresh. Without
    // it, a reset and an isFresh() that were both wrong in the same way would agree with each
    // other.
    const EngineContext fresh;
    EXPECT_TRUE(fresh.isFresh());
    EXPECT_TRUE(engineContext.isFresh());
    // isFresh() gives a single yes or no, so the state is also gone through member by member to
    // show which value stayed behind.
    expectLikeFresh(engineContext);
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
    EXPECT_EQ(Persistence::nextid, 0);
    // The fresh value is -1.0 and not zero. A reset has to bring back the initial values, so
    // clearing the memory to zeros would not do, and the 50.0 from the fill must be gone as well.
    EXPECT_EQ(Persistence::objProg, -1.0);
    EXPECT_STREQ(SmartMemory::returnValue, "");
    // The setup script is not among the members compared by expectLikeFresh(), so it is checked
    // through its name.
    EXPECT_EQ(ToglWindow::setupScript, "");
    // A part of a layer above.
    EXPECT_EQ(DXF_reader::valueString, "");
    EXPECT_TRUE(DXF_reader::warnings.empty());
}

// Every value the state holds is set through its name, so a reset that
// missed one, or a name bound beside the context, shows.
TEST(EngineContext, EveryValueIsSetThroughItsName)
{
    // Used for the values that have no fixed number to expect, such as the generator's. Where the
    // fill assigned a literal, most checks below look for that literal, which also catches a value
    // that arrived in the wrong member.
    const EngineState fresh;
    fillThroughTheNames();
    EXPECT_NE(engineContext.nextPersistentId, fresh.nextPersistentId);
    EXPECT_NE(engineContext.objectProgress, fresh.objectProgress);
    EXPECT_STREQ(engineContext.smartMemoryText, "left over");
    // Where the index stands after a draw is the generator's own business, so the test asks only
    // that it has moved from the fresh value.
    EXPECT_NE(engineContext.randomIndex, fresh.randomIndex);
    EXPECT_NE(engineContext.randomGaussFirst, fresh.randomGaussFirst);
    EXPECT_EQ(engineContext.inputSerialNumber, 12);
    EXPECT_TRUE(engineContext.askingPointerForSet);
    EXPECT_EQ(engineContext.recordingSuppressed, 2);
    EXPECT_EQ(engineContext.sceneTime, 3600.0);
    EXPECT_EQ(engineContext.sceneTimeFraction, 0.5);
    EXPECT_EQ(engineContext.sceneTimeLinked, 1);
    EXPECT_EQ(engineContext.showCompass, 0);
    EXPECT_EQ(engineContext.showHorizontalScale, 0);
    EXPECT_EQ(engineContext.showVerticalScale, 0);
    EXPECT_EQ(engineContext.showLightingControl, 1);
    EXPECT_EQ(engineContext.shallowAngleCompensation, 1);
    EXPECT_EQ(engineContext.selectionHeight, 4.0);
    EXPECT_EQ(engineContext.selectionWidth, 5.0);
    EXPECT_EQ(engineContext.widgetsVisible, token<bool>(12));
    EXPECT_EQ(engineContext.defaultTides, token<DynamicTides>(13));
    EXPECT_EQ(engineContext.terrainRubberband, token<RubberbandInteractor>(14));
    EXPECT_FALSE(engineContext.gridNormalsOnTheFly);
    EXPECT_EQ(engineContext.gridPrecomputedExaggeration, 3.0f);
    EXPECT_EQ(engineContext.terrainSurfaceColor[2], 0.25f);
    EXPECT_EQ(engineContext.terrainHighResZone, 1);
    EXPECT_EQ(engineContext.srtmThreads, 2u);
    EXPECT_EQ(engineContext.screenEmphasis, 2.0f);
    EXPECT_TRUE(engineContext.polylineWarned);
    EXPECT_EQ(engineContext.chartDim, 0.5f);
    EXPECT_EQ(engineContext.creatingWindow, token<ToglWindow>(15));
    EXPECT_EQ(engineContext.windowForRetrieval, token<ToglWindow>(16));
    EXPECT_TRUE(engineContext.windowContextValid);
    EXPECT_EQ(engineContext.windowBackground[1], 0.5f);
    EXPECT_TRUE(engineContext.mouseTracking);
    EXPECT_TRUE(engineContext.hbInterface);
    EXPECT_EQ(engineContext.fishtankFlag, 1);
    EXPECT_EQ(engineContext.headtrackingFlag, 1);
    EXPECT_EQ(engineContext.stereoFlag, 1);
    EXPECT_EQ(engineContext.sideBySideStereoFlag, 1);
    EXPECT_EQ(engineContext.dominantEye, 1);
    EXPECT_EQ(engineContext.oneEyedFlag, 1);
    EXPECT_EQ(engineContext.dataFolder, token<char>(17));
    EXPECT_EQ(engineContext.programFolder, token<char>(18));
    // The three ports are consecutive numbers, 5000 to 5002, so a port that landed in a
    // neighbour's member would be off by one or two and show.
    EXPECT_EQ(engineContext.masterPort, 5000);
    EXPECT_EQ(engineContext.masterAddress, token<char>(19));
    EXPECT_EQ(engineContext.slavePort, 5001);
    EXPECT_EQ(engineContext.ioPort, 5002);
    EXPECT_EQ(engineContext.ioBindAddress, token<char>(20));
    EXPECT_EQ(engineContext.masterSource, token<char>(21));
    EXPECT_EQ(engineContext.screenWidthPixels, 800);
    EXPECT_EQ(engineContext.screenHeightPixels, 600);
    EXPECT_EQ(engineContext.screenLeft, -1.0);
    EXPECT_EQ(engineContext.screenRight, 1.0);
    EXPECT_EQ(engineContext.screenTop, 0.75);
    EXPECT_EQ(engineContext.screenBottom, -0.75);
    // Exact comparison works because the same literal is stored and compared with no arithmetic
    // between. It also pins the type: 0.1 has no exact binary form, so a member narrowed to float
    // would no longer equal the double 0.1.
    EXPECT_EQ(engineContext.eyeX, 0.1);
    EXPECT_EQ(engineContext.eyeY, 0.2);
    EXPECT_EQ(engineContext.eyeZ, 0.3);
    EXPECT_EQ(engineContext.mainRight, 1);
    EXPECT_EQ(engineContext.disableRealTimeVideo, 0);
    EXPECT_EQ(engineContext.interfaceType, 2);
    EXPECT_EQ(engineContext.clutDisplayFont, 3);
    EXPECT_EQ(engineContext.usePriorities, 1);
    EXPECT_EQ(engineContext.currentPriorityTotal, 2.5f);
    EXPECT_EQ(engineContext.priorityParticipants, 3);
    EXPECT_TRUE(engineContext.exitNextIdle);
    EXPECT_FALSE(engineContext.bridgeView);
    EXPECT_EQ(engineContext.compassAlpha, 0.75f);
    EXPECT_EQ(engineContext.otherMovieWindow, token<ToglWindow>(22));
    EXPECT_TRUE(engineContext.otherMovieWindowIsAbove);
    EXPECT_EQ(engineContext.currentSound, token<SoundTrack>(23));
    EXPECT_EQ(engineContext.soundRecording, 1);
    EXPECT_EQ(engineContext.pickMatch, 4);
    EXPECT_EQ(engineContext.heightExaggeration, 5.0f);
    EXPECT_EQ(engineContext.viewMovesWithWindow, 1);
    EXPECT_EQ(engineContext.subwindowCount, 6);
    EXPECT_EQ(engineContext.subwindowsBehavior, 0);
    EXPECT_EQ(engineContext.frameTime, 70);
    EXPECT_EQ(engineContext.interactivityHint, 0.25);
    EXPECT_EQ(engineContext.editedObjects, 2);
    EXPECT_EQ(engineContext.continuouslyChanging, 1);
    EXPECT_EQ(engineContext.transparentBlendThreshold, 0.5f);
    EXPECT_EQ(engineContext.objectHeightExaggeration, 3.0f);
    EXPECT_EQ(engineContext.zoomInterface, 1);
    EXPECT_EQ(engineContext.zoomInRate, 2.0);
    EXPECT_EQ(engineContext.zoomOutRate, 3.0);
    EXPECT_EQ(engineContext.zoomTranslateRate, 4.0);
    EXPECT_FALSE(engineContext.pickingEnabled);
    for (const float* readings : {engineContext.trackerX, engineContext.trackerY, engineContext.trackerZ,
                                  engineContext.trackerQ1, engineContext.trackerQ2, engineContext.trackerQ3,
                                  engineContext.trackerQ4})
        EXPECT_EQ(readings[2], 0.5f);
    // One differing element is enough for this to pass. The seed given in the fill has to have
    // changed the table in the context, not a table kept somewhere else.
    EXPECT_FALSE(std::equal(std::begin(engineContext.randomState), std::end(engineContext.randomState),
                            std::begin(fresh.randomState)));
    engineContext.reset();
}

// What lasts for the process is the context's too, and a reset keeps it:
// the program's parts hold on to those things.
TEST(EngineContext, WhatLastsIsTheContextsAndOutlivesAReset)
{
    // Each row holds the address of a process-wide name and the address of the context's member.
    // Taking them as const void* lets names of unrelated types share one table. The pointed-to
    // values do not matter here, so rows whose variables are still null or zero are checked as
    // well. A new lasting member needs a row of its own.
    const void* const names[][2] = {
        {&Interactor::globalEvents, &engineContext.lasting.eventTypes},
        {&Interactor::numGlobalEventsAllocated, &engineContext.lasting.eventTypesAllocated},
        {&Interactor::nextEnumeratedAction, &engineContext.lasting.nextEventCode},
        {&Interactor::interactorDestroyedInputType, &engineContext.lasting.interactorDestroyedType},
        {&defaultInteractor, &engineContext.lasting.defaultInteractor},
        {&passThroughSentinel, &engineContext.lasting.passThroughSentinel},
        {&interactorEventMediator, &engineContext.lasting.interactorEventMediator},
        {&globalInputMediator, &engineContext.lasting.globalInputMediator},
        {&highLevelEventMediator, &engineContext.lasting.highLevelEventMediator},
        {&InteractorNeighborhood, &engineContext.lasting.interactorNeighborhood},
        {&UserHandlerNeighborhood, &engineContext.lasting.userHandlerNeighborhood},
        {&EventNeighborhood, &engineContext.lasting.eventNeighborhood},
        {&EventMediatorNeighborhood, &engineContext.lasting.eventMediatorNeighborhood},
        {&AnimatorNeighborhood, &engineContext.lasting.animatorNeighborhood},
        {&CouplingNeighborhood, &engineContext.lasting.couplingNeighborhood},
        {&InteractorNeighborhoodAnchor, &engineContext.lasting.interactorNeighborhoodAnchor},
        {&UserHandlerNeighborhoodAnchor, &engineContext.lasting.userHandlerNeighborhoodAnchor},
        {&EventNeighborhoodAnchor, &engineContext.lasting.eventNeighborhoodAnchor},
        {&EventMediatorNeighborhoodAnchor, &engineContext.lasting.eventMediatorNeighborhoodAnchor},
        {&relationshipManager, &engineContext.lasting.relationshipManager},
        {&PosableStateBase::posableDeletedInputType, &engineContext.lasting.posableDeletedType},
        {&PosableStateWrapper::wrapperPoseChangedInputType, &engineContext.lasting.wrapperPoseChangedType},
        {&InterpolationSupport::interpolationBoundsInputType, &engineContext.lasting.interpolationBoundsType},
        {&PosableNeighborhood, &engineContext.lasting.posableNeighborhood},
        {&PosableNeighborhoodAnchor, &engineContext.lasting.posableNeighborhoodAnchor},
        {&SceneClock::KYtimestr, &engineContext.lasting.sceneTimeText},
        {&SceneClock::oldKYtimestr, &engineContext.lasting.sceneTimeShown},
        {&sessionRecorder, &engineContext.lasting.sessionRecorder},
        {&globalToolbox, &engineContext.lasting.toolPalette},
        {&S57_buoy::buoyGlyph, &engineContext.lasting.buoyGlyphs},
        {&TextureScreen::textureScreenInputType, &engineContext.lasting.textureScreenType},
        {&ToglWindow::tkInitialized, &engineContext.lasting.tkInitialized},
        {&ClutEditor::clutToglInitialized, &engineContext.lasting.clutToglInitialized},
        {&Window3D::windowToglInitialized, &engineContext.lasting.windowToglInitialized},
        {&SubWindow::subwindowToglInitialized, &engineContext.lasting.subwindowToglInitialized},
        {&Window3D::windowChangedInputType, &engineContext.lasting.windowChangedType},
        {&Window3D::sceneChanges, &engineContext.lasting.sceneChanges},
        {&ViewManager::viewChangedInputType, &engineContext.lasting.viewChangedType},
        {&ViewManager::viewStabilizedInputType, &engineContext.lasting.viewStabilizedType},
        {&ViewManager::spaceWarpedInputType, &engineContext.lasting.spaceWarpedType},
        {&ToglWindow::qpncursor, &engineContext.lasting.windowCursor},
        {&Window3D::linkageCursor, &engineContext.lasting.linkageCursor},
        {&DoubleClickInteractor::clickInputType, &engineContext.lasting.clickType},
        {&DoubleClickInteractor::doubleClickInputType, &engineContext.lasting.doubleClickType},
        {&DoubleClickInteractor::localInstance, &engineContext.lasting.clickDetector},
        {&windowMediator, &engineContext.lasting.windowMediator},
        {&Isotrack::CriticalSection, &engineContext.lasting.trackerLock},
        {&Scene3D::timeControl, &engineContext.lasting.timeControl},
        {&Scene3D::imageCache, &engineContext.lasting.imageCache},
        {&Clut::clutChangedInputType, &engineContext.lasting.clutChangedType},
        {&LatTexture::dotdisplaylist, &engineContext.lasting.latticeDotList},
        {&ImitatingAnimator::imitationStabilizedInputType, &engineContext.lasting.imitationStabilizedType},
        {&Pickable::nextPickID, &engineContext.lasting.nextPickId},
    };
    // A failure prints the two addresses and not the row's name, so finding the row means
    // comparing them with the table.
    for (const auto& name : names)
        EXPECT_EQ(name[0], name[1]);

    // The windows' lasting things of their own types.
    ASSERT_NE(engineContext.lasting.window, nullptr);
    WindowLasting* const windows = engineContext.lasting.window;
    // The accessor and the context's pointer must lead to the same object. The addresses in the
    // next table are taken inside it, which is why the pointer was asserted not to be null first.
    EXPECT_EQ(&WindowLasting::one(), windows);
    const void* const windowNames[][2] = {
        {&Window3D::watermark, &windows->watermark},
        {&Window3D::compass, &windows->compass},
        {&Window3D::compassPoints, &windows->compassPoints},
        {&Window3D::innerCompassX, &windows->innerCompassX},
        {&Window3D::innerCompassY, &windows->innerCompassY},
        {&Window3D::outerCompassX, &windows->outerCompassX},
        {&Window3D::outerCompassY, &windows->outerCompassY},
    };
    for (const auto& name : windowNames)
        EXPECT_EQ(name[0], name[1]);
    // The objects' and the scene's event types, made when first asked for.
    const std::pair<EventType* (*)(), EventType**> eventTypes[] = {
        {&ObjectEvents::clickedType, &engineContext.lasting.objectClickedType},
        {&ObjectEvents::selectedType, &engineContext.lasting.objectSelectedType},
        {&ObjectEvents::poseChangedType, &engineContext.lasting.objectPoseChangedType},
        {&ObjectEvents::stabilizedType, &engineContext.lasting.objectStabilizedType},
        {&SceneEvents::addObjectType, &engineContext.lasting.addObjectType},
        {&SceneEvents::sceneChangedType, &engineContext.lasting.sceneChangedType},
        {&SceneEvents::sceneResetType, &engineContext.lasting.sceneResetType},
        {&SceneEvents::objectChangedType, &engineContext.lasting.objectChangedType},
    };
    // The second half of each pair is the address of the context's slot, not its content. The
    // content is therefore read only after the function has been called, by which time a type made
    // on first asking is in place.
    for (const auto& type : eventTypes) {
        EventType* const made = type.first();
        EXPECT_NE(made, nullptr);
        EXPECT_EQ(made, *type.second);
    }
    // The registered object types, read through the registry's questions.
    ObjectRegistrationEntry** const registry = Object::getObjectRegistry(); // fills it first
    // The order matters: the size and the capacity are looked at only after the registry has been
    // asked for, since that call fills it.
    EXPECT_EQ(registry, engineContext.lasting.objectTypes);
    EXPECT_EQ(Object::getObjectRegistrySize(), engineContext.lasting.objectTypeCount);
    EXPECT_EQ(ObjectRegistry::getObjectRegistryCapacity(), engineContext.lasting.objectTypesAllocated);
    // The counts and pointers taken from here on are the state before the reset, and they are
    // compared again after it. The reset must neither empty the registry nor start the count of
    // additions again.
    const int types = Object::getObjectRegistrySize();
    const unsigned long additions = ObjectCollection::getAdditionCount();
    SceneTextures* const textures = &SceneTextures::main();
    EXPECT_EQ(engineContext.lasting.sceneTextures, textures);
    // The accessors are called first and the context's members read second, so the comparison does
    // not depend on whether anyone asked for these neighbourhoods earlier in the process.
    DottedAddress* const windowPoses = ToglWindow::windowNeighborhood();
    DottedAddress* const windowInteractors = ToglWindow::interactorWindowNeighborhood();
    EXPECT_EQ(engineContext.lasting.windowNeighborhood, windowPoses);
    EXPECT_EQ(engineContext.lasting.interactorWindowNeighborhood, windowInteractors);

    // Made at the start, and still there after a reset.
    InputMediator* const mediator = globalInputMediator;
    DottedAddress* const events = Interactor::eventNeighborhood();
    // If these were null now, the comparisons after the reset would hold with null on both sides
    // and prove nothing, so the test stops here instead.
    ASSERT_NE(defaultInteractor, nullptr);
    ASSERT_NE(mediator, nullptr);
    ASSERT_NE(relationshipManager, nullptr);
    ASSERT_NE(sessionRecorder, nullptr);
    RelationshipManager* const manager = relationshipManager;
    SessionRecorder* const recorder = sessionRecorder;
    // Counted after the event types above have been asked for, so making one of them cannot be
    // what changes the number between here and the check after the reset.
    const int registered = Interactor::numRegisteredEvents();
    engineContext.reset();
    EXPECT_EQ(globalInputMediator, mediator);
    EXPECT_EQ(Interactor::eventNeighborhood(), events);
    EXPECT_EQ(Interactor::numRegisteredEvents(), registered);
    EXPECT_NE(defaultInteractor, nullptr);
    EXPECT_EQ(relationshipManager, manager);
    // The accessor has to return the surviving manager too, and not make a second one beside it.
    EXPECT_EQ(RelationshipManager::instance(), manager);
    EXPECT_EQ(sessionRecorder, recorder);
    EXPECT_EQ(engineContext.lasting.window, windows);
    EXPECT_EQ(ObjectCollection::getAdditionCount(), additions);
    EXPECT_EQ(Object::getObjectRegistrySize(), types);
    // Each function is asked once more, and its answer must still be what the context's slot holds
    // after the reset.
    for (const auto& type : eventTypes)
        EXPECT_EQ(type.first(), *type.second);
    EXPECT_EQ(&SceneTextures::main(), textures);
    EXPECT_EQ(ToglWindow::windowNeighborhood(), windowPoses);
    EXPECT_EQ(ToglWindow::interactorWindowNeighborhood(), windowInteractors);
}

namespace {

// The least a type needs here to be held by EngineContextValues: it can be default-constructed and
// can say whether it is fresh. It has no reset of its own, so putting it back is the work of the
// holder.
struct CountedValues {
    std::string text;
    bool isFresh() const { return text.empty(); }
};

} // namespace

// A part of a layer above is put back by the context's reset and counts in
// whether the context is fresh; once gone, it counts no more.
TEST(EngineContext, AnEnrolledPartIsResetWithTheContext)
{
    // Starts from a fresh context, so that the answers of isFresh() below depend on the enrolled
    // part alone.
    engineContext.reset();
    {
        EngineContextValues<CountedValues> part;
        // Enrolling a part whose values are untouched must not by itself make the context count as
        // used.
        EXPECT_TRUE(engineContext.isFresh());
        part.values.text = "held";
        EXPECT_FALSE(engineContext.isFresh());
        engineContext.reset();
        EXPECT_EQ(part.values.text, "");
        EXPECT_TRUE(engineContext.isFresh());
        // The part is left dirty on purpose as the block ends. If the context still asked it after
        // its destruction, isFresh() below would find this text, or read an object that no longer
        // exists.
        part.values.text = "held again";
    }
    EXPECT_TRUE(engineContext.isFresh());
}

// The parts the input layer keeps of its own types: a record the head
// tracker is framing and the keys held down are forgotten by a reset.
TEST(EngineContext, TheInputsPartsAreResetWithTheContext)
{
    engineContext.reset();
    // A record of station 1 begun, and finished only after the reset: its
    // first bytes are gone, so what follows is not read as one.
    const std::string record = "01 1 2 3 0.5 0.5 0.5 0.5";
    // The text is 24 characters long and is filled up with spaces to the fixed record length.
    // resize() would also cut a longer text, so the readings stay whole only while recordLength is
    // at least 24.
    std::string whole = record;
    whole.resize(Isotrack::recordLength, ' ');
    // Only "01" is handed over. The tracker now holds the start of a record, which is what makes
    // the context not fresh on the next line.
    Isotrack::feed(whole.data(), 2);
    EXPECT_FALSE(engineContext.isFresh());
    engineContext.reset();
    EXPECT_TRUE(engineContext.isFresh());
    // These are the remaining bytes of the same record. Had the reset kept the first two, they
    // would complete a record for station 1. The result of 0 and the untouched x[1] show that
    // nothing was completed.
    EXPECT_EQ(Isotrack::feed(whole.data() + 2, whole.size() - 2), 0);
    EXPECT_EQ(Isotrack::x[1], 0.0f);
    // The tail just fed may itself have left something half framed, so the context is reset before
    // the keyboard part, which needs it fresh to mean anything.
    engineContext.reset();

    // A key pressed in an interpreter that stands in for Tk.
    Tcl_Interp* interp = Tcl_CreateInterp();
    Tcl_Eval(interp, "proc focus {} {return .w}\nproc event args {}");
    {
        // The inner block ends the life of this object before the interpreter it was given is
        // deleted.
        KeySynthesis keys(interp);
        ASSERT_TRUE(keys.press(16));
        EXPECT_TRUE(KeySynthesis::isHeld(16));
        EXPECT_FALSE(engineContext.isFresh());
        engineContext.reset();
        // isHeld() is asked of the class and not of the object, so the held keys are shared state.
        // The reset forgets them although the key was not released and the object that pressed it
        // still exists.
        EXPECT_FALSE(KeySynthesis::isHeld(16));
        EXPECT_TRUE(engineContext.isFresh());
    }
    Tcl_DeleteInterp(interp);
}

// What the objects keep of their own types: a common range left open and
// the default texture are put back by a reset, while the holder a scene
// took before it keeps its texture.
TEST(EngineContext, TheObjectsPartsAreResetWithTheContext)
{
    engineContext.reset();
    // This copies the outer pointer, so the test and the class share one holder, and the texture
    // put into the holder below is seen through both. It stands for a scene that took the holder
    // before the reset.
    boost::shared_ptr<boost::shared_ptr<TextureMap>> taken = Object::defaulttextureptr;
    ASSERT_TRUE(taken);
    *Object::defaulttextureptr = boost::shared_ptr<TextureMap>(new Clut());
    // The centre lies 1000 away from where a new marker stands, far beyond the 50 used as the
    // range, so distances measured from the two points cannot be confused.
    double centre[3] = {0, -1000, 0};
    {
        // The marker opens a common range and is destroyed without closing it. The open range is
        // thus left in shared state, not in the marker, and it has to be the reset that closes it.
        Marker opener;
        opener.presentation().setDistanceRange(0, 50);
        opener.presentation().startCommonRange(centre);
    }
    EXPECT_FALSE(engineContext.isFresh());
    engineContext.reset();
    EXPECT_TRUE(engineContext.isFresh());
    ASSERT_TRUE(Object::defaulttextureptr);
    // The new default holder is empty while the one taken earlier still has its texture. A reset
    // therefore has to put a new holder in place: emptying the old one would take the texture away
    // from whoever still shares it.
    EXPECT_FALSE(*Object::defaulttextureptr);
    EXPECT_TRUE(*taken);

    // Made after the reset, so it must not pick up the old centre. The point at -10 is about 10
    // from the marker and 990 from the centre, and the point at -1010 is about 1010 from the
    // marker but only 10 from the centre. With a limit of 50, each of the two checks would turn
    // round if the old centre still applied.
    Marker after;
    after.presentation().setDistanceRange(0, 50);
    EXPECT_TRUE(after.presentation().inRanges(after, 0, -10, 1)) << "measured from its own position";
    EXPECT_FALSE(after.presentation().inRanges(after, 0, -1010, 1)) << "not from the centre of the range the reset closed";

    // A range opened after the reset is shared as before.
    Marker opener;
    // The same range and centre as before the reset, to show that closing the abandoned range did
    // not stop new ones from being opened.
    opener.presentation().setDistanceRange(0, 50);
    opener.presentation().startCommonRange(centre);
    // This marker is made, and given its range, between the start and the end of the common range,
    // which is what lets it share the centre. It is asked only after the end, so it must have kept
    // that centre: -1010 is 10 away from it and within 50, though 1010 from the marker itself.
    Marker sharing;
    sharing.presentation().setDistanceRange(0, 50);
    // Closing the range here is what lets the context count as fresh two lines further down, while
    // both markers are still alive.
    ObjectPresentation::endCommonRange(0);
    EXPECT_TRUE(sharing.presentation().inRanges(sharing, 0, -1010, 1));
    EXPECT_TRUE(engineContext.isFresh());
    *Object::defaulttextureptr = boost::shared_ptr<TextureMap>();
}

// The registered animator classes last: a reset keeps them, and they are
// the context's.
TEST(EngineContext, TheAnimatorClassesOutliveAReset)
{
    const int classes = Animator::getRegistrySize();
    // Guards the comparison after the reset, which would also hold for a registry that had been
    // empty all along.
    ASSERT_GE(classes, 3);
    // The registry handed out is the context's own storage and not a copy, so the pointers must be
    // equal and not just the entries.
    EXPECT_EQ(Animator::getRegistry(), engineContext.lasting.animatorClasses->data());
    engineContext.reset();
    EXPECT_EQ(Animator::getRegistrySize(), classes);
    // The count alone could survive while the entries did not, so one class is also looked up by
    // its name.
    EXPECT_NE(Animator::getRegistryEntry("PathAnimator"), nullptr);
}

// A scene made after a reset becomes the main scene and lends its objects'
// neighbourhood, as the first one of a fresh process does.
TEST(EngineContext, AfterAResetTheNextSceneIsTheMainOne)
{
    // The scene can become the main one only if no other is, so this assertion relies on the
    // earlier tests having left the context fresh.
    Scene3D first;
    ASSERT_EQ(Scene3D::mainScene, &first);
    ASSERT_EQ(ObjectNeighborhood, first.getRootCollection()->getAddress());
    // The first scene is still alive here and stays so until the end of the test. The reset only
    // makes the context let go of it, which leaves the place of the main scene open for the next
    // one.
    engineContext.reset();
    {
        // The block destroys this scene before the last check. Its end has to take back what it
        // lent to the context, or mainScene and ObjectNeighborhood would point at a dead object.
        Scene3D second;
        EXPECT_EQ(Scene3D::mainScene, &second);
        EXPECT_EQ(ObjectNeighborhood, second.getRootCollection()->getAddress());
    }
    // Holds although the first scene still exists: after the reset it is no longer the main one,
    // so it no longer counts in the context.
    EXPECT_TRUE(engineContext.isFresh());
}
