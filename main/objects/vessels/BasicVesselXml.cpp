// The vessel's scene description and its position telemetry: Position
// elements of the description, and of datagrams on the telemetry port,
// become samples of the object's history, which moves the vessel as the
// scene clock runs.
#include "objects/vessels/BasicVessel.h"

#include "engine/model/LineNodeType.h"
#include "engine/model/ObjectHistory.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PoseSnapshotNode.h"
#include "engine/scene/Scene3D.h"
#include "utilities/AttributeTable.h"
#include "utilities/XmlElement.h"

#include "kyrx/XmlDoc.h"
#include "kyrx/io/IPSocket.h"
#include "kyrx/io/UDPSocket.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace {

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

// The attribute's flag; the one kept where it gives none.
bool flagOf(const XmlAttribute& a, bool kept)
{
    bool flag = kept;
    a.GetFlag(flag);
    return flag;
}

// Up to n white-space separated numbers of the attribute into the values
// (the others keep theirs); the count read.
template <class T>
int readNumbers(const XmlAttribute& attribute, T* values, int n)
{
    std::istringstream in(attribute.Value());
    // The classic locale makes the point the decimal mark whatever the program's locale; under one
    // with a decimal comma, "1.5" could be read as 1 and the reading stop there.
    in.imbue(std::locale::classic());
    int read = 0;
    // Each number is read into v first, because a failed extraction sets its target to 0 and would
    // wipe out a value that is to be kept. From "10 20 x" with n = 3 the first two values are set,
    // the third stays, and the count is 2.
    T v;
    while (read < n && in >> v) values[read++] = v;
    return read;
}

// One whole-text number, or false (and the value kept).
template <class T>
bool readNumber(const XmlAttribute& attribute, T& value)
{
    try {
        value = attribute.Value<T>();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Keeps the last value of an offset attribute.
void keepOffset(std::vector<std::pair<std::string, std::array<float, 3>>>& offsets, const std::string& name,
                const float value[3])
{
    // A name already in the list gets the new value in its old place, so an attribute loaded twice
    // is still written back once.
    for (auto& offset : offsets)
        if (offset.first == name) {
            std::copy(value, value + 3, offset.second.begin());
            return;
        }
    offsets.emplace_back(name, std::array<float, 3>{value[0], value[1], value[2]});
}

double bearing(double dx, double dy)
{
    // The arguments are dx before dy, which gives degrees clockwise from the y axis: (0, 1) gives
    // 0, (1, 0) gives 90 and (-1, 0) gives -90. With no movement atan2 gives 0.
    return std::atan2(dx, dy) * 180.0 / M_PI;
}

} // namespace

void BasicVessel::openTelemetry(int port)
{
    // The former socket is replaced by an empty one before anything is checked, so a refused port
    // or a failed bind leaves the vessel without a socket rather than on its former port.
    if (particulars && particulars->telemetry) particulars->telemetry->socket = kyrx::Socket();
    if (port <= 0 || port > 65535) {
        reportError("telemetryPort " + std::to_string(port) + " of " + GetLabel() + " is not a port number");
        return;
    }
    try {
        kyrx::UDPSocket socket;
        // Idle polls this socket through readTelemetry on the scene's own loop; a blocking receive
        // would hold up the scene whenever no datagram waits.
        socket.SetNonBlocking();
        socket.Bind(kyrx::IPSocket::Address("ANY", port));
        std::unique_ptr<Telemetry>& telemetry = particularsMade().telemetry;
        if (!telemetry) telemetry = std::make_unique<Telemetry>();
        // The socket is stored after Bind has succeeded, so an exception above leaves no
        // half-opened one behind. A Telemetry that exists already keeps its buffer and its
        // projection.
        telemetry->socket = socket;
    } catch (const kyrx::Exception& e) {
        reportError("Telemetry port " + std::to_string(port) + " of " + GetLabel() + ": " + e.what());
    }
}

// Serves both LoadXML and applyTelemetry. It returns scene coordinates: plain positions pass
// through, geographic ones are projected from longitude and latitude. On false the caller must
// skip the element, since x, y and z may be unset or still in degrees.
bool BasicVessel::positionOf(XmlNode node, double& x, double& y, double& z, kyrx::geo::Projection& projection)
{
    XmlAttribute a = node.GetFirstAttribute("position");
    double xyz[3] = {0, 0, 0};
    // Two numbers are enough: "500 200" is taken with z = 0.
    if (!a || readNumbers(a, xyz, 3) < 2 || !std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) ||
        !std::isfinite(xyz[2])) {
        particularsMade().telemetryFaults.report("position", Severity::Warning,
                               "Position elements of " + GetLabel() + " without an x and a y are ignored");
        return false;
    }
    x = xyz[0];
    y = xyz[1];
    z = xyz[2];
    if (geographicPositions) {
        autoProjection(x, y);
        // The projection belongs to the caller and is made at the first geographic position that
        // needs it. LoadXML keeps one for the length of a load, while telemetry keeps one from
        // datagram to datagram.
        if (!projection) {
            Scene3D* scene = Scene3D::mainScene;
            projection = kyrx::geo::Projection(spatialReference,
                                               scene ? scene->getSpatialReference() : kyrx::ogr::SpatialReference());
        }
        // The element gives longitude first but the projection takes latitude first, hence y
        // before x: "-70 42" becomes projection(42, -70, 0). The height takes no part and stays as
        // given.
        const kyrx::Point<double> p = projection(y, x, 0.0);
        if (!p.IsValid()) return false;
        x = p[0];
        y = p[1];
    }
    return true;
}

