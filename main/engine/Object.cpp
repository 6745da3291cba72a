/*
 * Supplies the state and default behaviour that scene objects share: pose, label and address,
 * visibility, selection, texture, and a keyword file. Load passes each line of the file through
 * readFrom to processField, and save writes a BEGIN line and leaves the rest to writeTo. Many
 * methods do nothing here or return a neutral value, for derived classes to replace. Selection,
 * frame of reference, default texture and height exaggeration are static and so common to all
 * objects; the destructor clears the first two when they point to the object that goes.
 */
#include "engine/Object.h"

#include "engine/InputMediator.h"
#include "engine/ObjectCollection.h"
#include "engine/PosableStateBase.h"
#include "engine/Scene3D.h"
#include "engine/ToglWindow.h"
#include "engine/TranslatableState.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"
#include "utilities/ProgramInterp.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>

// The order must match CommonKeyword, whose values serve as indexes into this table when reading
// and writing: LOCAL_ORIGIN is 2, ON is 5.
const char* const Object::DefaultObjectNames[] = {
    "PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY", "DEGRADATION", "ON", "OFF", ""};

// The constructor sets attributeCount to 9 for these names; a name added here needs that count
// raised.
const char* const Object::ObjectAttributeNames[] = {
    "wireframe",       "visible",         "clutMode", "useTextures", "isEditable", "respondToPress",
    "respondToPress2", "degradation",     "hud"};

const char* const Object::defaultContextMenu =
    "{{Attributes} {attribute panel show} {} {} {Hide} hide {show} show {Wireframe} {wireframe 1} "
    "{Solid} {wireframe 0} {Allow Edit} {edit 1} {DisallowEdit} {edit 0} {Goto} goto {hud on} "
    "{hud 1} {hud off} {hud 0} }";

// Stands for "no height here" in the height queries.
const float Object::invalidHeight = -1.0e7f;
float Object::lastHeightExaggeration = 1.0f;
// A pointer to a pointer: changing the inner one, null at first, changes the default for all
// objects without a custom texture.
boost::shared_ptr<boost::shared_ptr<TextureMap>> Object::defaulttextureptr(
    new boost::shared_ptr<TextureMap>());
Object* Object::selectedObject = nullptr;
Object* Object::frameOfReference = nullptr;

namespace {

// On and Off are also the values kept in degradation, so the member holds 5 or 6 rather than 1 or
// 0.
enum CommonKeyword { Project = 0, SpatialReference, LocalOrigin, ReversedXY, Degradation, On, Off };

// Without a mediator the event is dropped, so objects can change before one exists.
void trigger(InputMediator* mediator, unsigned code, void* first = nullptr, void* second = nullptr)
{
    if (mediator) mediator->Trigger(code, first, second);
}

} // namespace

