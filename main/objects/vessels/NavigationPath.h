#ifndef KYRX_OBJECTS_VESSELS_NAVIGATIONPATH_H
#define KYRX_OBJECTS_VESSELS_NAVIGATIONPATH_H

#include "engine/model/ObjectCollection.h"
#include "engine/model/PlannedRoute.h"
#include "engine/model/TimeLine.h"
#include "kyrx/math/Point.h"
#include "objects/vessels/WaypointNode.h"

#include <string>

class Interactor;
class Vessel;
class Window3D;

/// A planned route: waypoints in route order, each with a position, a
/// planned speed and an optional label. From them the path derives every
/// leg's length, heading, time and cost, the planned arrival at every
/// waypoint, a corridor of fixed half-width on both sides of the route and
/// the route's totals. As scene time runs a marker (or a vessel model from
/// the file in the Tcl global "vesselFile") moves along the route at the
/// planned times. The scene keeps one path; terrain asks it at what time the
/// route passes a point. Its route table lives in the interface scripts
/// (newNavPath and the widget .pathPlanning.table), which show the path's
/// array in the namespace ::pathPlanning and report edits with
/// "updateFromTable".
///
/// Distances are plane distances in scene coordinates (metres of the
/// scene's projection, e.g. UTM), not geodesic ones.
class NavigationPath : public ObjectCollection, public TimeLine, public PlannedRoute {
public:
    NavigationPath();
    /// Destroys every waypoint; the scene forgets the path.
    ~NavigationPath() override;
    /// A path has no file of its own: its waypoints live in its scene
    /// element, so a save of the object is refused rather than writing a
    /// file that brings no route back.
    bool writesOwnFormat() const override { return false; }
    bool isPlainGrouping() const override { return false; }
    /// A new path is editable.
    StartingFlags startingFlags() const override
    {
        StartingFlags flags;
        flags.editable = 1;
        return flags;
    }

    /// Registers the type "NavigationPath" (no extension), once.
    static void registerType();
    /// The key P of a 3-D window makes a path "navpath" with a first
    /// waypoint at the current scene time, 2 above the sea level under the
    /// middle of the window's view (at (0, 0, 2) without a window).
    static void install();
    static NavigationPath* makeFromKey(Window3D* window);
    ObjectRegistrationEntry* getRegistrationEntry() override;
    PosableStateBase* getPosable() override { return posable; }

    // Tcl and files
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    int readFrom(std::FILE*) override { return 0; }
    int writeTo(std::FILE*) override { return 0; }
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    virtual void SaveXMLnodeAttributes(XmlElement& element, WaypointNode* waypoint);

    // Drawing, picking and the cycle
    void DrawLowRes(float detail, const DrawContext& context) override;
    /// The refining passes draw the route as the fast pass does.
    int DrawHighRes(int pass, const DrawContext& context) override;
    int pickAction(unsigned short code, InputInfo* info, unsigned* names, int count) override;
    void renderPickableObject(const DrawContext& context) override;
    void Idle(double time) override;
    /// What its idle work shows follows the scene time.
    bool idleFollowsTime() const override { return true; }

    // The route
    /// A new waypoint at the default speed; answers it (null when the time
    /// line merged it into the last waypoint, which has the same time).
    WaypointNode* insert(double t, double x, double y, double z);
    /// Inserts a waypoint made by the caller (the path takes it).
    WaypointNode* insert(double t, WaypointNode* waypoint, double x, double y, double z, bool keepSpeed);
    /// The planned time at which the route passes (p.x, p.y), or NaN.
    double getTimeAt(const kyrx::Point<double>& p) const override;
    /// Fills the row-major nx x ny grid of times at (i x spacing, j x
    /// spacing); skipped while stamp equals the change count.
    void updateTimes(double* times, const double*, float spacing, int nx, int ny, int& stamp) const;
    /// The waypoint interpolated at t into w (whose position must have
    /// storage); false outside the route.
    bool getWaypoint(double t, WaypointNode* w);
    void updatePath(TimeSequenceNode* node);
    void updateCorridor(TimeSequenceNode* from, TimeSequenceNode* to);
    void updateEntirePath();

    // Editing through pose wrappers (index 0: the 1-based route position)
    bool insertValue(PosableStateWrapper* wrapper, unsigned char before, int dimension) override;
    bool deleteValue(PosableStateWrapper* wrapper, int dimension) override;
    void wrapperChangedValue(PosableStateWrapper* wrapper, long& mask) override;