// Works in a fixed order: the attributes, then the offsets derived from them, then the Position
// elements as samples, and the child objects last. The samples depend on the attributes, because
// the projection attribute decides how positionOf reads them.
Object* BasicVessel::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object::LoadXML(node, dir, file);
    if (!node) return this;
    // What each attribute's reader is given.
    struct Read {
        XmlAttribute& a;
        const std::string& name;
        float& nudge;
    };
    using R = const Read&;
    using V = BasicVessel;
    // Width, length and height of a part of the hull.
    static const auto readSize = [](V& v, R r, int part) {
        // The present sizes are the starting values, so a short list changes the leading ones
        // alone: "12 80" sets width and length and keeps the height.
        float whl[3] = {v.partWidth[part], v.partLength[part], v.partHeight[part]};
        readNumbers(r.a, whl, 3);
        v.partWidth[part] = whl[0];
        v.partLength[part] = whl[1];
        v.partHeight[part] = whl[2];
    };
    // An offset from the vessel, also kept to be written back.
    static const auto readOffset = [](V& v, R r) {
        // Unlike the sizes, an offset starts from zero, so numbers left out count as 0 and not as
        // the former offset.
        std::array<float, 3> offset = {0, 0, 0};
        readNumbers(r.a, offset.data(), 3);
        keepOffset(v.particularsMade().elementOffsets, r.name, offset.data());
        return offset;
    };
    // The readers capture nothing and receive the vessel as an argument, so one static table
    // serves every vessel.
    static const AttributeTable<BasicVessel, Read> attributes{
        {"bow_size", [](V& v, R r) { readSize(v, r, 0); }},
        {"hull_size", [](V& v, R r) { readSize(v, r, 1); }},
        {"stern_size", [](V& v, R r) { readSize(v, r, 2); }},
        {"bridge_size", [](V& v, R r) { readSize(v, r, 3); }},
        {"bridge_nudge", [](V&, R r) { readNumber(r.a, r.nudge); }},
        {"gps_offset",
         [](V& v, R r) {
             // readOffset has to run first: it calls particularsMade, and the next line reaches
             // the particulars through the bare pointer. The bridge and stern readers rely on the
             // same order.
             const std::array<float, 3> offset = readOffset(v, r);
             v.establishOffset(v.particulars->gpsPose, "GPS", v.particulars->gpsLock, "lockFromGPS", offset.data());
         }},
        {"bridge_offset",
         [](V& v, R r) {
             const std::array<float, 3> offset = readOffset(v, r);
             v.establishOffset(v.particulars->bridgePose, "Bridge", v.particulars->bridgeLock, "lockFromBridge",
                               offset.data());
         }},
        {"stern_offset",
         [](V& v, R r) {
             const std::array<float, 3> offset = readOffset(v, r);
             v.establishOffset(v.particulars->sternPose, "Stern", v.particulars->sternLock, "lockFromStern",
                               offset.data());
         }},
        {"telemetryPort",
         [](V& v, R r) {
             int port = 0;
             if (readNumber(r.a, port)) {
                 v.openTelemetry(port);
                 // The number is kept even when the port could not be opened, so a port that
                 // happens to be in use is still written back by SaveXMLattributes.
                 v.particularsMade().telemetryPort = port;
             } else
                 reportError("telemetryPort \"" + r.a.Value() + "\" of " + v.GetLabel() + " is not a port number");
         }},
        {"target_inner_size",
         [](V& v, R r) { TargetMarks m = v.targetMarks(); readNumber(r.a, m.innerSize); v.setTargetMarks(m); }},
        {"target_outer_size",
         [](V& v, R r) { TargetMarks m = v.targetMarks(); readNumber(r.a, m.outerSize); v.setTargetMarks(m); }},
        {"target_inner_color",
         [](V& v, R r) { TargetMarks m = v.targetMarks(); readNumbers(r.a, m.innerColor, 3); v.setTargetMarks(m); }},
        {"target_outer_color",
         [](V& v, R r) { TargetMarks m = v.targetMarks(); readNumbers(r.a, m.outerColor, 3); v.setTargetMarks(m); }},
        {"draw_tail", [](V& v, R r) { v.drawTail = flagOf(r.a, v.drawTail); }},
        {"draw_cmg", [](V& v, R r) { v.drawCMG = flagOf(r.a, v.drawCMG); }},
        {"show_depth", [](V& v, R r) { v.showDepth = flagOf(r.a, v.showDepth); }},
        {"speed_units", [](V& v, R r) { v.particularsMade().speedUnits = r.a.Value(); }},
        {"projection", [](V& v, R r) { v.geographicPositions = r.a.Value() == "Geographic"; }},
    };
    // Collected here instead of being applied at once, because the attributes come in any order
    // and the sizes may follow the nudge. It stays 0 without the attribute.
    float nudge = 0;
    for (XmlAttribute a = node.GetFirstAttribute(); a; ++a) {
        const std::string name = a.Name();
        attributes.read(*this, name, Read{a, name, nudge});
    }
    // Waits for the whole attribute loop, so that the sizes and the nudge are final.
    calculateOffsets(nudge);

    double timeOffset = 0;
    if (XmlAttribute a = node.GetFirstAttribute("timeOffset")) readNumber(a, timeOffset);
    // These three live outside the loop, so an element that lacks a time, pitch or roll takes over
    // the value of the one before it. The heading is worked out anew for each element.
    double sampleTime = 0, pitch = 0, roll = 0;
    kyrx::geo::Projection projection;
    for (XmlNode child = node.GetFirstNode("Position"); child; child.Next("Position")) {
        showTimeBounds = 1;
        double x, y, z;
        if (!positionOf(child, x, y, z, projection)) continue;
        XmlAttribute a;
        double t;
        // The offset is added to times that were read and not to inherited ones, which contain it
        // already: with timeOffset 100, time="5" gives 105, and a following element without a time
        // stays at 105.
        if ((a = child.GetFirstAttribute("time")) && readNumber(a, t)) sampleTime = t + timeOffset;
        // -1 stands for no altitude; SaveXMLattributes leaves the attribute out for samples whose
        // scale is -1.
        float altitude = -1;
        if ((a = child.GetFirstAttribute("altitude"))) readNumber(a, altitude);
        double heading = 0;
        // Kept with the particulars and not in a local, as applyTelemetry uses it too: the first
        // datagram after a load can take its bearing from the last position loaded.
        double* const previousPosition = particularsMade().previousPosition;
        if ((a = child.GetFirstAttribute("orientation"))) {
            // The text order is roll, pitch, heading, so "2 1 90" is a roll of 2, a pitch of 1 and
            // a heading of 90. A short list keeps the earlier roll and pitch where they are
            // missing and gets heading 0.
            double rph[3] = {roll, pitch, 0};
            readNumbers(a, rph, 3);
            roll = rph[0];
            pitch = rph[1];
            heading = rph[2];
        } else {
            // A missing or unreadable heading is replaced by the direction travelled since the
            // previous position: from (0, 0) to (10, 10) it is 45.
            if (!((a = child.GetFirstAttribute("heading")) && readNumber(a, heading)))
                heading = bearing(x - previousPosition[0], y - previousPosition[1]);
            if ((a = child.GetFirstAttribute("pitch"))) readNumber(a, pitch);
            if ((a = child.GetFirstAttribute("roll"))) readNumber(a, roll);
        }
        // Speeds go into a series of their own under the sample's time; that time is the link by
        // which SaveXMLattributes finds them again.
        float speed;
        if ((a = child.GetFirstAttribute("speed")) && readNumber(a, speed))
            particularsMade().speedSeries[kyrx::Time(sampleTime)] = speed;
        // Moved on after the bearing above has used the old values.
        previousPosition[0] = x;
        previousPosition[1] = y;
        previousPosition[2] = z;
        OrientationInfo orientation;
        // The axis holds pitch, heading, roll, an order different from the attribute's; saving
        // turns it back.
        orientation.axis = kyrx::Point<double>(pitch, heading, roll);
        SetPositionOrientation(x, y, z, orientation, sampleTime, altitude);
        // The recorded orientation turns the vessel, not its track.
        setAlongTrack(false);
    }
    ObjectCollection::LoadXML(node.GetFirstNode(), dir, file);
    return this;
}

