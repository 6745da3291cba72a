#ifndef KYRX_OBJECTS_TERRAIN_TIMEVARYINGOBJECT_H
#define KYRX_OBJECTS_TERRAIN_TIMEVARYINGOBJECT_H

#include "engine/model/ObjectCollection.h"

#include <string>
#include <vector>

/// A collection whose children are the time steps of one changing thing
/// (a series of terrain or water-level grids, say), each child carrying its
/// time in the time span of its box. At every idle tick the child nearest
/// the scene time becomes the current one; only it is drawn and asked for
/// heights. One made under the alias "Tide" becomes the scene's tide, which
/// terrain grids and current models read.
class TimeVaryingObject : public ObjectCollection {
public:
    TimeVaryingObject();
    /// The scene forgets a tide that goes away.
    ~TimeVaryingObject() override;
    /// Its steps come from the scene's Timestep elements or a netCDF file,
    /// never from a file of its own: a save of the object is refused rather
    /// than writing a file that brings no steps back.
    bool writesOwnFormat() const override { return false; }
    bool isPlainGrouping() const override { return false; }

    /// Registers "TimeVaryingObject" with the aliases "TVTarn" and "Tide".
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    void initializeAs(const std::string& name) override;

    /// The time steps: the sibling "Timestep" elements after the object's
    /// own element, or, with an open netCDF file, one child per value of
    /// its "time" variable reading the variable named by "ncvar".
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    std::string SaveXMLrefusal() const override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void Fuse(Object*) override {}
    void Idle(double time) override;
    /// What its idle work shows follows the scene time.
    bool idleFollowsTime() const override { return true; }
    /// Its children have no idle work of their own: the cycle reaches
    /// the object alone.
    unsigned char childIdleNeeds() const override { return 0; }
    float GetHeightAt(double x, double y, double* out, unsigned char flag) override;
    /// Where the view goes to see the object: the current step's place.
    kyrx::Point<double> getPreferredOffset() override;

    Object* GetCurrent() const { return current; }
    /// The child nearest the time; the current child stays against an
    /// equally near one. Does not change the current child.
    Object* GetCurrent(double t);
    Object* GetOffsetFromCurrent(double dt);
    /// The time distance of a child from t: 0 inside its time span.
    static double timeDistance(Object* child, double t);

    bool isTide() const { return tide; }
    const std::string& getChildType() const { return childType; }
    int getIndexCount() const { return static_cast<int>(slots.size()); }
    double getIndexStart() const { return indexStart; }
    double getIndexStep() const { return indexStep; }
    /// The children in the order of their start times (after loading).
    const std::vector<Object*>& getOrder() const { return order; }

protected:
    void childLeft(Object* child) override;

private:
    Object* loadTimesteps(XmlNode node, const boost::filesystem::path& dir);
    Object* loadFromNetCDF(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file);
    /// Gives the child its time and adds it; the first becomes current.
    void addStep(Object* child, double time);
    /// Sorts the children by start time and builds the slot index.
    void sortAndIndex();

    std::string childType;
    bool tide;
    Object* current;
    /// The children in start-time order, and for each time slot the
    /// position in it of the slot's first child.
    std::vector<Object*> order;
    std::vector<int> slots;
    double indexStart;
    double indexStep;
    double lastTime;
};

#endif