/// Optional limits of visibility by heading, distance and scale.
struct Object::VisibilityRanges {
    double values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Starts visible, unselected and not editable, with degradation On. A null renderWindow leaves the
// object open to all windows.
Object::Object(unsigned char makePose, int pickMask)
    : PosableStateUser(nullptr), Pickable(static_cast<unsigned short>(pickMask)), visible(1),
      visibilityRanges(nullptr), lastHistoryTime(0.0), showTimeBounds(1), outsideTimeBounds(0),
      preShowTime(10.0f), postShowTime(10.0f), published(0), originFixed(0), edited(0),
      geographic(0), reversedXY(0), referable(0), timeIndex(-1), treePath(nullptr),
      parent(nullptr), parentLock(nullptr), fullReload(0), wireframe(0), degradation(On),
      highResDone(0), transparencyLevel(0), picking(0), priority(0.0f), selected(0),
      editable(0), internalHandle(0), pickableWhenSelected(0), allowBaseExternalEdit(1),
      respondToPress(0), respondToPress2(0), respondToClick(1), useTextures(1), clutMode(1),
      renderWindow(nullptr), spheroid(0), acousticDisc(nullptr), hud(0), garbage(0)
{
    spheroidAxes[0] = spheroidAxes[1] = spheroidAxes[2] = 0.0f;
    spheroidColor[0] = spheroidColor[1] = spheroidColor[2] = 0.0f;
    attributeCount = 9;
    attributeNames = ObjectAttributeNames;
    // A keyword table that is already set is kept.
    if (!GetKeywordTable()) SetKeywordTable(DefaultObjectNames);
    // Without makePose no pose is made here, which is why the methods below test posable before
    // using it.
    if (makePose) posable = new TranslatableState(this, "");
}

Object::~Object()
{
    // Takes back the report that setEdited made, as an object that is gone has nothing left to
    // save.
    if (edited) Scene3D::objectEdited(false);
    if (selectedObject == this) setSelectedObject(nullptr, 1);
    if (frameOfReference == this) frameOfReference = nullptr;
    // No collection may keep a pointer to an object that is gone.
    if (parent) {
        // parent is cleared before the collection is called, so whatever detachChild does, this
        // object already counts as detached.
        ObjectCollection* holder = parent;
        parent = nullptr;
        holder->detachChild(this);
    }
    delete visibilityRanges;
    // Allocated by strdup, hence free and not delete.
    std::free(treePath);
}

int Object::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    return PosableStateUser::perform(argc, argv, interp);
}

int Object::list(Tcl_Interp* interp)
{
    return PosableStateUser::list(interp);
}

// A move marks an editable object as edited. For one that is not editable, respondToPress2 serves
// as a latch: respondTo is called at the first move and not again while it stays set.
void Object::PoseChanged(PosableStateBase* pose, long mask)
{
    if (editable && !edited) setEdited(1);
    if (!editable && !respondToPress2) {
        respondTo(32);
        respondToPress2 = 1;
    }
    trigger(globalInputMediator, Scene3D::objectChangedEvent());
    (void)pose;
    (void)mask;
    // The parent's box was worked out with the old position.
    if (parent) parent->setBBoxStale();
}

void Object::PoseContinuouslyChanging(PosableStateBase*, unsigned char) {}

void Object::getHtmlInfo(std::stringstream& out, short level)
{
    PosableStateUser::getHtmlInfo(out, level);
}

BBox Object::GetBoundingBox()
{
    return bbox;
}

void Object::expandBBoxTime(double time)
{
    bbox.expandTime(time);
    if (parent) parent->setBBoxStale();
}

// An id of -1 addresses any object; a call meant for another id is ignored.
void Object::SetInvisible(int id)
{
    if (id != -1 && id != GetId()) return;
    visible = 0;
    trigger(globalInputMediator, Scene3D::objectChangedEvent());
}

void Object::SetVisible(int id)
{
    if (id != -1 && id != GetId()) return;
    visible = 1;
    trigger(globalInputMediator, Scene3D::objectChangedEvent());
}

// A null window asks about visibility in general, and an object without a renderWindow shows in
// each window.
bool Object::isVisible(Window3D* window) const
{
    if (!visible) return false;
    return !window || !renderWindow || renderWindow == window;
}

// ---------------------------------------------------------------------------
// Keyword files

int Object::Load()
{
    // An open that fails ends with 1. Otherwise the file is closed and the label registered
    // whatever the read gave, and the read's result is returned.
    if (Open(boost::filesystem::path())) return 1;
    int result = readFrom(readFile);
    Close();
    registerLabel();
    return result;
}

// Reads through NextLine, not the argument. The end of the lines and a -1 from processField both
// count as success; an unknown keyword or a result of 1 ends the load as failed.
int Object::readFrom(std::FILE*)
{
    std::cout << "Loading " << filename.string() << " ..." << std::endl;
    while (char** line = NextLine(0, 0)) {
        int index = Lookup(line[0], 1, 0);
        if (index < 0) return 1;
        int result = processField(index, line);
        if (result == 1) return 1;
        if (result == -1) return 0;
    }
    return 0;
}

