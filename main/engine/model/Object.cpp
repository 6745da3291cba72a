/*
 * Implements the behaviour that scene objects share: commands, selection, position, label and
 * address, saving, and removal. A command enters through perform, which looks it up in the table
 * of tellWords and gives what is not handled there to PosableStateUser. Presentation is handed to
 * ObjectPresentation and keyword files to ObjectKeywords. Changes are announced as events through
 * the input mediator, and a changed pose or time span marks the parent's bounding box stale. The
 * selection, the frame of reference and the count of garbage marks live in the engine context.
 * Removal takes two steps: markGarbage flags the object, and the destructor later cuts its ties.
 */
#include "engine/model/Object.h"

#include "engine/event/Neighborhood.h"
#include "engine/event/InputMediator.h"
#include "engine/model/IdleTimeWatch.h"
#include "engine/model/InfoPanel.h"
#include "engine/model/MarkerDisc.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectHistory.h"
#include "engine/model/ObjectKeywords.h"
#include "engine/model/ObjectScene.h"
#include "engine/model/ObjectViews.h"
#include "engine/model/SceneEvents.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/TranslatableState.h"
#include "engine/clock/SceneClock.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/ProgramInterp.h"
#include "utilities/FloatRange.h"
#include "utilities/Report.h"
#include "utilities/SmallMaths.h"

#include "kyrx/geo/Projection.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

const char* const Object::DefaultObjectNames[] = {
    "PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY", "DEGRADATION", "ON", "OFF", ""};

const char* const Object::ObjectAttributeNames[] = {
    "wireframe", "visible", "clutMode", "useTextures", "isEditable", "respondToPress",
    "respondToPress2", "degradation", "hud"};

// A Tcl list of alternating labels and commands. Words such as hide, goto and edit are those of
// tellWords, so a word renamed there has to be renamed here too.
const char* const Object::defaultContextMenu =
    "{{Attributes} {attribute panel show} {} {} {Hide} hide {show} show {Wireframe} {wireframe 1} "
    "{Solid} {wireframe 0} {Allow Edit} {edit 1} {DisallowEdit} {edit 0} {Goto} goto {hud on} "
    "{hud 1} {hud off} {hud 0} }";

// The answer of GetHeightAt and GetHeightNear in this class, which has no surface to measure;
// callers compare with it before using a height.
const float Object::invalidHeight = -1.0e7f;
// A reference, so useNewHeightExaggeration writes straight into the engine context.
float& Object::lastHeightExaggeration = engineContext.objectHeightExaggeration;

namespace {

// The holder of every object's default texture, which a scene replaces by
// its own. Reset state of the engine context: a reset gives a fresh, empty
// holder, and the scene keeps the one it had.
struct DefaultTexture {
    // The outer pointer is the shared holder, the inner one the texture. Whoever keeps a copy of
    // the holder sees a texture put into it later, while giving this field a new holder cuts that
    // tie.
    boost::shared_ptr<boost::shared_ptr<TextureMap>> holder{new boost::shared_ptr<TextureMap>()};

    bool isFresh() const { return holder && !*holder; }
};

EngineContextValues<DefaultTexture> defaultTexture;

} // namespace

boost::shared_ptr<boost::shared_ptr<TextureMap>>& Object::defaulttextureptr = defaultTexture.values.holder;
Object*& Object::selectedObject = engineContext.selectedObject;
Object*& Object::frameOfReference = engineContext.frameOfReference;

namespace {

// Without a mediator the event is dropped, so callers need not test for one.
void trigger(InputMediator* mediator, unsigned code, void* first = nullptr, void* second = nullptr)
{
    if (mediator) mediator->Trigger(code, first, second);
}

} // namespace

