// The vehicle, instrument and platform object: its keyword file and scene
// XML, the replay of Remus navigation files as the clock's real-time
// source, its wake, Tcl words and information lines.
#include "objects/vehicles/Vip.h"

#include "engine/clock/SceneClock.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "utilities/AttributeTable.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/XmlElement.h"
#include "engine/scene/SceneFile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

// processField receives these words as numbers and writeTo turns numbers back into words, so their
// order has to agree with the constants such as NAME, VEHICLE and TORPEDO.
const char* const Vip::VipNames[] = {"PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY", "DEGRADATION",
                                     "ON", "OFF", "NAME", "SPEED", "VEHICLE", "INSTRUMENT", "PLATFORM",
                                     "OPEN_SPACE_FRAME", "CUSTOM_SPACE_FRAME", "TORPEDO", "SOLAR_AUV", "CRAWLER",
                                     "MOORING", "ABE", ""};

namespace {

void objectChanged()
{
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

// The clock follows the source in real time.
void driveClock(RTSource* source)
{
    // Without a current clock nothing happens. The source is set before the clock is switched over
    // to it.
    if (SceneClock* clock = SceneClock::current()) {
        clock->setRTsource(source);
        clock->useRT();
    }
}

} // namespace

// lastRecordTime starts at minus infinity so that the first record passes the order test in
// replayLine whatever its time. The starting class and sub-class give writeTo two valid words even
// if no file was read.
Vip::Vip()
    : ObjectCollection(0, 1), tail(60, 0.1f), vehicleClass(VEHICLE), vehicleSubclass(TORPEDO), dslObject(nullptr),
      width(0), height(0), length(0), dataType(0), lastRecordTime(-INFINITY), lineNumber(0)
{
    posable = new ObjectPoseState(this, "", OrientationInfo::YawPitchRoll);
    label = "AUV";
    SetTypeAndVersion("VIP", 1, 0);
    SetKeywordTable(VipNames);
}

Vip::~Vip() = default;

void Vip::registerType() { ObjectType<Vip>::registerAs("Vip", "vip", defaultContextMenu); }

ObjectRegistrationEntry* Vip::getRegistrationEntry() { return ObjectType<Vip>::entry(); }

// ---------------------------------------------------------------- keyword file

int Vip::readFrom(std::FILE* file) { return Object::readFrom(file); }

int Vip::processField(int keyword, char** fields)
{
    switch (keyword) {
    case NAME:
        if (getNumFields() > 1) SetLabel(fields[1]);
        return 0;
    case SPEED:
        // The keyword is accepted but its value is dropped; without this case it would go to the
        // base class.
        return 0;
    case VEHICLE:
    case INSTRUMENT:
    case PLATFORM:
        // "PLATFORM MOORING" sets both class and sub-class. "PLATFORM" alone, or with a word the
        // lookup does not find, changes the class and keeps the sub-class.
        vehicleClass = keyword;
        if (getNumFields() > 1) {
            const int sub = Lookup(fields[1], 1, 0);
            if (sub >= 0) vehicleSubclass = sub;
        }
        return 0;
    default:
        return Object::processField(keyword, fields);
    }
}

int Vip::writeTo(std::FILE* file)
{
    if (!file) return 1;
    // Class and sub-class go on one line, class first, which is the form processField takes apart.
    std::fprintf(file, "%s %s\n", Persistence::Keyword(vehicleClass), Persistence::Keyword(vehicleSubclass));
    std::fprintf(file, "NAME \"%s\"\n", GetLabel().c_str());
    return Object::writeTo(file);
}

// ---------------------------------------------------------------- scene XML

Object* Vip::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    // The base class reads its part first and may refuse the element, which ends the load with
    // null. A null node is no failure: the object comes back without any of the attributes below.
    if (!Object::LoadXML(node, dir, file)) return nullptr;
    if (!node) return this;
    typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;
    using A = const XmlAttribute&;
    static const AttributeTable<Vip, XmlAttribute> attributes{
        {"DSL", [](Vip& v, A a) { v.dslName = a.Value(); }},
        {"width", [](Vip& v, A a) { v.width = a.Value<float>(); }},
        {"height", [](Vip& v, A a) { v.height = a.Value<float>(); }},
        {"length", [](Vip& v, A a) { v.length = a.Value<float>(); }},
        {"datafile", [](Vip& v, A a) { v.dataFile = a.Value(); }},
        {"datatype",
         [](Vip& v, A a) {
             // Any other type leaves dataType as it is. With its starting value of 0 the data file
             // is opened, but it neither drives the clock nor gets replayed.
             if (a.Value() == "Remus") v.dataType = 1;
         }},
    };
    for (XmlAttribute a = node.GetFirstAttribute(); a; ++a) {
        // Each attribute has its own try, so one bad number does not stop the others from being
        // read. The conversion throws before the assignment, so the member keeps its old value.
        try {
            attributes.read(*this, a.Name(), a);
        } catch (const std::exception&) {
            reportWarning("Vip: " + a.Name() + "=\"" + a.Value() + "\" is not a number");
        }
    }
    if (XmlNode first = node.GetFirstNode()) ObjectCollection::LoadXML(first, dir, file);
    // The file is opened only after the loop, because "datatype" may stand after "datafile" in the
    // element and decides what happens here.
    if (!dataFile.empty()) {
        const boost::filesystem::path path = SceneFile::ResolvePart(dir, dataFile.string());
        // The vehicle keeps the name of the file it replays.
        dataFile = path;
        // A named pipe is opened without waiting for its writer. Lines are
        // read into a buffer of 2048 bytes.
        dataStream = std::make_unique<kyrx::StreamFileReader>(2046);
        lineNumber = 0;
        // A reader that failed to open is dropped at once, since Idle takes its presence to mean
        // that there are lines to replay.
        if (!dataStream->Open(path)) {
            dataStream.reset();
            reportError("Vip: error opening datafile: " + path.string());
        } else if (dataType == 1) {
            driveClock(this);
            setGeographic(1);
        }
    }
    return this;
}

