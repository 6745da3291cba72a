#include "engine/scene/Scene3D.h"

#include "engine/clock/SceneClock.h"
#include "engine/draw/DrawContext.h"
#include "engine/event/IdleDemand.h"
#include "engine/event/Neighborhood.h"
#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/model/FileGrowthWatch.h"
#include "engine/model/IdleTimeWatch.h"
#include "engine/model/InfoPanel.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectRegistrationEntry.h"
#include "engine/model/ObjectScene.h"
#include "engine/model/ObjectSceneXml.h"
#include "engine/model/ProgressiveWork.h"
#include "engine/model/SceneEvents.h"
#include "engine/model/SceneFilePaths.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/SessionRecording.h"
#include "engine/scene/FrameGovernor.h"
#include "engine/scene/MasterSlave.h"
#include "engine/scene/SceneConsole.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneTextures.h"
#include "engine/scene/SceneWindows.h"
#include "engine/texture/Cache.h"
#include "engine/texture/Clut.h"
#include "engine/texture/TextureMap.h"
#include "kyrx/Budget.h"
#include "kyrx/io/IPSocket.h"
#include "kyrx/io/UDPSocket.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/FirstReportedError.h"
#include "utilities/LoadMessages.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"

#include <GL/gl.h>
#include <boost/filesystem/operations.hpp>
#include <tcl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include <poll.h>

TimeControl*& Scene3D::timeControl = engineContext.lasting.timeControl;
Cache*& Scene3D::imageCache = engineContext.lasting.imageCache;
int& Scene3D::frametime = engineContext.frameTime;
double& Scene3D::interactivityHint = engineContext.interactivityHint;
int& Scene3D::numEditedObjects = engineContext.editedObjects;
int& Scene3D::continuouslyChanging = engineContext.continuouslyChanging;
Scene3D*& Scene3D::mainScene = engineContext.mainScene;

namespace {

struct StartupSceneEvents {
    StartupSceneEvents()
    {
        Scene3D::addObjectEvent();
        Scene3D::sceneChangedEvent();
        Scene3D::sceneResetEvent();
        Scene3D::objectChangedEvent();
    }
} startupSceneEvents;

void triggerGlobal(unsigned code)
{
    if (globalInputMediator)
        globalInputMediator->Trigger(code, nullptr, nullptr);
}

PosableStateBase* mainViewPose()
{
    return SceneWindows::installed().mainView();
}

// The scene clock of the time control, when there is one.
SceneClock* sceneClock()
{
    return SceneWindows::installed().clockOf(Scene3D::timeControl);
}

// What objects ask of the main scene.
struct MainSceneForObjects : ObjectScene {
    bool present() override { return Scene3D::mainScene != nullptr; }
    Object* loadObject(const boost::filesystem::path& file) override
    {
        return Scene3D::mainScene ? Scene3D::mainScene->LoadObject(file) : nullptr;
    }
    bool reloadObject(Object& object) override
    {
        if (!Scene3D::mainScene) return false;
        Scene3D::mainScene->ReloadObject(&object);
        return true;
    }
    void fuse(Object& object) override
    {
        if (Scene3D::mainScene) Scene3D::mainScene->Fuse(&object);
    }
    ObjectCollection* ensureCollectionPath(const std::string& path) override
    {
        return Scene3D::mainScene ? Scene3D::mainScene->ensureObjectCollectionPath(path) : nullptr;
    }
    void reset() override
    {
        if (Scene3D::mainScene) Scene3D::mainScene->Reset();
    }
    void objectEdited(bool edited) override { Scene3D::objectEdited(edited); }
    float groundHeightAt(double x, double y) override
    {
        if (!Scene3D::mainScene) return Object::invalidHeight;
        // A grid writes the point it answers for: x, y and z.
        double point[3] = {0.0, 0.0, 0.0};
        return Scene3D::mainScene->GetHeightAt(x, y, point, false);
    }
    kyrx::ogr::SpatialReference spatialReference() override
    {
        return Scene3D::mainScene ? Scene3D::mainScene->getSpatialReference() : kyrx::ogr::SpatialReference();
    }
    bool setSpatialReference(kyrx::ogr::SpatialReference reference, bool force) override
    {
        return Scene3D::mainScene && Scene3D::mainScene->setSpatialReference(reference, force);
    }
    void placedAt(Object& object, double x, double y) override
    {
        if (Scene3D::mainScene) Scene3D::mainScene->getMeridianWatch().placed(object, x, y);
    }
    // The scene's textures are there before the scene is.
    boost::shared_ptr<TextureMap> texture(const std::string& label) override
    {
        return SceneTextures::main().GetTexturePtr(label);
    }
    void resetInfo() override
    {
        if (Scene3D::mainScene) Scene3D::mainScene->resetInfo();
    }
    void appendInfo(const std::string& text, bool newline) override
    {
        if (Scene3D::mainScene) Scene3D::mainScene->appendInfo(text, newline);
    }
    // The interface counts its clearings in objectInfoClears.
    long infoClears() override
    {
        Tcl_Interp* interp = programInterp();
        Tcl_Obj* count = interp ? Tcl_GetVar2Ex(interp, "objectInfoClears", nullptr, TCL_GLOBAL_ONLY) : nullptr;
        long clears = 0;
        if (count && Tcl_GetLongFromObj(nullptr, count, &clears) != TCL_OK) clears = 0;
        return clears;
    }
    void readTexture(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File file) override
    {
        SceneFile::LoadXMLTexture(element, dir, file);
    }
    void readScript(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File file) override
    {
        SceneFile::LoadXMLScript(element, dir, file);
    }
    void readAnimator(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File file) override
    {
        SceneFile::LoadXMLAnimator(element, dir, file);
    }
};

const bool objectSceneInstalled = (ObjectScene::install(new MainSceneForObjects), true);

} // namespace

