#ifndef KYRX_UTILITIES_ENGINECONTEXT_H
#define KYRX_UTILITIES_ENGINECONTEXT_H

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

struct Tcl_Interp;
class Addressable;
struct AnimatorRegistrationEntry;
class Cache;
class DXF;
class DottedAddress;
class DoubleClickInteractor;
class DynamicTides;
class EventType;
class Glyph;
class InputInfo;
class InputMediator;
class LinkageCursor;
class Interactor;
class Object;
struct ObjectRegistrationEntry;
class ObjectCollection;
class PickInteractor;
class PointHandle;
class RelationshipManager;
class RubberbandInteractor;
class Scene3D;
class SceneClock;
class SceneTextures;
class SessionRecorder;
class SoundTrack;
class TimeControl;
class Tool3DPallette;
class ToglWindow;
class WindowCursor;
class WindowMediator;
struct WindowLasting;
class kyCommandInterface;

/// State of a layer above whose values the context cannot hold itself
/// (strings, tables, things of the layer's own classes). The layer keeps one
/// part for such state, made once for the process; the part enrols itself in
/// the context when it is made, so that the context's reset() and isFresh()
/// reach it as well.
class EngineContextPart {
public:
    EngineContextPart();
    EngineContextPart(const EngineContextPart&) = delete;
    EngineContextPart& operator=(const EngineContextPart&) = delete;

    /// Puts the part's values back as they are when the process starts.
    virtual void reset() = 0;
    /// True when the part's values are as they are when the process starts.
    virtual bool isFresh() const = 0;

protected:
    ~EngineContextPart();

private:
    friend class EngineContext;
    EngineContextPart* nextPart = nullptr;
};

/// A part holding one struct of values: reset() assigns it a fresh one, and
/// the struct tells whether it is fresh.
template <typename Values>
class EngineContextValues : public EngineContextPart {
public:
    Values values;

    void reset() override { values = Values(); }
    bool isFresh() const override { return values.isFresh(); }
};

/// The state reset() puts back: what the program comes to hold as it runs.
/// Every member starts as a constant.
struct EngineState {
    // Interpreters.
    Tcl_Interp* interfaceInterp = nullptr; ///< InterfaceInterp::interp
    Tcl_Interp* programInterp = nullptr;   ///< programInterp()
    Tcl_Interp* addressInterp = nullptr;   ///< AddressLookup::interp

    // The program's main objects.
    ToglWindow* mainWindow = nullptr;      ///< mainWindow
    Scene3D* mainScene = nullptr;          ///< Scene3D::mainScene
    SceneClock* sceneClock = nullptr;      ///< SceneClock::current()
    Object* selectedObject = nullptr;      ///< Object::selectedObject
    Object* frameOfReference = nullptr;    ///< Object::frameOfReference
    kyCommandInterface* ky = nullptr;      ///< ky
    DottedAddress* objectNeighborhood = nullptr; ///< ObjectNeighborhood

    // The main window's input.
    PointHandle* pointHandle = nullptr;                     ///< pointHandle
    DoubleClickInteractor* doubleClickInteractor = nullptr; ///< doubleClickInteractor

    // Keyword files and shared values.
    int nextPersistentId = 0;         ///< Persistence::nextid
    double objectProgress = -1.0;     ///< Persistence::objProg (below zero: no progress dialog)
    char smartMemoryText[256] = {};   ///< SmartMemory::returnValue

    // The random number generator (RealRand), unseeded until first drawn.
    static constexpr int randomWords = 624;
    unsigned long randomState[randomWords] = {};
    int randomIndex = randomWords + 1;
    bool randomGaussFirst = true;

    // Events.
    int inputSerialNumber = 0; ///< InputInfo::serialNumberGenerator

    // Poses.
    bool askingPointerForSet = false; ///< PosableStateBase::askingPointerForSet
    int recordingSuppressed = 0;      ///< PosableStateBase::supressRecordingRequest (nesting depth)

    // The scene time as the interface shows it.
    double sceneTime = 0.0;         ///< SceneClock::currentKYTime
    double sceneTimeFraction = 0.0; ///< SceneClock::KYtimeFraction (of the scene's time range)
    int sceneTimeLinked = 0;        ///< SceneClock::tcl (the variables are linked in Tcl)

