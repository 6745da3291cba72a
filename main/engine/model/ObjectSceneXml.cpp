// The scene-file part of every object: the common attributes of an Object
// element, read and written.
#include "engine/model/ObjectSceneXml.h"

#include "engine/model/MarkerDisc.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectHistory.h"
#include "engine/model/ObjectKeywords.h"
#include "engine/model/ObjectScene.h"
#include "engine/model/ObjectViews.h"
#include "engine/model/SceneFilePaths.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/clock/SceneClock.h"
#include "engine/texture/TextureMap.h"
#include "utilities/EngineContext.h"
#include "utilities/MarkupText.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include "kyrx/FromText.h"
#include "kyrx/IsTrue.h"

#include <boost/filesystem/operations.hpp>
#include <ogr_spatialref.h>

#include <cmath>
#include <locale>
#include <sstream>

namespace {

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

// Reads n numbers separated by white space; false (and a message) when the
// text does not hold them.
template <class T>
bool readNumbers(const XmlAttribute& attribute, T* values, int n)
{
    std::istringstream in(attribute.Value());
    // The classic locale keeps the point as the decimal sign, whatever locale the program runs
    // under.
    in.imbue(std::locale::classic());
    // Numbers are gathered here first, so the caller's array stays as it was when one is missing:
    // "1 2" with n = 3 fails at the third and changes nothing. The array holds four, so n must not
    // exceed 4.
    T read[4];
    for (int i = 0; i < n; ++i) {
        if (!(in >> read[i])) {
            ReportLine(Severity::Warning) << "Attribute " << attribute.Name() << "=\"" << attribute.Value() << "\" needs " << n
                                          << (n == 1 ? " number" : " numbers") << "; ignored";
            return false;
        }
    }
    std::string rest;
    // Text left over is refused only when a single number was wanted. With n = 3, "1 2 3 4" is
    // accepted as 1, 2 and 3.
    if (n == 1 && (in >> rest)) {
        ReportLine(Severity::Warning) << "Attribute " << attribute.Name() << "=\"" << attribute.Value()
                                      << "\" is not a number; ignored";
        return false;
    }
    for (int i = 0; i < n; ++i) values[i] = read[i];
    return true;
}

// Reads up to three numbers into the colour; the ones the text leaves out
// keep their values.
void readColour(const XmlAttribute& attribute, float* colour)
{
    std::istringstream in(attribute.Value());
    in.imbue(std::locale::classic());
    for (int i = 0; i < 3; ++i) {
        // Extraction goes through a local because a failed one may store zero in its target. With
        // a colour of 1 1 1, the text "0.5 0.2" gives 0.5 0.2 1.
        float value;
        if (!(in >> value)) return;
        colour[i] = value;
    }
}

// A whole-text number; false (and a message) when the text is not one.
template <class T>
bool readNumber(const XmlAttribute& attribute, T& value)
{
    try {
        // The assignment happens only when the conversion does not throw, so a bad text leaves the
        // caller's value alone.
        value = kyrx::FromText<T>(attribute.Value());
        return true;
    } catch (const std::exception&) {
        ReportLine(Severity::Warning) << "Attribute " << attribute.Name() << "=\"" << attribute.Value() << "\" is not "
                                      << kyrx::NumberKind<T>() << "; ignored";
        return false;
    }
}

// The attribute's truth word into a 0 or 1 flag (a word that is neither
// true nor false reads as false, with a message); false when it is absent.
template <class F>
bool readFlag(const XmlAttribute& attribute, F& flag)
{
    // An absent attribute leaves the flag untouched; a present one answers true even when its word
    // is false, so the result tells "given", not "on".
    if (!attribute) return false;
    flag = attribute.AsksFor() ? 1 : 0;
    return true;
}

// Finds an existing collection by its address. Null for an empty address, a failed lookup or
// something that is not a collection, which lets read() try the text as a path instead.
ObjectCollection* collectionAt(const std::string& address)
{
    Addressable* found = nullptr;
    PosableStateBase* pose = nullptr;
    if (address.empty() || PosableStateBase::findPosable(address, found, pose, 0, nullptr) != 0 || !found)
        return nullptr;
    // The lookup may name the thing found without giving its pose; then the thing itself is tried
    // as one, since the collection is reached through the pose's user.
    if (!pose) pose = dynamic_cast<PosableStateBase*>(found);
    if (!pose) return nullptr;
    return dynamic_cast<ObjectCollection*>(pose->getUser());
}

// The scene clock follows the object's samples.
void adoptAsRealTimeSource(Object* object)
{
    // Without a current clock the request is dropped; it is not remembered for a clock made later.
    SceneClock* clock = SceneClock::current();
    if (!clock) return;
    clock->setRTsource(object);
    clock->useRT();
}

// The main window's view follows the object.
void lockMainViewTo(Object* object)
{
    ObjectViews& views = ObjectViews::installed();
    views.lockViewTo(views.window3D(engineContext.mainWindow), object);
    Object::setFrameOfReference(object);
}

} // namespace