EventType* Scene3D::addObjectInputType() { return SceneEvents::addObjectType(); }
EventType* Scene3D::sceneChangedInputType() { return SceneEvents::sceneChangedType(); }
EventType* Scene3D::sceneResetInputType() { return SceneEvents::sceneResetType(); }
EventType* Scene3D::objectChangedInputType() { return SceneEvents::objectChangedType(); }

unsigned Scene3D::addObjectEvent() { return SceneEvents::addObject(); }
unsigned Scene3D::sceneChangedEvent() { return SceneEvents::sceneChanged(); }
unsigned Scene3D::sceneResetEvent() { return SceneEvents::sceneReset(); }
unsigned Scene3D::objectChangedEvent() { return SceneEvents::objectChanged(); }

Scene3D::Scene3D(int&, char**) : Interactor("ky", 1)
{
    init();
}

Scene3D::Scene3D() : Interactor("ky", 1)
{
    init();
}

void Scene3D::init()
{
    maxTransparencyLevel = 1;
    registrySizeAtLastBuild = 0;
    degradationFactor = 1.0f;
    drewLowRes = 0;
    drewHighRes = 0;
    additionsSwept = ObjectCollection::getAdditionCount() - 1;
    lastIdleTime = std::numeric_limits<double>::quiet_NaN();
    idleTimeMoved = true;
    bufferFactor = 0;
    bufferAmount = 0;
    bufferFront = true;
    bufferBack = true;
    widgetsVisible = true;
    highResHolder = nullptr;
    highResHolderMirror = 0;
    tide = nullptr;
    navigationPath = nullptr;
    globalWindowContext = nullptr;
    registeredWithTcl = false;

    root = new ObjectCollection(1, 0);
    root->SetTreePath("");
    root->ignore(1 | 32 | 512);
    root->SetLabel("Object");
    if (DottedAddress* node = root->getAddress()) {
        PosableStateBase::posableNeighborhood()->addChild(node);
        if (!ObjectNeighborhood)
            ObjectNeighborhood = node;
    }
    if (!mainScene)
        mainScene = this;
}

Scene3D::~Scene3D()
{
    if (mainScene == this)
        mainScene = nullptr;
    if (ObjectNeighborhood && root && ObjectNeighborhood == root->getAddress())
        ObjectNeighborhood = nullptr;
    // Tcl and the clock must not keep pointers into a scene that is gone.
    if (registeredWithTcl) {
        SceneWindows::installed().unlinkVariable("highResMutexHolder");
        SceneWindows::installed().unlinkVariable("drewLowRes");
        if (SceneClock* clock = sceneClock()) {
            clock->updateSceneBBox = nullptr;
            clock->setContinuousChange = nullptr;
            clock->setBBox(nullptr);
        }
    }
    delete root;
    root = nullptr;
}

int Scene3D::RegisterWithTcl(Window3D*)
{
    registeredWithTcl = true;
    SceneWindows& windows = SceneWindows::installed();
    windows.linkVariable("highResMutexHolder", &highResHolderMirror, TCL_LINK_INT | TCL_LINK_READ_ONLY);
    windows.linkVariable("drewLowRes", &drewLowRes, TCL_LINK_INT);
    windows.linkVariable("interactivityHint", &interactivityHint, TCL_LINK_DOUBLE);
    windows.linkVariable("numEditedObjects", &numEditedObjects, TCL_LINK_INT | TCL_LINK_READ_ONLY);
    if (Tcl_Interp* interp = programInterp())
        evalWords(interp, {"addOption", "Interactivity Hint", "cascade", "{{ Best Interactivity} 1.0} {{ High Interactivity} 0.75} {{ Balanced} 0.5} "
                                                                         "{{ High Resolution} 0.25} {{ Best Resolution} 0.0}",
                           "interactivityHint"});
    if (!timeControl) {
        timeControl = windows.makeTimeControl();
        if (SceneClock* clock = sceneClock()) {
            clock->updateSceneBBox = [this] { UpdateBBox(); };
            clock->setContinuousChange = [this](bool on) { setContinuousChange(on); };
            clock->isCapturingFrame = [] { return SceneWindows::installed().mainWindowRecording(); };
        }
        windows.showTimeControl(timeControl);
    }
    UpdateBBox();
    if (SceneClock* clock = sceneClock())
        clock->setBBox(&sceneBox);
    if (!imageCache) {
        imageCache = new Cache;
        imageCache->setTargetSize(350000000.0f);
        imageCache->setMaxSize(500000000.0f);
    }
    return 0;
}