// Returns 0 to go on, 1 for failure and -1 when the common part is complete.
int Object::processField(int keyword, char** line)
{
    switch (keyword) {
    case Project:
        std::cerr << "PROJECT no longer supported, use SPATIAL_REFERENCE" << std::endl;
        return 1;
    case SpatialReference: {
        std::string text;
        // The line comes split into words, so the definition is joined again with single spaces:
        // fields "+proj=utm" and "+zone=10" give "+proj=utm +zone=10".
        for (int i = 1; i < getNumFields() && line[i]; ++i) text += (i > 1 ? " " : "") + std::string(line[i]);
        spatialReference.reset();
        spatialReference.init();
        // A definition that GDAL cannot read leaves the reference empty, and the load goes on.
        if (spatialReference.SetFromUserInput(text) != OGRERR_NONE) spatialReference.reset();
        return 0;
    }
    case LocalOrigin: {
        int count = 1;
        double xyz[3];
        // Conversion starts at field 1, after the keyword. It uses reversedXY as it stands now, so
        // REVERSED_XY takes effect only on a line before LOCAL_ORIGIN.
        ConvertDoublePoint(xyz, count, reversedXY != 0);
        // The keyword and three coordinates fill fields 0 to 3, which makes field 4 the place of
        // the old suffix.
        if (getNumFields() > 4 && line[4] && std::strcmp(line[4], "IN") == 0) {
            std::cerr << "IN ... not longer supported, use SPATIAL_REFERENCE" << std::endl;
            return 1;
        }
        SetPosition(xyz[0], xyz[1], xyz[2]);
        // Ends readFrom with success, leaving later lines unread by it.
        return -1;
    }
    case ReversedXY:
        reversedXY = 1;
        return 0;
    case Degradation: {
        if (getNumFields() < 2 || !line[1]) return 1;
        // The value is looked up in the keyword table as well: "DEGRADATION OFF" stores 6.
        int index = Lookup(line[1], 1, 0);
        if (index < 0) return 1;
        degradation = index;
        return 0;
    }
    default:
        std::cout << "Invalid keyword " << (line && line[0] ? line[0] : "") << std::endl;
        return 1;
    }
}

int Object::SaveAs(const boost::filesystem::path& path)
{
    // The name is taken over first and stays even if the save fails.
    SetFilename(path);
    return save(boost::filesystem::path());
}

int Object::save(const boost::filesystem::path&)
{
    // The argument is ignored: the target is filename, or a new name in the current folder when
    // that is empty.
    boost::filesystem::path target = filename;
    if (target.empty()) {
        ObjectRegistrationEntry* entry = getRegistrationEntry();
        std::string className = entry ? entry->className : getClassName();
        std::string extension = entry ? entry->extension : std::string();
        // A short piece of the label tells default-named files apart.
        size_t run = 0;
        while (run < label.size() && std::isalnum(static_cast<unsigned char>(label[run]))) ++run;
        // Takes one character less than the leading run of letters and digits, five at most:
        // "Track12" gives "_Track", "ab" gives "_a", and a run of one or none gives nothing.
        std::string piece = run > 1 ? "_" + label.substr(0, std::min<size_t>(run, 6) - 1) : "";
        // Counts up to the first free name. %4d pads with spaces, so class "Line", counter 0,
        // piece "_Track" and extension "line" make "Line   0_Track.line". If the existence check
        // itself fails, the candidate is taken as free.
        for (int counter = 0;; ++counter) {
            boost::filesystem::path candidate =
                boost::filesystem::current_path() /
                (className + formatC("%4d", counter) + piece + "." + extension);
            boost::system::error_code error;
            if (!boost::filesystem::exists(candidate, error)) {
                target = candidate;
                break;
            }
        }
        // Kept, so that the next save goes to the same file.
        SetFilename(target);
    }
    if (OpenWrite(target)) return 1;
    int result;
    {
        CLocaleScope scope;
        std::fprintf(writeFile, "BEGIN %s %d.%d\n", GetType() ? GetType() : "", GetVersion(),
                     GetRevision());
        result = writeTo(writeFile);
    }
    // A save that could not write everything reports failure.
    if (std::ferror(writeFile)) result = 1;
    // Buffered bytes may meet a full disk only when flushed, so the flush is checked before the
    // file is closed.
    if (std::fflush(writeFile) != 0) result = 1;
    CloseWrite();
    // After a failed save the object still counts as edited.
    if (result == 0) setEdited(0);
    return result;
}

