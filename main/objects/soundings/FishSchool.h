#ifndef KYRX_SOUNDINGS_FISHSCHOOL_H
#define KYRX_SOUNDINGS_FISHSCHOOL_H

#include "engine/model/Object.h"
#include "kyrx/math/Point.h"
#include "objects/soundings/SceneProjector.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <vector>

class DrawStateScope;

/// Fish targets of an echo sounder shown as a cloud of marks that plays
/// through time: at scene time t the school shows the targets whose times
/// lie in the window [t - timeWindow, t]. Targets come from a netCDF target
/// file, from target-detection packets and from the Tcl word add.
class FishSchool : public Object {
public:
    /// One target, laid out exactly as a row of a target file.
    struct Fish {
        float x;
        float y;
        float z;
        float time;
        unsigned char extra[3];
        unsigned char value;
    };
    static_assert(sizeof(Fish) == 20, "a target is 20 bytes");

    FishSchool();
    /// A school read from a target file (".nc" only).
    explicit FishSchool(const boost::filesystem::path& targetFile);
    ~FishSchool() override;

    /// Registers the type "FishSchool" (extension "fishschool"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    void init();
    void initFishData();
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    /// Its keyword file places it (the common keywords alone): one without
    /// a keyword line fails.
    int readFrom(std::FILE* file) override;
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;

    /// A target in scene coordinates at scene time t.
    void AddFish(double easting, double northing, float z, double t, unsigned char e0, unsigned char e1,
                 unsigned char e2, unsigned char value);
    /// A geographic target (projected into the scene, plus the offset).
    void AddFish(double latitude, double longitude, const kyrx::Point<float>& offset, double t, float value);

    void Idle(double t) override;
    /// What its idle work shows follows the scene time.
    bool idleFollowsTime() const override { return true; }
    void HandlePacket(Packet& packet) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    void getHtmlInfo(std::stringstream& out, short level) override;

    double GetBaseTime() const { return baseTime; }
    long GetFishCount() const { return static_cast<long>(fish.size()); }
    double GetBaseEasting() const { return baseEasting; }
    double GetBaseNorthing() const { return baseNorthing; }
    Fish& operator[](long i) { return fish[static_cast<std::size_t>(i)]; }
    std::uint32_t getFirstIndex() const { return firstIndex; }
    std::uint32_t getLastIndex() const { return lastIndex; }

    boost::filesystem::path targetFile;
    std::vector<Fish> fish;
    std::uint32_t firstIndex;
    std::uint32_t lastIndex;
    double baseTime;
    double timeWindow;
    int baseUtmZone;
    double baseEasting;
    double baseNorthing;
    bool lighting;
    bool colorFromClut;
    bool usePoly;
    float baseSize;
    float sizeScale;
    std::uint32_t listBase;
    bool listsToMake;
    bool listsToCompile;
    std::vector<std::uint32_t> listIds;
    int extraFormat;

private:
    /// Moves an index of the window toward the time (seconds after the
    /// base time); answers whether it moved.
    bool moveIndex(std::uint32_t& index, float time) const;
    /// Through the state guard when one is given (none while compiling).
    void drawTarget(const Fish& f, float size, bool newPrimitive, DrawStateScope* state);
    void drawSquare(const Fish& f, float size) const;
    void releaseLists();

    SceneProjector projector;
    /// The number of display lists reserved (listBase on).
    std::uint32_t listsReserved;
};

#endif
