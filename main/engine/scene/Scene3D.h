#ifndef KYRX_ENGINE_SCENE3D_H
#define KYRX_ENGINE_SCENE3D_H

#include "engine/event/Interactor.h"
#include "engine/scene/MeridianWatch.h"
#include "kyrx/ogr/SpatialReference.h"
#include "utilities/BBox.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct Tcl_Interp;
class DrawContext;
class EventType;
class Object;
class ObjectCollection;
class PlannedRoute;
class TextureMap;
class TimeControl;
class TimeVaryingObject;
class Window3D;

/// The one scene of the process: the root collection that holds every
/// loaded object, the scene's spatial reference and the scene-wide drawing
/// state. It is the entry point for loading a file into the running program
/// (LoadObject, then AddObject), and on the idle events it gives every
/// object its idle work.
class SceneConsole;
class Cache;
class MasterSlave;
struct ViewState;

class Scene3D : public Interactor {
public:
    Scene3D(int& argc, char** argv);
    Scene3D();
    ~Scene3D() override;
    Scene3D(const Scene3D&) = delete;
    Scene3D& operator=(const Scene3D&) = delete;

    /// Begin idle: clock, idle work of the objects; end idle: frame time.
    int HandleInput(unsigned code, InputInfo* info) override;
    /// Of the custom events beginIdle, endIdle and clutChanged.
    bool takesEvent(unsigned code) override;

    /// Links the scene's Tcl variables and adds its options; makes the clock.
    int RegisterWithTcl(Window3D* window);

    // Loading and adding.
    /// Makes and loads the object for a file, chosen by its extension, and
    /// answers it not yet added; null when no object results.
    virtual Object* LoadObject(const boost::filesystem::path& file, Tcl_Interp* interp, const char* label,
                               bool sendToSlaves, ObjectCollection* collection);
    /// As above for a collection loading a child file.
    virtual Object* LoadObject(const boost::filesystem::path& file);
    /// Why the last LoadObject loaded nothing; empty when it loaded what
    /// the file holds (an object, a scene file or a texture).
    const std::string& lastLoadProblem() const { return loadProblem; }
    /// Adds an object to the root collection; -1 for none.
    int AddObject(Object* object, Tcl_Interp* interp);
    void PostAddObject(Object* object);
    /// Makes an object of a type (a class name, or a file ending that
    /// begins with ".") and adds it; null, with "No object created!" and
    /// unknownTypeReason on the error stream, when no type matches.
    Object* NewObject(const std::string& type, Tcl_Interp* interp, const std::string& label, double x, double y,
                      double z, bool selfPositioned);
    Object* NewObject(const std::string& type);
    /// Why no object of the type can be made: no type has that name or
    /// ending.
    static std::string unknownTypeReason(const std::string& type);
    /// Finds or makes the nested collection of a dotted path below the root.
    ObjectCollection* ensureObjectCollectionPath(const std::string& path);
    /// The view of the main window takes the object's preferred scale and
    /// offset and a pitch of 20 degrees, while the view is untouched; the
    /// framed view also becomes its home.
    void applyFirstObjectView(Object* object);

    // Forwarded to the root collection.
    int ReloadObject(Object* object, std::string* failure = nullptr);
    virtual void Fuse(Object* object);
    int ResetIterator();
    Object* Next();
    Object* GetObjectPtr();
    Object* GetObjectPtr(int id);
    Object* GetObjectPtr(std::string name);
    int SaveObject(int id, const char* file);
    void SaveEditedObjects();
    void SetVisible(int id);
    void SetInvisible(int id);
    std::string GetExtension(int id);
    void PostObjectMenu(int id);
    float GetHeightAt(double x, double y, double* height, bool flag);
    void setHeightExaggeration(float exaggeration);
    void UpdateBBox();
    ObjectCollection* getRootCollection() const { return root; }