// Attributes are applied in the order of this code, not in the order the element lists them, and
// some steps rely on it: the parent is set before the priority is inherited, and click is handled
// before press. An absent attribute mostly leaves the object's setting alone. A null node changes
// nothing.
Object* ObjectSceneXml::read(Object::XmlNode node, const boost::filesystem::path& dir)
{
    if (!node) return &object;
    XmlAttribute a;
    // Only the name is kept here, as pending; the texture itself is not looked up. An empty name
    // withdraws a pending one, without making surroundings just to hold nothing.
    if ((a = node.GetFirstAttribute("texture"))) {
        if (!a.Value().empty())
            object.ensureSurroundings().pendingTextureName.reset(new std::string(a.Value()));
        else if (object.surroundings)
            object.surroundings->pendingTextureName.reset();
    }
    // Starts from the object's present state, and the switch goes through the object's own methods
    // instead of setting the flag directly.
    bool on = object.useTextures != 0;
    if ((a = node.GetFirstAttribute("usetexture")) && a.GetFlag(on)) {
        if (on)
            object.UseTextures();
        else
            object.DontUseTextures();
    }
    if (node.GetFirstAttribute("rt").AsksFor()) {
        adoptAsRealTimeSource(&object);
    }
    if ((a = node.GetFirstAttribute("parent"))) {
        ObjectCollection* collection = collectionAt(a.Value());
        // Else the nested collection of the dotted path below the root, made
        // when missing.
        if (!collection) collection = ObjectScene::installed().ensureCollectionPath(a.Value());
        // A collection whose address leads back to itself must not become its own parent.
        if (collection && collection != &object) object.setParent(collection);
    }
    if ((a = node.GetFirstAttribute("label"))) object.SetLabel(a.Value());
    // Has no value until readNumber() succeeds, so it is used only behind that test.
    int zone;
    if ((a = node.GetFirstAttribute("utm_zone")) && readNumber(a, zone)) {
        object.setUTMProjection(zone, true);
        // The text is kept as given, for writeAttributes() to write back unchanged.
        object.ensureSurroundings().givenUtmZone = a.Value();
    }
    if ((a = node.GetFirstAttribute("spatial_reference"))) {
        // The old reference is dropped before the new text is parsed, so an unusable text leaves
        // the object with no reference of its own, not with the previous one.
        object.spatialReference.reset();
        object.spatialReference.init();
        if (object.spatialReference.SetFromUserInput(a.Value()) != OGRERR_NONE) {
            ReportLine(Severity::Warning) << "Unusable spatial_reference \"" << a.Value() << "\"";
            object.spatialReference.reset();
        } else {
            // Recorded only after the text was accepted, so a saved scene does not repeat an
            // unusable one.
            object.ensureSurroundings().givenSpatialReference = a.Value();
            // The scene is offered the reference without force, so one it already has stays.
            // Asking present() first matters: with no main scene the offer is also answered false,
            // and the object would report a difference from a scene that does not exist.
            if (ObjectScene::installed().present() &&
                !ObjectScene::installed().setSpatialReference(object.spatialReference.clone(), false))
                object.tellOwnReferenceUnlikeScene();
        }
    }
    double origin[3];
    if ((a = node.GetFirstAttribute("local_origin")) && readNumbers(a, origin, 3)) object.SetPosition(origin);
    // Heading, pitch and roll, as the pose words give them.
    double angles[3];
    if ((a = node.GetFirstAttribute("local_orientation")) && readNumbers(a, angles, 3) && object.posable) {
        OrientationInfo turned;
        // The attribute's order is heading, pitch, roll, but the axis holds pitch, heading, roll:
        // "90 10 5" becomes (10, 90, 5). turnedSince() swaps them back, so the two must change
        // together.
        turned.axis = kyrx::Point<double>(angles[1], angles[0], angles[2]);
        object.posable->setOrientation(turned, PoseMask::CurrentOrientation);
    }
    if (node.GetFirstAttribute("lockview").AsksFor()) lockMainViewTo(&object);
    if ((a = node.GetFirstAttribute("referable"))) readFlag(a, object.referable);
    short level;
    if ((a = node.GetFirstAttribute("transparency")) && readNumber(a, level)) object.transparencyLevel = level;
    if ((a = node.GetFirstAttribute("spheroid"))) {
        // Read into a local because the object may have no surroundings yet; they are made only
        // when the attribute is there.
        unsigned char spheroid = object.surroundings ? object.surroundings->spheroid : 0;
        if (readFlag(a, spheroid)) object.ensureSurroundings().spheroid = spheroid;
    }
    // Shared by the single-number attributes down to priority; each use follows a successful
    // readNumber(), so no value carries over from one to the next.
    float value;
    static const char* const axisNames[3] = {"spheroidx", "spheroidy", "spheroidz"};
    // Each axis is taken by itself, and also when the spheroid is off. writeAttributes() writes
    // the axes only while it is on.
    for (int i = 0; i < 3; ++i)
        if ((a = node.GetFirstAttribute(axisNames[i])) && readNumber(a, value))
            object.ensureSurroundings().spheroidAxes[i] = value;
    float colour[3];
    if ((a = node.GetFirstAttribute("spheroidcolor")) && readNumbers(a, colour, 3))
        for (int i = 0; i < 3; ++i) object.ensureSurroundings().spheroidColor[i] = colour[i];
    // The other path attributes count only when this one asks for the path; without it they are
    // not looked at and no history is made for them.
    if (node.GetFirstAttribute("path").AsksFor()) {
        ObjectHistory* path = object.ensureHistory();
        path->setVisible(true);
        // The two path colours share one value: what one leaves out, the
        // other keeps.
        float shared[3] = {1.0f, 1.0f, 1.0f};
        if ((a = node.GetFirstAttribute("pathColor"))) {
            readColour(a, shared);
            path->setColor(shared);
        }
        if ((a = node.GetFirstAttribute("pathHighLightColor"))) {
            readColour(a, shared);
            path->setHighlightColor(shared);
        }
        double t;
        if ((a = node.GetFirstAttribute("pathStartOffset")) && readNumber(a, t)) path->setStartShow(t);
        if ((a = node.GetFirstAttribute("pathEndOffset")) && readNumber(a, t)) path->setEndShow(t);
        if ((a = node.GetFirstAttribute("pathStartHighlight")) && readNumber(a, t)) path->setStartHighlight(t);
        if ((a = node.GetFirstAttribute("pathEndHighlight")) && readNumber(a, t)) path->setEndHighlight(t);
    }
    double pixels;
    if ((a = node.GetFirstAttribute("minimumPixelsPerMeter")) && readNumber(a, pixels) && object.posable)
        object.posable->setMinimumPixelsPerMeter(pixels);
    if ((a = node.GetFirstAttribute("acoustic_signature"))) {
        // A positive number is the disc's radius; the true words give the
        // default radius.
        float radius = 0.0f;
        try {
            // The number is tried before the truth words, so "1" is a radius of 1 and not a
            // request for the default of 1000.
            radius = kyrx::FromText<float>(a.Value());
        } catch (const std::exception&) {
            // Text that is no number is read quietly: it was meant as one.
            radius = kyrx::IsTrue(a.Value()) ? 1000.0f : 0.0f;
        }
        // Zero, negative, infinite and not-a-number radii make no disc and leave one that is
        // already there.
        if (radius > 0.0f && std::isfinite(radius)) {
            ObjectSurroundings& around = object.ensureSurroundings();
            around.acousticDisc.reset(new MarkerDisc(20, radius));
            // The radius is kept beside the disc because it is what writeAttributes() writes back.
            around.acousticRadius = radius;
        }
    }
    if ((a = node.GetFirstAttribute("visible"))) readFlag(a, object.visible);
    // Click (1) and press (2) exclude each other: turning one on makes the object ignore the
    // other. The press block runs second, so when an element sets both to true the last calls are
    // respondTo(2) and ignore(1). An absent attribute makes no calls.
    if ((a = node.GetFirstAttribute("respondToClick")) && readFlag(a, object.respondToClick)) {
        if (object.respondToClick) {
            object.respondTo(1);
            object.ignore(2);
        } else {
            object.ignore(1);
        }
    }
    if ((a = node.GetFirstAttribute("respondToPress")) && readFlag(a, object.respondToPress)) {
        if (object.respondToPress) {
            object.respondTo(2);
            object.ignore(1);
        } else {
            object.ignore(2);
        }
    }
    // The value 32 is switched on its own and leaves 1 and 2 as they are.
    if ((a = node.GetFirstAttribute("respondToPress2")) && readFlag(a, object.respondToPress2)) {
        if (object.respondToPress2)
            object.respondTo(32);
        else
            object.ignore(32);
    }
    if ((a = node.GetFirstAttribute("wireframe"))) readFlag(a, object.wireframe);
    if ((a = node.GetFirstAttribute("hud"))) readFlag(a, object.hud);
    if ((a = node.GetFirstAttribute("isEditable"))) readFlag(a, object.editable);
    int mode;
    if ((a = node.GetFirstAttribute("clutMode")) && readNumber(a, mode)) object.clutMode = mode;
    // A word that the object's table does not know leaves the setting.
    if ((a = node.GetFirstAttribute("degradation")) && object.GetKeywordTable()) {
        // A negative result means the word was not found.
        const int found = object.Lookup(a.Value().c_str(), 1, 1);
        if (found >= 0) object.degradation = found;
    }
    if ((a = node.GetFirstAttribute("preshowtime")) && readNumber(a, value))
        object.ensureSurroundings().preShowTime = value;
    if ((a = node.GetFirstAttribute("postshowtime")) && readNumber(a, value))
        object.ensureSurroundings().postShowTime = value;
    if ((a = node.GetFirstAttribute("priority")) && readNumber(a, value)) object.priority = value;
    // Zero stands for "not given", so an explicit priority of 0 also takes the parent's. With a
    // parent at 2.5, an object left at 0 gets 2.5, and a later save writes that as the object's
    // own. This needs the parent set above.
    if (object.parent && object.priority == 0.0f) object.priority = object.parent->getPriority();
    // Files are queued in the order of the elements. The same resolved paths are recorded for
    // writeAttributes(), and since both lists are only added to, reading an element twice would
    // enter its files twice.
    for (Object::XmlNode file = node.GetFirstNode("File"); file; file.Next("File")) {
        const boost::filesystem::path replay = SceneFilePaths::Resolve(dir, file.Value());
        object.ensureFeed().queueReplayFile(replay);
        object.ensureSurroundings().givenReplayFiles.push_back(replay);
    }
    return &object;
}

