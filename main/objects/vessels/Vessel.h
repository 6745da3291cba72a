#ifndef KYRX_OBJECTS_VESSELS_VESSEL_H
#define KYRX_OBJECTS_VESSELS_VESSEL_H

#include "objects/vessels/BasicVessel.h"

#include "kyrx/geo/Projection.h"

#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <map>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class DataLines;
class Gps;
class NmeaSource;
class VesselHistory;
class VesselPredictor;
class VesselSnapshotNode;

/// A live vessel: a vessel whose position, heading, course and speed come
/// from NMEA feeds (UDP, TCP or replayed logs): a GPS receiver, an AIS
/// receiver, a rudder-angle sensor and a depth sounder, one of each at the
/// most. It records its fixes with the sources' readings in a history,
/// shows its sounder beam and rudder, predicts its track from the rudder,
/// and measures its cross-track error to a reference path.
///
/// The vessel owns its sources and predictor: destroying it closes their
/// ports, files and logs, and hands the scene clock back when its GPS
/// drove it.
class Vessel : public BasicVessel {
public:
    /// One configured source, from a Source element of the description.
    struct DataSource {
        /// The source made for the record (owned by the vessel).
        NmeaSource* source = nullptr;
        std::string address;
        std::string filename;
        int port = 0;
        bool udp = false;
        bool preload = false;
        /// The sensor in the vessel frame: x across, y forward, z up.
        float offset[3] = {0, 0, 0};
        boost::filesystem::path logfile;
        std::string talkerFilter;
        bool talkerFilterInclusive = true;
    };

    Vessel();
    ~Vessel() override;
    /// Leaving the scene, the vessel lets go of its sources' ports and
    /// files at once, so that a scene loaded again straight away can open
    /// them; the sources themselves go with the vessel.
    void Unload() override;

    static void registerType();
    static const char* const VesselNames[];

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    int readFrom(std::FILE* file) override;
    /// The anchor offset, then what the basic vessel writes.
    int writeTo(std::FILE* file) override;
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    /// What the vessel reads, then anchor_offset and the Source elements.
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    ObjectRegistrationEntry* getRegistrationEntry() override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    void Idle(double time) override;
    /// Sources that are not preloaded are read at every cycle.
    bool idleEveryCycleWanted() const override;
    /// Its course, speed, sounder and rudder are those its history gives
    /// for the time.
    bool idleFollowsTime() const override { return vesselHistory || BasicVessel::idleFollowsTime(); }
    int processField(int keyword, char** fields) override;

    /// Records one fix at the time: a new snapshot of the history.
    void SetVesselPositionOrientation(double x, double y, double z, OrientationInfo orientation, double time);
    /// The error vector from the nearest point of the reference path to
    /// the vessel, and the heading less its bearing (degrees, -180 to 180);
    /// false when no error could be found.
    bool calculateTrackLocation(float x, float y, float heading, float& errorX, float& errorY, float& headingError);

    const DataSource* getSource(const std::string& type) const;
    VesselHistory* getVesselHistory() const { return vesselHistory.get(); }
    VesselSnapshotNode* getLastSnapshot() const { return lastSnapshot; }
    VesselPredictor* getPredictor() const { return aids ? aids->predictor.get() : nullptr; }
    const float* getAnchorOffset() const { return anchorOffset; }
    float getShownDepth() const { return receivers ? receivers->shownDepth : noReading(); }
    float getShownRudderAngle() const { return receivers ? receivers->shownRudderAngle : noReading(); }
    float getSounderReading() const { return receivers ? receivers->sounderReading : noReading(); }
    float getRudderReading() const { return receivers ? receivers->rudderReading : noReading(); }
    float getCrosstrackX() const { return aidsRead().crosstrackX; }
    float getCrosstrackY() const { return aidsRead().crosstrackY; }
    int getCrosstrackSegment() const { return aidsRead().crosstrackSegment; }
    /// The reference path, while it is still in the scene.
    DataLines* getCrosstrackPath();
    /// Gives the vessel a reference path (null: none); the search starts
    /// again at its first segment.
    void setCrosstrackPath(DataLines* path);

private:
    friend struct VesselWords;