bool Vip::SaveXMLbyFile() const
{
    // The keyword file has no place for the sizes, the DSL name, the data file or children, so a
    // reference to that file is enough only while all of these are unset.
    return ObjectCollection::SaveXMLbyFile() && width == 0 && height == 0 && length == 0 && dslName.empty() &&
        dataFile.empty() && IsEmpty();
}

void Vip::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    ObjectCollection::SaveXMLattributes(element, dir);
    // A new vehicle is called "AUV": one without a label says so.
    if (GetLabel().empty()) element.set("label", "");
    if (!dslName.empty()) element.set("DSL", dslName);
    element.set("width", width);
    element.set("height", height);
    element.set("length", length);
    if (!dataFile.empty()) element.set("datafile", SceneFile::SavedName(dir, dataFile).string());
    if (dataType == 1) element.set("datatype", "Remus");
    SaveXMLChildren(element, dir);
}

// ---------------------------------------------------------------- replay

bool Vip::parseRemus(const char* line, double& depth, double& time, double& latitude, double& longitude)
{
    // A null line is a normal case: replayLine passes one for an overlong line. A record needs
    // seven converted values; its second number is read past and does not count. The results may
    // be partly written when this returns false, so they must not be used then.
    if (!line) return false;
    CLocaleScope scope;
    int hours = 0, minutes = 0, day = 0;
    float seconds = 0;
    // Hours and minutes are decimal: "08" is eight, not a bad octal number.
    if (std::sscanf(line, "%lf, %*f, %d:%d:%f, %d, %lf, %lf,", &depth, &hours, &minutes, &seconds, &day, &latitude,
                    &longitude) != 7)
        return false;
    // The limit of 360 admits longitudes counted from -180 to 180 as well as from 0 to 360.
    if (!std::isfinite(depth) || !std::isfinite(seconds) || std::fabs(latitude) > 90 || std::fabs(longitude) > 360)
        return false;
    // Day 2 at 08:30:15.5 gives 172800 + 28800 + 1800 + 15.5 = 203415.5 seconds.
    time = day * 86400.0 + hours * 3600.0 + minutes * 60.0 + seconds;
    return true;
}

void Vip::replayLine()
{
    char* buffer = nullptr;
    std::size_t n = 0;
    // Takes at most one line per call. A line becomes a position only after it has been parsed,
    // found not to go back in time and projected into the scene; failing any of these leaves the
    // vehicle where it was.
    const kyrx::StreamFileReader::Result got = dataStream->NextOrLast(buffer, n);
    // Dropping the reader ends the replay, because Idle calls this method only while there is one.
    if (got == kyrx::StreamFileReader::End) {
        dataStream.reset();
        return;
    }
    // A pipe whose next line has not come whole, and the pieces of an
    // overlong line, hold no record.
    if (got == kyrx::StreamFileReader::Waiting || got == kyrx::StreamFileReader::Passing) return;
    // Counted after the returns above, so waiting for a pipe does not advance the number shown in
    // the warnings.
    ++lineNumber;
    // A null buffer makes parseRemus refuse the line and also keeps it from passing as blank
    // below, so an overlong line is reported.
    if (got == kyrx::StreamFileReader::LongLine) buffer = nullptr;
    double depth = 0, t = 0, latitude = 0, longitude = 0;
    if (!parseRemus(buffer, depth, t, latitude, longitude)) {
        // Blank lines are skipped without a warning. The cast in the loop is needed because
        // isspace is undefined for negative char values.
        bool blank = buffer != nullptr;
        for (const char* c = buffer; blank && *c; ++c) blank = std::isspace(static_cast<unsigned char>(*c));
        if (!blank)
            replayFaults.report("format", Severity::Warning,
                                "Vip: " + dataFile.string() + " line " + std::to_string(lineNumber) +
                                    " is not a navigation record; such lines are skipped");
        return;
    }
    // Records with the same time as the last one are still taken; only earlier ones are skipped.
    if (t < lastRecordTime) {
        replayFaults.report("order", Severity::Warning,
                            "Vip: " + dataFile.string() + " line " + std::to_string(lineNumber) +
                                " goes back in time; such records are skipped");
        return;
    }
    autoProjection(longitude, latitude);
    // The projection is made once and then kept. Until both spatial references are known, each
    // record tries again and is dropped for want of a position.
    if (!projection) {
        kyrx::ogr::SpatialReference scene;
        if (Scene3D::mainScene) scene = Scene3D::mainScene->getSpatialReference();
        if (spatialReference && scene) projection = kyrx::geo::Projection(spatialReference, scene);
    }
    const kyrx::Point<double> p = projection ? projection(latitude, longitude, 0) : kyrx::Point<double>::Invalid();
    if (!p.IsValid()) return;
    // Set only now, so a record that could not be projected does not count in the order test for
    // later ones.
    lastRecordTime = t;
    // Depth counts downwards and z upwards: a depth of 12.5 becomes z = -12.5.
    SetPosition(p[0], p[1], -depth, t, -1);
    // The record's time widens the vehicle's own box, and the parent's box is marked stale because
    // it was worked out without it.
    bbox.expandTime(t);
    if (parent) parent->setBBoxStale();
    objectChanged();
}