// Repeats the origin step of read() without its message, so that bad text is reported once. Any
// failure leaves the object where it is.
void ObjectSceneXml::placeAtGivenOrigin(Object::XmlNode node)
{
    const XmlAttribute a = node ? node.GetFirstAttribute("local_origin") : XmlAttribute();
    // A null node or an absent attribute becomes empty text, from which no number can be read, so
    // both end in no move.
    std::istringstream in(a ? a.Value() : std::string());
    in.imbue(std::locale::classic());
    double origin[3];
    // The common reader has said so where the three numbers are not there.
    if (in >> origin[0] >> origin[1] >> origin[2]) object.SetPosition(origin);
}

namespace {

// Compares exactly, without tolerance: the smallest change of an angle counts as a turn. The type
// takes part too, so equal numbers of different types are different.
bool sameOrientation(const OrientationInfo& a, const OrientationInfo& b)
{
    return a.type == b.type && a.magnitude == b.magnitude && a.axis[0] == b.axis[0] && a.axis[1] == b.axis[1] &&
        a.axis[2] == b.axis[2];
}

} // namespace

void ObjectSceneXml::keepOwnOrientation()
{
    // An object without a pose has no orientation to keep, and takes the branch that clears the
    // stored one.
    const OrientationInfo* now = object.posable ? object.posable->getOrientation(PoseMask::CurrentOrientation) : nullptr;
    // Only an orientation unlike a default one is stored, as a copy; none stored means the
    // default. turnedSince() relies on that reading, and plain objects need no surroundings for
    // it.
    if (now && !sameOrientation(*now, OrientationInfo()))
        object.ensureSurroundings().ownOrientation.reset(new OrientationInfo(*now));
    else if (object.surroundings)
        object.surroundings->ownOrientation.reset();
}