// --- loading and adding ------------------------------------------------------

namespace {

// Why a file of no known kind loads nothing: the object type is chosen by
// the file's ending.
std::string unknownKindReason(const boost::filesystem::path& file)
{
    const std::string extension = file.extension().string();
    const std::string list = " (ky getObjectExtensions lists the endings read)";
    if (extension.empty())
        return "\"" + file.filename().string() + "\" has no file ending to choose an object type by" + list;
    return "\"" + file.string() + "\": no object type reads \"" + extension + "\" files" + list;
}

} // namespace

Object* Scene3D::LoadObject(const boost::filesystem::path& file)
{
    return LoadObject(file, programInterp(), nullptr, false, nullptr);
}

std::string Scene3D::missingFileProblem(const boost::filesystem::path& file)
{
    // A name that names no file at all (a typing slip) is said so, rather
    // than left to read as a file of the wrong kind.
    boost::system::error_code error;
    if (file.empty())
        return std::string();
    // So is a folder named where a file was meant.
    if (boost::filesystem::is_directory(file, error))
        return "A folder, not a file: " + file.string();
    if (boost::filesystem::exists(file, error) || error != boost::system::errc::no_such_file_or_directory)
        return std::string();
    return "No such file: " + file.string();
}

Object* Scene3D::LoadObject(const boost::filesystem::path& file, Tcl_Interp* interp, const char* label,
                            bool sendToSlaves, ObjectCollection* collection)
{
    // A load that fails says so in one line: what the readers said of the
    // file is held until the load's outcome is known.
    LoadMessages messages;
    std::string absence;
    bool madeSome = false;
    Object* object = loadFile(file, interp, label, sendToSlaves, collection, absence, madeSome);
    if (object || loadProblem.empty() || madeSome)
        messages.succeeded();
    else
        messages.failed(loadProblem, absence);
    return object;
}

Object* Scene3D::loadFile(const boost::filesystem::path& file, Tcl_Interp* interp, const char* label,
                          bool sendToSlaves, ObjectCollection* collection, std::string& absence,
                          bool& madeSome)
{
    // The name of every file loaded goes to the error stream: it is told,
    // not warned of.
    ReportLine(Severity::Info) << file.native();
    // Everything the file brings draws from one budget, that of the load
    // under way when a scene file names it.
    const kyrx::Budget::Load load(file.string());
    // What a reader of a known kind (a scene file, a picture) reported as it
    // refused the file, to go with an answer that nothing loaded.
    const FirstReportedError readerProblem;
    // Slaves get the name before the load, whatever the file holds.
    if (sendToSlaves && masterSlave) {
        const SceneWindows::Network network = SceneWindows::installed().network();
        if (network.masterPort != 0) {
            masterSlave->setDestination(network.masterAddress, network.masterPort);
            masterSlave->sendFileName(file.native());
        }
    }
    const std::string extension = file.extension().string();
    // Scene files and textures are taken here and yield no object. (What
    // a scene file loads comes back through here: the outcome is set on
    // the way out.)
    if (extension == ".kyx" || extension == ".kyn") {
        // A scene whose last element made nothing still loaded what came
        // before it.
        const unsigned long before = ObjectCollection::getAdditionCount();
        if (LoadXML(file, interp, collection) || ObjectCollection::getAdditionCount() != before ||
            !kyrx::Budget::Refused().empty()) {
            // One that stopped at its include limit or its budget is refused
            // past it: what it made stays, and the answer says why the rest
            // did not come.
            loadProblem = SceneFilePaths::lastCutShort();
            madeSome = true;
            return nullptr;
        }
    }
    // Notes files go to the notes of the main window.
    if (extension == ".kynotes") {
        // A file that could not be read fails the load, with its reason.
        std::string problem;
        if (SceneWindows::installed().loadNotes(file.string(), problem)) {
            loadProblem = problem;
        } else {
            loadProblem = "No notes to load " + file.string() + " into";
            reportError(loadProblem);
        }
        return nullptr;
    }
    if (boost::shared_ptr<TextureMap> texture = SceneTextures::main().LoadTexture(file, interp)) {
        SceneTextures::main().RegisterRead(texture);
        loadProblem.clear();
        return nullptr;
    }
    Object* object = extension.empty() ? nullptr : Object::createFromExtension(extension);
    if (!object) {
        const std::string refused = readerProblem.text();
        loadProblem = "No object loaded!";
        // A kind the program reads (a scene, a picture) fails here too: the
        // reason is the file's absence, else what its reader reported. Of a
        // kind it does not know, the ending is said.
        boost::system::error_code error;
        if (extension == ".kyx" || extension == ".kyn" || CreateTexture(file) || boost::filesystem::is_directory(file, error)) {
            absence = missingFileProblem(file);
            if (!absence.empty())
                loadProblem = absence;
            else if (!refused.empty())
                loadProblem += " " + refused;
        } else {
            loadProblem += " " + unknownKindReason(file);
        }
        return nullptr;
    }
    // The reason of a failed load, as the object reported it, goes with
    // the answer, so that a program driving the viewer can tell why.
    FirstReportedError reason;
    if (object->SetFilename(file) != 0 || object->Load() != 0) {
        delete object;
        loadProblem = "Problem loading " + file.string();
        if (!reason.text().empty()) loadProblem += ": " + reason.text();
        absence = missingFileProblem(file);
        if (!absence.empty())
            loadProblem = absence;
        return nullptr;
    }
    // How its file turns the object is its own: a saved scene names only a
    // turn given since.
    object->sceneXml().keepOwnOrientation();
    if (label)
        object->SetLabel(label);
    adoptSpatialReferenceOf(*object);
    loadProblem.clear();
    return object;
}

