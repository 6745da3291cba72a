#ifndef KYRX_OBJECTS_VESSELS_BASICVESSEL_H
#define KYRX_OBJECTS_VESSELS_BASICVESSEL_H

#include "engine/model/ObjectCollection.h"
#include "engine/pose/OrientationInfo.h"
#include "engine/pose/PosableStateLock.h"
#include "objects/vessels/HullArrays.h"
#include "objects/vessels/Tail.h"
#include "utilities/Report.h"

#include "kyrx/TimeSequence.h"
#include "kyrx/geo/Projection.h"
#include "kyrx/io/Socket.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PosableStateBase;
class PosableStateLock;
class PoseDeletedWatch;

/// The scene object of a ship: a schematic hull of four sections (a
/// tapering bow, a box hull, a tapering stern and a box bridge) or a
/// detailed model loaded as its child, a wake, a course-made-good pose
/// ("courseMadeGood") drawn as a line ahead of the bow, optional offset
/// poses for the GPS antenna, the bridge and the stern, and the identity
/// texts AIS reports carry. Its track comes from Position elements of its
/// scene description and from Position datagrams on its telemetry port.
///
/// Vessel frame: x across, y along the keel towards the bow, z up; the
/// reference point (the pose's position) lies on the centre line at the
/// bottom of the hull where the stern meets the hull.
class BasicVessel : public ObjectCollection {
public:
    enum Part { Bow = 0,
                Hull = 1,
                Stern = 2,
                Bridge = 3 };

    BasicVessel();
    ~BasicVessel() override;
    /// Writes its keyword file.
    bool writesOwnFormat() const override { return true; }
    bool isPlainGrouping() const override { return false; }

    static void registerType();
    static const char* const VesselNames[];
    /// The largest telemetry datagram read (bytes); larger ones are dropped.
    static const std::size_t maxTelemetryBytes = 1500;
    /// The most telemetry datagrams read in one idle cycle.
    static const int maxTelemetryReads = 256;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    void PoseChanged(PosableStateBase* pose, long mask) override;
    int readFrom(std::FILE* file) override;
    /// The sizes of the four parts, then the common keywords.
    int writeTo(std::FILE* file) override;
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    /// The hull, offsets, telemetry port and drawing settings, the samples
    /// of the history as Position elements and the children.
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    ObjectRegistrationEntry* getRegistrationEntry() override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    /// A plain vessel or AIS target is drawn with the others of its
    /// collection (VesselBatch) where it draws markers and hull alone.
    ChildBatch* childBatch() override;
    /// Whether the drawing shows the AIS name, the pointer being near.
    bool nameShown(const DrawContext& context) const;
    void ShowInfo(unsigned* names, int count) override;
    void Idle(double time) override;
    /// While its telemetry socket is open, every cycle takes what came.
    bool idleEveryCycleWanted() const override { return isTelemetryOpen(); }
    /// The speed it shows is the one recorded for the time.
    bool idleFollowsTime() const override { return particulars && !particulars->speedSeries.empty(); }
    int pickAction(unsigned short action, InputInfo* info, unsigned* names, int count) override;
    int processField(int keyword, char** fields) override;
    void initializingLabel() override;