    DataSource* find(const std::string& type);
    void makeSources(const boost::filesystem::path& dir);
    NmeaSource* own(NmeaSource* source);
    void replace(DataSource& record, NmeaSource* source);
    void watch(const std::string& type, DataSource& record);
    void preload(const std::string& type, DataSource& record);
    /// Whether the replay of a source other than the scene clock's own
    /// waits: while the clock waits for its source's first time, what a
    /// replay stamps with scene time would carry no time of the feed.
    static bool replayWaits(const NmeaSource& source);
    /// One poll of a source other than the GPS: its receives, and its
    /// replay unless that waits.
    static void poll(NmeaSource& source, int paced);
    /// Whether the scene clock runs on the receiver's time (its time is
    /// the scene time as soon as the clock reads it).
    static bool drivesClock(const Gps& gps);
    /// What the receiver gave since the vessel last looked: a new fix is
    /// recorded; a course or speed that came after the newest fix, in its
    /// cycle, completes that fix.
    void takeFix(Gps& gps);
    /// Turns the receiver's new fix into a recorded position, heading,
    /// course and speed.
    void recordFix(Gps& gps);
    /// The receiver's course and speed for a fix (0 where it gives none; a
    /// single zero speed while under way is taken for a dropout), shown as
    /// the vessel's course and speed; with no heading the course stands in
    /// for it in the orientation.
    void motionOf(Gps& gps, OrientationInfo& orientation, float& course, float& speed);
    /// Gives the newest snapshot the course and speed, and its cross-track
    /// error from the reference path.
    void completeSnapshot(float course, float speed);
    /// The receiver's position in scene coordinates (the scene's reference
    /// made from it when it has none).
    kyrx::Point<double> project(double latitude, double longitude);
    void forgetHistory();

    /// What a vessel keeps once its description gives it a source (most
    /// vessels have none): the configured sources by type, the sources
    /// made for them, and the projection of fixes with the references it
    /// was made from.
    struct Receivers {
        std::map<std::string, DataSource> sources;
        std::vector<std::unique_ptr<NmeaSource>> ownedSources;
        kyrx::geo::Projection fixProjection;
        const void* projectionFrom = nullptr;
        const void* projectionTo = nullptr;
        /// The status of the RSA sentence being read ('V': invalid), and
        /// the targets of the rudder's watch: the angle and its status.
        char rudderStatus = '\0';
        void* rudderFields[2] = {nullptr, nullptr};
        /// The last readings of the sounder and the rudder, the depth and
        /// rudder angle shown (none: not a number), the last speed over
        /// ground taken and the count of GPS fixes recorded.
        float sounderReading = noReading();
        float shownDepth = noReading();
        float rudderReading = noReading();
        float shownRudderAngle = noReading();
        float lastSpeed = 0;
        /// The receiver's count of speed readings when one was last judged,
        /// and whether that one was a zero passed over.
        long speedsJudged = 0;
        bool zeroPassedOver = false;
        long fixesSeen = 0;
        /// The count of the receiver's courses and speeds taken, and the
        /// receiver's cycle of the fix the newest snapshot was recorded
        /// from (-1: none).
        long motionsSeen = 0;
        long recordedCycle = -1;
    };
    static constexpr float noReading() { return std::numeric_limits<float>::quiet_NaN(); }
    /// The count of GPS fixes recorded (0 without sources).
    long fixesSeen() const { return receivers ? receivers->fixesSeen : 0; }
    std::unique_ptr<Receivers> receivers;
    Receivers& receiversMade();
    /// What few live vessels use, made when first needed: the predictor
    /// (made with a rudder source) and when it last took a fix, the
    /// cross-track path and the error from it, the water current given by
    /// Tcl and the dump log.
    struct Aids {
        std::unique_ptr<VesselPredictor> predictor;
        double predictorTime = -std::numeric_limits<double>::infinity();
        unsigned char showPredictor = 1;
        float currentDirection = 0;
        float currentStrength = 0;
        float crosstrackX = 0;
        float crosstrackY = 0;
        DataLines* crosstrackPath = nullptr;
        int crosstrackPathId = -1;
        int showCrosstrack = 0;
        int crosstrackSegment = 0;
        std::FILE* dumpLog = nullptr;
    };
    std::unique_ptr<Aids> aids;
    Aids& aidsMade();
    /// The aids, or their defaults when none were made.
    const Aids& aidsRead() const;
    float anchorOffset[3];
    boost::shared_ptr<VesselHistory> vesselHistory;
    VesselSnapshotNode* lastSnapshot;
};

#endif
