/*
 * Holds the one process-wide context and the bookkeeping that resets it or tests it for its
 * starting values. Parts link themselves into a singly linked list as they are constructed and
 * unlink as they are destroyed, with each part's own nextPart as the link, so enrolling allocates
 * nothing. Both reset() and isFresh() deal with the plain EngineState first and then walk that
 * list. The list has no lock of its own, and it must not lose a part while a walk stands on it.
 */
#include "utilities/EngineContext.h"

#include <algorithm>

// Constant initialisation: the context is in place before any code of the
// program runs, whatever order the translation units start in.
EngineContext engineContext;

EngineContextPart::EngineContextPart()
{
    // Runs before the derived part's members are constructed, so enrolling may store the pointer
    // but must not call the part's virtual functions.
    engineContext.enrol(this);
}

EngineContextPart::~EngineContextPart()
{
    // The derived part is already gone here; unlinking touches only the base's nextPart, and keeps
    // later walks from reaching a dead part.
    engineContext.leave(this);
}

// A part may be enrolled only once: a second time would overwrite its nextPart and cut or loop the
// list. New parts go in front, so A enrolled before B is reset after B.
void EngineContext::enrol(EngineContextPart* part)
{
    part->nextPart = firstPart;
    firstPart = part;
}

void EngineContext::leave(EngineContextPart* part)
{
    // Walks the links rather than the parts, so the first part needs no special case. With C, B, A
    // listed and B leaving, link is the address of C's nextPart, which then receives A. A part not
    // listed changes nothing.
    for (EngineContextPart** link = &firstPart; *link; link = &(*link)->nextPart)
        if (*link == part) {
            *link = part->nextPart;
            part->nextPart = nullptr;
            // Needed for more than speed: after the last part is taken out *link is null, and the
            // loop's step would dereference it.
            return;
        }
}

// The next link is read after each part's reset(), so a part that left the list during its own
// reset would end the walk early.
void EngineContext::reset()
{
    // Assigns the base alone, which leaves lasting and firstPart untouched; the loop below still
    // needs the list. Parts therefore see the state already back at its defaults.
    static_cast<EngineState&>(*this) = EngineState();
    for (EngineContextPart* part = firstPart; part; part = part->nextPart)
        part->reset();
}

bool EngineContext::isFresh() const
{
    // The qualified name picks the base's test; a bare isFresh() would call this function again
    // without end.
    if (!EngineState::isFresh())
        return false;
    for (const EngineContextPart* part = firstPart; part; part = part->nextPart)
        if (!part->isFresh())
            return false;
    return true;
}