int Object::writeTo(std::FILE* file)
{
    // fprintf follows the locale's decimal mark, so the scope has to cover each number written.
    CLocaleScope scope;
    // The default is left out, as the constructor sets On. This line must come before
    // LOCAL_ORIGIN, where readFrom stops.
    if (degradation != On)
        std::fprintf(file, "%s %s\n", Keyword(Degradation), Keyword(degradation) ? Keyword(degradation) : "");
    // An object without a pose writes a default-constructed point.
    kyrx::Point<double> p =
        posable ? posable->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>();
    std::fprintf(file, "%s %.6f %.6f %.6f\n", Keyword(LocalOrigin), p[0], p[1], p[2]);
    return 0;
}

int Object::SaveObject(int id, const boost::filesystem::path& path)
{
    if (id == GetId()) return SaveAs(path);
    // Another object's id is no failure.
    return 0;
}

// The result starts with a dot in either case: the extension of filename brings its own, and the
// registered one gets it here.
std::string Object::GetSuffix()
{
    std::string extension = filename.extension().string();
    if (!extension.empty()) return extension;
    ObjectRegistrationEntry* entry = getRegistrationEntry();
    return "." + (entry ? entry->extension : std::string());
}

void Object::setEdited(unsigned char flag)
{
    // Compared as truth values, so Scene3D hears of real changes alone and its reports stay
    // paired.
    if ((edited != 0) == (flag != 0)) return;
    edited = flag ? 1 : 0;
    Scene3D::objectEdited(edited != 0);
}

// ---------------------------------------------------------------------------
// Label, address and identity

bool Object::SetLabel(const std::string& newLabel)
{
    // Noted before the base class replaces the label, since it decides between renaming and
    // registering.
    bool hadLabel = !label.empty();
    DottedAddress* address = getAddress();
    Persistence::SetLabel(newLabel);
    SanitizeLabel();
    // The label is stored even when false is returned; without a pose there is just no address to
    // name.
    if (!posable) return false;
    // A node that already has a name is renamed in place, so it keeps its position in the address
    // tree.
    if (hadLabel && address && !label.empty()) address->assumeName(label);
    else registerLabel();
    return true;
}

void Object::registerLabel()
{
    SanitizeLabel();
    if (!posable) return;
    // Comes before getAddress, since publishing may be what gives the pose its address.
    posable->publishName(label);
    DottedAddress* address = getAddress();
    if (!address) return;
    // The node belongs below the parent collection, or below ObjectNeighborhood for an object
    // without one.
    DottedAddress* home = nullptr;
    if (parent) home = parent->getAddress();
    else home = ObjectNeighborhood;
    if (home && address->getParent() != home) address->reparent(home);
    initializingLabel();
}

void Object::initializingLabel() {}

void Object::initializeAs(const std::string&) {}

// Takes over the id, then deletes the old object, whose destructor leaves its collection and drops
// its selection. Pointers to it are invalid afterwards.
void Object::replace(Object* old)
{
    if (!old || old == this) return;
    id = old->GetId();
    delete old;
}

std::string Object::getClassName()
{
    ObjectRegistrationEntry* entry = getRegistrationEntry();
    return entry ? entry->className : std::string();
}

// Tells the Tcl side once. With no interpreter yet the flag stays 0, so a later call can still do
// it; a parentId of 0 means the root.
void Object::publish(int parentId)
{
    if (published != 0) return;
    Tcl_Interp* interp = programInterp();
    if (!interp) return;
    evalWords(interp, {"addobj", "end", parentId == 0 ? std::string("root") : std::to_string(parentId),
                       std::to_string(GetId()), label, getClassName()});
    published = 1;
}

