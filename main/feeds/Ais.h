#ifndef KYRX_UTILITIES_AIS_H
#define KYRX_UTILITIES_AIS_H

#include "feeds/AIS_Packet.h"
#include "feeds/AisTargetIndex.h"
#include "feeds/NmeaSource.h"

#include "kyrx/geo/WGS84Projection.h"

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class AisTarget;
class Object;
class ObjectAnnouncements;
class ObjectCollection;

/// An AIS receiver: an NMEA source of "VDM" and "VDO" sentences that joins
/// the parts of a message, decodes its six-bit payload (ITU-R M.1371
/// messages 1 to 22) and keeps one target per MMSI in the scene collection
/// "AIS_Targets", placed and turned by its position reports.
///
/// Every sentence is checked before use: part counts and numbers, the fill
/// bits, the payload characters. The parts of a message are joined by their
/// sequence id and channel, in order, up to maxPayloadLength characters; a
/// message whose parts stop coming is dropped once joiningLifetime AIS
/// sentences have come after its last part, or when more than maxJoining
/// messages would wait.
/// Where tag blocks name the station ("s:") or the group ("g:") of a part,
/// only parts of the same station and group are joined (where one of the
/// parts names neither, or its tag block's checksum does not match, they
/// join as their sequence id and channel say); a part that no message
/// waits for is dropped.
/// A report without a position (longitude 181, latitude 91) is skipped,
/// with one message per feed; so is one whose position the scene's
/// projection cannot place: it moves no target and makes none, and when
/// the feed ends (its replay file, or the source) one message says how
/// many reports could not be placed; heading 511 means none (the course stands
/// in), course 3600 and speed 1023 mean not available, and the target then
/// shows them so. A static report of a ship that has no target yet is kept
/// until its first position report makes one.
/// At most targetLimit targets are kept (and as many static reports of
/// ships without one): a new ship past it drops the target heard from least
/// recently, with one message per feed.
class Ais : public NmeaSource {
public:
    Ais(std::string address, int port, bool udp, const boost::filesystem::path& logfile);
    Ais(std::string address, int port, bool udp, NmeaSource* shareWith);
    explicit Ais(const boost::filesystem::path& file);
    ~Ais() override;

    /// The source's polling, with the pose changes of all the reports it
    /// takes in one batch of the relationship manager.
    void Idle(int paced) override;
    /// 10 for "VDO", 11 for "VDM", 12 for "ALR", 0 for stamps, -1 otherwise.
    int process(char* sentence) override;
    void resetStates() override;

    /// Sets the target's call sign, name and destination from a static and
    /// voyage report (message 5), then marks the report used (type 0).
    void updateVesselInfo(AisTarget* target, AIS_Packet& packet);
    /// While set, the source is read whole at once (a preload): its
    /// reports, all at the scene time of the load, do not keep the scene
    /// clock running past them, as reports that come while it runs do.
    void setPreloading(bool on) { preloading = on; }
    /// Static reports kept for ships without a target yet.
    static std::size_t pendingStaticReports() { return pendingStatics.size(); }
    /// The most targets kept, the linked setting aisTargetLimit (a value
    /// below 1 keeps one).
    static int& targetLimit;

    /// While one lives (they nest), the new targets of every AIS receiver
    /// reach the interface's object list together, when the outermost
    /// ends: around the reports of one poll, or of a stretch of a file
    /// read at once.
    class AnnouncedTogether {
    public:
        AnnouncedTogether();
        ~AnnouncedTogether();
        AnnouncedTogether(const AnnouncedTogether&) = delete;
        AnnouncedTogether& operator=(const AnnouncedTogether&) = delete;
    };

    // ---- The payload decoder (the armour, the tables, the field readers).
    /// Decodes the payload (fillBits of its last character unused) into the
    /// packet: the message type, or -1 when it cannot be decoded. Messages
    /// go through faults (one of each kind) when it is given.
    static int convertAisVhf(const char* payload, AIS_Packet* packet, int fillBits = 0,
                             ReportOnce* faults = nullptr);
    /// The six-bit value of an armour character, or -1 for a character
    /// outside the armour.
    static int convertBinaryByte(char c);
    /// The two's-complement reading of the low bits of the value.
    static long convertAisSigned(unsigned long value, int bits);

    /// The collection of the targets, made by the first report that needs
    /// it (null while there is no scene).
    static ObjectCollection* getTargets();
    /// How the receiver makes a target; the vessel family installs it.
    static void setTargetMaker(AisTarget* (*maker)());
    /// The target of an MMSI in the collection, or null.
    static AisTarget* findTarget(int mmsi);
    /// A target that goes leaves the index of targets by MMSI.
    static void forgetTarget(AisTarget* target);
    /// An object has left the collection of the targets (a target that
    /// comes back before its next report is its MMSI's target still).
    static void targetLeft(ObjectCollection* collection, Object* object);
    /// The collection of the targets is being deleted: its targets are no
    /// longer ours, and the next report that needs one makes it again.
    static void targetsGone(ObjectCollection* collection);

    /// The longest joined payload of a message in several parts.
    static const std::size_t maxPayloadLength = 171;
    /// Messages whose parts are awaited at once (of all stations, sequence
    /// ids and channels together): the oldest gives way to a newer one
    /// beyond this.
    static constexpr std::size_t maxJoining = 256;
    /// A message whose last part came more than this many AIS sentences
    /// ago is given up.
    static constexpr long joiningLifetime = 1000;
    /// Messages whose first parts have come and whose later ones are
    /// awaited.
    std::size_t getMessagesJoining() const { return joiningByAge.size(); }