// The counterpart of LoadXML: it writes what the readers there take, then one Position element for
// each sample that can be expressed, then the children. Particulars may be null, so whatever lives
// in them is written under a test.
void BasicVessel::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    ObjectCollection::SaveXMLattributes(element, dir);
    static const char* const sizeNames[4] = {"bow_size", "hull_size", "stern_size", "bridge_size"};
    for (int part = 0; part < 4; ++part)
        element.setNumbers(sizeNames[part], {partWidth[part], partLength[part], partHeight[part]});
    // The nudge is not stored; it is taken back as what the bridge's position has beyond a quarter
    // of bowStart. With bowStart 40 and bridgePosition 12 it is 2, and at exactly 10 no attribute
    // is written.
    const float nudge = bridgePosition - bowStart / 4;
    if (nudge != 0) element.set("bridge_nudge", nudge);
    if (particulars)
        for (const auto& offset : particulars->elementOffsets) element.setNumbers(offset.first, offset.second.data(), 3);
    if (particulars && particulars->telemetryPort > 0) element.set("telemetryPort", particulars->telemetryPort);
    const TargetMarks& marks = targetMarks();
    element.set("target_inner_size", marks.innerSize);
    element.set("target_outer_size", marks.outerSize);
    element.setNumbers("target_inner_color", marks.innerColor, 3);
    element.setNumbers("target_outer_color", marks.outerColor, 3);
    element.setFlag("draw_tail", drawTail);
    element.setFlag("draw_cmg", drawCMG);
    element.setFlag("show_depth", showDepth);
    if (particulars && !particulars->speedUnits.empty()) element.set("speed_units", particulars->speedUnits);
    if (geographicPositions) element.set("projection", "Geographic");
    // The samples as the element gives them: geographic ones go back to
    // longitude and latitude.
    kyrx::geo::Projection projection;
    if (geographicPositions && Scene3D::mainScene)
        projection = kyrx::geo::Projection(spatialReference, Scene3D::mainScene->getSpatialReference());
    // An empty sequence for vessels without particulars, so that the loop below needs no null
    // test; speeds is a reference, hence the static object behind it.
    static const kyrx::TimeSequence<float> noSpeeds;
    const kyrx::TimeSequence<float>& speeds = particulars ? particulars->speedSeries : noSpeeds;
    // This cursor runs through the speeds beside the walk through the samples and does not turn
    // back, which needs both in time order. With samples at 0, 10 and 20 and one speed at 10, it
    // waits during the first sample, matches the second, and is passed at the third.
    auto speed = speeds.begin();
    if (ObjectHistory* track = getHistory()) {
        for (TimeSequence::TimeSequenceNode* n = track->getHead(); n; n = n->next) {
            const PoseSnapshotNode* sample = static_cast<const PoseSnapshotNode*>(n->payload);
            const kyrx::Point<double>* kept = ObjectHistory::positionOf(sample);
            if (!kept) continue;
            kyrx::Point<double> at = *kept;
            if (geographicPositions) {
                const kyrx::geo::Position<double> p = projection ? projection.inverse(at[0], at[1])
                                                                 : kyrx::geo::Position<double>();
                // A sample that cannot be turned back into degrees is left out, because its scene
                // coordinates would be taken for longitude and latitude at the next load.
                if (!p.IsValid()) continue;
                at = kyrx::Point<double>(p.longitude(), p.latitude(), at[2]);
            }
            XmlElement& position = element.add("Position");
            position.setNumbers("position", {at[0], at[1], at[2]});
            position.set("time", n->time);
            // Elements 2, 0 and 1 of the axis are roll, pitch and heading, the order LoadXML
            // expects.
            const kyrx::Point<double>& pht = sample->orientation.axis;
            position.setNumbers("orientation", {pht[2], pht[0], pht[1]});
            if (sample->scale != -1.0f) position.set("altitude", sample->scale);
            while (speed != speeds.end() && static_cast<double>(speed->first) < n->time) ++speed;
            if (speed != speeds.end() && static_cast<double>(speed->first) == n->time)
                position.set("speed", speed->second);
        }
    }
    SaveXMLChildren(element, dir);
}