    // The settings of every window's widgets (linked to Tcl).
    int showCompass = 1;                ///< Pk_Widgets::showCompass
    int showHorizontalScale = 1;        ///< Pk_Widgets::showHorizontalScale
    int showVerticalScale = 1;          ///< Pk_Widgets::showVerticalScale
    int showLightingControl = 0;        ///< Pk_Widgets::showLightingControl
    int shallowAngleCompensation = 0;   ///< Pk_Widgets::shallowAngleCompensation
    double selectionHeight = 1.5;       ///< Pk_Widgets::selectionHeight
    double selectionWidth = 1.5;        ///< Pk_Widgets::selectionWidth
    bool* widgetsVisible = nullptr;     ///< Pk_Widgets::isVisible (the main scene's flag)

    // What the object types share.
    DynamicTides* defaultTides = nullptr;              ///< DynamicTides::defaultTides
    RubberbandInteractor* terrainRubberband = nullptr; ///< tarnRubberband
    bool gridNormalsOnTheFly = true;                   ///< TarnGrid::normalsOnTheFly
    float gridPrecomputedExaggeration = 1.0f;          ///< TarnGrid::precomputedExaggeration
    float terrainSurfaceColor[4] = {1, 1, 1, 1};       ///< Tarn::surfaceColor
    int terrainHighResZone = 0;                        ///< Tarn::useHighResZone
    unsigned srtmThreads = 0;                          ///< Srtm::threadSetting (0: as many as cores)
    float screenEmphasis = 1.0f;                       ///< TextureScreen::emphasisFactor
    bool polylineWarned = false;                       ///< DXF_POLYLINE::warn
    int dxfInsertDepth = 0;                            ///< inserts of a drawing being read, nested
    float chartDim = 1.0f;                             ///< S57::dim

    // The scene: the time the last frame took, as measured and as smoothed
    // for the interactors, the interactivity asked for, the objects being
    // edited, and whether anything changes continuously.
    int frameTime = 0;               ///< Scene3D::frametime (ms)
    int smoothedFrameTime = 30;      ///< Scene3D::timeForLastFrame (ms)
    double interactivityHint = 0.5;  ///< Scene3D::interactivityHint
    int editedObjects = 0;           ///< Scene3D::numEditedObjects
    int continuouslyChanging = 0;    ///< Scene3D::continuouslyChanging

    // The textures: the alpha below which a texel is not blended.
    float transparentBlendThreshold = 0.0f; ///< TextureMap::transparentBlendThreshold

    // The objects: the height exaggeration they were last drawn with, and
    // whether objects were let go of since the garbage was last collected.
    float objectHeightExaggeration = 1.0f; ///< Object::lastHeightExaggeration
    unsigned objectGarbageMarked = 0;      ///< objects Object::markGarbage marked since the last sweep

    // The AIS receivers' targets.
    ObjectCollection* aisTargets = nullptr; ///< Ais::targets (the collection in the scene)
    long aisProjectionsMade = 0;            ///< Ais::projectionsMade
    int aisTargetLimit = 100000;            ///< Ais::targetLimit (the linked setting aisTargetLimit)

