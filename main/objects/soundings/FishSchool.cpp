/*
 * Keeps the targets of a school in one list ordered by time and works out which of them a scene
 * time shows. They come from a netCDF file, a packet or a direct call, and are held as float
 * offsets from a base time and position that the file or the first target sets. Idle then moves
 * two indexes along the list, and the drawing shows the range from firstIndex up to, but without,
 * lastIndex. The index searches rely on ascending times: AddFish keeps that order, while the rows
 * of a file are taken as they stand.
 */
#include "objects/soundings/FishSchool.h"

#include "engine/clock/SceneClock.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectKeywords.h"
#include "engine/model/ObjectSceneXml.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneFile.h"
#include "kyrx/io/SonarPacket.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/TimeUnits.h"
#include "utilities/AttributeTable.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include "kyrx/FromText.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Without a mediator the change goes unannounced; the data has changed all the same.
void fireObjectChanged()
{
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

// A missing or malformed attribute leaves value as it was, because the assignment happens after
// the conversion has succeeded. LoadXML ignores the answer and so keeps its defaults.
template <class T>
bool numberAttribute(const Object::XmlNode& node, const char* name, T& value)
{
    auto attribute = node.GetFirstAttribute(name);
    if (!attribute) return false;
    try {
        value = kyrx::FromText<T>(attribute.Value());
        return true;
    } catch (const std::exception&) {
        reportWarning(std::string("FishSchool attribute ") + name + " is not a number: " + attribute.Value());
        return false;
    }
}

// A compressed file may hold more targets than its size in bytes; no real
// one a thousand times more.
const double maxTargetsPerByte = 1000.0 / sizeof(FishSchool::Fish);

} // namespace

FishSchool::FishSchool() : Object(true, 513) { init(); }

FishSchool::FishSchool(const boost::filesystem::path& file) : Object(true, 513)
{
    init();
    targetFile = file;
    initFishData();
}

FishSchool::~FishSchool() { releaseLists(); }

// Zeroes the list members without deleting display lists, so it belongs before any are reserved.
void FishSchool::init()
{
    targetFile.clear();
    fish.clear();
    firstIndex = lastIndex = 0;
    baseTime = 0;
    // The largest double stands for no time limit: SaveXMLattributes leaves it out and LoadXML
    // falls back on it.
    timeWindow = std::numeric_limits<double>::max();
    baseUtmZone = 0;
    baseEasting = baseNorthing = 0;
    lighting = true;
    colorFromClut = false;
    usePoly = false;
    baseSize = 1.0f;
    sizeScale = 0.0f;
    listBase = 0;
    listsToMake = true;
    listsToCompile = true;
    listIds.clear();
    extraFormat = 0;
    listsReserved = 0;
}

void FishSchool::registerType() { ObjectType<FishSchool>::registerAs("FishSchool", "fishschool", defaultContextMenu); }

ObjectRegistrationEntry* FishSchool::getRegistrationEntry() { return ObjectType<FishSchool>::entry(); }

int FishSchool::readFrom(std::FILE*) { return ObjectKeywords(*this).readSomething(); }

// Fills the school from targetFile. Another extension than ".nc" is passed over without a report;
// the failures below are reported.
void FishSchool::initFishData()
{
    if (targetFile.extension() != ".nc") return;
    kyrx::netcdf::File file(targetFile);
    if (!file.IsValid()) {
        reportError("Error opening netcdf file " + targetFile.string());
        return;
    }
    kyrx::netcdf::Dim count = file.GetDim("count"), target = file.GetDim("target");
    if (!count || !target || !file.GetDim("time") || !file.GetDim("position")) {
        reportError("Error finding dimensions in netcdf file.");
        return;
    }
    const long n = count.Size();
    lastIndex = 0;
    // Rows are copied byte for byte over Fish, so the row width in the file must equal the size of
    // the struct.
    if (target.Size() != static_cast<long>(sizeof(Fish))) {
        reportError("Target dimension (" + std::to_string(target.Size()) + ") does not match size of fish (" +
                    std::to_string(sizeof(Fish)) + ").");
        return;
    }
    boost::system::error_code ec;
    const double bytes = static_cast<double>(boost::filesystem::file_size(targetFile, ec));
    // The count comes from the file and sets the size of the allocation below, so it is held
    // against the file size first. At 1000 / 20 = 50 targets per byte, a file of 1,000 bytes may
    // claim up to 50,001.
    if (n < 0 || ec || static_cast<double>(n) > maxTargetsPerByte * bytes + 1) {
        reportError("Error loading fish from netcdf file.");
        return;
    }
    try {
        fish.assign(static_cast<std::size_t>(n), Fish{});
        // Read into locals first: if one of the variables fails and throws, the base values and
        // the position of the object stay unchanged.
        double base = 0, east = 0, north = 0;
        int zone = 0;
        if (n > 0) {
            kyrx::netcdf::Var targets = file.GetVar("targets");
            targets.SetCur(0, 0);
            targets.Get(reinterpret_cast<signed char*>(fish.data()), n, static_cast<long>(sizeof(Fish)));
        }
        // The base time counts in the unit from the date its units name
        // (seconds since 1970 without them).
        const kyrx::netcdf::Var baseVar = file.GetVar("baseTime");
        baseVar.Get(&base, 1);
        base = kyrx::netcdf::TimeUnits(baseVar).ToSeconds(base);
        file.GetVar("baseUtmZone").Get(&zone, 1);
        file.GetVar("baseUtmEasting").Get(&east, 1);
        file.GetVar("baseUtmNorthing").Get(&north, 1);
        baseTime = base;
        baseUtmZone = zone;
        baseEasting = east;
        baseNorthing = north;
        SetPosition(baseEasting, baseNorthing, 0);
        // The last row gives the end of the time range, which holds when the rows ascend in time.
        if (!fish.empty()) {
            bbox.start = baseTime;
            bbox.end = baseTime + fish.back().time;
        }
    } catch (const std::exception&) {
        // The list was sized before the reading, so a failure would otherwise leave zeroed or
        // partly read targets on show.
        fish.clear();
        reportError("Error loading fish from netcdf file.");
    }
}

