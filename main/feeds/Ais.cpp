#include "feeds/Ais.h"

#include "engine/clock/SceneClock.h"
#include "engine/model/ObjectAnnouncements.h"
#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/scene/MeridianWatch.h"
#include "engine/scene/Scene3D.h"
#include "feeds/AisTarget.h"
#include "feeds/AisTargetCollection.h"
#include "utilities/EngineContext.h"
#include "utilities/ShownText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

struct Ais::Tables : EngineContextPart {
    std::unordered_map<int, Identity> pendingStatics;
    AisTargetIndex targetIndex;
    /// The reports taken by every receiver that heard from a target.
    std::uint64_t reportsHeard = 0;
    /// The targets heard from least recently when last looked for, oldest
    /// first (the count when each was heard, and its MMSI), from dropAt on:
    /// the next to drop, unless heard from since.
    std::vector<std::pair<std::uint64_t, int>> dropNext;
    std::size_t dropAt = 0;
    /// Targets dropped and not yet swept out of the collection.
    std::size_t awaitingSweep = 0;

    // Never destroyed: targets that outlive the statics at exit still leave
    // the index.
    static Tables& one()
    {
        static Tables& tables = *new Tables;
        return tables;
    }
    void reset() override
    {
        pendingStatics.clear();
        targetIndex.clear();
        reportsHeard = 0;
        dropNext.clear();
        dropAt = 0;
        awaitingSweep = 0;
    }
    bool isFresh() const override { return pendingStatics.empty() && targetIndex.empty(); }
};

ObjectCollection*& Ais::targets = engineContext.aisTargets;
AisTarget* (*Ais::targetMaker)() = nullptr;
std::unordered_map<int, Ais::Identity>& Ais::pendingStatics = Tables::one().pendingStatics;
AisTargetIndex& Ais::targetIndex = Tables::one().targetIndex;
int& Ais::targetLimit = engineContext.aisTargetLimit;
long& Ais::projectionsMade = engineContext.aisProjectionsMade;

AisTarget::~AisTarget()
{
    Ais::forgetTarget(this);
}

namespace {

enum SentenceId { VDO = 10,
                  VDM = 11,
                  ALR = 12 };

NmeaSource::NMEA_ValueType VDOM_types[6] = {NmeaSource::NMEA_INT, NmeaSource::NMEA_INT, NmeaSource::NMEA_TEXT,
                                            NmeaSource::NMEA_TEXT, NmeaSource::NMEA_TEXT, NmeaSource::NMEA_TEXT};

// No position: longitude 181 and latitude 91 degrees in 1/10000 minutes.
const long noLongitude = 181 * 600000L, noLatitude = 91 * 600000L;

// Degrees per minute, to starboard when positive, of a report's signed
// rate of turn: the square of the value / 4.733, with the value's sign;
// infinite with that sign when the value is 127 or -127 (turning faster
// than 5 degrees in 30 seconds, with no turn indicator), NaN for -128
// (not available).
float rateOfTurnOf(long turn)
{
    if (turn == -128) return NAN;
    if (turn == 127 || turn == -127) return std::copysign(INFINITY, static_cast<float>(turn));
    const float root = static_cast<float>(turn) / 4.733f;
    return std::copysign(root * root, root);
}

} // namespace

Ais::Ais(std::string address, int port, bool udp, const boost::filesystem::path& logfile)
    : NmeaSource(address, port, udp, logfile)
{
    init();
}

Ais::Ais(std::string address, int port, bool udp, NmeaSource* shareWith)
    : NmeaSource(address, port, udp, shareWith)
{
    init();
}

Ais::Ais(const boost::filesystem::path& file) : NmeaSource(file)
{
    init();
}

Ais::~Ais()
{
    tellUnplaced();
    tellFarTargets(true);
}

