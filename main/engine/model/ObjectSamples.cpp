// Geographic coordinates projected into the scene, and the samples that
// move an object through time: packets from its feed or replay files and
// direct calls, applied once per idle cycle.
#include "engine/model/Object.h"

#include "engine/model/IdleTimeWatch.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectFeed.h"
#include "engine/model/ObjectHistory.h"
#include "engine/model/ObjectScene.h"
#include "engine/model/SceneFilePaths.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PoseSnapshotNode.h"
#include "engine/clock/SceneClock.h"
#include "kyrx/geo/Projection.h"
#include "kyrx/io/NavigationPacket.h"
#include "utilities/Report.h"

#include <boost/make_shared.hpp>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The scene seconds that pass per real second.
double sceneTimeScale()
{
    const SceneClock* clock = SceneClock::current();
    return clock ? clock->getScale() : 1.0;
}

// Geographic WGS84, one definition for every object that is given it: the
// objects share it, as nothing changes an object's reference in place (a
// new one replaces it). Never destroyed, so that no object outlives it at
// exit.
const kyrx::ogr::SpatialReference& geographicWgs84()
{
    static const kyrx::ogr::SpatialReference& shared = *[] {
        kyrx::ogr::SpatialReference* made = new kyrx::ogr::SpatialReference;
        made->init();
        made->SetWellKnownGeogCS("WGS84");
        return made;
    }();
    return shared;
}

} // namespace

// ---------------------------------------------------------------------------
// Projection

int Object::autoProjection(double longitude, double latitude)
{
    autoSceneProjection(longitude, latitude, spatialReference);
    autoOwnProjection();
    return 0;
}

void Object::autoSceneProjection(double longitude, double latitude, const kyrx::ogr::SpatialReference& own)
{
    ObjectScene& scene = ObjectScene::installed();
    if (!scene.present() || scene.spatialReference()) return;
    kyrx::ogr::SpatialReference reference;
    if (own) {
        reference = own.clone();
    } else {
        reference.init();
        reference.SetUTM(kyrx::geo::UTMZone(longitude), latitude >= 0.0);
    }
    scene.setSpatialReference(reference, false);
}

void Object::autoOwnProjection()
{
    if (!spatialReference) spatialReference = geographicWgs84();
}

bool Object::setUTMProjection(int zone, bool north)
{
    spatialReference.reset();
    spatialReference.init();
    spatialReference.SetUTM(zone, north);
    ObjectScene& scene = ObjectScene::installed();
    if (!scene.present()) return false;
    kyrx::ogr::SpatialReference sceneReference = scene.spatialReference();
    if (sceneReference) {
        const bool same = sceneReference.IsSame(spatialReference);
        if (!same) tellOwnReferenceUnlikeScene();
        return same;
    }
    scene.setSpatialReference(spatialReference.clone(), false);
    return true;
}

void Object::tellOwnReferenceUnlikeScene() const
{
    if (!spatialReference || spatialReference.IsGeographic()) return;
    const kyrx::ogr::SpatialReference scene = ObjectScene::installed().spatialReference();
    if (!scene || scene.IsSame(spatialReference)) return;
    const std::string name = filename.empty() ? label : filename.filename().string();
    ReportLine(Severity::Warning) << name << " has a spatial reference of its own, " << spatialReference.exportToProj4()
                                  << ", other than the scene's, " << scene.exportToProj4()
                                  << ": its coordinates are drawn as they are, as the scene's";
}

void Object::projectXY(int n, double* xs, double* ys, unsigned char done)
{
    if (n <= 0 || !xs || !ys || !geographic) return;
    if (!originFixed) autoProjection(xs[0], ys[0]);
    kyrx::ogr::SpatialReference target = ObjectScene::installed().spatialReference();
    kyrx::geo::Projection projection(spatialReference, target);
    double originX, originY;
    if (originFixed) {
        kyrx::Point<double> p = GetPosition();
        originX = p[0];
        originY = p[1];
    } else {
        kyrx::Point<double> first = projection(ys[0], xs[0], 0.0);
        SetPosition(first);
        originX = first[0];
        originY = first[1];
        originFixed = 1;
    }
    for (int i = 0; i < n; ++i) {
        kyrx::Point<double> p = projection(ys[i], xs[i], 0.0);
        xs[i] = static_cast<float>(p[0] - originX);
        ys[i] = static_cast<float>(p[1] - originY);
    }
    if (done) geographic = 0;
}

void Object::projectXY(std::vector<kyrx::Point<double>>& points, unsigned char done)
{
    if (points.empty() || !geographic) return;
    std::vector<double> xs(points.size()), ys(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        xs[i] = points[i][0];
        ys[i] = points[i][1];
    }
    projectXY(static_cast<int>(points.size()), xs.data(), ys.data(), done);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i][0] = xs[i];
        points[i][1] = ys[i];
    }
}

// ---------------------------------------------------------------------------
// Feeds and samples

ObjectHistory* Object::ensureHistory()
{
    // The history and its count in one block.
    if (!history) history = boost::make_shared<ObjectHistory>(this);
    idleOnce();
    return history.get();
}