Object* FishSchool::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    struct Read {
        const kyrx::xml::Base<rapidxml::xml_attribute<char>>& attribute;
        const XmlNode& node;
        const boost::filesystem::path& dir;
    };
    using R = const Read&;
    static const AttributeTable<FishSchool, Read> attributes{
        {"targetfile", [](FishSchool& f, R r) { f.targetFile = SceneFile::ResolvePart(r.dir, r.attribute.Value()); }},
        {"timewindow", [](FishSchool& f, R r) { numberAttribute(r.node, "timewindow", f.timeWindow); }},
        {"lighting", [](FishSchool& f, R r) { r.attribute.GetFlag(f.lighting); }},
        {"extraFormat",
         [](FishSchool& f, R r) {
             if (r.attribute.Value() == "normal") f.extraFormat = 1;
         }},
        {"color",
         [](FishSchool& f, R r) {
             if (r.attribute.Value() == "clut") f.colorFromClut = true;
         }},
        {"usePoly", [](FishSchool& f, R r) { r.attribute.GetFlag(f.usePoly); }},
        {"baseSize", [](FishSchool& f, R r) { numberAttribute(r.node, "baseSize", f.baseSize); }},
        {"sizeScale", [](FishSchool& f, R r) { numberAttribute(r.node, "sizeScale", f.sizeScale); }},
    };
    Object::LoadXML(node, dir, file);
    if (node)
        for (auto a = node.GetFirstAttribute(); a; a.Next()) attributes.read(*this, a.Name(), Read{a, node, dir});
    // Written as a negation so that NaN is caught along with zero and negative windows.
    if (!(timeWindow > 0)) timeWindow = std::numeric_limits<double>::max();
    // Has to follow the attributes, since targetfile is one of them.
    initFishData();
    // The targets put the school at the first of them; one moved since and
    // saved stands where its element says.
    sceneXml().placeAtGivenOrigin(node);
    return this;
}

void FishSchool::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    Object::SaveXMLattributes(element, dir);
    // Even at the origin: without it the targets place the school.
    if (!targetFile.empty()) sceneXml().writeOrigin(element);
    // The targets themselves are not written, just the name of their file.
    if (!targetFile.empty()) element.set("targetfile", SceneFile::SavedName(dir, targetFile).string());
    if (timeWindow < std::numeric_limits<double>::max()) element.set("timewindow", timeWindow);
    element.setFlag("lighting", lighting);
    if (extraFormat == 1) element.set("extraFormat", "normal");
    if (colorFromClut) element.set("color", "clut");
    element.setFlag("usePoly", usePoly);
    element.set("baseSize", baseSize);
    element.set("sizeScale", sizeScale);
}