void Ais::init()
{
    numPackets = packetNum = 0;
    sequenceText = channelText = info = fillText = nullptr;
    void* vars[6] = {&numPackets, &packetNum, &sequenceText, &channelText, &info, &fillText};
    std::memcpy(VDOM_vars, vars, sizeof vars);
    arrivals = 0;
    projectionNumber = 0;
    decoded = refused = sentencesRefused = unplaced = 0;
    lastType = -1;
    // The base has reset its own states already; resetting them again
    // would lose the time offset of the log it may have opened, and the
    // log's stamps would no longer count from its start.
    clearJoining();
    watchFor('!', "VDO", VDO, 6, VDOM_types, VDOM_vars);
    watchFor('!', "VDM", VDM, 6, VDOM_types, VDOM_vars);
    watchFor('$', "ALR", ALR, -1, NMEA_SKIP, nullptr);
}

void Ais::Idle(int paced)
{
    // The targets move with no drawing in between: the context is asked
    // for once; the new targets reach the object list together.
    RelationshipManager::Batch batch;
    const AnnouncedTogether together;
    NmeaSource::Idle(paced);
    // A replay that has come to its end is a feed that has ended.
    if (!isConnected()) tellUnplaced();
    tellFarTargets(!isConnected());
}

int Ais::announcingScopes = 0;
ObjectAnnouncements* Ais::announcing = nullptr;
ObjectCollection* Ais::announcingFor = nullptr;

Ais::AnnouncedTogether::AnnouncedTogether()
{
    ++announcingScopes;
}

Ais::AnnouncedTogether::~AnnouncedTogether()
{
    if (--announcingScopes == 0) flushAnnouncements();
}

void Ais::flushAnnouncements()
{
    // Sent as it goes: what it sends may call for more.
    std::unique_ptr<ObjectAnnouncements> waiting(announcing);
    announcing = nullptr;
    announcingFor = nullptr;
}

void Ais::addTarget(ObjectCollection* collection, Object* object)
{
    if (announcingScopes == 0) {
        collection->AddObject(object, 1);
        return;
    }
    // A collection made anew since: what waits goes to the one it was for.
    if (announcing && announcingFor != collection) flushAnnouncements();
    if (!announcing) {
        announcing = new ObjectAnnouncements(collection->GetId());
        announcingFor = collection;
    }
    collection->addAnnounced(object, *announcing);
}

void Ais::heardFrom(AisTarget* target)
{
    target->heard = ++Tables::one().reportsHeard;
}

void Ais::keepWithinLimit(ObjectCollection* collection)
{
    const std::size_t limit = static_cast<std::size_t>(std::max(1, targetLimit));
    if (targetIndex.size() <= limit) return;
    faults.report("limit", Severity::Warning,
                  describe() + ": more than " + std::to_string(limit) +
                      " AIS targets (aisTargetLimit): the target heard from least recently goes for each new one");
    Tables& tables = Tables::one();
    while (targetIndex.size() > limit) {
        AisTarget* oldest = leastRecentlyHeard(limit);
        if (!oldest) break;
        targetIndex.erase(oldest->mmsi, oldest);
        // A target taken out of the collection is no longer the receivers'
        // to delete.
        Object* object = oldest->targetObject();
        if (object->getParent() != collection || object->IsGarbage()) continue;
        object->Unload();
        ++tables.awaitingSweep;
    }
    // The scene sweeps the targets dropped once a cycle; a file read at
    // once, or a flood of ships in one cycle, sweeps them here as well, a
    // share of the limit at a time, so that they never pile up.
    if (tables.awaitingSweep > limit / 8 + 64) {
        if (announcing) flushAnnouncements();
        collection->RemoveObject(nullptr);
        tables.awaitingSweep = 0;
    }
}