    // Queries and small settings.
    std::string GetObjectTypes();
    std::string GetObjectExtensions();
    kyrx::ogr::SpatialReference getSpatialReference() const { return spatialReference; }
    /// Tells of objects that reach far from the projection's meridian.
    MeridianWatch& getMeridianWatch() { return meridianWatch; }
    bool setSpatialReference(kyrx::ogr::SpatialReference sr, bool force);
    const std::string& getProjectionText() const { return projectionText; }
    void setContinuousChange(bool on);
    bool isInContinuousChange() const { return continuouslyChanging > 0; }
    static void objectEdited(bool edited);
    void SetTide(TimeVaryingObject* tide);
    void SetNavPath(PlannedRoute* path);
    /// A tide or path that goes away is forgotten when it is the scene's.
    void forgetTide(TimeVaryingObject* t)
    {
        if (tide == t)
            tide = nullptr;
    }
    void forgetNavPath(PlannedRoute* path)
    {
        if (navigationPath == path)
            navigationPath = nullptr;
    }
    TimeVaryingObject* GetTide() const { return tide; }
    PlannedRoute* GetNavPath() const { return navigationPath; }
    void SetWidgetsVisible(bool visible);
    bool AreWidgetsVisible() const { return widgetsVisible; }
    bool* GetWidgetsVisibleFlag() { return &widgetsVisible; }
    int setMaxTransparencyLevel(short n);
    short getMaxTransparencyLevel() const { return maxTransparencyLevel; }
    void resetInfo();
    void appendInfo(std::string text, bool newline);
    /// A sub-window of the window that follows the object, made at the
    /// next begin idle.
    void requestNewSubwindow(Object* object, Window3D* window);
    /// A window that goes drops its requests.
    void forgetSubwindowRequests(Window3D* window);
    /// Returns an empty scene's main view to its start; true when empty.
    virtual bool Reset();
    /// Gives every object its idle work; the command console is served first.
    void CallObjectIdle();
    /// Opens the command console on the ioPort and ioBindAddress settings,
    /// then the master and slave sockets on masterPort and slavePort (the
    /// main window's set-up calls it once).
    void InitSockets();
    /// Serves the command console, then the slave and master sockets, once
    /// per begin-idle event.
    void CheckSockets();
    /// The frame-time governor's wait: until the milliseconds have passed,
    /// the console is served as its sockets become ready.
    void waitServingConsole(int milliseconds);
    SceneConsole* getConsole() const { return console.get(); }
    MasterSlave* getMasterSlave() const { return masterSlave.get(); }
    /// The view state a master sends; the record of 88 bytes.
    typedef ViewState State;
    /// The main view and the scene clock now; false without a main view.
    bool currentState(ViewState& state);
    /// A slave takes the view state: unlocks the main view from any object
    /// and sets its pose, height exaggeration and the clock.
    void applyState(const ViewState& state);

    double timeBufferAmount(double x);
    double timeBufferFactor(double x);
    bool timeBufferFront(int n);
    bool timeBufferBack(int n);

    /// The frame time interactors scale their motion by (milliseconds).
    int timeForLastFrame();

    // Scene textures (the tables live in SceneTextures::main()).
    boost::shared_ptr<TextureMap> GetTexturePtr(const std::string& label);
    int AddTexture(const boost::shared_ptr<TextureMap>& texture);
    void InitTexture(Tcl_Interp* interp);

    // Scene files.
    /// Reads a scene file into the collection (the root when null); true
    /// when it gave at least one object or collection.
    bool LoadXML(const boost::filesystem::path& file, Tcl_Interp* interp, ObjectCollection* collection);
    /// Writes the scene's textures and objects; false when not all written.
    bool SaveScene(Tcl_Interp* interp, const boost::filesystem::path& fileName, const boost::filesystem::path& dir,
                   std::string* problem = nullptr);
    void BuildScene(Tcl_Interp* interp, const std::string& dir);