// Turns one received element into a sample, with stricter rules than LoadXML: nothing carries over
// from the previous sample except the position used for the bearing. The telemetry must exist,
// since its projection is used without a test.
void BasicVessel::applyTelemetry(XmlNode node)
{
    showTimeBounds = 1;
    double x, y, z;
    if (!positionOf(node, x, y, z, particulars->telemetry->projection)) return;
    XmlAttribute a;
    double t = 0;
    // An element without a time is recorded at 0, while one whose time is unreadable, infinite or
    // NaN is dropped, as such a value has no place in the order of the history.
    if ((a = node.GetFirstAttribute("time")) && !(readNumber(a, t) && std::isfinite(t))) {
        particularsMade().telemetryFaults.report("time", Severity::Warning,
                               "Position datagrams of " + GetLabel() + " whose time is no number are ignored");
        return;
    }
    float altitude = -1;
    if ((a = node.GetFirstAttribute("altitude"))) readNumber(a, altitude);
    OrientationInfo orientation;
    if ((a = node.GetFirstAttribute("orientation"))) {
        // Missing numbers count as 0 here: "5" alone means roll 5, pitch 0 and heading 0.
        double rph[3] = {0, 0, 0};
        readNumbers(a, rph, 3);
        orientation.axis = kyrx::Point<double>(rph[1], rph[2], rph[0]);
    } else {
        double* const previousPosition = particularsMade().previousPosition;
        orientation.axis = kyrx::Point<double>(0, bearing(x - previousPosition[0], y - previousPosition[1]), 0);
        previousPosition[0] = x;
        previousPosition[1] = y;
        previousPosition[2] = z;
    }
    SetPositionOrientation(x, y, z, orientation, t, altitude);
    setAlongTrack(false);
}