void Object::addSample(double x, double y, double z, const OrientationInfo& orientation, double time,
                       float aboveGround, bool oriented)
{
    ensureHistory()->insert(time, x, y, z, orientation, aboveGround, oriented);
    historyChanged = true;
    idleOnce();
    tick = time;
    expandBBoxTime(time);
}

void Object::SetPositionOrientation(double x, double y, double z, const OrientationInfo& orientation,
                                    double time, float aboveGround)
{
    // Samples that say how the object is turned turn it so.
    alongTrack = 0;
    addSample(x, y, z, orientation, time, aboveGround, true);
}

void Object::SetPosition(double x, double y, double z, double time, float aboveGround)
{
    addSample(x, y, z, OrientationInfo(), time, aboveGround, false);
}

void Object::SetLatLon(double lat, double lon, double heading, double time, double pitch, double roll)
{
    autoProjection(lon, lat);
    kyrx::ogr::SpatialReference wgs84;
    wgs84.init();
    wgs84.SetWellKnownGeogCS("WGS84");
    kyrx::geo::Projection projection(wgs84, ObjectScene::installed().spatialReference());
    kyrx::Point<double> p = projection(lat, lon, 0.0);
    OrientationInfo orientation;
    orientation.axis = kyrx::Point<double>(pitch, heading, roll);
    SetPositionOrientation(p[0], p[1], 0.0, orientation, time, -1.0f);
}

void Object::HandlePacket(Packet& packet)
{
    if (!packet) return;
    const std::vector<char>& bytes = *packet;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < ObjectFeed::headerBytes || std::memcmp(data, "kyrx", 4) != 0) {
        reportPacketFault("not kyrx", "packets that are not kyrx packets are dropped (the first had " +
                                          std::to_string(bytes.size()) + " bytes)");
        return;
    }
    // The length field frames the records of a replay file, which hands
    // each record over with the bytes it names; a datagram is its own
    // length, and its field is not read.
    kyrx::binary::Navigation::Position6DOF::Geographic position(bytes.data(), bytes.size());
    if (data[22] == 2 && data[23] == 5 && data[24] == 1 && !position.IsValid()) {
        reportPacketFault("short position",
                          "geographic positions shorter than " +
                              std::to_string(kyrx::binary::Navigation::Position6DOF::Geographic::recordSize) +
                              " bytes are dropped (the first had " + std::to_string(bytes.size()) + ")");
        return;
    }
    if (!position.IsValid()) return;
    double latitude = position.GetLatitude();
    double longitude = position.GetLongitude();
    if (std::isnan(latitude) || std::isnan(longitude)) return;
    float height = position.GetHeight();
    if (std::isnan(height)) height = 0.0f;
    double x = longitude, y = latitude;
    if (geographic) {
        autoProjection(longitude, latitude);
        kyrx::geo::Projection projection(spatialReference, ObjectScene::installed().spatialReference());
        kyrx::Point<double> p = projection(latitude, longitude, 0.0);
        x = p[0];
        y = p[1];
    }
    OrientationInfo orientation;
    orientation.axis = kyrx::Point<double>(position.GetPitch(), position.GetYaw(), position.GetRoll());
    SetPositionOrientation(x, y, height, orientation, static_cast<double>(position.GetTime()), -1.0f);
}

ObjectFeed& Object::ensureFeed()
{
    if (!feed) feed.reset(new ObjectFeed);
    // What is done with the feed is taken up at the next idle.
    idleOnce();
    return *feed;
}

void Object::reportPacketFault(const std::string& kind, const std::string& text, Severity severity)
{
    const std::string label = GetLabel();
    ensureFeed().reportFault(kind, severity, label.empty() ? text : label + ": " + text);
}

int Object::connectFeed()
{
    // An object whose socket would not open is left without a feed.
    const bool hadFeed = feed != nullptr;
    const int port = ensureFeed().connect();
    if (port < 0 && !hadFeed) feed.reset();
    return port;
}