void Vip::Idle(double t)
{
    if (dataStream && dataType == 1) replayLine();
    // The named object may be loaded later than the vehicle, so it is looked up on each idle call
    // until it is found. After that dslObject is set and the clock is not switched again.
    if (!dslObject && !dslName.empty() && Scene3D::mainScene) {
        dslObject = Scene3D::mainScene->GetObjectPtr(dslName);
        if (dslObject) {
            driveClock(this);
            // From now on the vehicle no longer turns along its track.
            setAlongTrack(false);
        }
    }
    ObjectCollection::Idle(t);
}

void Vip::PoseChanged(PosableStateBase* pose, long mask)
{
    // The point is taken from the vehicle's own pose, not from the argument, and only for a change
    // of position.
    if ((mask & PoseMask::Position) && posable) tail.newPosition(posable->getPosition(PoseMask::CurrentPosition));
    ObjectCollection::PoseChanged(pose, mask);
}

// ---------------------------------------------------------------- Tcl and information

namespace {

int truncateTail(Vip& v, const CommandWords& w)
{
    v.getTail().truncateTailAt(w.integer(1));
    objectChanged();
    return TCL_OK;
}

const CommandTable<Vip>& vipWords()
{
    // Built on first use, so it does not depend on the order in which the program's static objects
    // are set up.
    static const CommandTable<Vip> words{{"truncateTail", 1, -1, "usage: truncateTail <index>", truncateTail}};
    return words;
}

// The value itself is not read: initialising it enrols the words at program start. The function is
// passed rather than the table.
[[maybe_unused]] const bool vipWordsListed = enrolWords("Vip", &vipWords);

} // namespace

int Vip::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The vehicle's own words come first; code is meaningful only when run reports that it handled
    // the command.
    if (vipWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

int Vip::list(Tcl_Interp* interp)
{
    // Tcl_AppendResult takes a variable number of strings and stops at a null pointer; the cast is
    // needed so that a pointer is passed and not an integer.
    Tcl_AppendResult(interp, vipWords().list().c_str(), (char*)nullptr);
    return Object::list(interp);
}

void Vip::ShowInfo(unsigned* names, int count)
{
    Object::ShowInfo(names, count);
    Scene3D* scene = Scene3D::mainScene;
    if (!scene) return;
    ObjectRegistrationEntry* entry = getRegistrationEntry();
    const kyrx::Point<double> p =
        posable ? posable->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>(0, 0, 0);
    scene->appendInfo("Type:\t" + (entry ? entry->className : std::string()) + "\n", false);
    scene->appendInfo("Name:\t" + GetLabel() + "\n", false);
    scene->appendInfo(std::string("Class:     ") + Persistence::Keyword(vehicleClass) + "\n", false);
    scene->appendInfo(std::string("Sub-class: ") + Persistence::Keyword(vehicleSubclass) + "\n", false);
    // North is y and east is x in the scene, and depth is z with its sign turned back. The
    // brackets are escaped because Tcl reads a bare [N] as a command.
    scene->appendInfo(formatC("Pos: \\[N\\] %11.1f m\n", p[1]), false);
    scene->appendInfo(formatC("     \\[E\\] %11.1f m\n", p[0]), false);
    scene->appendInfo(formatC("     \\[Depth\\] %7.1f m\n", -p[2]), false);
    scene->appendInfo("File: " + (GetFilename().empty() ? std::string("<none>") : GetFilename().string()) + "\n",
                      false);
    scene->appendInfo("--------------------\n", false);
}