// Fills the angles only when it answers true; on false the caller's array is untouched.
bool ObjectSceneXml::turnedSince(double (&headingPitchRoll)[3]) const
{
    const OrientationInfo* now = object.posable ? object.posable->getOrientation(PoseMask::CurrentOrientation) : nullptr;
    // Other types of orientation cannot be written as heading, pitch and roll, so they count as
    // not turned and are not saved.
    if (!now || now->type != OrientationInfo::YawPitchRoll) return false;
    const OrientationInfo* own = object.getSurroundings().ownOrientation.get();
    if (sameOrientation(*now, own ? *own : OrientationInfo())) return false;
    // Undoes the swap made by read(): an axis of (10, 90, 5) comes out as 90, 10, 5.
    headingPitchRoll[0] = now->axis[1];
    headingPitchRoll[1] = now->axis[0];
    headingPitchRoll[2] = now->axis[2];
    return true;
}

namespace {

// One list for all objects, made on first use. writeElement() adds to it and takeUnwritten()
// empties it.
std::vector<std::string>& unwrittenXML()
{
    static std::vector<std::string> names;
    return names;
}

} // namespace

void ObjectSceneXml::write(std::FILE* file, const boost::filesystem::path& dir)
{
    if (!file) return;
    // The holder only collects what the object adds and is not written itself, so the file gets
    // its children, however many there are, and nothing when the object added none.
    XmlElement holder("KY");
    object.SaveXMLelement(holder, dir);
    for (const XmlElement& element : holder.children()) element.write(file);
}