    /// Recomputes the distances along the keel and couples the course made
    /// good to the vessel; runs once the sizes are known.
    void calculateOffsets(float bridgeNudge);
    /// The course-made-good line becomes ten times the speed long; a speed
    /// that is no number is not available (no line, and so shown). The
    /// information text shows it in knots: knotsPerUnit converts it (1 for
    /// a speed in knots, as AIS reports give it).
    void setSpeed(float speed, double knotsPerUnit = 1.0);
    /// Turns the course made good, and first the vessel when alsoVessel; a
    /// course that is no number is not available: nothing turns, and the
    /// course is so shown.
    void setCourse(float course, bool alsoVessel);
    /// setCourse(course, false) and setSpeed(speed) as one change of the
    /// course-made-good pose.
    void setCourseMadeGood(float course, float speed);
    /// Between the two, the changes that the vessel's move, its wake and
    /// setCourseMadeGood make to the course-made-good pose reach its
    /// listeners as one, where nobody could tell them apart: no session is
    /// recorded, no interactor takes objectPoseChanged and nothing but the
    /// vessel's own coupling concerns the pose.
    void beginCourseMadeGoodChange();
    void endCourseMadeGoodChange();
    void setAisName(const std::string& name) { particularsMade().aisName = name; }
    void setCallsign(const std::string& text) { particularsMade().callsign = text; }
    void setDestination(const std::string& text) { particularsMade().destination = text; }
    /// Makes an offset pose at the offset from the vessel and its coupling.
    void establishOffset(PosableStateBase*& pose, const std::string& name, PosableStateLock*& lock,
                         const std::string& lockName, const float offset[3]);
    /// The hull outline as a flat translucent icon.
    void DrawAsFlatIcon(const DrawContext& context, float alpha, bool keepScreenSize);
    /// The only window in which a child model is drawn (null: all).
    void setModelWindow(Window3D* window);
    /// The object the hull's shadow falls on (null, or an object without a
    /// pose: none); forgotten when the object is deleted.
    void setShadowObject(Object* object);

    const std::string& getAisName() const { return particulars ? particulars->aisName : noText(); }
    const std::string& getCallsign() const { return particulars ? particulars->callsign : noText(); }
    const std::string& getDestination() const { return particulars ? particulars->destination : noText(); }
    float getPartWidth(int part) const { return partWidth[part]; }
    float getPartLength(int part) const { return partLength[part]; }
    float getPartHeight(int part) const { return partHeight[part]; }
    float getBowStart() const { return bowStart; }
    float getHullStart() const { return hullStart; }
    float getSternStart() const { return sternStart; }
    float getBridgePosition() const { return bridgePosition; }
    float getBowReach() const { return bowReach; }
    /// The course-made-good pose, made now when it was not yet.
    PosableStateBase* getCmgPose() { return courseMadeGood(); }
    /// Whether the course-made-good pose has been made: it is made when
    /// first needed (a move, a course or speed, a look-up of its address,
    /// a query of relationships, drawing or showing it; for a vessel whose
    /// pose waits unlooked, only the looks), its address held by a
    /// stand-in until then.
    bool hasCmgPose() const { return cmgPose != nullptr; }
    /// Whether the course-made-good pose's address node has been made: it
    /// is made when the vessel's node is first looked at (its children
    /// counted, listed, searched, added or removed), or with the pose of
    /// a vessel whose node does not await it.
    bool hasCmgNode();
    PosableStateBase* getGpsPose() const { return particulars ? particulars->gpsPose : nullptr; }
    PosableStateBase* getBridgePose() const { return particulars ? particulars->bridgePose : nullptr; }
    PosableStateBase* getSternPose() const { return particulars ? particulars->sternPose : nullptr; }
    Tail& getTail() { return tail; }
    bool isTelemetryOpen() const
    {
        return particulars && particulars->telemetry && static_cast<bool>(particulars->telemetry->socket);
    }
    bool isCmgFromWake() const { return cmgFromWake; }
    int getToggle() const { return toggle; }
    const float* getColor() const { return color; }

protected:
    friend struct BasicVesselWords;
    friend class VesselBatch;

    /// Makes the course-made-good pose and its coupling, as they stand
    /// after the last calculateOffsets.
    void makeOwnFollowers() override;
    PosableStateBase* courseMadeGood();
    static bool cmgChangesSeen();
    /// Whether the course-made-good pose may stay unmade through the
    /// vessel's moves, courses, speeds and reports while nothing could
    /// tell its changes from none: the vessel then hears of each change
    /// as it would, and the pose is made, as it would stand, when first
    /// looked at. A vessel that keeps it otherwise answers false.
    virtual bool cmgWaitsUnlooked() const { return false; }