// Takes one datagram. True means that one was used up, even a bad one, and Idle may ask for the
// next; false ends Idle's loop for this turn. The telemetry must exist.
bool BasicVessel::readTelemetry()
{
    Telemetry& telemetry = *particulars->telemetry;
    std::string& receiveBuffer = telemetry.buffer;
    // Brought to full length before each receive; the string stays in Telemetry, so its storage
    // serves one datagram after another.
    receiveBuffer.resize(maxTelemetryBytes);
    try {
        kyrx::Socket::Address from;
        telemetry.socket.RecvFrom(receiveBuffer, from);
    } catch (const kyrx::Socket::WouldBlockException&) {
        // The usual end of the loop: nothing is waiting.
        return false;
    } catch (const kyrx::Socket::Interrupted&) {
        return false;
    } catch (const kyrx::Socket::DatagramTooLargeException&) {
        particularsMade().telemetryFaults.report("long", Severity::Warning,
                               "Telemetry datagrams of " + GetLabel() + " longer than " +
                                   std::to_string(maxTelemetryBytes) + " bytes are dropped");
        // A datagram that is too long does not stop the reading, as the ones behind it may be
        // good.
        return true;
    } catch (const kyrx::Socket::ConnectionClosedException&) {
        particularsMade().telemetryFaults.report("empty", Severity::Warning, "Empty telemetry datagrams of " + GetLabel() + " are ignored");
        return true;
    } catch (const kyrx::Exception& e) {
        particularsMade().telemetryFaults.report("receive", Severity::Warning,
                               "Telemetry of " + GetLabel() + ": receive failed: " + e.what());
        // Another receive error could repeat at once, so the next try waits for the next Idle.
        return false;
    }
    kyrx::xml::Doc doc;
    try {
        doc.Parse(receiveBuffer);
    } catch (const std::exception&) {
        particularsMade().telemetryFaults.report("xml", Severity::Warning,
                               "Telemetry datagrams of " + GetLabel() + " that are not well-formed XML are dropped");
        return true;
    }
    // One datagram may hold several Position elements side by side at its top level; each is
    // applied in turn.
    for (XmlNode position = doc.GetFirstNode("Position"); position; position.Next("Position"))
        applyTelemetry(position);
    return true;
}

void BasicVessel::Idle(double time)
{
    // The datagrams waiting are taken at once, up to a bound, so that the
    // vessel does not fall behind a busy feed.
    for (int i = 0; isTelemetryOpen() && i < maxTelemetryReads && readTelemetry(); ++i) {
    }
    // Runs after the telemetry, so that samples received in this turn are already in the history
    // when the base class handles the time.
    ObjectCollection::Idle(time);
}