Object::Object(unsigned char makePose, int pickMask)
    : PosableStateUser(nullptr), Pickable(static_cast<unsigned short>(pickMask)), visible(1), highResDone(0),
      garbage(0), outsideTimeBounds(0), lastHistoryTime(0.0), historyChanged(false), alongTrack(1),
      showTimeBounds(1), hud(0), published(0), originFixed(0), edited(0), geographic(0), reversedXY(0),
      referable(0), fullReload(0), wireframe(0), timeIndex(-1), parent(nullptr), parentLock(nullptr),
      degradation(ObjectKeywords::On), transparencyLevel(0), picking(0), selected(0), priority(0.0f),
      editable(0), internalHandle(0), pickableWhenSelected(0), allowBaseExternalEdit(1),
      respondToPress(0), respondToPress2(0), respondToClick(1), useTextures(1), clutMode(1)
{
    // Has to equal the number of names in ObjectAttributeNames, which has no closing empty string
    // as DefaultObjectNames has.
    attributeCount = 9;
    attributeNames = ObjectAttributeNames;
    // A keyword table that is already set is kept.
    if (!GetKeywordTable()) SetKeywordTable(DefaultObjectNames);
    // The pose is optional, which is why the methods below test posable before they use it.
    if (makePose) posable = new TranslatableState(this, "");
}

Object::~Object()
{
    // Balances the objectEdited(true) that setEdited sent, so the scene does not go on counting an
    // edit of an object that is gone.
    if (edited) ObjectScene::installed().objectEdited(false);
    if (selectedObject == this) setSelectedObject(nullptr, 1);
    if (frameOfReference == this) frameOfReference = nullptr;
    // The scene clock must not keep reading a real-time source that is gone.
    if (SceneClock* clock = SceneClock::current())
        if (clock->getRTsource() == this) clock->setRTsource(nullptr);
    InfoPanel::objectDestroyed(*this);
    IdleTimeWatch::forget(*this);
    // No collection may keep a pointer to an object that is gone.
    if (parent) {
        // The holder is kept in a local because parent is cleared before detachChild runs, so that
        // the detaching finds an object which no longer names a collection. A waiting coupling is
        // withdrawn before that.
        ObjectCollection* holder = parent;
        if (couplingSlot >= 0) holder->forgetWaitingCoupling(this);
        parent = nullptr;
        holder->detachChild(this);
    }
    delete parentLock;
}

namespace {

int usageError(Tcl_Interp* interp, const char* text)
{
    Tcl_AppendResult(interp, text, (char*)nullptr);
    return TCL_ERROR;
}

void fireObjectChanged()
{
    trigger(globalInputMediator, SceneEvents::objectChanged());
}

} // namespace