int Scene3D::AddObject(Object* object, Tcl_Interp*)
{
    const bool wasEmpty = root->IsEmpty() != 0;
    if (!object)
        return -1;
    adoptSpatialReferenceOf(*object);
    const int result = root->AddObject(object, 1);
    PostAddObject(object);
    if (wasEmpty)
        applyFirstObjectView(object);
    return result;
}

void Scene3D::adoptSpatialReferenceOf(Object& object)
{
    // Loaded by a scene file or added by a word, the first object with a
    // reference of its own gives the scene its projection.
    if (spatialReference)
        return;
    kyrx::ogr::SpatialReference theirs = object.getSpatialReference();
    if (theirs)
        setSpatialReference(theirs, false);
}

void Scene3D::applyFirstObjectView(Object* object)
{
    PosableStateBase* view = mainViewPose();
    if (!view || !object)
        return;
    if (view->getScale(PoseMask::CurrentScale) != 1 ||
        !(view->getPosition(PoseMask::CurrentPosition) == kyrx::Point<double>(0, 0, 0)))
        return;
    // A plain grouping is framed by its one child, when it has one, and
    // otherwise by the middle of what its children cover: its own place is
    // only the origin of theirs. (Types built on collections, charts and
    // the like, frame themselves.)
    Object* framed = object;
    ObjectCollection* group = nullptr;
    while ((group = dynamic_cast<ObjectCollection*>(framed)) != nullptr && group->isPlainGrouping() &&
           group->Reset() == 0) {
        Object* only = group->GetObjectPtr();
        if (group->Next())
            break;
        framed = only;
    }
    const double s = framed->getPreferredScale();
    if (s == 0)
        return;
    view->setScale(s, PoseMask::CurrentScale);
    kyrx::Point<double> offset = framed->getPreferredOffset();
    if (group && group->isPlainGrouping() && offset.IsValid()) {
        const BBox box = group->GetBoundingBox();
        offset = kyrx::Point<double>(offset[0] + (box.east + box.west) / 2, offset[1] + (box.north + box.south) / 2,
                                     offset[2]);
    }
    if (offset.IsValid())
        view->setPosition(offset, PoseMask::CurrentPosition);
    view->setOrientation(20, 0, 0x830000);
    // The framing is also the view's home, where the h key returns.
    view->setPoseInfoFromTo(PoseMask::AllCurrent, PoseMask::AllHome);
}

void Scene3D::PostAddObject(Object*)
{
    meridianWatch.look(*root);
    triggerGlobal(addObjectEvent());
}

Object* Scene3D::NewObject(const std::string& type)
{
    if (!type.empty() && type[0] == '.')
        return Object::createFromExtension(type);
    return Object::createFromClassname(type);
}

std::string Scene3D::unknownTypeReason(const std::string& type)
{
    if (!type.empty() && type[0] == '.')
        return "No object type has the file ending \"" + type + "\" (ky getObjectExtensions lists them)";
    return "No object type is named \"" + type + "\" (ky getObjectTypes lists them)";
}

Object* Scene3D::NewObject(const std::string& type, Tcl_Interp* interp, const std::string& label, double x,
                           double y, double z, bool selfPositioned)
{
    Object* object = NewObject(type);
    if (!object) {
        ReportLine(Severity::Error) << "No object created!\n";
        reportError(unknownTypeReason(type));
        return nullptr;
    }
    object->SetLabel(label);
    if (!selfPositioned)
        object->SetPosition(x, y, z);
    AddObject(object, interp);
    triggerGlobal(sceneChangedEvent());
    return object;
}

