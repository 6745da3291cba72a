#ifndef KYRX_UTILITIES_ENGINECONTEXT_H
#define KYRX_UTILITIES_ENGINECONTEXT_H

struct Tcl_Interp;
class DottedAddress;
class DoubleClickInteractor;
class Object;
class PointHandle;
class Scene3D;
class SceneClock;
class ToglWindow;
class kyCommandInterface;

/// What the program holds process-wide, in one place. The names the code
/// uses for these (mainWindow, Scene3D::mainScene, ky, ...) are references
/// into the one context, so the context is the state and the names are
/// only ways to reach it. It lives in the lowest layer so that every layer
/// can keep its names here; it knows the classes only by name.
///
/// The context is constant-initialised (every member starts null), so the
/// references to it are bound before any dynamic initialisation runs.
class EngineContext {
public:
    constexpr EngineContext() = default;
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    /// Puts everything back as it is when the process starts. The context
    /// owns nothing it holds, so this deletes nothing: whoever made a thing
    /// lets go of it first.
    void reset();
    /// True when everything is as it is when the process starts.
    bool isFresh() const;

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
};

/// The program's one context.
extern EngineContext engineContext;

#endif
