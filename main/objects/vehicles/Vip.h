#ifndef KYRX_OBJECTS_VEHICLES_VIP_H
#define KYRX_OBJECTS_VEHICLES_VIP_H

#include "engine/model/ObjectCollection.h"
#include "kyrx/geo/Projection.h"
#include "objects/vessels/Tail.h"
#include "utilities/Report.h"

#include "kyrx/StreamFileReader.h"

#include <cstdio>
#include <memory>
#include <string>

/// An underwater vehicle, an instrument or a fixed platform: drawn as the
/// built-in shape of its class and sub-class (or as the objects it holds),
/// with a wake behind it. It can replay a Remus navigation file, one record
/// a cycle, placing itself at each record's position and time and driving
/// the scene clock as its real-time source (the file may be a named pipe,
/// read as its lines come, never waiting for them). Settings come from a
/// "VIP" keyword file or a scene XML element.
class Vip : public ObjectCollection {
public:
    enum VipKeyword {
        NAME = 7,
        SPEED,
        VEHICLE,
        INSTRUMENT,
        PLATFORM,
        OPEN_SPACE_FRAME,
        CUSTOM_SPACE_FRAME,
        TORPEDO,
        SOLAR_AUV,
        CRAWLER,
        MOORING,
        ABE
    };
    static const char* const VipNames[];

    Vip();
    /// Closes the replay and gives the clock back.
    ~Vip() override;
    /// Writes its keyword file.
    bool writesOwnFormat() const override { return true; }
    bool isPlainGrouping() const override { return false; }
    /// Registers "Vip" (extension "vip"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    void PoseChanged(PosableStateBase* pose, long mask) override;
    int readFrom(std::FILE* file) override;
    int processField(int keyword, char** fields) override;
    int writeTo(std::FILE* file) override;
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    /// Named by its keyword file only when that file holds all of it: the
    /// sizes, the DSL object, the data file and the children are kept in
    /// its scene element alone.
    bool SaveXMLbyFile() const override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ShowInfo(unsigned* names, int count) override;
    void Idle(double time) override;
    /// While its records are replayed, or the object it follows is
    /// still to be found, every cycle goes on.
    bool idleEveryCycleWanted() const override
    {
        return (dataStream && dataType == 1) || (!dslObject && !dslName.empty()) || ObjectCollection::idleEveryCycleWanted();
    }

    /// One Remus navigation record: depth (down), time of the day and day
    /// number, latitude, longitude; false when the line is not one.
    static bool parseRemus(const char* line, double& depth, double& time, double& latitude, double& longitude);

    int getVehicleClass() const { return vehicleClass; }
    int getVehicleSubclass() const { return vehicleSubclass; }
    float getWidth() const { return width; }
    float getLength() const { return length; }
    float getHeight() const { return height; }
    bool isReplaying() const { return dataStream != nullptr; }
    Tail& getTail() { return tail; }

private:
    /// Reads and applies one line (or passes over a piece of a long one).
    void replayLine();
    void drawShape(float detail);
    /// Draws the wake in the parent's frame below the caller's matrix.
    void drawTail(const DrawContext& context);

    Tail tail;
    int vehicleClass;
    int vehicleSubclass;
    Object* dslObject;
    std::string dslName;
    float width;
    float height;
    float length;
    boost::filesystem::path dataFile;
    int dataType;
    std::unique_ptr<kyrx::StreamFileReader> dataStream;
    kyrx::geo::Projection projection;
    double lastRecordTime;
    long lineNumber;
    ReportOnce replayFaults;
};

#endif