// The table is built at the first call and shared by all objects; the handlers therefore keep no
// state and get the object as an argument. An entry holds the word, its least and greatest
// argument count (-1: no upper limit), the usage text and the handler. A handler returns a Tcl
// code, or passOnWord to leave the word to others.
const CommandTable<Object>& Object::tellWords()
{
    // Argument counts are of the words after the command word.
    static const CommandTable<Object> table{
        {"setPositionOrientationTime", 7, 7, "Usage: setPositionOrientationTime x y z heading pitch roll time",
         [](Object& o, const CommandWords& w) {
             double x = w.real(1), y = w.real(2), z = w.real(3);
             // Converts x and y in place; when no conversion can be made they go on as they were
             // given.
             if (o.geographic) o.geographicToScene(x, y);
             OrientationInfo orientation;
             orientation.type = OrientationInfo::YawPitchRoll;
             // The words come as heading, pitch, roll but the axes are stored as pitch, heading,
             // roll: "10 20 30" becomes axis {20, 10, 30}.
             orientation.axis[1] = w.real(4);
             orientation.axis[0] = w.real(5);
             orientation.axis[2] = w.real(6);
             o.SetPositionOrientation(x, y, z, orientation, w.real(7), -1);
             return TCL_OK;
         }},
        {"setPosition", 3, 3, "Usage: setPosition x y z",
         [](Object& o, const CommandWords& w) {
             o.SetPosition(w.real(1), w.real(2), w.real(3));
             return TCL_OK;
         }},
        {"setPositionTime", 4, 4, "Usage: setPositionTime x y z t",
         [](Object& o, const CommandWords& w) {
             o.SetPosition(w.real(1), w.real(2), w.real(3), w.real(4), -1);
             return TCL_OK;
         }},
        {"setRT", 0, -1, "Usage: setRT",
         [](Object& o, const CommandWords&) {
             if (SceneClock* clock = SceneClock::current()) {
                 clock->setRTsource(&o);
                 clock->useRT();
             }
             return TCL_OK;
         }},
        {"hide", 0, -1, "Usage: hide",
         [](Object& o, const CommandWords&) {
             o.SetInvisible(-1);
             fireObjectChanged();
             return TCL_OK;
         }},
        {"show", 0, -1, "Usage: show",
         [](Object& o, const CommandWords&) {
             o.SetVisible(-1);
             fireObjectChanged();
             return TCL_OK;
         }},
        {"info", 0, -1, "Usage: info",
         [](Object& o, const CommandWords&) {
             InfoPanel::explain(o, nullptr, 0);
             return TCL_OK;
         }},
        {"save", 0, -1, "Usage: save",
         [](Object&, const CommandWords& w) {
             return notAvailable(w, "Saves by the object's own word (use ky saveobject)");
         }},
        {"reload", 0, -1, "Usage: reload",
         [](Object& o, const CommandWords&) {
             // The parent is asked only when the scene did not reload the object itself.
             if (!ObjectScene::installed().reloadObject(o) && o.parent) o.parent->ReloadObject(&o);
             return TCL_OK;
         }},
        {"delete", 0, -1, "Usage: delete",
         [](Object& o, const CommandWords&) {
             // Unload of this class only marks the object as garbage, so it still exists when the
             // handler returns.
             o.Unload();
             return TCL_OK;
         }},
        {"wireframe", 0, -1, "Usage: wireframe [0 | 1]",
         [](Object& o, const CommandWords& w) { return getOrSetFlag(w, o.wireframe, "%d", fireObjectChanged); }},
        {"minimumPixelsPerMeter", 0, -1, "Usage: minimumPixelsPerMeter [<pixels>]",
         [](Object& o, const CommandWords& w) {
             if (!o.posable) return passOnWord;
             if (w.count() >= 1) {
                 o.posable->setMinimumPixelsPerMeter(w.real(1));
                 fireObjectChanged();
             }
             return w.answer(formatC("%f", o.posable->getMinimumPixelsPerMeter()));
         }},
        {"path", 0, -1, "Usage: path {visible | start | end | timeOffset | color | highlightColor} [<value>...]",
         [](Object& o, const CommandWords& w) {
             if (!o.history) return usageError(w.interp, "This object doesn't have a path.");
             // Drops the word "path" itself: for "path start 5" the history gets the two words
             // "start" and "5".
             return o.history->perform(w.count(), w.words() + 1, w.interp);
         }},
        {"hud", 0, -1, "Usage: hud [0 | 1]",
         [](Object& o, const CommandWords& w) { return getOrSetFlag(w, o.hud, "%d\n", fireObjectChanged); }},
        {"clutMode", 0, -1, "Usage: clutMode [<mode>]",
         [](Object& o, const CommandWords& w) { return getOrSetInt(w, o.clutMode, "%d", fireObjectChanged); }},
        {"edit", 0, -1, "Usage: edit [0 | 1]",
         [](Object& o, const CommandWords& w) {
             // Without an argument the flag stays as it is, but the selection is still brought in
             // line with it: an editable object becomes the selected one, and one that is not
             // editable loses the selection if it has it.
             if (w.count() >= 1) o.editable = w.integer(1) != 0 ? 1 : 0;
             if (o.editable) {
                 setSelectedObject(nullptr, 1);
                 setSelectedObject(&o, 0);
             } else if (o.selected) {
                 setSelectedObject(nullptr, 0);
             }
             return TCL_OK;
         }},
        {"transparencyLevel", 0, -1, "Usage: transparencyLevel [<level>]",
         [](Object& o, const CommandWords& w) {
             return getOrSetInt(w, o.transparencyLevel, "%d", fireObjectChanged);
         }},
        {"respondToPress", 0, -1, "Usage: respondToPress [0 | 1]", [](Object& o, const CommandWords& w) { return o.respondToPressWord(w); }},
        {"respondToPress1", 0, -1, "Usage: respondToPress1 [0 | 1]", [](Object& o, const CommandWords& w) { return o.respondToPressWord(w); }},
        {"respondToPress2", 0, -1, "Usage: respondToPress2 [0 | 1]",
         [](Object& o, const CommandWords& w) {
             if (w.count() >= 1) {
                 const int value = w.integer(1);
                 o.respondToPress2 = static_cast<unsigned char>(value);
                 // Pick bit 32 goes with this flag: 1 turns it on and any other number turns it
                 // off.
                 if (value == 1)
                     o.respondTo(32);
                 else
                     o.ignore(32);
             }
             return answerInt(w, "%d", o.respondToPress2);
         }},
        {"respondToClick", 0, -1, "Usage: respondToClick [0 | 1]",
         [](Object& o, const CommandWords& w) {
             if (w.count() >= 1) {
                 const unsigned char value = static_cast<unsigned char>(w.integer(1));
                 // The same value changes nothing and answers nothing.
                 if (value == o.respondToClick) return TCL_OK;
                 o.respondToClick = value;
                 if (value)
                     o.respondTo(1);
                 else
                     o.ignore(1);
             }
             return answerInt(w, "%d", o.respondToClick);
         }},
        {"renderWindows", 0, -1, "Usage: renderWindows {all | only <window>}",
         [](Object& o, const CommandWords& w) {
             const char* const usage = "Usage: renderWindows {all | only <window>}";
             if (w.count() == 1 && std::strcmp(w[1], "all") == 0) {
                 o.presentationPart.setRenderWindow(nullptr);
                 fireObjectChanged();
                 return TCL_OK;
             }
             if (w.count() == 2 && std::strcmp(w[1], "only") == 0) {
                 Window3D* window = nullptr;
                 int code = ObjectViews::installed().findWindow(w[2], window);
                 if (code != TCL_OK) return code;
                 // A lookup that reports TCL_OK but leaves no window must stop here, because a
                 // null render window is what "all" sets.
                 if (!window) return usageError(w.interp, usage);
                 o.presentationPart.setRenderWindow(window);
                 fireObjectChanged();
                 return TCL_OK;
             }
             return usageError(w.interp, usage);
         }},
        {"goto", 0, -1, "Usage: goto",
         [](Object& o, const CommandWords&) {
             ObjectViews& views = ObjectViews::installed();
             // Without a pose for the main window's view nothing is moved, though the scene event
             // is still sent.
             if (PosableStateBase* view = views.viewPose(views.window3D(engineContext.mainWindow)))
                 view->setPosition(o.getPreferredOffset(), PoseMask::Current | PoseMask::Preferred | PoseMask::Position);
             trigger(globalInputMediator, SceneEvents::sceneChanged());
             return TCL_OK;
         }},
        {"connect", 0, -1, "Usage: connect",
         [](Object& o, const CommandWords& w) {
             const int port = o.connectFeed();
             if (port < 0) return usageError(w.interp, "Could not open a packet feed.");
             return answerInt(w, "%d", port);
         }},
        {"projection", 0, -1, "Usage: projection Geographic",
         [](Object& o, const CommandWords& w) {
             // Sets the flag that makes setPositionOrientationTime convert its x and y to scene
             // coordinates.
             if (w.count() == 1 && std::strcmp(w[1], "Geographic") == 0) o.geographic = 1;
             return TCL_OK;
         }},
        {"setTexture", 1, 1, "Usage: setTexture <texture-label>",
         [](Object& o, const CommandWords& w) {
             boost::shared_ptr<TextureMap> texture;
             ObjectScene& scene = ObjectScene::installed();
             // With no scene present the texture stays null and ends in the same error as an
             // unknown label.
             if (scene.present()) texture = scene.texture(w[1]);
             if (!texture) return w.error(std::string("No texture is labelled ") + w[1]);
             o.SetCustomTexture(texture);
             // The views show the object with its new texture.
             fireObjectChanged();
             return TCL_OK;
         }, passOn},
        {"select", 1, 1, "Usage: select {0 | 1}",
         [](Object& o, const CommandWords& w) {
             if (w.integer(1) != 0)
                 setSelectedObject(&o, 1);
             else
                 setSelectedObject(nullptr, 0);
             // Answers with the flag as it stands after the call, not with the number that was
             // given.
             return answerInt(w, "%d", o.selected);
         }, passOn},
    };
    return table;
}