ObjectCollection* Scene3D::ensureObjectCollectionPath(const std::string& path)
{
    ObjectCollection* parentCollection = root;
    std::string name = path;
    const std::string::size_type dot = path.rfind('.');
    if (dot != std::string::npos) {
        name = path.substr(dot + 1);
        parentCollection = ensureObjectCollectionPath(path.substr(0, dot));
    }
    if (!parentCollection || name.empty())
        return nullptr;
    DottedAddress* node = parentCollection->getAddress();
    Addressable* found = node ? node->findItem(name, false) : nullptr;
    if (!found) {
        auto* collection = new ObjectCollection(1, 0x201);
        collection->SetLabel(name);
        parentCollection->AddObject(collection, 1);
        return collection;
    }
    // Address nodes hold poses: an existing collection is found through the
    // owner of its pose.
    if (auto* pose = dynamic_cast<PosableStateBase*>(found))
        return dynamic_cast<ObjectCollection*>(pose->getUser());
    return dynamic_cast<ObjectCollection*>(found);
}

// --- forwarding --------------------------------------------------------------

int Scene3D::ReloadObject(Object* object, std::string* failure) { return root->ReloadObject(object, failure); }
void Scene3D::Fuse(Object* object) { root->Fuse(object); }
int Scene3D::ResetIterator() { return root->Reset(); }
Object* Scene3D::Next() { return root->Next(); }
Object* Scene3D::GetObjectPtr() { return root->GetObjectPtr(); }
Object* Scene3D::GetObjectPtr(int id) { return root->GetObjectPtr(id); }
Object* Scene3D::GetObjectPtr(std::string name) { return root->GetObjectPtr(name); }
int Scene3D::SaveObject(int id, const char* file) { return root->SaveObject(id, file ? file : ""); }
void Scene3D::SaveEditedObjects() { root->SaveEditedObjects(); }
void Scene3D::SetVisible(int id) { root->SetVisible(id); }
void Scene3D::SetInvisible(int id) { root->SetInvisible(id); }
std::string Scene3D::GetExtension(int id) { return root->GetExtension(id); }
void Scene3D::PostObjectMenu(int id) { root->PostMenu(id); }

float Scene3D::GetHeightAt(double x, double y, double* height, bool flag)
{
    return root->GetHeightAt(x, y, height, flag ? 1 : 0);
}

void Scene3D::setHeightExaggeration(float exaggeration) { root->setHeightExaggeration(exaggeration); }
void Scene3D::UpdateBBox() { sceneBox = root->GetBoundingBox(); }

void Scene3D::lookAtMeridian(const BBox& before)
{
    // What grows or moves after it was added (a sounding stream, a grid
    // being edited) is looked at again as the scene's box changes, and
    // now and then besides.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    const bool moved = before.west != sceneBox.west || before.east != sceneBox.east ||
        before.south != sceneBox.south || before.north != sceneBox.north;
    if (!moved && now - lastMeridianLook < std::chrono::seconds(2))
        return;
    lastMeridianLook = now;
    meridianWatch.look(*root);
}

// --- queries and settings ----------------------------------------------------

void Scene3D::updateObjectStrings()
{
    const int size = Object::getObjectRegistrySize();
    if (size == registrySizeAtLastBuild)
        return;
    registrySizeAtLastBuild = size;
    objectTypes.clear();
    objectExtensions.clear();
    ObjectRegistrationEntry** entries = Object::getObjectRegistry();
    for (int i = 0; i < size; ++i) {
        const ObjectRegistrationEntry* e = entries[i];
        if (!e || !e->aliasTarget.empty())
            continue;
        if (!objectTypes.empty()) {
            objectTypes += ' ';
            objectExtensions += ' ';
        }
        objectTypes += e->className;
        objectExtensions += e->extension.empty() ? std::string("{}") : e->extension;
    }
}

std::string Scene3D::GetObjectTypes()
{
    updateObjectStrings();
    return objectTypes;
}

std::string Scene3D::GetObjectExtensions()
{
    updateObjectStrings();
    return objectExtensions;
}

bool Scene3D::setSpatialReference(kyrx::ogr::SpatialReference sr, bool force)
{
    if (spatialReference && sr && spatialReference.IsSame(sr))
        return true;
    if (spatialReference && !force)
        return false;
    spatialReference = sr;
    meridianWatch.watch(sr);
    projectionText = sr ? sr.exportToProj4() : std::string();
    if (Tcl_Interp* interp = programInterp())
        Tcl_SetVar(interp, "currentProjection", projectionText.c_str(), TCL_GLOBAL_ONLY);
    return true;
}

void Scene3D::setContinuousChange(bool on)
{
    if (on)
        ++continuouslyChanging;
    else if (continuouslyChanging > 0)
        --continuouslyChanging;
}

void Scene3D::objectEdited(bool edited)
{
    if (edited)
        ++numEditedObjects;
    else if (numEditedObjects > 0)
        --numEditedObjects;
}

void Scene3D::SetTide(TimeVaryingObject* t)
{
    if (tide)
        ReportLine(Severity::Warning) << "Uh-oh! Tides are already present, but the new ones will replace them...\n";
    tide = t;
}

