#ifndef KYRX_ENGINE_OBJECTSURROUNDINGS_H
#define KYRX_ENGINE_OBJECTSURROUNDINGS_H

#include "engine/pose/OrientationInfo.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>
#include <vector>

class MarkerDisc;

/// What few objects are given, made when an object is first given any of
/// it: the spheroid and acoustic disc drawn around it, the show times before
/// and after its history, the texture a scene file named, what else a scene
/// file gave it that a saved scene gives back, and its path in the object
/// tree. An object that was given none answers with none().
class ObjectSurroundings {
public:
    ObjectSurroundings();
    ~ObjectSurroundings();
    ObjectSurroundings(const ObjectSurroundings&) = delete;
    ObjectSurroundings& operator=(const ObjectSurroundings&) = delete;

    /// The surroundings of an object that has none: nothing drawn around it,
    /// the default show times, no pending texture and no tree path.
    static const ObjectSurroundings& none();

    static constexpr float defaultShowTime = 10.0f;

    MarkerDisc* getAcousticDisc() const { return acousticDisc.get(); }
    float getAcousticDiscRadius() const { return acousticRadius; }
    const char* getTreePath() const { return treePath; }
    /// Keeps a copy of the path (none when null), freeing the previous one.
    void setTreePath(const char* path);
    bool hasPendingTexture() const { return pendingTextureName != nullptr; }
    /// The texture the next idle gives the object; empty when none.
    const std::string& getPendingTextureName() const;

    unsigned char spheroid = 0;
    float spheroidAxes[3] = {0.0f, 0.0f, 0.0f};
    float spheroidColor[3] = {0.0f, 0.0f, 0.0f};
    std::unique_ptr<MarkerDisc> acousticDisc;
    float acousticRadius = 0.0f;
    /// Seconds before the history's start and after its end that the
    /// object still shows.
    float preShowTime = defaultShowTime;
    float postShowTime = defaultShowTime;
    /// The texture the next idle gives the object, where a scene file named one.
    std::unique_ptr<std::string> pendingTextureName;
    /// The reference system a scene file gave the object, as it gave it
    /// (empty when it gave none): its spatial_reference text, its utm_zone.
    std::string givenSpatialReference;
    std::string givenUtmZone;
    /// The replay files of the File children of its element, in their order.
    std::vector<boost::filesystem::path> givenReplayFiles;
    /// How the object is turned of itself, by its file or by its element
    /// without a local_orientation, where that is not the unturned
    /// orientation.
    std::unique_ptr<OrientationInfo> ownOrientation;

private:
    /// Owned, from strdup; null when none was set.
    char* treePath = nullptr;
};

#endif
