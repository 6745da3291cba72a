// The live vessel: its keyword file, and the scene description that
// configures its sources (GPS, AIS, rudder and sounder feeds over UDP, TCP
// or replayed logs), primes and preloads them and hands the scene clock
// to the GPS.
#include "objects/vessels/Vessel.h"

#include "engine/clock/SceneClock.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/RelationshipManager.h"
#include "objects/data/DataLines.h"
#include "objects/vessels/VesselHistory.h"
#include "objects/vessels/VesselPredictor.h"
#include "feeds/Ais.h"
#include "utilities/AttributeTable.h"
#include "utilities/DottedAddress.h"
#include "feeds/Gps.h"
#include "utilities/XmlElement.h"
#include "engine/scene/SceneFile.h"


#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

const char* const Vessel::VesselNames[] = {"PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY",
                                           "DEGRADATION", "ON", "OFF", "BOW_SIZE", "HULL_SIZE", "STERN_SIZE",
                                           "BRIDGE_SIZE", "SHADOW", "GPS_ADDRESS", "GPS_FILENAME", "GPS_PORT",
                                           "GPS_OFFSET", "ANCHOR_OFFSET", "GPS_UDP", ""};

namespace {

const int anchorOffsetKeyword = 16;
// The fields of an RSA sentence read: the starboard (or single) rudder's
// angle in degrees and its status.
NmeaSource::NMEA_ValueType rudderTypes[2] = {NmeaSource::NMEA_FLOAT, NmeaSource::NMEA_CHAR};
// Replay lines read while a file source is loaded, before the first fix
// places the vessel.
const int primingLines = 50;

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

void readOffset(const XmlAttribute& a, float* xyz)
{
    std::istringstream in(a.Value());
    in.imbue(std::locale::classic());
    float v;
    for (int i = 0; i < 3 && in >> v; ++i) xyz[i] = v;
}

// The name under which the vessel publishes a source of a type.
const char* publishedName(const std::string& type)
{
    if (type == "gps") return "sourceGPS";
    if (type == "ais") return "sourceAIS";
    if (type == "rudder") return "sourceRudder";
    if (type == "sounder") return "sourceDepthSounder";
    return nullptr;
}

} // namespace

Vessel::Vessel()
    : lastSnapshot(nullptr)
{
    anchorOffset[0] = anchorOffset[1] = anchorOffset[2] = 0;
    color[0] = 0.7f;
    color[1] = 0.98f;
    color[2] = 0.5f;
    SetTypeAndVersion("VESSEL", 1, 0);
    SetKeywordTable(VesselNames);
}

Vessel::~Vessel()
{
    // The scene clock must not keep reading a receiver that is gone.
    if (receivers) {
        std::vector<std::unique_ptr<NmeaSource>>& owned = receivers->ownedSources;
        if (SceneClock* clock = SceneClock::current())
            for (const std::unique_ptr<NmeaSource>& source : owned)
                if (clock->getRTsource() == source.get()) clock->setRTsource(nullptr);
        // Sources that share a log go before the one that owns it.
        for (auto s = owned.rbegin(); s != owned.rend(); ++s) s->reset();
    }
    if (aids && aids->dumpLog) std::fclose(aids->dumpLog);
}

Vessel::Aids& Vessel::aidsMade()
{
    if (!aids) aids = std::make_unique<Aids>();
    return *aids;
}

const Vessel::Aids& Vessel::aidsRead() const
{
    static const Aids defaults;
    return aids ? *aids : defaults;
}

void Vessel::Unload()
{
    if (receivers)
        for (const std::unique_ptr<NmeaSource>& source : receivers->ownedSources) source->close();
    BasicVessel::Unload();
}

void Vessel::registerType() { ObjectType<Vessel>::registerAs("Vessel", "vessel", defaultContextMenu); }

ObjectRegistrationEntry* Vessel::getRegistrationEntry() { return ObjectType<Vessel>::entry(); }

int Vessel::readFrom(std::FILE* file)
{
    return BasicVessel::readFrom(file) != 0 ? 1 : 0;
}