    // The windows: the linked settings of the screen and the eyes, and what
    // the windows are doing.
    ToglWindow* creatingWindow = nullptr;     ///< ToglWindow::creatingWindow (while one is made)
    ToglWindow* windowForRetrieval = nullptr; ///< ToglWindow::pointerForRetrieval
    bool windowContextValid = false;          ///< ToglWindow::toglIsValid (the last context made current)
    float windowBackground[3] = {0, 0, 0};    ///< ToglWindow::bgColor
    bool mouseTracking = false;               ///< ToglWindow::mouseTracking
    bool hbInterface = false;                 ///< ToglWindow::hbInterface
    int fishtankFlag = -1;                    ///< ToglWindow::fishtankVR_flag
    int headtrackingFlag = -1;                ///< ToglWindow::headtracking_flag
    int stereoFlag = -1;                      ///< ToglWindow::stereo_flag
    int sideBySideStereoFlag = -1;            ///< ToglWindow::ssstereo_flag
    int dominantEye = 0;                      ///< ToglWindow::dominantEye
    int oneEyedFlag = 0;                      ///< ToglWindow::oneEyedFlag
    char* dataFolder = nullptr;               ///< ToglWindow::datadir
    char* programFolder = nullptr;            ///< ToglWindow::appdir
    int masterPort = 0;                       ///< ToglWindow::masterPort
    char* masterAddress = nullptr;            ///< ToglWindow::masterAddress
    int slavePort = 0;                        ///< ToglWindow::slavePort
    int ioPort = 1974;                        ///< ToglWindow::ioPort
    char* ioBindAddress = nullptr;            ///< ToglWindow::ioBindAddress
    char* masterSource = nullptr;             ///< ToglWindow::masterSource
    int screenWidthPixels = 1600;             ///< ToglWindow::screenWidth_pix
    int screenHeightPixels = 1200;            ///< ToglWindow::screenHeight_pix
    double screenLeft = -0.2;                 ///< ToglWindow::screenLeft
    double screenRight = 0.2;                 ///< ToglWindow::screenRight
    double screenTop = 0.15;                  ///< ToglWindow::screenTop
    double screenBottom = -0.15;              ///< ToglWindow::screenBottom
    double eyeX = 0;                          ///< ToglWindow::eyeX
    double eyeY = 0;                          ///< ToglWindow::eyeY
    double eyeZ = 0.5;                        ///< ToglWindow::eyeZ
    int mainRight = 0;                        ///< ToglWindow::mainRight
    int disableRealTimeVideo = 1;             ///< ToglWindow::disableRTVideo
    int interfaceType = 0;                    ///< MainWindow::interfaceType
    long clutDisplayFont = 7;                 ///< ClutEditor::displayFont
    int usePriorities = 0;                    ///< Window3D::usePriorities
    float currentPriorityTotal = 0;           ///< Window3D::currentPriorityTotal
    int priorityParticipants = 0;             ///< Window3D::priorityParticipants
    bool exitNextIdle = false;                ///< Window3D::exitFlag
    bool bridgeView = true;                   ///< Window3D::bridgeView
    float compassAlpha = 0.3f;                ///< Window3D::compassAlpha
    ToglWindow* otherMovieWindow = nullptr;   ///< Window3D::otherMovieWindow
    bool otherMovieWindowIsAbove = false;     ///< Window3D::otherMovieWindowIsAbove
    int idleCalls = 0;                        ///< idle calls since the last refinement of the windows
    SoundTrack* currentSound = nullptr;       ///< SoundTrack::currentSound
    int soundRecording = 0;                   ///< SoundTrack::recording
    int pickMatch = 0;                        ///< WindowAnchor::pickMatch
    float heightExaggeration = 1.0f;          ///< ViewManager::heightExaggeration
    int viewMovesWithWindow = 0;              ///< ViewManager::viewMovesWithWindow
    int subwindowCount = 0;                   ///< SubWindow::totalSubwindowCount (numbers the subwindows)
    int subwindowsBehavior = 1;               ///< SubWindow::subwindowsBehavior

    // The input: the zoom's settings, whether picking is on, the event being
    // sent on as a click and the head tracker's last readings (per station).
    int zoomInterface = 2;               ///< ZoomInteractor::zoomInterface
    double zoomInRate = 8.0;             ///< ZoomInteractor::zoomInRate
    double zoomOutRate = 8.0;            ///< ZoomInteractor::zoomOutRate
    double zoomTranslateRate = 25.0;     ///< ZoomInteractor::translateRate
    bool pickingEnabled = true;          ///< PickInteractor::enabled
    InputInfo* clickInFlight = nullptr;  ///< DoubleClickInteractor::inFlight
    float trackerX[4] = {};              ///< Isotrack::x
    float trackerY[4] = {};              ///< Isotrack::y
    float trackerZ[4] = {};              ///< Isotrack::z
    float trackerQ1[4] = {};             ///< Isotrack::q1
    float trackerQ2[4] = {};             ///< Isotrack::q2
    float trackerQ3[4] = {};             ///< Isotrack::q3
    float trackerQ4[4] = {};             ///< Isotrack::q4

    /// As EngineContext::isFresh, for the state alone.
    bool isFresh() const;
};

/// Things made once, when first asked for, that live until the process ends:
/// the program's parts keep pointers to them, so reset() keeps them.
struct EngineLasting {
    // The registered event types, and the codes they are given.
    EventType** eventTypes = nullptr;              ///< Interactor::globalEvents
    int eventTypesAllocated = 0;                   ///< Interactor::numGlobalEventsAllocated
    unsigned nextEventCode = 0x8040;               ///< Interactor::nextEnumeratedAction
    bool eventTableMade = false;                   ///< the table has been made once
    EventType* interactorDestroyedType = nullptr;  ///< Interactor::interactorDestroyedInputType
    /// Counts changes of what interactors take (never 0), for those that
    /// remember what they asked last; Interactor::interests.
    unsigned interactorInterests = 1;
    /// Counts the changes of the scene the windows were told of (never 0),
    /// for drawings that keep what they drew; Window3D::sceneChanges.
    unsigned long sceneChanges = 1;

    // The process-wide interactors and mediators.
    Interactor* defaultInteractor = nullptr;        ///< defaultInteractor
    Interactor* passThroughSentinel = nullptr;      ///< passThroughSentinel
    InputMediator* interactorEventMediator = nullptr; ///< interactorEventMediator
    InputMediator* globalInputMediator = nullptr;     ///< globalInputMediator
    InputMediator* highLevelEventMediator = nullptr;  ///< highLevelEventMediator
    bool makingGlobalMediators = false;             ///< while the three are being made