void Scene3D::SetNavPath(PlannedRoute* path)
{
    if (navigationPath)
        ReportLine(Severity::Warning) << "Uh-oh! A navigation path is already present, but the new ones will replace it...\n";
    navigationPath = path;
}

void Scene3D::SetWidgetsVisible(bool visible)
{
    widgetsVisible = visible;
    triggerGlobal(sceneChangedEvent());
}

int Scene3D::setMaxTransparencyLevel(short n)
{
    if (n < 0)
        return 1;
    maxTransparencyLevel = n;
    triggerGlobal(sceneChangedEvent());
    return 0;
}

void Scene3D::resetInfo()
{
    InfoPanel::infoCleared();
    if (Tcl_Interp* interp = programInterp())
        evalWords(interp, {"clearObjectInfo"});
}

void Scene3D::appendInfo(std::string text, bool newline)
{
    if (newline)
        text += '\n';
    if (Tcl_Interp* interp = programInterp())
        evalWords(interp, {"appendObjectInfo", text});
}

void Scene3D::requestNewSubwindow(Object* object, Window3D* window)
{
    if (object && window)
        subwindowRequests.push_back({window, object->GetId()});
}

void Scene3D::forgetSubwindowRequests(Window3D* window)
{
    for (auto i = subwindowRequests.begin(); i != subwindowRequests.end();)
        i = i->window == window ? subwindowRequests.erase(i) : i + 1;
}

void Scene3D::createStackedSubwindows()
{
    // The newest request first. The object is looked up again by its id:
    // one removed since it asked gets no view.
    while (!subwindowRequests.empty()) {
        const SubwindowRequest request = subwindowRequests.back();
        subwindowRequests.pop_back();
        Object* object = root->GetObjectPtr(request.objectId);
        if (!object || !object->getPosable())
            continue;
        std::string problem;
        PosableStateBase* view = SceneWindows::installed().openSubwindow(request.window, problem);
        if (!view) {
            reportError("No sub-window for " + object->GetLabel() + ": " + problem);
            continue;
        }
        // The view keeps to the object's absolute position; the relationship
        // manager holds the coupling.
        new PosableStateLock(object, object->getPosable(), view, 0x2001500);
    }
}

double Scene3D::timeBufferAmount(double x)
{
    if (x >= 0) {
        bufferAmount = x;
        bufferFactor = 0;
    }
    return bufferAmount;
}

double Scene3D::timeBufferFactor(double x)
{
    if (x >= 0) {
        bufferFactor = x;
        bufferAmount = 0;
    }
    return bufferFactor;
}

bool Scene3D::timeBufferFront(int n)
{
    if (n >= 0)
        bufferFront = n != 0;
    return bufferFront;
}

bool Scene3D::timeBufferBack(int n)
{
    if (n >= 0)
        bufferBack = n != 0;
    return bufferBack;
}

bool Scene3D::Reset()
{
    const bool empty = root->Reset() != 0;
    if (empty) {
        if (PosableStateBase* view = mainViewPose()) {
            view->setScale(1, PoseMask::CurrentScale);
            view->setPosition(0, 0, 0, PoseMask::CurrentPosition);
            view->setOrientation(0, 0, 0xbf0000);
            view->setPoseInfoFromTo(0xbf3f3f, 0x7f3f3f);
        }
        triggerGlobal(sceneResetEvent());
    }
    root->Reset();
    return empty;
}

// --- idle ----------------------------------------------------------------------

int Scene3D::HandleInput(unsigned code, InputInfo* info)
{
    if (!(code & EventCode::Custom))
        return 0;
    if (code == EventCode::BeginIdle) {
        if (SceneClock* clock = sceneClock())
            clock->updateCurrentTime(0);
        drewLowRes = 0;
        drewHighRes = 0;
        createStackedSubwindows();
        CallObjectIdle();
        return 1;
    }
    if (code == EventCode::EndIdle) {
        SceneWindows::installed().finishDrawing();
        const BBox before = sceneBox;
        UpdateBBox();
        lookAtMeridian(before);
        FrameGovernor::Hooks hooks;
        hooks.frameBoundary = [] {
            SceneClock* clock = sceneClock();
            if (!clock)
                return 0.0;
            clock->updateCurrentTime(1);
            return clock->getFrameTime();
        };
        hooks.sleep = [this](int ms) { waitServingConsole(ms); };
        hooks.imageWork = [] { return imageCache && imageCache->processRequest(); };
        hooks.spareWork = [](int ms) {
            using Clock = std::chrono::steady_clock;
            const auto seconds = [] { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); };
            return ProgressiveWork::runUntil(seconds() + ms / 1000.0, seconds);
        };
        hooks.sweep = [this] {
            // Garbage is in the tree only when objects were marked since
            // the last sweep, or, at the root, when a child was added
            // since (a marked object taken in again): a cycle with neither
            // has nothing to look for.
            const unsigned long additions = ObjectCollection::getAdditionCount();
            if (Object::takeGarbageMarks()) {
                root->sweepGarbage();
            } else if (additions != additionsSwept)
                root->RemoveObject(nullptr);
            additionsSwept = additions;
        };
        frametime = FrameGovernor::endIdle(degradationFactor, drewLowRes != 0, drewHighRes != 0,
                                           root->IsEmpty() != 0, hooks);
        askForNextCycle();
        return 1;
    }
    if (code == Clut::clutChangedEvent()) {
        // An edited colour table was rebuilt: every object drawn with it
        // applies it again. Others may want the event too, so it passes on.
        if (info) {
            boost::shared_ptr<TextureMap> texture =
                SceneTextures::main().GetTexture(static_cast<int>(info->value1.longValue));
            if (texture)
                root->UpdateObjectsUsing(texture);
        }
        return 0;
    }
    return 0;
}