// Exists for its initializer, which enrols the table under the name "Object" while the program's
// static objects are set up.
[[maybe_unused]] const bool tellWordsListed = enrolWords("Object", &Object::tellWords);

// Serves both respondToPress and respondToPress1. Press (pick bit 2) and click (pick bit 1)
// exclude each other here: turning one on turns the other off. Without an argument it only answers
// the present value.
int Object::respondToPressWord(const CommandWords& w)
{
    if (w.count() >= 1) {
        respondToPress = static_cast<unsigned char>(w.integer(1));
        if (respondToPress) {
            respondTo(2);
            ignore(1);
        } else {
            respondTo(1);
            ignore(2);
        }
    }
    return answerInt(w, "%d", respondToPress);
}

int Object::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // code holds a result only when run returns true; otherwise the word goes on to the base class
    // with its arguments untouched.
    if (tellWords().run(*this, argc, argv, 0, interp, code)) return code;
    return PosableStateUser::perform(argc, argv, interp);
}

int Object::list(Tcl_Interp* interp)
{
    // This list is written by hand and not drawn from tellWords, so a new word shows here only
    // when it is added to the text as well.
    Tcl_AppendResult(interp,
                     "hide show info reload delete wireframe edit clutMode transparencyLevel respondToPress "
                     "respondToPress2 respondToClick renderWindows goto select ",
                     (char*)nullptr);
    return PosableStateUser::list(interp);
}