    /// The hull sections, each in section coordinates under the common
    /// transform, from the kept arrays (made again when the sizes changed).
    void drawHull();
    /// The kept hull arrays, made again when the sizes changed.
    const HullArrays& keptHull();
    void makeHull(const HullArrays::Sizes& sizes);
    /// Whether nothing the low-resolution drawing would draw under the
    /// current matrices can reach the view; the state is then left as
    /// the drawing would leave it. False for what the test cannot bound
    /// (child models, a shadow, the wake and course line, a display list
    /// being made, a program in use, depth clamping).
    bool beyondView(const DrawContext& context);
    /// The strip of the hull's outline (with the stern's end for a shadow).
    void drawOutline(float z, bool withTransom);
    /// Reads one Position element of a datagram or description into a
    /// projected position; false when it has no position.
    bool positionOf(XmlNode node, double& x, double& y, double& z, kyrx::geo::Projection& projection);
    /// One telemetry datagram; false when none was waiting.
    bool readTelemetry();
    void applyTelemetry(XmlNode position);
    void openTelemetry(int port);

    /// What few vessels are given, made when the vessel is first given any
    /// of it: the identity texts AIS reports carry, the speeds of the
    /// description's Position elements and their units, and the offset
    /// poses with their couplings and the attributes that gave them.
    /// The two points that mark the vessel from afar: their sizes in pixels
    /// and their colours.
    struct TargetMarks {
        float innerSize = 3;
        float outerSize = 5;
        float innerColor[3] = {0, 1, 0};
        float outerColor[3] = {1, 1, 1};
        bool operator==(const TargetMarks& other) const;
    };
    /// What a vessel keeps once a telemetry port is opened: the socket, the
    /// projection of the datagrams' positions and the buffer they are read
    /// into (most vessels have no port).
    struct Telemetry {
        kyrx::Socket socket;
        kyrx::geo::Projection projection;
        std::string buffer;
    };
    struct Particulars {
        /// The target marks when the description gave others than the
        /// defaults.
        TargetMarks targetMarks;
        std::string callsign;
        std::string aisName;
        std::string destination;
        kyrx::TimeSequence<float> speedSeries;
        std::string speedUnits;
        PosableStateBase* gpsPose = nullptr;
        PosableStateBase* bridgePose = nullptr;
        PosableStateBase* sternPose = nullptr;
        PosableStateLock* gpsLock = nullptr;
        PosableStateLock* bridgeLock = nullptr;
        PosableStateLock* sternLock = nullptr;
        std::vector<std::pair<std::string, std::array<float, 3>>> elementOffsets;
        /// The only window in which a child model is drawn (null: all).
        Window3D* modelWindow = nullptr;
        /// The object the hull's shadow falls on, and the watch that clears
        /// it when the object's pose is deleted.
        Object* shadowObject = nullptr;
        std::unique_ptr<PoseDeletedWatch> shadowWatch;
        /// The last position of the description's or telemetry's Position
        /// elements, which a position without a heading turns from.
        double previousPosition[3] = {0, 0, 0};
        /// Faults of Position elements, telemetry and the dump log, each
        /// reported once.
        ReportOnce telemetryFaults;
        /// The telemetry port the scene element gave, which the vessel
        /// keeps otherwise only in its socket.
        int telemetryPort = 0;
        std::unique_ptr<Telemetry> telemetry;
    };
    std::unique_ptr<Particulars> particulars;
    Particulars& particularsMade();
    static const std::string& noText();
    const TargetMarks& targetMarks() const;
    /// Keeps the marks; those of the defaults make no particulars.
    void setTargetMarks(const TargetMarks& marks);
    /// Holds the course-made-good pose's address until the pose is made.
    class CmgStandIn : public Addressable {
    public:
        explicit CmgStandIn(BasicVessel* vessel);
        Addressable* itemStoodFor() override;