int Vessel::writeTo(std::FILE* file)
{
    std::fprintf(file, "%s %.9g %.9g %.9g\n", Keyword(anchorOffsetKeyword), static_cast<double>(anchorOffset[0]),
                 static_cast<double>(anchorOffset[1]), static_cast<double>(anchorOffset[2]));
    return BasicVessel::writeTo(file);
}

int Vessel::processField(int keyword, char** fields)
{
    if (keyword == anchorOffsetKeyword) {
        int index = 1;
        ConvertFloatPoint(anchorOffset, index);
        return 0;
    }
    // GPS_ADDRESS to GPS_UDP reach the base, which refuses them: sources
    // are configured in the scene description.
    return BasicVessel::processField(keyword, fields);
}

Vessel::Receivers& Vessel::receiversMade()
{
    if (!receivers) receivers = std::make_unique<Receivers>();
    return *receivers;
}

Vessel::DataSource* Vessel::find(const std::string& type)
{
    return const_cast<DataSource*>(getSource(type));
}

const Vessel::DataSource* Vessel::getSource(const std::string& type) const
{
    if (!receivers) return nullptr;
    auto at = receivers->sources.find(type);
    return at == receivers->sources.end() ? nullptr : &at->second;
}

NmeaSource* Vessel::own(NmeaSource* source)
{
    receiversMade().ownedSources.emplace_back(source);
    return source;
}

void Vessel::replace(DataSource& record, NmeaSource* source)
{
    // A source replaced by another is closed; nothing polls it again.
    std::vector<std::unique_ptr<NmeaSource>>& owned = receiversMade().ownedSources;
    for (auto s = owned.begin(); s != owned.end(); ++s)
        if (record.source && s->get() == record.source) {
            owned.erase(s);
            break;
        }
    record.source = own(source);
}

void Vessel::watch(const std::string& type, DataSource& record)
{
    NmeaSource* source = record.source;
    if (!source) return;
    // Each sentence's fix, course and speed are taken as it is read.
    if (type == "gps")
        if (Gps* gps = dynamic_cast<Gps*>(source)) gps->setSentenceTaken([this, gps] { takeFix(*gps); });
    if (type == "sounder") source->watchFor('$', "DBS", 3, 2, NmeaSource::NMEA_FLOAT, &receiversMade().sounderReading);
    if (type == "rudder") {
        Receivers& made = receiversMade();
        made.rudderFields[0] = &made.rudderReading;
        made.rudderFields[1] = &made.rudderStatus;
        NmeaSource::WatchRecord* rsa = source->watchFor('$', "RSA", 3, 2, rudderTypes, made.rudderFields);
        // A reading marked invalid (V) is none. The status is one
        // sentence's own: a sentence without a status field is not taken
        // for invalid because the one before it was.
        rsa->matched = [this, source]() {
            Receivers& own = receiversMade();
            if (source->getNumFieldsParsed() > 1 && own.rudderStatus == 'V')
                own.rudderReading = noReading();
            own.rudderStatus = '\0';
        };
    }
    if (!record.talkerFilter.empty()) {
        source->setFilterPrefix(record.talkerFilter);
        if (!record.talkerFilterInclusive) source->setFilterType(NmeaSource::FILTER_EXCLUDE);
    }
}

void Vessel::preload(const std::string& type, DataSource& record)
{
    NmeaSource* source = record.source;
    Gps* gps = dynamic_cast<Gps*>(source);
    Ais* ais = dynamic_cast<Ais*>(source);
    if (ais) ais->setPreloading(true);
    createProgress(type + " file");
    int lastPercent = 0;
    // A pipe is read as far as its writer has written: loading never waits.
    while (source->isConnected() && !source->awaitsInput()) {
        // The lines of one percent move their poses in one batch; the
        // progress shows between batches.
        int percent = lastPercent;
        {
            RelationshipManager::Batch batch;
            const Ais::AnnouncedTogether together;
            while (source->isConnected() && !source->awaitsInput() && percent == lastPercent) {
                source->Idle(0);
                percent = static_cast<int>(100.0 * source->getFileProgress());
            }
        }
        if (percent != lastPercent) {
            lastPercent = percent;
            updateProgress(percent);
        }
    }
    killProgress();
    if (source->awaitsInput()) {
        reportWarning("NMEA file " + record.filename + " is a pipe: only what its writer had sent is preloaded");
        source->changeInputFile(std::string());
    }
    if (ais) ais->setPreloading(false);
    // A preloaded track shows the vessel only within its time span.
    if (gps) showTimeBounds = 1;
}