void Object::setParent(ObjectCollection* collection)
{
    DottedAddress* address = getAddress();
    DottedAddress* home = collection ? collection->getAddress() : nullptr;
    // A null collection clears parent but leaves the address where it is.
    if (address && home && address->getParent() != home) {
        if (address->getParent()) address->reparent(home);
        else home->addChild(address);
    }
    parent = collection;
    // A priority of 0 counts as not set and is taken from the collection; any other value is kept.
    if (collection && priority == 0.0f) priority = collection->getPriority();
}

// Scales the longer horizontal side to 0.25: a box 500 by 200 gives 0.25 / 500 = 0.0005. A box
// without volume gives 0.
double Object::getPreferredScale()
{
    BBox box = GetBoundingBox();
    if (!box.hasVolume()) return 0.0;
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
    return (!label.empty() && label == text) ? this : nullptr;
}

void Object::setSelectedObject(Object* object, unsigned char force)
{
    // Choosing an object that is not editable, without force, clears the selection rather than
    // keeping the old one.
    if (object && !object->editable && !force) object = nullptr;
    if (selectedObject && selectedObject != object) selectedObject->selected = 0;
    selectedObject = object;
    if (object) object->selected = 1;
    trigger(globalInputMediator, Scene3D::objectChangedEvent());
}

// Keeps a copy of its own; null clears the path.
void Object::SetTreePath(const char* path)
{
    std::free(treePath);
    treePath = path ? strdup(path) : nullptr;
}

// ---------------------------------------------------------------------------
// Positions and drawing

double Object::GetPosition(int axis)
{
    // Axes are 0 to 2; any other axis, or no pose, reads as 0.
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

void Object::DrawOrtho() {}

int Object::DrawHighRes(int pass, Window3D* window)
{
    // Draws through DrawLowRes until a pass counts as the last, 2 or the dominant eye. Earlier
    // passes leave the flag at 0, so the next one draws too; ResetHighRes starts this over.
    if (!highResDone) {
        DrawLowRes(0.0f, window);
        if (pass == 2 || pass == ToglWindow::dominantEye) highResDone = 1;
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

void Object::ShowInfo(unsigned*, int) {}

void Object::Idle(double) {}

int Object::pickAction(unsigned short, InputInfo*, unsigned*, int)
{
    return 0;
}

void Object::renderPickableObject(Window3D*) {}

void Object::PostMenu(int) {}

PosableStateBase* Object::getSelectedPose()
{
    return nullptr;
}

// Shares the texture with the caller. A null one brings back the common default, as UpdateTexture
// then falls through to it.
void Object::SetCustomTexture(boost::shared_ptr<TextureMap>& texture)
{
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

// Callers compare the result with invalidHeight before using it, here and in GetHeightNear.
float Object::GetHeightAt(double, double, double*, unsigned char)
{
    return invalidHeight;
}

float Object::GetHeightNear(double, double, float, int)
{
    return invalidHeight;
}

// Sets a mark only; nothing is released here.
void Object::Unload()
{
    garbage = 1;
}

std::string Object::GetHUDString()
{
    kyrx::Point<double> p = posable ? posable->getPosition(PoseMask::CurrentPosition)
                                    : kyrx::Point<double>();
    return formatC("E%.1f, N%.1f   Depth: %.1f", p[0], p[1], p[2]);
}

void Object::HandlePacket(Packet&) {}

void Object::UpdateTexture(boost::shared_ptr<TextureMap>&) {}

void Object::UpdateTexture()
{
    // The custom texture comes first, then the common default, whose inner pointer may still be
    // null when passed on. GetCurrentTexture keeps the same order.
    if (customTexture) UpdateTexture(customTexture);
    else if (defaulttextureptr) UpdateTexture(*defaulttextureptr);
}

boost::shared_ptr<TextureMap> Object::GetCurrentTexture() const
{
    if (customTexture) return customTexture;
    return defaulttextureptr ? *defaulttextureptr : boost::shared_ptr<TextureMap>();
}

void Object::drawObjectExtras(float, Window3D*) {}