    /// The messages decoded and those that completed but did not decode,
    /// and the sentences refused before a message was complete.
    long getMessagesDecoded() const { return decoded; }
    long getMessagesRefused() const { return refused; }
    long getSentencesRefused() const { return sentencesRefused; }
    int getLastType() const { return lastType; }
    /// Position reports the scene's projection could not place, not yet
    /// told.
    long getReportsUnplaced() const { return unplaced; }
    const AIS_Packet& getLastPacket() const { return packet; }

private:
    void init();
    void handleMessage(int id, const char* payload, int fillBits);
    /// The station and the group number that the sentence's tag block
    /// names (each left as it is when the block names none).
    void tagOrigin(std::string& source, std::string& group) const;
    /// The target of an MMSI in the collection of the targets, or null.
    static AisTarget* findTarget(ObjectCollection* collection, int mmsi);
    void refuse(const std::string& key, const std::string& message);
    static ObjectCollection* makeTargets();
    /// Where the scene places the position of the ship (null: a ship not
    /// yet a target); the scene's reference is made from the ship's, or
    /// from the position, when it has none. Invalid where its projection
    /// cannot place it. A ship that stays where it was is not projected
    /// again.
    kyrx::Point<double> locate(AisTarget* ship, double latitude, double longitude);
    /// Records the report at the scene's point p in the object's history
    /// and moves its pose there (its caller gathers the pose's
    /// notifications); the target's own reference is geographic.
    void place(AisTarget* target, const kyrx::Point<double>& p, double heading, double time);
    /// Tells how many reports could not be placed since it last told.
    void tellUnplaced();
    /// Notes a target placed at the longitude: the scene's watch of its
    /// meridian leaves the targets to their feed, which tells of those far
    /// from it together.
    void noteMeridian(Object& target, bool isNew, int mmsi, double longitude);
    /// Tells, once for the feed, how many targets lie far from the scene's
    /// meridian: a while after the first of them came, when the feed has
    /// ended, or (at once) when it closes.
    void tellFarTargets(bool atOnce);
    /// Adds a new target to the collection; while the receivers announce
    /// together, its announcement waits with the others'.
    static void addTarget(ObjectCollection* collection, Object* object);
    /// The ship was heard from now.
    static void heardFrom(AisTarget* target);
    /// Past the limit of targets, drops those heard from least recently.
    void keepWithinLimit(ObjectCollection* collection);
    /// The target heard from least recently (null when there is none).
    static AisTarget* leastRecentlyHeard(std::size_t limit);
    /// Open scopes of AnnouncedTogether, the announcements of new targets
    /// that wait and the collection they are for.
    static int announcingScopes;
    static ObjectAnnouncements* announcing;
    static ObjectCollection* announcingFor;
    static void flushAnnouncements();

    /// One message whose parts are still arriving: the station ("s:") and
    /// the group ("g:", its number) of its first part's tag block, empty
    /// without them; age, the arrival of its last part.
    struct Joining {
        std::string source;
        std::string group;
        int parts;
        int next;
        std::string payload;
        long age;
    };
    /// The messages joining by their sequence id and channel, each list in
    /// the order its messages began.
    using JoiningKey = std::pair<std::string, char>;
    using JoiningList = std::list<Joining>;
    std::map<JoiningKey, JoiningList> joining;
    struct JoiningPlace {
        std::map<JoiningKey, JoiningList>::iterator list;
        JoiningList::iterator entry;
    };
    /// The same messages by the arrival of their last part (one message
    /// at each), oldest first.
    std::map<long, JoiningPlace> joiningByAge;
    /// Takes the place by value: callers hand in the one that joiningByAge
    /// holds, and the node holding it goes first.
    void dropJoining(JoiningPlace place);
    void clearJoining();
    long arrivals;

    int numPackets;
    int packetNum;
    char* sequenceText;
    char* channelText;
    char* info;
    char* fillText;
    void* VDOM_vars[6];
    AIS_Packet packet;
    kyrx::geo::WGS84Projection projection;
    /// The scene's reference the projection is made for, held so that no
    /// other reference takes its place in memory; and the number of the
    /// projection among all that receivers made.
    kyrx::ogr::SpatialReference projectionFor;
    long projectionNumber;
    static long& projectionsMade;
    long decoded;
    long refused;
    long unplaced;
    /// The targets placed far from the scene's meridian until that was
    /// told, the farthest longitude among them, when the first came, and
    /// whether the feed told of them.
    std::unordered_set<int> farTargets;
    double farthestLongitude = 0;
    std::chrono::steady_clock::time_point firstFarTarget;
    bool farTargetsTold = false;
    long sentencesRefused;
    int lastType;
    bool preloading = false;

    /// The identity texts of a static report.
    struct Identity {
        std::string callsign;
        std::string name;
        std::string destination;
    };
    static Identity identityOf(AIS_Packet& report);
    static void applyIdentity(AisTarget* target, const Identity& identity);

    static ObjectCollection*& targets;
    static AisTarget* (*targetMaker)();
    /// By MMSI: the latest static report of a ship not yet a target.
    static std::unordered_map<int, Identity>& pendingStatics;
    /// By MMSI: the targets made, each a member of the collection while it
    /// is there.
    static AisTargetIndex& targetIndex;
    /// The two tables, as a part of the engine context.
    struct Tables;
};

#endif