bool Vessel::replayWaits(const NmeaSource& source)
{
    const SceneClock* clock = SceneClock::current();
    return clock && clock->waitsForSource() && clock->getRTsource() != &source;
}

void Vessel::poll(NmeaSource& source, int paced)
{
    if (!replayWaits(source)) {
        source.Idle(paced);
        return;
    }
    for (int i = 0; i < NmeaSource::receivesPerPoll && source.receive(); ++i) {
    }
}

void Vessel::makeSources(const boost::filesystem::path& dir)
{
    // A vessel without sources has nothing to make.
    if (!receivers) return;
    std::map<std::string, DataSource>& sources = receivers->sources;
    for (const auto& entry : sources)
        if (!publishedName(entry.first))
            reportWarning("Source type \"" + entry.first + "\" of " + GetLabel() +
                          " is not one of gps, ais, rudder and sounder: it feeds nothing");
    DataSource* gpsRecord = find("gps");
    Gps* networkGps = nullptr;
    if (gpsRecord && (!gpsRecord->address.empty() || gpsRecord->udp)) {
        networkGps = static_cast<Gps*>(
            own(new Gps(gpsRecord->address, gpsRecord->port, gpsRecord->udp, gpsRecord->logfile)));
        gpsRecord->source = networkGps;
        cmgFromWake = false;
        watch("gps", *gpsRecord);
    }
    for (auto& entry : sources) {
        const std::string& type = entry.first;
        DataSource& record = entry.second;
        if (type == "gps" || (record.address.empty() && !record.udp)) continue;
        const bool ais = type == "ais";
        if (!record.logfile.empty() || !networkGps) {
            record.source = own(ais ? new Ais(record.address, record.port, record.udp, record.logfile)
                                    : new NmeaSource(record.address, record.port, record.udp, record.logfile));
        } else {
            record.source = own(ais ? new Ais(record.address, record.port, record.udp, networkGps)
                                    : new NmeaSource(record.address, record.port, record.udp, networkGps));
        }
        watch(type, record);
    }
    for (auto& entry : sources) {
        const std::string& type = entry.first;
        DataSource& record = entry.second;
        if (record.filename.empty()) continue;
        const boost::filesystem::path file = SceneFile::ResolvePart(dir, record.filename);
        // The record keeps the name of the file it replays.
        record.filename = file.string();
        Gps* gps = nullptr;
        if (type == "gps") {
            replace(record, gps = new Gps(file));
            cmgFromWake = false;
        } else if (type == "ais") {
            replace(record, new Ais(file));
        } else {
            replace(record, new NmeaSource(file));
        }
        watch(type, record);
        // A preloaded file is read whole from its first line, every fix
        // recorded; another is primed, each fix of its first lines
        // recorded too, and its fix so far places the vessel (a file
        // without one leaves it where it is).
        if (record.preload) {
            preload(type, record);
            continue;
        }
        for (int i = 0; i < primingLines && (gps || !replayWaits(*record.source)); ++i) {
            record.source->Idle(0);
        }
        if (gps && gps->getFixCount() > 0) {
            const kyrx::Point<double> p = project(gps->getLat(), gps->getLon());
            if (p.IsValid()) SetPosition(p[0], p[1], 0);
        }
    }
    if (DottedAddress* home = getAddress())
        for (auto& entry : sources) {
            const char* name = publishedName(entry.first);
            NmeaSource* source = entry.second.source;
            if (!name || !source) continue;
            source->publishName(name);
            if (DottedAddress* node = source->getAddress()) node->reparent(home);
        }
    SceneClock* clock = SceneClock::current();
    if (gpsRecord && !gpsRecord->preload && clock) {
        clock->setRTsource(gpsRecord->source);
        clock->useRT();
    }
    if (find("rudder")) aidsMade().predictor.reset(new VesselPredictor(this, 40));
}