bool ObjectSceneXml::writeElement(XmlElement& parent, const boost::filesystem::path& dir)
{
    // True keeps an object that is leaving from being taken for a failed save.
    if (object.isGoing()) return true;
    ObjectRegistrationEntry* entry = object.getRegistrationEntry();
    std::string refusal = object.SaveXMLrefusal();
    const bool byFile = object.SaveXMLbyFile();
    // The object's own reason comes first. An object saved by its file needs no registered type,
    // but one saved by type does, since the class name is what its type attribute carries.
    if (refusal.empty() && !byFile && !(entry && !entry->className.empty()))
        refusal = "its type is not registered";
    if (!refusal.empty()) {
        // The entry may be null here, as an unregistered type is one of the ways to be refused.
        const std::string type = entry ? entry->className : std::string("no type");
        unwrittenXML().push_back(object.label + " (" + type + "): " + refusal);
        return false;
    }
    // Added only after the refusals are settled, so a refused object leaves no empty element in
    // the parent.
    XmlElement& element = parent.add("Object");
    if (byFile) {
        // The file brings the object back; the element reader gives such an
        // object the common attributes only. Its origin is always written:
        // the file may place the object elsewhere than it now stands.
        element.set("filename", SceneFilePaths::SavedName(dir, object.filename).string());
        writeOrigin(element);
        writeOrientation(element);
        writeAttributes(element, dir);
        // As do the layers of its file that were shown or hidden since.
        if (ObjectCollection* collection = dynamic_cast<ObjectCollection*>(&object)) collection->writeLayersShown(element);
        return true;
    }
    // The entry cannot be null here: without one the object was either refused or saved by its
    // file above.
    element.set("type", entry->className);
    if (object.posable) {
        const kyrx::Point<double> at = object.GetPosition();
        // A new object of a type is taken to stand at the origin, so only another place is
        // written. A type whose data place it elsewhere can call writeOrigin() to have 0 0 0
        // written as well.
        if (at[0] != 0 || at[1] != 0 || at[2] != 0) element.setNumbers("local_origin", {at[0], at[1], at[2]});
    }
    writeOrientation(element);
    // Comes last, so the type's own attributes are added to an element that already has its place
    // and turn.
    object.SaveXMLattributes(element, dir);
    return true;
}