bool Scene3D::takesEvent(unsigned code)
{
    return EventCode::sameEvent(code, EventCode::BeginIdle) || EventCode::sameEvent(code, EventCode::EndIdle) ||
        EventCode::sameEvent(code, Clut::clutChangedEvent());
}

void Scene3D::InitSockets()
{
    if (!console)
        console.reset(SceneConsole::make());
    const SceneWindows::Network network = SceneWindows::installed().network();
    if (console)
        console->open(network.ioPort, network.ioBindAddress);
    if (!masterSlave) {
        MasterSlave::Hooks hooks;
        hooks.current = [this](ViewState& state) { return currentState(state); };
        hooks.apply = [this](const ViewState& state) { applyState(state); };
        hooks.load = [this](const std::string& name) {
            Tcl_Interp* interp = programInterp();
            if (Object* object = LoadObject(name, interp, nullptr, false, nullptr))
                AddObject(object, interp);
        };
        masterSlave.reset(new MasterSlave(hooks));
    }
    masterSlave->setDestination(network.masterAddress, network.masterPort);
    masterSlave->setSources(network.masterSource);
    masterSlave->open(network.slavePort, network.masterPort);
}

void Scene3D::waitServingConsole(int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    std::vector<pollfd> set;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count();
        if (left <= 0)
            return;
        set.clear();
        // Commands that waited for a quiet moment are served in this one.
        if (console && console->watched(set)) {
            console->poll();
            continue;
        }
        const int timeout = static_cast<int>((left + 999) / 1000);
        if (set.empty()) {
            Tcl_Sleep(timeout);
            return;
        }
        if (::poll(set.data(), set.size(), timeout) > 0)
            console->poll();
    }
}

void Scene3D::CheckSockets()
{
    if (console)
        console->poll();
    if (masterSlave) {
        const SceneWindows::Network network = SceneWindows::installed().network();
        masterSlave->setDestination(network.masterAddress, network.masterPort);
        masterSlave->setSources(network.masterSource);
        masterSlave->poll();
    }
}

bool Scene3D::currentState(ViewState& state)
{
    SceneWindows& windows = SceneWindows::installed();
    PosableStateBase* view = windows.mainView();
    if (!view)
        return false;
    const kyrx::Point<double> p = view->getPosition(PoseMask::CurrentPosition);
    const kyrx::Point<double> angles = view->getOrientationAxis(PoseMask::CurrentOrientation);
    state.x = p[0];
    state.y = p[1];
    state.z = p[2];
    state.heading = angles[1];
    state.pitch = angles[0];
    state.roll = angles[2];
    state.scale = view->getScale(PoseMask::CurrentScale);
    state.heightExaggeration = windows.mainViewExaggeration();
    SceneClock* clock = sceneClock();
    state.timeScale = clock ? clock->getScale() : 0;
    state.timeOffset = clock ? clock->getOffset() : 0;
    return true;
}

void Scene3D::applyState(const ViewState& state)
{
    SceneWindows& windows = SceneWindows::installed();
    PosableStateBase* view = windows.mainView();
    if (!view)
        return;
    windows.unlockMainView();
    view->setPosition(state.x, state.y, state.z, PoseMask::CurrentPosition);
    OrientationInfo orientation;
    orientation.type = OrientationInfo::YawPitchRoll;
    orientation.axis = kyrx::Point<double>(state.pitch, state.heading, state.roll);
    view->setOrientation(orientation, PoseMask::CurrentOrientation);
    view->setScale(state.scale, PoseMask::CurrentScale);
    if (SceneClock* clock = sceneClock())
        clock->setOffsetAndScale(state.timeOffset, state.timeScale);
    windows.setMainViewExaggeration(static_cast<float>(state.heightExaggeration));
    triggerGlobal(sceneChangedEvent());
}

int Scene3D::timeForLastFrame()
{
    int& previous = engineContext.smoothedFrameTime;
    SessionRecording* recorder = SessionRecording::current();
    return FrameGovernor::smoothed(frametime, previous, recorder && recorder->getRecordingState() != 0);
}