// Changes x and y only when both spatial references exist, a projection between them can be made
// and the projected point is valid. In the other cases the caller keeps the values that
// autoProjection left.
void Object::geographicToScene(double& x, double& y)
{
    autoProjection(x, y);
    const kyrx::ogr::SpatialReference sceneReference = ObjectScene::installed().spatialReference();
    if (!spatialReference || !sceneReference)
        return;
    kyrx::geo::Projection projection(spatialReference, sceneReference);
    if (!projection)
        return;
    // The source point is given as y, x, while the result is read back as x, y; exchanging either
    // pair would mirror positions.
    kyrx::Point<double> p = projection(y, x, 0);
    if (p.IsValid()) {
        x = p[0];
        y = p[1];
    }
}

void Object::PoseChanged(PosableStateBase* pose, long mask)
{
    if (editable && !edited) setEdited(1);
    // The first pose change of an object that is not editable makes it respond to the second
    // press. The flag set here keeps later changes from doing it again.
    if (!editable && !respondToPress2) {
        respondTo(32);
        respondToPress2 = 1;
    }
    trigger(globalInputMediator, SceneEvents::objectChanged());
    // The mask travels as the pointer value itself, so a listener has to cast it back and must not
    // dereference it.
    trigger(highLevelEventMediator, objectPoseChangedEvent(), pose, reinterpret_cast<void*>(mask));
    if (parent) parent->setBBoxStale();
}

BBox Object::GetBoundingBox()
{
    // Works on a copy: shifting bbox itself would add the offset again at every call.
    BBox box = bbox;
    shiftByHistoryOffset(box);
    return box;
}

void Object::shiftByHistoryOffset(BBox& box) const
{
    // The history is read at the scene time plus its offset, so its samples
    // show that much earlier in scene time.
    if (history && box.hasTimeSpan()) {
        // With an offset of 10, samples from 100 to 200 show from 90 to 190 in scene time.
        box.start -= history->getTimeOffset();
        box.end -= history->getTimeOffset();
    }
}

void Object::expandBBoxTime(double time)
{
    // The time is taken in the history's own terms; the offset is applied only when GetBoundingBox
    // is asked.
    bbox.expandTime(time);
    if (parent) parent->setBBoxStale();
}

void Object::SetInvisible(int id)
{
    // An id of -1 addresses whichever object is called; any other id must be this object's own.
    // SetVisible, SetCustomTexture and GetObjectPtr use the same rule.
    if (id != -1 && id != GetId()) return;
    visible = 0;
    trigger(globalInputMediator, SceneEvents::objectChanged());
}

void Object::SetVisible(int id)
{
    if (id != -1 && id != GetId()) return;
    visible = 1;
    trigger(globalInputMediator, SceneEvents::objectChanged());
}

// ---------------------------------------------------------------------------
// Presentation: answered by the presentation part

bool Object::isVisible() const { return ObjectPresentation::isVisible(*this, DrawContext()); }

bool Object::isVisible(const DrawContext& context) const { return ObjectPresentation::isVisible(*this, context); }

void Object::setRenderWindow(Window3D* window)
{
    // Setting the same window again sends no event, so the views are not made to redraw for
    // nothing.
    if (window == presentationPart.getRenderWindow()) return;
    presentationPart.setRenderWindow(window);
    trigger(globalInputMediator, SceneEvents::sceneChanged());
}

void Object::ShowInfo(unsigned*, int) { ObjectPresentation::showInfo(*this); }

void Object::getHtmlInfo(std::stringstream& out, short level) { ObjectPresentation::htmlInfo(*this, out, level); }