void FishSchool::AddFish(double easting, double northing, float z, double t, unsigned char e0, unsigned char e1,
                         unsigned char e2, unsigned char value)
{
    if (!std::isfinite(easting) || !std::isfinite(northing) || !std::isfinite(z) || !std::isfinite(t)) {
        reportWarning("Fish target skipped: its position or time is not a number");
        return;
    }
    // The first target of an empty school becomes the origin in time and place for those that
    // follow.
    if (fish.empty()) {
        baseTime = t;
        baseEasting = easting;
        baseNorthing = northing;
        SetPosition(easting, northing, 0);
        bbox.start = t;
    }
    // Offsets keep the precision a float would lose on full values: near a northing of 6,000,000
    // floats lie 0.5 apart, and near a time of 1,700,000,000 seconds they lie 128 apart.
    Fish f{static_cast<float>(easting - baseEasting), static_cast<float>(northing - baseNorthing), z, static_cast<float>(t - baseTime), {e0, e1, e2}, value};
    // The window expects ascending times: a late arrival takes its place.
    if (!fish.empty() && f.time < fish.back().time) {
        // The place is after targets of equal time, so these keep their order of arrival: into
        // times 0, 5, 5, 9 a new 5 goes to index 3.
        auto at = std::upper_bound(fish.begin(), fish.end(), f.time,
                                   [](float time, const Fish& other) { return time < other.time; });
        fish.insert(at, f);
        // The insertion shifts the later targets by one, and display list i must again hold target
        // i.
        listsToCompile = true;
    } else {
        fish.push_back(f);
        bbox.end = t;
    }
    // While the clock is paused no event is sent from here; a caller that wants one then must send
    // it itself.
    const SceneClock* clock = SceneClock::current();
    if (!(clock && clock->isPaused())) fireObjectChanged();
}

// The offset is added in scene coordinates after the projection, and its third part becomes z. The
// four bytes of 255 make the target white when extra is read as a colour.
void FishSchool::AddFish(double latitude, double longitude, const kyrx::Point<float>& offset, double t, float)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90 ||
        std::fabs(longitude) > 360) {
        reportWarning("Fish target skipped: latitude or longitude out of range");
        return;
    }
    autoProjection(longitude, latitude);
    const kyrx::Point<double> p = projector(spatialReference, latitude, longitude);
    // A point that cannot be projected is dropped without a warning.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return;
    AddFish(p[0] + offset[0], p[1] + offset[1], offset[2], t, 255, 255, 255, 255);
}

// A valid detection becomes a target, one too short for its samples is reported and dropped, and
// whatever else comes, an empty packet included, goes on to Object.
void FishSchool::HandlePacket(Packet& packet)
{
    if (packet) {
        kyrx::binary::Sonar::Channel::TargetDetection target(packet->data(), packet->size());
        if (target.IsValid()) {
            const kyrx::Vector<float, 3> o = target.GetOffset();
            AddFish(target.GetLatitude(), target.GetLongitude(), kyrx::Point<float>(o[0], o[1], o[2]),
                    static_cast<double>(target.GetTime()), 255);
            return;
        }
        // The qualified call asks the base packet's own check, which tells a detection that is
        // merely short from a packet of another kind.
        if (target.kyrx::binary::Sonar::Channel::Packet::IsValid() && target.GetKind() == 2) {
            reportPacketFault("short detection", "target detections shorter than their samples claim are skipped (the first had " +
                                                     std::to_string(packet->size()) + " bytes)",
                              Severity::Warning);
            return;
        }
    }
    Object::HandlePacket(packet);
}

// Walks from the old place in either direction, so a small step in time costs few comparisons and
// a clock running backwards works too. With times 0, 2, 2, 5 and time 2 the index ends at 3.
bool FishSchool::moveIndex(std::uint32_t& index, float time) const
{
    // index becomes the first target after the time: the targets before
    // it lie at or before the time.
    const std::uint32_t n = static_cast<std::uint32_t>(fish.size()), old = index;
    // The list may have become shorter since the index was set.
    if (index > n) index = n;
    while (index > 0 && fish[index - 1].time > time) --index;
    while (index < n && fish[index].time <= time) ++index;
    return index != old;
}

// With target times 0, 10, 20, 30, a window of 15 and now at 25, start is 10, firstIndex becomes 1
// and lastIndex 3, so the targets at 10 and 20 show.
void FishSchool::Idle(double t)
{
    Object::Idle(t);
    if (fish.empty()) return;
    // Rounded to float just as AddFish rounds the stored times, so a target added at exactly t
    // compares equal and shows.
    const float now = static_cast<float>(t - baseTime);
    const float start = static_cast<float>(static_cast<double>(now) - timeWindow);
    // The window shows start <= time <= now: the first shown target is the
    // first one after the times below start.
    std::uint32_t first = firstIndex;
    const std::uint32_t n = static_cast<std::uint32_t>(fish.size());
    if (first > n) first = n;
    while (first > 0 && fish[first - 1].time >= start) --first;
    while (first < n && fish[first].time < start) ++first;
    bool moved = first != firstIndex;
    firstIndex = first;
    moved = moveIndex(lastIndex, now) || moved;
    // A negative window, which the Tcl word can set, puts start after now; raising lastIndex then
    // gives an empty range instead of a reversed one.
    if (lastIndex < firstIndex) lastIndex = firstIndex;
    // Time that passes without a target entering or leaving the window causes no event.
    if (moved) fireObjectChanged();
}