AisTarget* Ais::leastRecentlyHeard(std::size_t limit)
{
    Tables& tables = Tables::one();
    std::vector<std::pair<std::uint64_t, int>>& next = tables.dropNext;
    for (;;) {
        if (tables.dropAt == next.size()) {
            // The oldest of all, a share of the limit at once, so that
            // looking through every target is paid once for many drops.
            next.clear();
            tables.dropAt = 0;
            targetIndex.forEach([&next](const AisTargetIndex::Slot& slot) { next.emplace_back(slot.target->heard, slot.mmsi); });
            if (next.empty()) return nullptr;
            const std::size_t batch = std::min(next.size(), limit / 16 + 1);
            std::partial_sort(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(batch), next.end());
            next.resize(batch);
        }
        const std::pair<std::uint64_t, int> candidate = next[tables.dropAt++];
        // One heard from since, or gone, is passed over.
        AisTargetIndex::Slot* slot = targetIndex.find(candidate.second);
        if (slot && slot->target->heard == candidate.first) return slot->target;
    }
}

void Ais::tellUnplaced()
{
    if (unplaced == 0) return;
    report(Severity::Warning, describe() + ": " + std::to_string(unplaced) +
               (unplaced == 1 ? " AIS position report lies where the scene's projection cannot place it; it moved"
                              : " AIS position reports lie where the scene's projection cannot place them; they moved") +
               " no target and made none");
    unplaced = 0;
}

void Ais::noteMeridian(Object& target, bool isNew, int mmsi, double longitude)
{
    Scene3D* scene = Scene3D::mainScene;
    if (!scene) return;
    if (isNew) MeridianWatch::leaveToFeed(target);
    const MeridianWatch& watch = scene->getMeridianWatch();
    if (farTargetsTold || !watch.isFar(longitude)) return;
    if (farTargets.empty()) firstFarTarget = std::chrono::steady_clock::now();
    if (farTargets.empty() || std::fabs(watch.away(longitude)) > std::fabs(watch.away(farthestLongitude)))
        farthestLongitude = longitude;
    farTargets.insert(mmsi);
}

void Ais::tellFarTargets(bool atOnce)
{
    Scene3D* scene = Scene3D::mainScene;
    if (farTargetsTold || farTargets.empty() || !scene) return;
    // A while of reports gathers the far targets of the feed's area.
    if (!atOnce && std::chrono::steady_clock::now() - firstFarTarget < std::chrono::seconds(2)) return;
    const MeridianWatch& watch = scene->getMeridianWatch();
    const std::size_t n = farTargets.size();
    report(Severity::Warning, describe() + ": " + std::to_string(n) + (n == 1 ? " AIS target lies" : " AIS targets lie") +
               " more than " + std::to_string(static_cast<int>(MeridianWatch::farLongitude)) +
               " degrees of longitude from the scene's central meridian (" + watch.meridianText() + "), " +
               (n == 1 ? "" : "the farthest ") + watch.distanceText(farthestLongitude) + ": the scene draws " +
               (n == 1 ? "it" : "them") + " sheared and stretched");
    farTargetsTold = true;
    farTargets.clear();
}

void Ais::clearJoining()
{
    joining.clear();
    joiningByAge.clear();
}

void Ais::dropJoining(JoiningPlace place)
{
    joiningByAge.erase(place.entry->age);
    place.list->second.erase(place.entry);
    if (place.list->second.empty()) joining.erase(place.list);
}

void Ais::resetStates()
{
    clearJoining();
    NmeaSource::resetStates();
}

void Ais::setTargetMaker(AisTarget* (*maker)())
{
    targetMaker = maker;
}

ObjectCollection* Ais::makeTargets()
{
    Scene3D* scene = Scene3D::mainScene;
    if (!scene) return nullptr;
    ObjectCollection* collection = new AisTargetCollection;
    // Its targets are told of by their feeds.
    MeridianWatch::leaveToFeed(*collection);
    scene->AddObject(collection, nullptr);
    return collection;
}