int Object::pickAction(unsigned short action, InputInfo* info, unsigned* names, int count)
{
    return ObjectPresentation::pickAction(*this, action, info, names, count);
}

void Object::setSelectedObject(Object* object, unsigned char force) { ObjectPresentation::select(object, force); }

void Object::renderPickableObject(const DrawContext& context) { ObjectPresentation::renderForPicking(*this, context); }

void Object::postContextMenu(InputInfo* info) { ObjectPresentation::postContextMenu(*this, info); }

void Object::PostMenu(int objectId)
{
    if (objectId == GetId()) ObjectPresentation::postMenu(*this);
}

// ---------------------------------------------------------------------------
// Keyword files: read and written by the keyword-file part

int Object::Load() { return ObjectKeywords(*this).load(); }

int Object::readFrom(std::FILE*) { return ObjectKeywords(*this).read(); }

int Object::processField(int keyword, char** fields) { return ObjectKeywords(*this).processField(keyword, fields); }

// Checks the fields from first to first + count - 1, stopping early where the line ends: with
// first 1, count 3 and a line of 3 fields, only fields 1 and 2 are read. Returns true at the first
// number that does not fit a float, after reporting it, and the caller should then refuse the
// header. A negative first or no line at all refuses nothing.
bool Object::refusesHeaderNumbers(int first, int count, const char* what)
{
    char** line = GetFields();
    if (first < 0 || !line) return false;
    for (int i = first; i < first + count && i < getNumFields(); ++i) {
        if (!line[i] || fitsFloat(parseDouble(line[i]))) continue;
        reportError(unfitHeaderMessage(getClassName(), line[i], line[0] ? line[0] : "", leafName(), what));
        return true;
    }
    return false;
}

// A type that cannot write its own format must not leave a keyword file
// under its extension: that would destroy the file it was read from. Its
// saves are refused before anything is opened, the file name kept.
int Object::SaveAs(const boost::filesystem::path& path)
{
    if (!writesOwnFormat()) return save(path);
    // A save that fails leaves the object named after the file it has, so
    // that a scene saved afterwards still reads its data.
    const boost::filesystem::path previous = GetFilename();
    // The name has to be set before saving, since save is given an empty path.
    SetFilename(path);
    const int result = save(boost::filesystem::path());
    if (result != 0) SetFilename(previous);
    return result;
}

int Object::save(const boost::filesystem::path&)
{
    if (!writesOwnFormat()) {
        reportError(saveRefusal());
        return 1;
    }
    return ObjectKeywords(*this).save();
}

// An empty answer means that the object can be saved.
std::string Object::saveRefusal()
{
    if (writesOwnFormat()) return std::string();
    return getClassName() + " objects cannot be saved: the program has no writer for their files";
}

int Object::writeTo(std::FILE* file) { return ObjectKeywords(*this).write(file); }

// Returns 0 also when the id belongs to another object, so 0 alone does not tell that a file was
// written.
int Object::SaveObject(int id, const boost::filesystem::path& path)
{
    if (id == GetId()) return SaveAs(path);
    return 0;
}

std::string Object::GetSuffix()
{
    // extension() includes the dot while the registered extension gets one added: "hill.abc" gives
    // ".abc", and a name without an extension whose entry says "abc" gives ".abc" too.
    std::string extension = filename.extension().string();
    if (!extension.empty()) return extension;
    ObjectRegistrationEntry* entry = getRegistrationEntry();
    return "." + (entry ? entry->extension : std::string());
}

void Object::setEdited(unsigned char flag)
{
    // Both sides are reduced to true or false, so the scene hears of real changes only: going from
    // 1 to 2 sends nothing. This keeps its notices paired, the last one coming from the destructor
    // if need be.
    if ((edited != 0) == (flag != 0)) return;
    edited = flag ? 1 : 0;
    ObjectScene::installed().objectEdited(edited != 0);
}

// ---------------------------------------------------------------------------
// Label, address and identity

bool Object::SetLabel(const std::string& newLabel)
{
    // Read before the base class overwrites the label. An object that already had a label and an
    // address is renamed where it stands, while one labelled for the first time goes through
    // registerLabel. Without a pose the label is stored but false is returned.
    bool hadLabel = !label.empty();
    DottedAddress* address = getAddress();
    Persistence::SetLabel(newLabel);
    SanitizeLabel();
    if (!posable) return false;
    if (hadLabel && address && !label.empty()) {
        if (DottedAddress* home = address->getParent())
            placeAddress(home, label);
        else
            address->assumeName(label);
    } else {
        registerLabel();
    }
    return true;
}