boost::shared_ptr<TextureMap> Scene3D::GetTexturePtr(const std::string& label)
{
    return SceneTextures::main().GetTexturePtr(label);
}

int Scene3D::AddTexture(const boost::shared_ptr<TextureMap>& texture)
{
    return SceneTextures::main().AddTexture(texture);
}

void Scene3D::InitTexture(Tcl_Interp* interp)
{
    SceneTextures::main().InitTexture(interp);
}

bool Scene3D::LoadXML(const boost::filesystem::path& file, Tcl_Interp* interp, ObjectCollection* collection)
{
    return SceneFile::LoadXML(file, interp, collection ? collection : root);
}

bool Scene3D::SaveScene(Tcl_Interp* interp, const boost::filesystem::path& fileName, const boost::filesystem::path& dir,
                        std::string* problem)
{
    return SceneFile::SaveScene(interp, fileName, dir, root, problem);
}

void Scene3D::BuildScene(Tcl_Interp* interp, const std::string& dir)
{
    SceneFile::BuildScene(interp, dir, root);
}

void Scene3D::CallObjectIdle()
{
    CheckSockets();
    const double t = SceneClock::getKYTime();
    // Textures that change with time (videos, image stacks) advance first.
    for (int changed = SceneTextures::main().TextureIdle(t); changed > 0; --changed)
        triggerGlobal(objectChangedEvent());
    UpdateBBox();
    // The objects with idle work: those that want every cycle, and, when
    // the scene time moved, those that follow it and those whose history
    // the time has reached.
    idleTimeMoved = !(t == lastIdleTime);
    lastIdleTime = t;
    if (idleTimeMoved)
        IdleTimeWatch::wake(t);
    FileGrowthWatch::takeNews();
    const ObjectCollection::IdleCycle cycle(idleTimeMoved);
    root->idleVisit(t);
}

double Scene3D::secondsUntilTime(double time) const
{
    const double never = std::numeric_limits<double>::infinity();
    SceneClock* clock = sceneClock();
    if (!clock || clock->isPaused() || clock->isRT() || clock->getScale() == 0 || std::isinf(time))
        return never;
    const double seconds = (time - SceneClock::getKYTime()) / clock->getScale();
    return seconds >= 0 ? seconds : never;
}

void Scene3D::askForNextCycle()
{
    if ((root->idleNeeds() & Object::idleEveryCycle) || !subwindowRequests.empty() ||
        (imageCache && imageCache->loadRequestCount() > 0) ||
        (idleTimeMoved && SceneTextures::main().anyPlaying()))
        IdleDemand::more();
    // The running clock takes the scene time to the next history it
    // reaches, or to an end of the scene's time range or loop.
    SceneClock* clock = sceneClock();
    if (!clock)
        return;
    double soonest = std::min(secondsUntilTime(IdleTimeWatch::nextRising()),
                              secondsUntilTime(IdleTimeWatch::nextFalling()));
    if (BBox* range = clock->getBBox())
        if (range->end > range->start)
            soonest = std::min({soonest, secondsUntilTime(range->start), secondsUntilTime(range->end)});
    if (clock->isLooping())
        soonest = std::min({soonest, secondsUntilTime(clock->getLoopStart()), secondsUntilTime(clock->getLoopEnd())});
    if (soonest < std::numeric_limits<double>::infinity())
        IdleDemand::within(soonest);
}

// --- drawing and the high-resolution lock --------------------------------------

void Scene3D::DrawAllLowRes(const DrawContext& context)
{
    if (degradationFactor > 1)
        degradationFactor = 1;
    if (degradationFactor < 0.001f)
        degradationFactor = 0.001f;
    glPushMatrix();
    // A recorded frame is drawn at full detail.
    root->DrawLowRes(context.isRecording() ? 0.0f : degradationFactor, context);
    glPopMatrix();
    drewLowRes = 1;
}

int Scene3D::DrawAllHighRes(int eye, const DrawContext& context)
{
    glPushMatrix();
    const int done = root->DrawHighRes(eye, context);
    glPopMatrix();
    drewHighRes = 1;
    return done;
}

int Scene3D::DrawAllOrtho(const DrawContext& context)
{
    root->DrawOrtho(context);
    return 0;
}

int Scene3D::ResetAllHighRes()
{
    root->ResetHighRes();
    return 0;
}

bool Scene3D::AssertLockHighRes(Window3D* who)
{
    if (!highResHolder) {
        highResHolder = who;
        highResHolderMirror = who ? 1 : 0;
    }
    return highResHolder == who;
}

bool Scene3D::UnlockHighRes(Window3D* who)
{
    if (highResHolder == who) {
        highResHolder = nullptr;
        highResHolderMirror = 0;
    }
    return false;
}

bool Scene3D::ForceLockHighRes(Window3D* who)
{
    const bool taken = highResHolder && highResHolder != who;
    highResHolder = who;
    highResHolderMirror = who ? 1 : 0;
    return taken;
}