ObjectCollection* Ais::getTargets()
{
    // The scene owns the collection, and a deleted one lets go of itself
    // (targetsGone); one that is still there but no longer in the main
    // scene's tree is left where it is.
    Scene3D* scene = Scene3D::mainScene;
    if (targets) {
        Object* root = scene ? scene->getRootCollection() : nullptr;
        Object* above = targets;
        while (above && above != root) above = above->getParent();
        if (!above) targets = nullptr;
    }
    if (!targets) {
        targetIndex.clear();
        targets = makeTargets();
    }
    return targets;
}

void Ais::targetsGone(ObjectCollection* collection)
{
    if (announcing && announcingFor == collection) {
        announcing->drop();
        flushAnnouncements();
    }
    if (collection != targets) return;
    targets = nullptr;
    targetIndex.clear();
    Tables::one().dropNext.clear();
    Tables::one().dropAt = 0;
    Tables::one().awaitingSweep = 0;
}

AisTarget* Ais::findTarget(int mmsi)
{
    return findTarget(getTargets(), mmsi);
}

AisTarget* Ais::findTarget(ObjectCollection* collection, int mmsi)
{
    if (!collection) return nullptr;
    AisTargetIndex::Slot* found = targetIndex.find(mmsi);
    if (!found) return nullptr;
    // A target taken out of the collection is a target no more, unless it
    // is back in it by now; one that never left is not asked.
    if (found->left) {
        if (found->target->targetObject()->getParent() != collection) {
            targetIndex.erase(found);
            return nullptr;
        }
        found->left = false;
    }
    return found->target;
}

void Ais::forgetTarget(AisTarget* target)
{
    targetIndex.erase(target->mmsi, target);
}

void Ais::targetLeft(ObjectCollection* collection, Object* object)
{
    if (collection != targets) return;
    // An object in its destructor is no target any more (the target has
    // already forgotten itself).
    if (AisTarget* target = dynamic_cast<AisTarget*>(object)) targetIndex.markLeft(target->mmsi, target);
}

void Ais::refuse(const std::string& key, const std::string& message)
{
    ++sentencesRefused;
    faults.report(key, Severity::Warning, describe() + ": " + message);
}