void ObjectSceneXml::writeOrigin(XmlElement& element) const
{
    // An origin already set is kept, which lets a type call this after writeElement() has written
    // one.
    if (!object.posable || element.has("local_origin")) return;
    const kyrx::Point<double> at = object.GetPosition();
    element.setNumbers("local_origin", {at[0], at[1], at[2]});
}

void ObjectSceneXml::writeOrientation(XmlElement& element) const
{
    double angles[3];
    if (turnedSince(angles)) element.setNumbers("local_orientation", angles, 3);
}

// Writes mostly what differs from the usual values, so a missing attribute means the usual one. A
// change to a default here or in a new object therefore changes how saved scenes read back.
void ObjectSceneXml::writeAttributes(XmlElement& element, const boost::filesystem::path& dir) const
{
    if (!object.label.empty()) element.set("label", object.label);
    // The texture the object draws with, or the one a scene file named that
    // it is still to take.
    if (object.customTexture)
        element.set("texture", object.customTexture->GetLabel());
    else if (object.getSurroundings().hasPendingTexture())
        element.set("texture", object.getSurroundings().getPendingTextureName());
    // A collection's own level is -1 from the start.
    const short usualLevel = dynamic_cast<const ObjectCollection*>(&object) ? -1 : 0;
    // The level is widened to int so that it is written as a number.
    if (object.transparencyLevel != usualLevel) element.set("transparency", static_cast<int>(object.transparencyLevel));
    // The flags of the attribute panel, where they differ from a new
    // object's of the type.
    const Object::StartingFlags start = object.startingFlags();
    // Both sides are reduced to true or false before comparing, as a flag may hold any non-zero
    // value. A flag that starts on and was turned off is written as false.
    if ((object.visible != 0) != (start.visible != 0)) element.setFlag("visible", object.visible != 0);
    if (object.referable) element.setFlag("referable", true);
    if ((object.wireframe != 0) != (start.wireframe != 0)) element.setFlag("wireframe", object.wireframe != 0);
    if (object.hud) element.setFlag("hud", true);
    if ((object.editable != 0) != (start.editable != 0)) element.setFlag("isEditable", object.editable != 0);
    if (object.clutMode != 1) element.set("clutMode", object.clutMode);
    if (!object.useTextures) element.setFlag("usetexture", false);
    // Click is written only when off and the press flags only when on, so silence means click on
    // and presses off.
    if (!object.respondToClick) element.setFlag("respondToClick", false);
    if (object.respondToPress) element.setFlag("respondToPress", true);
    if (object.respondToPress2) element.setFlag("respondToPress2", true);
    if (object.degradation != ObjectKeywords::On && object.GetKeywordTable())
        if (const char* word = object.Keyword(object.degradation)) element.set("degradation", word);
    // The axes and colour go with the flag; those of a spheroid that is off are not saved.
    if (object.surroundings && object.surroundings->spheroid) {
        element.setFlag("spheroid", true);
        element.set("spheroidx", object.surroundings->spheroidAxes[0]);
        element.set("spheroidy", object.surroundings->spheroidAxes[1]);
        element.set("spheroidz", object.surroundings->spheroidAxes[2]);
        element.setNumbers("spheroidcolor", object.surroundings->spheroidColor, 3);
    }
    // Always a number, even when the disc came from a truth word: the default is written as 1000,
    // which read() takes as the same radius.
    if (object.surroundings && object.surroundings->acousticDisc && object.surroundings->acousticRadius > 0)
        element.set("acoustic_signature", object.surroundings->acousticRadius);
    const ObjectSurroundings& around = object.getSurroundings();
    if (around.preShowTime != ObjectSurroundings::defaultShowTime) element.set("preshowtime", around.preShowTime);
    if (around.postShowTime != ObjectSurroundings::defaultShowTime) element.set("postshowtime", around.postShowTime);
    if (object.priority != 0.0f) element.set("priority", object.priority);
    // The texts as the scene file gave them are written, not ones derived from the object's
    // present reference.
    if (!around.givenUtmZone.empty()) element.set("utm_zone", around.givenUtmZone);
    if (!around.givenSpatialReference.empty()) element.set("spatial_reference", around.givenSpatialReference);
    if (object.posable && object.posable->getMinimumPixelsPerMeter() != 0.0)
        element.set("minimumPixelsPerMeter", object.posable->getMinimumPixelsPerMeter());
    // The path drawn along the history, with its colours and its part shown
    // and highlighted.
    if (const ObjectHistory* path = object.getHistory()) {
        // A history that exists but is not shown writes nothing, so its colours and offsets are
        // not saved.
        if (path->isVisible()) {
            element.setFlag("path", true);
            const float color[3] = {path->getColor()[0], path->getColor()[1], path->getColor()[2]};
            const float highlight[3] = {path->getHighlightColor()[0], path->getHighlightColor()[1],
                                        path->getHighlightColor()[2]};
            // Both colours are written with all three numbers, so on reading the highlight takes
            // nothing over from the path colour.
            element.setNumbers("pathColor", color, 3);
            element.setNumbers("pathHighLightColor", highlight, 3);
            const std::pair<const char*, double> offsets[] = {{"pathStartOffset", path->getStartShow()},
                                                              {"pathEndOffset", path->getEndShow()},
                                                              {"pathStartHighlight", path->getStartHighlight()},
                                                              {"pathEndHighlight", path->getEndHighlight()}};
            for (const auto& offset : offsets)
                if (offset.second != 0.0) element.set(offset.first, offset.second);
        }
    }
    for (const boost::filesystem::path& replay : around.givenReplayFiles)
        element.add("File").setText(SceneFilePaths::SavedName(dir, replay).string());
}

std::vector<std::string> ObjectSceneXml::takeUnwritten()
{
    std::vector<std::string> names;
    // The swap hands over the names and empties the shared list in one step, so each refusal is
    // reported once.
    names.swap(unwrittenXML());
    return names;
}