void Object::registerLabel()
{
    SanitizeLabel();
    if (!posable) return;
    posable->publishName(label);
    if (!getAddress()) return;
    // A child is placed under its parent's address, an object without a parent under
    // ObjectNeighborhood. initializingLabel follows, so a derived type finds the address already
    // placed when its hook runs.
    placeAddress(parent ? parent->getAddress() : ObjectNeighborhood, label);
    initializingLabel();
}

// Gives this object's address a free name among the children of home and moves it there if it is
// elsewhere. An empty wanted name stands for the address's present one.
void Object::placeAddress(DottedAddress* home, const std::string& wanted)
{
    DottedAddress* address = getAddress();
    if (!address || !home) return;
    // An object deleted and not yet swept lets a newcomer have its name.
    const auto holds = [](const DottedAddress* node) {
        auto* pose = dynamic_cast<PosableStateBase*>(node->getItem());
        auto* object = pose ? dynamic_cast<Object*>(pose->getUser()) : nullptr;
        // A node that belongs to no Object counts as holding its name; only an Object marked as
        // garbage gives it up.
        return !object || !object->IsGarbage();
    };
    const std::string name = home->freeChildName(wanted.empty() ? address->getName() : wanted, address, holds);
    // Renamed before it is moved, because the name was chosen to be free under home; moving first
    // could bring a clashing name among its children.
    if (!name.empty() && name != address->getName()) address->assumeName(name);
    if (address->getParent() == home) return;
    if (address->getParent())
        address->reparent(home);
    else
        home->addChild(address);
}

void Object::initializingLabel() {}

void Object::initializeAs(const std::string&) {}

void Object::replace(Object* old)
{
    if (!old || old == this) return;
    // The id is copied first, since supersede deletes the old object.
    id = old->GetId();
    supersede(old);
}

void Object::supersede(Object* old)
{
    if (!old || old == this) return;
    // Where the old object stood and what it was called must be noted before it is deleted. Only
    // then is its name free for this one, which takes it if both had the same home.
    DottedAddress* address = getAddress();
    DottedAddress* oldAddress = old->getAddress();
    DottedAddress* home = address ? address->getParent() : nullptr;
    const bool sameHome = oldAddress && home && oldAddress->getParent() == home;
    const std::string oldName = oldAddress ? oldAddress->getName() : std::string();
    delete old;
    // This object's address keeps the home alive.
    if (sameHome && getAddress() == address) placeAddress(home, oldName);
}

std::string Object::getClassName()
{
    ObjectRegistrationEntry* entry = getRegistrationEntry();
    return entry ? entry->className : std::string();
}

double Object::getPreferredScale()
{
    BBox box = GetBoundingBox();
    if (!box.hasVolume()) return 0.0;
    // Scales the longer horizontal side to 0.25: a box 200 by 50 gives 0.25 / 200 = 0.00125. A
    // result of 0 means there is no preferred scale.
    double extent = std::max(box.north - box.south, box.east - box.west);
    return extent > 0.0 ? 0.25 / extent : 0.0;
}

kyrx::Point<double> Object::getPreferredOffset()
{
    if (!posable) return kyrx::Point<double>();
    return posable->getPosition(PoseMask::CurrentPosition);
}

Object* Object::GetObjectPtr(int objectId)
{
    return (objectId == -1 || objectId == GetId()) ? this : nullptr;
}

Object* Object::GetObjectPtr(const std::string& text)
{
    // An object without a label is never found by text, not even by an empty one.
    return (!label.empty() && label == text) ? this : nullptr;
}

int Object::tellSelectedObject(int argc, const char** argv, Tcl_Interp* interp)
{
    Object* object = selectedObject;
    if (!object)
        return TCL_OK;
    int code = TCL_OK;
    // An object with a pose is told through the pose; one without is told directly, after
    // wordsTold.
    if (PosableStateBase* pose = object->getPosable()) {
        code = pose->perform(argc, argv, interp);
    } else {
        object->wordsTold();
        code = object->perform(argc, argv, interp);
    }
    // The selection is compared before the object is touched: the command may have changed it, or
    // destroyed the object, whose destructor deselects it. An object that is still selected but no
    // longer editable, as after "edit 0", is deselected.
    if (selectedObject == object && !object->isEditable())
        setSelectedObject(nullptr, 1);
    return code;
}