// Compares member by member, so a member added to EngineState must be added here by hand, while
// reset() covers it without a change.
bool EngineState::isFresh() const
{
    // Taking the defaults from a new object keeps them in the header alone. Floating-point values
    // are compared exactly, so any rounding residue counts as a change.
    const EngineState fresh;
    // The interpreters, the main objects and the main window's input.
    if (interfaceInterp || programInterp || addressInterp || mainWindow || mainScene || sceneClock || selectedObject ||
        frameOfReference || ky || objectNeighborhood || pointHandle || doubleClickInteractor)
        return false;
    // Shared values and the random numbers (the counters that number what
    // is made follow what has run; see isFresh).
    if (objectProgress != fresh.objectProgress ||
        !std::equal(std::begin(smartMemoryText), std::end(smartMemoryText), std::begin(fresh.smartMemoryText)) ||
        !std::equal(std::begin(randomState), std::end(randomState), std::begin(fresh.randomState)) ||
        randomIndex != fresh.randomIndex || randomGaussFirst != fresh.randomGaussFirst)
        return false;
    // Poses.
    if (askingPointerForSet != fresh.askingPointerForSet || recordingSuppressed != fresh.recordingSuppressed)
        return false;
    // Whether the scene time is linked in Tcl (the time itself follows the
    // clock; see isFresh).
    if (sceneTimeLinked != fresh.sceneTimeLinked)
        return false;
    // The widgets' settings.
    if (showCompass != fresh.showCompass || showHorizontalScale != fresh.showHorizontalScale ||
        showVerticalScale != fresh.showVerticalScale || showLightingControl != fresh.showLightingControl ||
        shallowAngleCompensation != fresh.shallowAngleCompensation || selectionHeight != fresh.selectionHeight ||
        selectionWidth != fresh.selectionWidth || widgetsVisible != fresh.widgetsVisible)
        return false;
    // The windows (but for the subwindows' number and the idle calls
    // counted, which follow what has run; see isFresh).
    if (creatingWindow || windowForRetrieval || windowContextValid != fresh.windowContextValid ||
        !std::equal(std::begin(windowBackground), std::end(windowBackground), std::begin(fresh.windowBackground)) ||
        mouseTracking != fresh.mouseTracking || hbInterface != fresh.hbInterface)
        return false;
    // The first four flags start at -1, so even a flag set to 0 counts as changed. The folders and
    // addresses are tested as pointers: an empty string counts as set.
    if (fishtankFlag != fresh.fishtankFlag || headtrackingFlag != fresh.headtrackingFlag ||
        stereoFlag != fresh.stereoFlag || sideBySideStereoFlag != fresh.sideBySideStereoFlag ||
        dominantEye != fresh.dominantEye || oneEyedFlag != fresh.oneEyedFlag || dataFolder || programFolder ||
        masterPort != fresh.masterPort || masterAddress || slavePort != fresh.slavePort || ioPort != fresh.ioPort ||
        ioBindAddress || masterSource || screenWidthPixels != fresh.screenWidthPixels ||
        screenHeightPixels != fresh.screenHeightPixels || screenLeft != fresh.screenLeft ||
        screenRight != fresh.screenRight || screenTop != fresh.screenTop || screenBottom != fresh.screenBottom ||
        eyeX != fresh.eyeX || eyeY != fresh.eyeY || eyeZ != fresh.eyeZ || mainRight != fresh.mainRight ||
        disableRealTimeVideo != fresh.disableRealTimeVideo)
        return false;
    if (interfaceType != fresh.interfaceType || clutDisplayFont != fresh.clutDisplayFont ||
        usePriorities != fresh.usePriorities || currentPriorityTotal != fresh.currentPriorityTotal ||
        priorityParticipants != fresh.priorityParticipants || exitNextIdle != fresh.exitNextIdle ||
        bridgeView != fresh.bridgeView || compassAlpha != fresh.compassAlpha || otherMovieWindow ||
        otherMovieWindowIsAbove != fresh.otherMovieWindowIsAbove || currentSound ||
        soundRecording != fresh.soundRecording || pickMatch != fresh.pickMatch ||
        heightExaggeration != fresh.heightExaggeration || viewMovesWithWindow != fresh.viewMovesWithWindow ||
        subwindowsBehavior != fresh.subwindowsBehavior)
        return false;
    // The input.
    if (zoomInterface != fresh.zoomInterface || zoomInRate != fresh.zoomInRate ||
        zoomOutRate != fresh.zoomOutRate || zoomTranslateRate != fresh.zoomTranslateRate ||
        pickingEnabled != fresh.pickingEnabled || clickInFlight)
        return false;
    // The list holds pointers to whole arrays, so std::begin and std::end still know the length;
    // all seven must keep the same size to share it. One nonzero value among the 28 is enough to
    // fail, and so is a NaN.
    for (const auto* readings : {&trackerX, &trackerY, &trackerZ, &trackerQ1, &trackerQ2, &trackerQ3, &trackerQ4})
        if (std::any_of(std::begin(*readings), std::end(*readings), [](float v) { return v != 0; }))
            return false;
    // The scene (but for the frame times, which follow what has run; see
    // isFresh).
    if (interactivityHint != fresh.interactivityHint || editedObjects != fresh.editedObjects ||
        continuouslyChanging != fresh.continuouslyChanging)
        return false;
    // The textures.
    if (transparentBlendThreshold != fresh.transparentBlendThreshold)
        return false;
    // The objects.
    if (objectHeightExaggeration != fresh.objectHeightExaggeration || objectGarbageMarked != fresh.objectGarbageMarked)
        return false;
    // The AIS targets.
    if (aisTargets || aisProjectionsMade != fresh.aisProjectionsMade || aisTargetLimit != fresh.aisTargetLimit)
        return false;
    // What the object types share.
    return defaultTides == fresh.defaultTides && terrainRubberband == fresh.terrainRubberband &&
           gridNormalsOnTheFly == fresh.gridNormalsOnTheFly &&
           gridPrecomputedExaggeration == fresh.gridPrecomputedExaggeration &&
           std::equal(std::begin(terrainSurfaceColor), std::end(terrainSurfaceColor),
                      std::begin(fresh.terrainSurfaceColor)) &&
           terrainHighResZone == fresh.terrainHighResZone && srtmThreads == fresh.srtmThreads &&
           screenEmphasis == fresh.screenEmphasis && polylineWarned == fresh.polylineWarned &&
           dxfInsertDepth == fresh.dxfInsertDepth && chartDim == fresh.chartDim;
}