    // Drawing entry points and the one-window high-resolution lock.
    /// The fast picture of every object, at the scene's level of detail
    /// (full detail in a recorded frame).
    void DrawAllLowRes(const DrawContext& context);
    int DrawAllHighRes(int eye, const DrawContext& context);
    int DrawAllOrtho(const DrawContext& context);
    int ResetAllHighRes();
    /// When set, the windows draw their fast pictures as this window's view
    /// sees the scene (the context of their passes is made for it).
    void setGlobalWindowContext(Window3D* window) { globalWindowContext = window; }
    Window3D* getGlobalWindowContext() const { return globalWindowContext; }
    void VisChange() { degradationFactor = 1.0f; }
    bool AssertLockHighRes(Window3D* who);
    bool UnlockHighRes(Window3D* who);
    bool ForceLockHighRes(Window3D* who);
    Window3D* whoHasLockHighRes() const { return highResHolder; }
    float getDegradationFactor() const { return degradationFactor; }
    int getDrewLowRes() const { return drewLowRes; }
    int getDrewHighRes() const { return drewHighRes; }

    static unsigned addObjectEvent();
    static unsigned sceneChangedEvent();
    static unsigned sceneResetEvent();
    static unsigned objectChangedEvent();
    static EventType* addObjectInputType();
    static EventType* sceneChangedInputType();
    static EventType* sceneResetInputType();
    static EventType* objectChangedInputType();

    static TimeControl*& timeControl;
    /// The image load cache; made by RegisterWithTcl and kept for the whole
    /// process, since textures tell it about themselves until they go.
    static Cache*& imageCache;
    static int& frametime;
    static double& interactivityHint;
    static int& numEditedObjects;
    static int& continuouslyChanging;
    /// The scene of the main window; null while there is none.
    static Scene3D*& mainScene;

private:
    void init();
    void updateObjectStrings();
    /// At the end of a cycle: asks for the next one when work waits for it
    /// (IdleDemand), and says how soon the scene time brings a change.
    void askForNextCycle();
    /// Seconds until the running clock takes the scene time to the time
    /// (an infinity when it never does).
    double secondsUntilTime(double time) const;
    void createStackedSubwindows();

    std::unique_ptr<SceneConsole> console;
    std::unique_ptr<MasterSlave> masterSlave;
    /// Sub-windows asked for by objects, made at the next begin idle.
    struct SubwindowRequest {
        Window3D* window;
        int objectId;
    };
    std::vector<SubwindowRequest> subwindowRequests;
    std::string loadProblem;
    /// What a load's problem is when the file is not there, or is a
    /// folder: a line saying so; empty when the file is there.
    static std::string missingFileProblem(const boost::filesystem::path& file);
    /// LoadObject's work; `absence` is set when the file is not there,
    /// `madeSome` when a scene file made objects before it stopped.
    Object* loadFile(const boost::filesystem::path& file, Tcl_Interp* interp, const char* label, bool sendToSlaves,
                     ObjectCollection* collection, std::string& absence, bool& madeSome);
    std::string projectionText;
    ObjectCollection* root;
    /// The root's box as last asked for; the clock's time range.
    BBox sceneBox;
    short maxTransparencyLevel;
    std::string objectTypes;
    std::string objectExtensions;
    int registrySizeAtLastBuild;
    kyrx::ogr::SpatialReference spatialReference;
    /// Tells of an object that reaches far from the projection's meridian.
    MeridianWatch meridianWatch;
    std::chrono::steady_clock::time_point lastMeridianLook;
    /// Looks at the objects when the scene's box has changed since before.
    void lookAtMeridian(const BBox& before);
    /// Gives the scene the object's own reference when it has none.
    void adoptSpatialReferenceOf(Object& object);
    float degradationFactor;
    int drewLowRes;
    int drewHighRes;
    /// The count of children added to collections at the last sweep.
    unsigned long additionsSwept;
    /// The scene time of the last idle cycle, and whether it had moved
    /// since the one before.
    double lastIdleTime;
    bool idleTimeMoved;
    double bufferFactor;
    double bufferAmount;
    bool bufferFront;
    bool bufferBack;
    bool widgetsVisible;
    Window3D* highResHolder;
    /// Mirror of the lock for Tcl: 0 free, 1 held.
    int highResHolderMirror;
    TimeVaryingObject* tide;
    PlannedRoute* navigationPath;
    Window3D* globalWindowContext;
    bool registeredWithTcl;
};

#endif