Object* Vessel::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    // The attributes of a Source child, read into its record. The
    // vessel's label, for messages, is the element's own: the vessel
    // takes it only after its sources are read.
    struct SourceAttribute {
        const XmlAttribute& a;
        const std::string& label;
        const boost::filesystem::path& dir;
    };
    using R = const SourceAttribute&;
    static const AttributeTable<DataSource, SourceAttribute> sourceAttributes{
        {"filename", [](DataSource& d, R r) { d.filename = r.a.Value(); }},
        {"preload", [](DataSource& d, R r) { r.a.GetFlag(d.preload); }},
        {"udp", [](DataSource& d, R r) { r.a.GetFlag(d.udp); }},
        {"address", [](DataSource& d, R r) { d.address = r.a.Value(); }},
        {"port",
         [](DataSource& d, R r) {
             try {
                 d.port = r.a.Value<int>();
             } catch (const std::exception&) {
                 reportError("Source port \"" + r.a.Value() + "\" of " + r.label + " is not a port number");
                 d.port = 0;
             }
         }},
        {"logfile", [](DataSource& d, R r) { d.logfile = SceneFile::ResolvePart(r.dir, r.a.Value()); }},
        {"offset", [](DataSource& d, R r) { readOffset(r.a, d.offset); }},
        {"filter_prefix",
         [](DataSource& d, R r) {
             d.talkerFilter = r.a.Value();
             if (d.talkerFilter.size() > 2 && d.talkerFilter[2] == '~') d.talkerFilterInclusive = false;
         }},
    };
    if (!node) return BasicVessel::LoadXML(node, dir, file);
    for (XmlAttribute a = node.GetFirstAttribute("anchor_offset"); a; a.Next("anchor_offset"))
        readOffset(a, anchorOffset);
    const XmlAttribute labelAttribute = node.GetFirstAttribute("label");
    const std::string label = labelAttribute ? labelAttribute.Value() : GetLabel();
    for (XmlNode child = node.GetFirstNode("Source"); child; child.Next("Source")) {
        XmlAttribute type = child.GetFirstAttribute("type");
        if (!type) continue;
        DataSource& record = receiversMade().sources[type.Value()] = DataSource();
        for (XmlAttribute a = child.GetFirstAttribute(); a; ++a)
            sourceAttributes.read(record, a.Name(), SourceAttribute{a, label, dir});
    }
    // A rudder without an offset sits at the stern.
    if (DataSource* rudder = find("rudder"))
        if (rudder->offset[0] == 0 && rudder->offset[1] == 0 && rudder->offset[2] == 0)
            rudder->offset[1] = -partLength[Stern];
    BasicVessel::LoadXML(node, dir, file);
    makeSources(dir);
    return this;
}

void Vessel::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    BasicVessel::SaveXMLattributes(element, dir);
    element.setNumbers("anchor_offset", anchorOffset, 3);
    if (!receivers) return;
    for (const auto& entry : receivers->sources) {
        const DataSource& record = entry.second;
        XmlElement& source = element.add("Source");
        source.set("type", entry.first);
        if (!record.filename.empty()) source.set("filename", SceneFile::SavedName(dir, record.filename).string());
        if (record.preload) source.setFlag("preload", true);
        if (record.udp) source.setFlag("udp", true);
        if (!record.address.empty()) source.set("address", record.address);
        if (record.port != 0) source.set("port", record.port);
        if (!record.logfile.empty()) source.set("logfile", SceneFile::SavedName(dir, record.logfile).string());
        source.setNumbers("offset", record.offset, 3);
        if (!record.talkerFilter.empty()) source.set("filter_prefix", record.talkerFilter);
    }
}