int Ais::process(char* sentence)
{
    int r = NmeaSource::process(sentence);
    // A log's comment lines are no sentences: none is shown as ignored.
    if (r == -1 && sentence && sentence[0] == '#') return r;
    if (r == -1) {
        // The sentence is shown as text (a log that is not UTF-8 read as
        // ISO 8859-1), its first 82 characters, control characters as '?'.
        const std::string text = shownText(sentence);
        std::string shown;
        for (std::size_t i = 0, characters = 0; i < text.size() && characters < 82; ++characters) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const std::size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
            if (c < ' ' || c == 0x7f)
                shown += '?';
            else
                shown.append(text, i, length);
            i += length;
        }
        faults.report("unmatched", Severity::Warning,
                      describe() + " ignores sentences other than AIS messages, such as " + shown);
        return r;
    }
    if ((r != VDO && r != VDM) || numFieldsParsed <= 4) return r;
    ++arrivals;
    int fill = 0;
    if (numFieldsParsed > 5 && fillText && fillText[0]) {
        if (fillText[1] != '\0' || fillText[0] < '0' || fillText[0] > '5') {
            refuse("fill", std::string("AIS sentences with fill bits \"") + fillText + "\" are refused");
            return r;
        }
        fill = fillText[0] - '0';
    }
    if (numPackets < 1 || numPackets > 9 || packetNum < 1 || packetNum > numPackets) {
        refuse("parts", "AIS sentences numbered part " + std::to_string(packetNum) + " of " + std::to_string(numPackets) + " are refused");
        return r;
    }
    if (!info || !info[0]) {
        refuse("empty", "Empty AIS packet!");
        return r;
    }
    if (fill != 0 && packetNum != numPackets) {
        refuse("fill", "AIS sentences with fill bits before the last part are refused");
        return r;
    }
    if (numPackets == 1) {
        handleMessage(r, info, fill);
        return r;
    }
    const std::string sequence = sequenceText ? sequenceText : "";
    const char channel = channelText ? channelText[0] : '\0';
    std::string source, group;
    tagOrigin(source, group);
    // A message whose last part came more than joiningLifetime AIS
    // sentences ago is given up.
    long stale = 0;
    while (!joiningByAge.empty() && arrivals - joiningByAge.begin()->first > joiningLifetime) {
        dropJoining(joiningByAge.begin()->second);
        ++stale;
    }
    if (stale > 0) {
        sentencesRefused += stale - 1;
        refuse("incomplete", "AIS messages whose parts never all arrived are dropped");
    }
    // A first part starts the message of its station and group; a later
    // one joins it, or where either part's tag block names no station or
    // no group (or had none to trust), the message of its sequence id and
    // channel.
    const JoiningKey key(sequence, channel);
    JoiningPlace place{joining.find(key), JoiningList::iterator()};
    bool found = false;
    if (place.list != joining.end()) {
        JoiningList& list = place.list->second;
        auto matches = [&](const Joining& j, bool loosely) {
            if (!loosely) return j.source == source && j.group == group;
            return (source.empty() || j.source.empty() || j.source == source) &&
                (group.empty() || j.group.empty() || j.group == group);
        };
        place.entry = std::find_if(list.begin(), list.end(), [&](const Joining& j) { return matches(j, false); });
        if (place.entry == list.end() && packetNum != 1)
            place.entry = std::find_if(list.begin(), list.end(), [&](const Joining& j) { return matches(j, true); });
        found = place.entry != list.end();
    }
    // The message's last part has come now.
    auto arrived = [this, &place]() {
        joiningByAge.erase(place.entry->age);
        place.entry->age = arrivals;
        joiningByAge.emplace(arrivals, place);
    };
    const std::size_t length = std::strlen(info);
    if (packetNum == 1) {
        if (!found) {
            if (joiningByAge.size() >= maxJoining) {
                refuse("incomplete", "AIS messages whose parts never all arrived are dropped");
                dropJoining(joiningByAge.begin()->second);
            }
            place.list = joining.emplace(key, JoiningList()).first;
            place.entry = place.list->second.insert(place.list->second.end(),
                                                    Joining{source, group, 0, 0, std::string(), arrivals});
            joiningByAge.emplace(arrivals, place);
        }
        if (length > maxPayloadLength) {
            refuse("long", "AIS messages longer than " + std::to_string(maxPayloadLength) + " characters are dropped");
            dropJoining(place);
            return r;
        }
        place.entry->parts = numPackets;
        place.entry->next = 2;
        place.entry->payload.assign(info, length);
        arrived();
        return r;
    }
    if (!found || place.entry->parts != numPackets || place.entry->next != packetNum) {
        refuse("order", "AIS message parts that arrive without the parts before them are dropped");
        if (found) dropJoining(place);
        return r;
    }
    if (place.entry->payload.size() + length > maxPayloadLength) {
        refuse("long", "AIS messages longer than " + std::to_string(maxPayloadLength) + " characters are dropped");
        dropJoining(place);
        return r;
    }
    place.entry->payload.append(info, length);
    arrived();
    if (packetNum < numPackets) {
        place.entry->next = packetNum + 1;
        return r;
    }
    const std::string payload = place.entry->payload;
    dropJoining(place);
    handleMessage(r, payload.c_str(), fill);
    return r;
}

void Ais::tagOrigin(std::string& source, std::string& group) const
{
    // "s:r3669961,g:1-2-42*09": the station, and the group's number after
    // the part and the count.
    const std::string fields = tagBlock.substr(0, tagBlock.find('*'));
    for (std::size_t at = 0; at < fields.size();) {
        std::size_t comma = fields.find(',', at);
        if (comma == std::string::npos) comma = fields.size();
        const std::string field = fields.substr(at, comma - at);
        if (field.compare(0, 2, "s:") == 0) source = field.substr(2);
        if (field.compare(0, 2, "g:") == 0) group = field.substr(field.find_last_of(":-") + 1);
        at = comma + 1;
    }
}