void Object::SetTreePath(const char* path)
{
    // Clearing a path that was never set must not create surroundings just to hold nothing.
    if (!path && !surroundings) return;
    ensureSurroundings().setTreePath(path);
}

// ---------------------------------------------------------------------------
// Positions and drawing

double Object::GetPosition(int axis)
{
    if (!posable || axis < 0 || axis > 2) return 0.0;
    return posable->getPosition(PoseMask::CurrentPosition)[axis];
}

void Object::SetPosition(const double* xyz)
{
    if (xyz) SetPosition(xyz[0], xyz[1], xyz[2]);
}

void Object::SetPosition(double x, double y, double z)
{
    if (posable) posable->setPosition(x, y, z, PoseMask::CurrentPosition);
}

void Object::DrawOrtho(const DrawContext&) {}

int Object::DrawHighRes(int pass, const DrawContext& context)
{
    // Draws the plain form until the frame counts as done, which is after pass 2 or the pass of
    // the dominant eye. A pass that is neither leaves the flag at 0, so the next pass draws again.
    // Once it is set nothing is drawn until ResetHighRes clears it.
    if (!highResDone) {
        DrawLowRes(0.0f, context);
        if (pass == 2 || pass == context.dominantEye()) highResDone = 1;
    }
    return highResDone;
}

void Object::Fuse(Object*) {}

void Object::useNewHeightExaggeration(float exaggeration)
{
    lastHeightExaggeration = exaggeration;
}

void Object::ResetHighRes()
{
    highResDone = 0;
}

PosableStateBase* Object::getSelectedPose()
{
    return nullptr;
}

void Object::SetCustomTexture(boost::shared_ptr<TextureMap>& texture)
{
    // A null texture removes the custom one, and UpdateTexture then falls back to the default.
    customTexture = texture;
    UpdateTexture();
}

void Object::SetCustomTexture(int objectId, boost::shared_ptr<TextureMap>& texture)
{
    if (objectId == -1 || objectId == GetId()) SetCustomTexture(texture);
}

void Object::DontUseTextures()
{
    useTextures = 0;
}

void Object::UseTextures()
{
    useTextures = 1;
}

float Object::GetHeightAt(double, double, double*, unsigned char)
{
    return invalidHeight;
}

float Object::GetHeightNear(double, double, float, int)
{
    return invalidHeight;
}

namespace {

unsigned& garbageMarked = engineContext.objectGarbageMarked;

} // namespace

void Object::Unload()
{
    markGarbage();
}

void Object::markGarbage()
{
    const bool fresh = !garbage;
    garbage = 1;
    // Marking again normally adds nothing, but when the count has already been taken it starts at
    // 1 again, so that an object still waiting is not overlooked: mark gives 1, takeGarbageMarks
    // resets to 0, a second mark gives 1, a third leaves 1.
    if (fresh || garbageMarked == 0) ++garbageMarked;
    InfoPanel::objectGoing(*this);
    // The views draw again without it at once: the object is only removed
    // in a cycle that refines nothing, and until then the picture a view
    // refines would go on showing it.
    if (fresh) fireObjectChanged();
}

unsigned Object::takeGarbageMarks()
{
    // Reading empties the count, so the caller must act on the number it gets; the next call
    // answers 0 unless something was marked in between.
    const unsigned marked = garbageMarked;
    garbageMarked = 0;
    return marked;
}

bool Object::isGoing() const
{
    // An object below a marked one is going as well, though its own flag is still 0.
    for (const Object* o = this; o; o = o->getParent())
        if (o->garbage) return true;
    return false;
}

void Object::UpdateTexture(boost::shared_ptr<TextureMap>&) {}

void Object::UpdateTexture()
{
    // The custom texture wins over the default. The holder may itself hold a null texture, so an
    // overriding UpdateTexture has to expect one.
    if (customTexture)
        UpdateTexture(customTexture);
    else if (defaulttextureptr)
        UpdateTexture(*defaulttextureptr);
}

boost::shared_ptr<TextureMap> Object::GetCurrentTexture() const
{
    if (customTexture) return customTexture;
    return defaulttextureptr ? *defaulttextureptr : boost::shared_ptr<TextureMap>();
}