    // The route table
    bool tellTclWeExist(Tcl_Interp* interp);
    bool fillTclArray(Tcl_Interp* interp);
    /// The name of the path's route array: ::pathPlanning:: and the path's
    /// full address, each character other than a letter, a digit, '_' or
    /// '.' written as %XX, so that no address names a variable outside the
    /// namespace.
    std::string tableArray();
    bool insertRow(Tcl_Interp* interp, WaypointNode* waypoint);
    bool deleteRow(Tcl_Interp* interp, int row);
    bool updateFromTclTable(Tcl_Interp* interp, const char* arrayName, const char* index);
    std::string getWaypointLabel(WaypointNode* waypoint) const;
    /// "  hhh:mm:ss" of the seconds (hours of three digits).
    static std::string formatSeconds(double seconds);

    static WaypointNode* waypointOf(TimeSequenceNode* node)
    {
        return node ? static_cast<WaypointNode*>(node->payload) : nullptr;
    }
    /// The waypoint at the 1-based route position, or null.
    WaypointNode* waypointAt(int position);
    int waypointCount() const;

    float getCorridorWidth() const { return corridorWidth; }
    void setCorridorWidth(float width);
    float getDefaultSpeed() const { return defaultSpeed; }
    float getZLevel() const { return zLevel; }
    float getTotalTime() const { return totalTime; }
    float getTotalCost() const { return totalCost; }
    double getTotalDistance() const { return totalDistance; }
    float getDayCostRate() const { return dayCostRate; }
    float getFuelCostRate() const { return fuelCostRate; }
    float getVesselX() const { return vesselX; }
    float getVesselY() const { return vesselY; }
    float getVesselCourse() const { return vesselCourse; }
    int getSelectedIndex() const { return selectedIndex; }
    WaypointNode* getSelectedWaypoint() const { return selectedWaypoint; }
    int getNextRow() const { return nextRow; }
    int getChangeCount() const { return changeCount; }
    bool isTableStale() const { return tableStale; }
    Object* getVesselObject() const { return vesselObject; }
    /// The drag of the corridor edge changes the width (absolute value).
    void corridorDraggedTo(float width);

protected:
    void forgetNode(TimeSequenceNode* node) override;
    /// The vessel, deleted or taken out on its own, is forgotten: the path
    /// shows its marker again.
    void childLeft(Object* child) override;
    /// The first and last waypoints' sequence nodes (the collection has a
    /// head and a tail of its own).
    TimeSequenceNode* seqHead() const { return TimeSequence::head; }
    TimeSequenceNode* seqTail() const { return TimeSequence::tail; }

private:
    friend struct NavigationPathWords;
    friend class CorridorDrag;
    /// The interactor that drags the corridor's edge (owned).
    Interactor* makeCorridorDrag();
    /// Starts the drag along the screen axis at the angle (degrees).
    void startCorridorDrag(float angle, InputInfo* info);
    void computeLeg(WaypointNode* a, WaypointNode* b);
    /// Latitude and longitude of a scene position (y and x without a usable
    /// projection).
    void toLatLon(double x, double y, double& latitude, double& longitude);
    bool evalTable(Tcl_Interp* interp, const std::vector<std::string>& words);
    void loadVesselFile();
    /// The fraction of the leg from node covered at the current time, or
    /// -1 when the current time lies outside that leg.
    double fractionOfLeg(TimeSequenceNode* node) const;
    void drawRoute(const kyrx::Point<double>& origin);
    void drawCorridorEdge(bool left, const kyrx::Point<double>& origin);

    WaypointNode* selectedWaypoint;
    int selectedIndex;
    Object* vesselObject;
    std::string vesselFile;
    Vessel* vessel;
    float vesselCourse;
    bool deleting;
    float corridorWidth;
    float defaultSpeed;
    float vesselX, vesselY;
    float zLevel;
    float totalTime;
    float dayCostRate;
    float fuelCostRate;
    float totalCost;
    double totalDistance;
    double currentTime;
    int nextRow;
    int changeCount;
    bool corridorDragged;
    /// The picking round draws the path for the point handle.
    bool pickedByHandle;
    Interactor* corridorDrag;
    Tcl_Interp* tableInterp;
    bool tableRequested;
    bool tableStale;
    TimeSequenceNode* idleCursor;
};

#endif