void Ais::handleMessage(int id, const char* payload, int fillBits)
{
    const int type = convertAisVhf(payload, &packet, fillBits, &faults);
    if (type < 0) {
        ++refused;
        return;
    }
    ++decoded;
    lastType = type;
    // What this station sends of itself (VDO) changes no target.
    if (id != VDM) return;
    const int mmsi = static_cast<int>(packet.number(2));
    if (type == 5) {
        if (AisTarget* target = findTarget(mmsi)) {
            updateVesselInfo(target, packet);
            heardFrom(target);
        } else if (packet.size() > 18) {
            // The ship shows its name from its first position on. As many
            // are kept as targets: past that, one goes for each new one.
            if (pendingStatics.size() >= static_cast<std::size_t>(std::max(1, targetLimit)) && !pendingStatics.count(mmsi))
                pendingStatics.erase(pendingStatics.begin());
            pendingStatics[mmsi] = identityOf(packet);
        }
        return;
    }
    if (type < 1 || type > 3 || packet.size() < 11) return;
    const long longitudeUnits = convertAisSigned(packet.number(7), 28);
    const long latitudeUnits = convertAisSigned(packet.number(8), 27);
    const double longitude = longitudeUnits / 600000.0, latitude = latitudeUnits / 600000.0;
    if (longitudeUnits == noLongitude || latitudeUnits == noLatitude || std::fabs(longitude) > 180.0 ||
        std::fabs(latitude) > 90.0) {
        faults.report("position", Severity::Warning,
                      describe() + ": AIS position reports without a position (longitude 181, latitude 91) are skipped");
        return;
    }
    ObjectCollection* collection = getTargets();
    if (!collection) return;
    AisTarget* target = findTarget(collection, mmsi);
    if (target) target->touchAhead();
    const kyrx::Point<double> at = locate(target, latitude, longitude);
    if (!at.IsValid()) {
        ++unplaced;
        return;
    }
    const bool isNew = !target;
    if (isNew) {
        target = targetMaker ? targetMaker() : nullptr;
        if (!target) return;
    }
    Object* object = target->targetObject();
    noteMeridian(*object, isNew, mmsi, longitude);
    target->mmsi = mmsi;
    target->latitude = latitude;
    target->longitude = longitude;
    if (isNew) {
        // Its name goes straight among the collection's, not first among
        // the scene's and then across; the target joins the collection
        // itself once it is placed.
        object->setParent(collection);
        object->SetLabel(std::to_string(mmsi));
        object->setParent(nullptr);
        target->calculateOffsets(0);
        object->setWireframe(true);
    }
    const std::uint32_t speed = packet.number(5), course = packet.number(9), heading = packet.number(10);
    target->speedOverGround = speed == 1023 ? NAN : static_cast<float>(speed) * 0.1f;
    target->courseOverGround = course >= 3600 ? NAN : static_cast<float>(course) * 0.1f;
    target->rateOfTurn = rateOfTurnOf(convertAisSigned(packet.number(4), 8));
    const double now = SceneClock::getKYTime();
    target->reportTime = now;
    // Reports that come as the clock runs, heard or replayed, are stamped
    // with its time: it runs on past the newest of them, whose next ones
    // are on their way. Those of a file read whole at once are not.
    if (!preloading)
        if (SceneClock* clock = SceneClock::current()) clock->liveSampleAt(now);
    // Without a true heading the course stands in; without either the ship
    // keeps the heading it has.
    double shownHeading = heading < 360 ? static_cast<double>(heading) : target->courseOverGround;
    if (std::isnan(shownHeading)) {
        PosableStateBase* pose = object->getPosable();
        shownHeading = pose ? pose->getOrientationAxis(PoseMask::CurrentOrientation)[1] : 0.0;
        if (std::isnan(shownHeading)) shownHeading = 0.0;
    }
    // The move and the turn to the heading reach the ship's wake and its
    // followers as one change of its pose; the course-made-good line then
    // takes the course and the speed. What all of it changes of a known
    // ship's course made good is announced once.
    PosableStateBase* pose = object->getPosable();
    if (!isNew) target->beginReport();
    if (pose) pose->AccumulateNotifications();
    target->projectedX = at[0];
    target->projectedY = at[1];
    target->projectedBy = projectionNumber;
    place(target, at, shownHeading, now);
    if (pose) pose->ResumeSingularNotification(false);
    heardFrom(target);
    if (isNew) {
        addTarget(collection, object);
        targetIndex.insert(mmsi, target);
        keepWithinLimit(collection);
        auto waiting = pendingStatics.find(mmsi);
        if (waiting != pendingStatics.end()) {
            applyIdentity(target, waiting->second);
            pendingStatics.erase(waiting);
        }
    }
    target->setCourseMadeGood(now, target->courseOverGround, target->speedOverGround);
    if (!isNew) target->endReport();
}