    // Address neighbourhoods and the anchors that keep them.
    DottedAddress* interactorNeighborhood = nullptr;    ///< InteractorNeighborhood
    DottedAddress* userHandlerNeighborhood = nullptr;   ///< UserHandlerNeighborhood
    DottedAddress* eventNeighborhood = nullptr;         ///< EventNeighborhood
    DottedAddress* eventMediatorNeighborhood = nullptr; ///< EventMediatorNeighborhood
    DottedAddress* animatorNeighborhood = nullptr;      ///< AnimatorNeighborhood
    DottedAddress* couplingNeighborhood = nullptr;      ///< CouplingNeighborhood
    Addressable* interactorNeighborhoodAnchor = nullptr;
    Addressable* userHandlerNeighborhoodAnchor = nullptr;
    Addressable* eventNeighborhoodAnchor = nullptr;
    Addressable* eventMediatorNeighborhoodAnchor = nullptr;
    Addressable* animatorNeighborhoodAnchor = nullptr;
    Addressable* couplingNeighborhoodAnchor = nullptr;

    // Poses.
    RelationshipManager* relationshipManager = nullptr;   ///< relationshipManager
    EventType* posableDeletedType = nullptr;              ///< PosableStateBase::posableDeletedInputType
    EventType* wrapperPoseChangedType = nullptr;          ///< PosableStateWrapper::wrapperPoseChangedInputType
    EventType* interpolationBoundsType = nullptr;         ///< InterpolationSupport::interpolationBoundsInputType
    DottedAddress* posableNeighborhood = nullptr;         ///< PosableNeighborhood
    Addressable* posableNeighborhoodAnchor = nullptr;     ///< PosableNeighborhoodAnchor

    // The scene time's texts, linked to Tcl.
    char* sceneTimeText = nullptr;    ///< SceneClock::KYtimestr
    char* sceneTimeShown = nullptr;   ///< SceneClock::oldKYtimestr

    // The session recorder.
    SessionRecorder* sessionRecorder = nullptr; ///< sessionRecorder

    // The tool palette.
    Tool3DPallette* toolPalette = nullptr; ///< globalToolbox

    // Drawings read once: the letters of 3-D text and the shapes of buoys.
    std::array<DXF*, 128> textLetters{};     ///< Text::ascii
    bool textLettersRead = false;            ///< Text::asciiInitialized
    Glyph* buoyGlyphs[9] = {};               ///< S57_buoy::buoyGlyph

    // The scene: the time control and the image cache, made with the first
    // scene, and the table of the scene's textures, made when first asked for.
    TimeControl* timeControl = nullptr;      ///< Scene3D::timeControl
    Cache* imageCache = nullptr;             ///< Scene3D::imageCache
    SceneTextures* sceneTextures = nullptr;  ///< SceneTextures::main()

    // The textures: the event type of colour tables and the display list of
    // the lattices' dot, made once.
    EventType* clutChangedType = nullptr; ///< Clut::clutChangedInputType
    int latticeDotList = -1;              ///< LatTexture::dotdisplaylist (-1: not made)

    // The animators: the event type of imitations, the registered animator
    // classes (made when first asked for) and whether the built-in classes
    // are among them.
    EventType* imitationStabilizedType = nullptr; ///< ImitatingAnimator::imitationStabilizedInputType
    std::vector<AnimatorRegistrationEntry*>* animatorClasses = nullptr; ///< Animator::registry()
    bool animatorClassesInstalled = false;        ///< Animator::installBuiltInClasses has run

    // The objects: the registered object types, filled once by the
    // program's list of them; the numbers of pickables (the picker, which
    // lasts, files them by it) and the count of additions to collections,
    // which those who remember the last count compare; the objects' and the
    // scene's event types.
    ObjectRegistrationEntry** objectTypes = nullptr; ///< ObjectRegistry::objectRegistry
    int objectTypeCount = 0;                  ///< ObjectRegistry::numEntries
    int objectTypesAllocated = 0;             ///< ObjectRegistry::maxEntries
    bool objectTypesRegistered = false;       ///< the program's list of types has run
    int nextPickId = 1;                       ///< Pickable::nextPickID
    unsigned long collectionAdditions = 0;    ///< ObjectCollection::additionCount
    EventType* objectClickedType = nullptr;   ///< ObjectEvents::clickedType()
    EventType* objectSelectedType = nullptr;  ///< ObjectEvents::selectedType()
    EventType* objectPoseChangedType = nullptr; ///< ObjectEvents::poseChangedType()
    EventType* objectStabilizedType = nullptr;  ///< ObjectEvents::stabilizedType()
    EventType* addObjectType = nullptr;       ///< SceneEvents::addObjectType()
    EventType* sceneChangedType = nullptr;    ///< SceneEvents::sceneChangedType()
    EventType* sceneResetType = nullptr;      ///< SceneEvents::sceneResetType()
    EventType* objectChangedType = nullptr;   ///< SceneEvents::objectChangedType()