    private:
        BasicVessel* vessel;
    };
    Window3D* getModelWindow() const { return particulars ? particulars->modelWindow : nullptr; }
    Object* getShadowObject() const { return particulars ? particulars->shadowObject : nullptr; }
    /// The course-made-good pose's node: the stand-in's, or the pose's;
    /// null while it waits to be made.
    DottedAddress* cmgNode();
    /// The stand-in's node, made now when it waits.
    DottedAddress* cmgStandInNode();
    /// A parentless node for the stand-in, which holds it.
    DottedAddress* newCmgStandInNode();
    /// Makes the course-made-good pose's node below the vessel's node,
    /// which awaits it from the label on (held by the stand-in).
    void makeAwaitedAddresses(DottedAddress* node) override;
    /// Whether the waiting pose may stay so through the change now.
    bool cmgStaysUnmade() const;
    /// A change of the waiting pose, told to the vessel as the pose would
    /// have told it (once per held report).
    void cmgChangedUnmade(long mask);
    /// The vessel's pose changed while the course-made-good pose waits:
    /// the wake turns and scales it, the vessel hears of its own change,
    /// and then the coupling's move of the pose.
    void vesselChangedCmgUnmade(long mask);
    /// The wake takes the vessel's position (flattened unless cogPitch).
    void extendTail();
    /// Keeps whether the speed is a number and the speed in knots; answers
    /// the course-made-good pose's scale for it.
    double takeSpeed(float speed, double knotsPerUnit);
    /// Turns the waiting pose to the course.
    void turnUnmade(float course);

    // What a move, a turn and a report of the vessel take, together: the
    // wake and the course-made-good pose, or its state while it waits.
    Tail tail;
    PosableStateBase* cmgPose = nullptr;
    /// While the pose waits: the scale the wake or the speed gave it (when
    /// taken), and its orientation as it would stand (when taken).
    double cmgScale = 0;
    OrientationInfo cmgTurn;
    /// The changes of a report that would have reached the vessel as one
    /// (pose mask bits, which all lie in the lower 32).
    int cmgReportMask = 0;
    /// The pose's distance ahead of the vessel that calculateOffsets gave
    /// while the pose waits.
    float cmgReach = 0;
    /// The last speed given, in knots.
    float speedInKnots = 0;
    int toggle = 0;
    /// What calculateOffsets gave while the pose waits (the vessel's pose
    /// then and cmgReach), and the scale taken.
    bool cmgOffsetsTaken : 1;
    bool cmgScaleTaken : 1;
    /// While the pose waits through changes (cmgWaitsUnlooked): whether
    /// cmgTurn is taken, whether its coupling would have moved it since
    /// calculateOffsets, whether it changed at all, and whether a report
    /// holds its changes.
    bool cmgTurnTaken : 1;
    bool cmgFollowed : 1;
    bool cmgChangesWaited : 1;
    bool cmgReportHeld : 1;
    /// beginCourseMadeGoodChange holds the pose's announcements.
    bool holdingCmg : 1;
    bool cmgFromWake : 1;
    bool speedFromWake : 1;
    /// The last speed and course given were numbers.
    bool speedAvailable : 1;
    bool courseAvailable : 1;
    /// Positions of the description and of telemetry are longitude and
    /// latitude.
    bool geographicPositions : 1;
    bool drawTail : 1;
    bool drawCMG : 1;
    bool showDepth : 1;
    unsigned char cogPitch = 0;
    unsigned char opaque = 0;
    /// The course-made-good pose's distance ahead of the reference point.
    float bowReach;

    PosableStateLock* cmgLock = nullptr;
    CmgStandIn cmgStandIn;
    /// The vessel's pose when calculateOffsets gave the waiting pose's
    /// offsets, kept where it was not the pose of a vessel as made.
    std::unique_ptr<PosableStateLock::OwnerPose> cmgOwnerMoved;
    PosableStateLock::OwnerPose cmgOwnerPose() const;
    float partWidth[4];
    float partLength[4];
    float partHeight[4];
    float bowStart;
    float hullStart;
    /// The stern starts at the reference point.
    static constexpr float sternStart = 0;
    float bridgePosition;
    float color[3];
    HullArrays hull;
};

#endif