kyrx::Point<double> Ais::locate(AisTarget* ship, double latitude, double longitude)
{
    // As Object::SetLatLon, with the projection made once for the scene's
    // reference rather than once a report. Only a scene without a
    // reference takes one from the ship's (a ship not yet a target has
    // none) or from the position.
    Scene3D* scene = Scene3D::mainScene;
    kyrx::ogr::SpatialReference target = scene ? scene->getSpatialReference() : kyrx::ogr::SpatialReference();
    if (scene && !target) {
        Object::autoSceneProjection(longitude, latitude,
                                    ship ? ship->targetObject()->getSpatialReference() : kyrx::ogr::SpatialReference());
        target = scene->getSpatialReference();
    }
    if (!projection || projectionFor.get() != target.get()) {
        projection = kyrx::geo::WGS84Projection(target);
        projectionFor = target;
        projectionNumber = ++projectionsMade;
    }
    if (ship && ship->projectedBy == projectionNumber && ship->latitude == latitude && ship->longitude == longitude)
        return kyrx::Point<double>(ship->projectedX, ship->projectedY, 0.0);
    // What cannot be placed is told once for the feed, not point by point.
    return projection.quietly(latitude, longitude);
}

void Ais::place(AisTarget* ship, const kyrx::Point<double>& p, double heading, double time)
{
    Object* object = ship->targetObject();
    // The ship's own reference, as a position of its own would make it
    // (the scene's was made as the report was located); the pose moves at
    // once, not first at the next idle cycle.
    object->autoOwnProjection();
    OrientationInfo orientation;
    orientation.axis = kyrx::Point<double>(0, heading, 0);
    object->SetPositionOrientation(p[0], p[1], 0.0, orientation, time, -1.0f);
    if (PosableStateBase* pose = object->getPosable()) {
        pose->setPosition(kyrx::Point<double>(p[0], p[1], 0.0), PoseMask::CurrentPosition);
        pose->setOrientation(orientation, PoseMask::CurrentOrientation);
    }
}

Ais::Identity Ais::identityOf(AIS_Packet& report)
{
    // Senders pad the texts with blanks as well as with '@'.
    auto text = [&report](int i) {
        std::string t = report.text(i);
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    };
    return Identity{text(5), text(6), text(18)};
}

void Ais::applyIdentity(AisTarget* target, const Identity& identity)
{
    target->setCallsign(identity.callsign);
    target->setAisName(identity.name);
    target->setDestination(identity.destination);
}

void Ais::updateVesselInfo(AisTarget* target, AIS_Packet& report)
{
    if (target && report.size() > 18) applyIdentity(target, identityOf(report));
    report.setNumber(0, 0);
}