    // The event type of texture screens.
    EventType* textureScreenType = nullptr; ///< TextureScreen::textureScreenInputType

    // The windows: Tk and Togl set up once for the process, their event
    // types, the cursors every window shares and the address nodes of the
    // windows.
    int tkInitialized = 0;                       ///< ToglWindow::tkInitialized
    bool glewReady = false;                      ///< OpenGL's entry points looked up (once a context is current)
    bool clutToglInitialized = false;            ///< ClutEditor::clutToglInitialized
    int windowToglInitialized = 0;               ///< Window3D::windowToglInitialized
    int subwindowToglInitialized = 0;            ///< SubWindow::subwindowToglInitialized
    EventType* windowChangedType = nullptr;      ///< Window3D::windowChangedInputType
    EventType* viewChangedType = nullptr;        ///< ViewManager::viewChangedInputType
    EventType* viewStabilizedType = nullptr;     ///< ViewManager::viewStabilizedInputType
    EventType* spaceWarpedType = nullptr;        ///< ViewManager::spaceWarpedInputType
    WindowCursor* windowCursor = nullptr;        ///< ToglWindow::qpncursor
    LinkageCursor* linkageCursor = nullptr;      ///< Window3D::linkageCursor
    DottedAddress* interactorWindowNeighborhood = nullptr; ///< ToglWindow::interactorWindowNeighborhood()
    Addressable* interactorWindowNeighborhoodAnchor = nullptr;
    DottedAddress* windowNeighborhood = nullptr; ///< ToglWindow::windowNeighborhood()
    Addressable* windowNeighborhoodAnchor = nullptr;
    /// What the windows keep of their own types (the overlays' pictures,
    /// the base thread); made when first asked for.
    WindowLasting* window = nullptr;

    // The input: the event types of clicks, the picker and the mediator of
    // the windows, made when first asked for; the click detector, from its
    // start to its end; the head tracker's reader thread and the lock of its
    // readings.
    EventType* clickType = nullptr;              ///< DoubleClickInteractor::clickInputType
    EventType* doubleClickType = nullptr;        ///< DoubleClickInteractor::doubleClickInputType
    DoubleClickInteractor* clickDetector = nullptr; ///< DoubleClickInteractor::localInstance
    PickInteractor* picker = nullptr;            ///< PickInteractor::instance
    WindowMediator* windowMediator = nullptr;    ///< windowMediator
    std::atomic<bool> trackerRunning{false};     ///< Isotrack::running
    std::mutex trackerLock;                      ///< Isotrack::CriticalSection
};

/// What the program holds process-wide, in one place. The names the code
/// uses for these (mainWindow, Scene3D::mainScene, ky, ...) are references
/// into the one context, so the context is the state and the names are
/// only ways to reach it. It lives in the lowest layer so that every layer
/// can keep its names here; it knows the classes only by name.
///
/// The context is constant-initialised (every member starts as a constant),
/// so the references to it are bound before any dynamic initialisation runs.
class EngineContext : public EngineState {
public:
    constexpr EngineContext() = default;
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    /// Puts the state and every enrolled part back as they are when the
    /// process starts; what lasts (lasting) stays. The state owns none of
    /// the things it points to, so this deletes none of them: whoever made a
    /// thing lets go of it first. A part's values let go of what they own.
    void reset();
    /// True when the state and every enrolled part are as they are when the
    /// process starts, but for the values that only follow what has run: the
    /// counters that number what is made (the next keyword-file id, the input
    /// serial number, the subwindows' number), the idle calls counted, the
    /// frame times measured and the last scene time shown. Those hold nothing, so
    /// they do not count here, though reset() puts them back too.
    bool isFresh() const;

    /// Made once for the process; kept over a reset.
    EngineLasting lasting;

    /// Enrols a part, and lets one go (the part does both itself).
    void enrol(EngineContextPart* part);
    void leave(EngineContextPart* part);

private:
    EngineContextPart* firstPart = nullptr;
};

/// The program's one context.
extern EngineContext engineContext;

#endif