void Object::applyHistory(double time)
{
    const double s = sceneTimeScale();
    // A sample that arrived since is applied even while the clock stands.
    if (!historyChanged && lastHistoryTime > time - s / 1000.0 && lastHistoryTime < time + s / 1000.0) {
        // Visited before the time moved far enough to look: the history is
        // looked at again once the time moves.
        if (history) followHistory(true, time, 0.0);
        return;
    }
    lastHistoryTime = time;
    historyChanged = false;
    if (!history) {
        followHistory(false, time, 0.0);
        return;
    }
    const double offset = history->getTimeOffset();
    if (showTimeBounds) {
        outsideTimeBounds = (history->getStartTime() > time + offset + getSurroundings().preShowTime ||
                             time + offset - getSurroundings().postShowTime > history->getEndTime())
            ? 1
            : 0;
    }
    kyrx::Point<double> position;
    OrientationInfo orientation;
    double aboveGround = -1.0, fraction = 0.0;
    PoseSnapshotNode* later = nullptr;
    PoseSnapshotNode* earlier =
        history->getPositionOrientation(time, fraction, later, position, orientation, aboveGround);
    followHistory(earlier != nullptr, time, offset);
    if (!earlier) return;
    if (aboveGround >= 0.0f && std::fabs(position[2]) > aboveGround) {
        float ground = ObjectScene::installed().groundHeightAt(position[0], position[1]);
        if (ground != invalidHeight) position[2] = ground + aboveGround;
    }
    if (std::isnan(position[0]) || std::isnan(position[1]) || std::isnan(position[2]) || !posable) return;
    // Samples without an orientation of their own take the orientation of
    // the one beside them that has one; when neither has, the object keeps
    // its own.
    const bool oriented = earlier->oriented || (later && later->oriented);
    if (oriented && !earlier->oriented)
        orientation = later->orientation;
    else if (oriented && later && !later->oriented)
        orientation = earlier->orientation;
    double heading = 0.0;
    const bool turn = alongTrack && history->headingAlongTrack(time, heading);
    posable->AccumulateNotifications();
    posable->setPosition(position, PoseMask::CurrentPosition);
    if (turn) {
        if (!oriented) {
            const kyrx::Point<double> now = posable->getOrientationAxis(PoseMask::CurrentOrientation);
            orientation = OrientationInfo();
            if (!std::isnan(now[0])) orientation.axis = now;
        }
        orientation.type = OrientationInfo::YawPitchRoll;
        orientation.axis[1] = heading;
        posable->setOrientation(orientation, PoseMask::CurrentOrientation);
    } else if (oriented) {
        posable->setOrientation(orientation, PoseMask::CurrentOrientation);
    }
    // One announcement for the update, and the pose back to announcing
    // each change (a flush alone would leave it gathering them).
    posable->ResumeSingularNotification(false);
    poseFromHistory(time + offset);
}

void Object::followHistory(bool shown, double time, double offset)
{
    idleReasons &= ~idleForHistory;
    if (shown) {
        IdleTimeWatch::forget(*this);
        idleReasons |= idleForHistory;
        return;
    }
    if (!history || !history->getHead() || std::isnan(time)) {
        IdleTimeWatch::forget(*this);
        return;
    }
    // Shown nothing, the object changes only where the time reaches the
    // history's first or last sample, or the edge of the time it is shown
    // around them.
    const double first = history->getStartTime() - offset, last = history->getEndTime() - offset;
    const double edges[4] = {first, last, first - getSurroundings().preShowTime, last + getSurroundings().postShowTime};
    double rising = std::numeric_limits<double>::infinity(), falling = -rising;
    for (int i = 0; i < (showTimeBounds ? 4 : 2); ++i) {
        if (edges[i] > time) rising = std::min(rising, edges[i]);
        if (edges[i] < time) falling = std::max(falling, edges[i]);
    }
    IdleTimeWatch::watch(*this, rising, falling);
}

void Object::idleOnce()
{
    idleReasons |= idleForOnce;
    updateIdleNeeds();
}

void Object::idleVisit(double time)
{
    Idle(time);
    // What came before or during the visit was taken up by it, but for a
    // sample that came after the history was looked at.
    idleReasons &= ~idleForOnce;
    if (historyChanged) idleReasons |= idleForOnce;
    refreshIdleReasons();
}

void Object::refreshIdleReasons()
{
    unsigned char reasons = idleReasons & (idleForOnce | idleForHistory | idleWatched);
    if (feed && feed->wantsIdle()) reasons |= idleForFeed;
    if (idleEveryCycleWanted()) reasons |= idleForType;
    // The path drawn runs up to the time the history was last looked at.
    if (idleFollowsTime() || (history && history->isVisible())) reasons |= idleForTimeShown;
    idleReasons = reasons;
    updateIdleNeeds();
}

void Object::updateIdleNeeds()
{
    unsigned char needs = childIdleNeeds();
    if (idleReasons & (idleForOnce | idleForFeed | idleForType)) needs |= idleEveryCycle;
    if (idleReasons & (idleForHistory | idleForTimeShown)) needs |= idleWhenTimeMoves;
    if (needs == idleReported) return;
    idleReported = needs;
    if (parent && listPlace) parent->childIdleChanged(*this);
}

void Object::Idle(double time)
{
    // The texture a scene file named, once the file is read: its Texture
    // element may come after the object's.
    if (getSurroundings().hasPendingTexture() && !SceneFilePaths::reading()) {
        const std::string name = *surroundings->pendingTextureName;
        surroundings->pendingTextureName.reset();
        boost::shared_ptr<TextureMap> texture = ObjectScene::installed().texture(name);
        if (!texture)
            ReportLine(Severity::Warning) << "Object " << label << ": no texture of the label \"" << name << "\" exists";
        SetCustomTexture(texture);
    }
    if (feed) feed->drain(*this);
    if (feed) feed->playReplay(*this, ObjectFeed::replayRecordsPerIdle, ObjectFeed::maxPacketSize);
    applyHistory(time);
}
