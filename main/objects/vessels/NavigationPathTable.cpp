// The route table of a navigation path (an array named after the path's
// address in the namespace ::pathPlanning, shown by the interface's
// .pathPlanning.table) and the path's Tcl words.
#include "objects/vessels/NavigationPath.h"

#include "engine/clock/SceneClock.h"
#include "engine/model/ObjectViews.h"
#include "engine/scene/Scene3D.h"
#include "kyrx/geo/Projection.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DecimalDegrees.h"
#include "utilities/DottedAddress.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Knots of 1850 m and statute miles, as the table shows them.
constexpr double knotsPerMetrePerSecond = 1.945945946;
constexpr double metresPerMile = 1609.344;
const char* const table = ".pathPlanning.table";
const char* const tableNamespace = "::pathPlanning";

// Cells are keyed "row,column", the form updateFromTclTable() takes apart again. The name is
// resolved from the global namespace, so the result is the same when a Tcl procedure is running.
void setCell(Tcl_Interp* interp, const std::string& array, int row, int column, const std::string& value)
{
    Tcl_SetVar2(interp, array.c_str(), formatC("%d,%d", row, column).c_str(), value.c_str(), TCL_GLOBAL_ONLY);
}

} // namespace

// Fractions are cut off, not rounded: 3725.9 becomes 3725 whole seconds, 1 hour, 2 minutes and 5
// seconds, shown as "001:02:05" after two spaces. The guard also keeps the casts to int defined.
std::string NavigationPath::formatSeconds(double seconds)
{
    // Times beyond an int (a leg at speed 0 takes forever) have no hours.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 2147483647.0) return "  ***:**:**";
    const int whole = static_cast<int>(seconds);
    const int hours = static_cast<int>(seconds / 3600);
    const int minutes = (whole - 3600 * hours) / 60;
    const int rest = whole - 60 * minutes - 3600 * hours;
    return formatC("  %03d:%02d:%02d", hours, minutes, rest);
}

// An unlabelled waypoint is named by its stored row number; a null one gives an empty text.
std::string NavigationPath::getWaypointLabel(WaypointNode* w) const
{
    if (!w) return "";
    return w->hasLabel() ? w->label : formatC("%d", w->row);
}

bool NavigationPath::evalTable(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    std::vector<std::string> command{table};
    command.insert(command.end(), words.begin(), words.end());
    return interp && evalWords(interp, command) == TCL_OK;
}

// The name is built anew on each call, so it follows the path's address; without an address the
// label is used. For example "a::b c" becomes "a%3A%3Ab%20c". A '%' is itself written as %25, so
// two different addresses cannot end up with the same name. The cast to unsigned char is needed
// because isalnum is undefined for negative values.
std::string NavigationPath::tableArray()
{
    DottedAddress* address = getAddress();
    const std::string full = address ? address->getAddress() : GetLabel();
    std::string name = std::string(tableNamespace) + "::";
    for (const char c : full) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')
            name += c;
        else
            name += formatC("%%%02X", static_cast<unsigned char>(c));
    }
    return name;
}

// The first interpreter passed in is kept for later refills from the drawing code. newNavPath runs
// before the array is filled and the widget is touched, and its failure ends the method there.
bool NavigationPath::tellTclWeExist(Tcl_Interp* interp)
{
    if (!tableInterp) tableInterp = interp;
    if (!interp) return false;
    DottedAddress* address = getAddress();
    const std::string full = address ? address->getAddress() : GetLabel();
    if (evalWords(interp, {"newNavPath", full, tableArray()}) != TCL_OK) {
        reportError("Unable to create NavPath window properly");
        return false;
    }
    fillTclArray(interp);
    ObjectViews::installed().setBridgeView(false);
    return evalTable(interp, {"insert", "rows", "1", "1"}) && evalTable(interp, {"tag", "row", "oddRow", "1"});
}

// Both results are set on every way out. Without a main scene, a spatial reference or a valid
// inverse, the plain y and x are handed back, so callers need no check of their own.
void NavigationPath::toLatLon(double x, double y, double& latitude, double& longitude)
{
    kyrx::ogr::SpatialReference scene;
    if (Scene3D::mainScene) scene = Scene3D::mainScene->getSpatialReference();
    kyrx::geo::Projection projection;
    if (spatialReference && scene) projection = kyrx::geo::Projection(spatialReference, scene);
    if (projection) {
        const kyrx::geo::Position<double> p = projection.inverse(x, y);
        if (!std::isnan(p.latitude())) {
            latitude = p.latitude();
            longitude = p.longitude();
            return;
        }
    }
    latitude = y;
    longitude = x;
}

// Waypoints fill rows 1 to n and the totals row n + 1. A null interpreter means the one kept by
// tellTclWeExist(); if there is none either, nothing is written.
bool NavigationPath::fillTclArray(Tcl_Interp* interp)
{
    if (!interp) interp = tableInterp;
    if (!interp) return false;
    const std::string array = tableArray();
    // Tcl does not create a missing namespace when a variable in it is set, so it has to exist
    // before the first cell is written.
    if (!Tcl_FindNamespace(interp, tableNamespace, nullptr, 0) &&
        !Tcl_CreateNamespace(interp, tableNamespace, nullptr, nullptr))
        return false;
    int r = 1;
    for (TimeSequenceNode* node = seqHead(); node; node = node->next, ++r) {
        WaypointNode* w = waypointOf(node);
        // The leg belongs to the waypoint it starts from, so the last waypoint shows neither a
        // length nor a course.
        const bool last = !node->next;
        setCell(interp, array, r, 1, w->label);
        setCell(interp, array, r, 2, formatC("%.2f", w->speed * knotsPerMetrePerSecond));
        setCell(interp, array, r, 3, last ? std::string() : formatC("%.2f", w->legLength / metresPerMile));
        setCell(interp, array, r, 4, formatSeconds(w->legTime));
        // The heading counts anticlockwise from the x axis, the table's course clockwise from
        // north. Heading 0 becomes 90, and heading 180 becomes -90 and then 270.
        float course = 90 - w->heading;
        if (course < 0) course += 360;
        setCell(interp, array, r, 5, last ? std::string() : formatC("%.2f", course));
        char when[64] = "";
        // The arrival is the first waypoint's time plus the elapsed time derived along the route;
        // the node's own time is not used.
        SceneClock::getTimeStr(when, seqHead()->time + w->elapsedTime);
        setCell(interp, array, r, 6, when);
        double latitude = 0, longitude = 0;
        toLatLon(w->x(), w->y(), latitude, longitude);
        const DecimalDegrees dms(latitude, longitude, "\"", true);
        setCell(interp, array, r, 7, dms.latitudeText);
        setCell(interp, array, r, 8, dms.longitudeText);
        setCell(interp, array, r, 9, formatC(" $%8.2f", w->legCost));
    }
    // After the loop r is one past the last waypoint: three waypoints leave 4. That row may still
    // hold the cells of a waypoint since removed, so columns 1 to 8 are emptied before the totals
    // go in; column 9 is overwritten below.
    for (int c = 1; c <= 8; ++c) setCell(interp, array, r, c, "");
    setCell(interp, array, r - 1, 3, "");
    setCell(interp, array, r - 1, 5, "");
    setCell(interp, array, r, 1, "TOTAL");
    setCell(interp, array, r, 2, "");
    setCell(interp, array, r, 3, formatC("%.2f", totalDistance / metresPerMile));
    setCell(interp, array, r, 4, formatSeconds(totalTime));
    setCell(interp, array, r, 9, formatC(" $%8.2f", totalCost));
    return true;
}

// The row number is the waypoint's own, so it must be set before the call; a null waypoint counts
// as row 0. The steps stop at the first failure.
bool NavigationPath::insertRow(Tcl_Interp* interp, WaypointNode* w)
{
    ++nextRow;
    const std::string r = std::to_string(w ? w->row : 0);
    if (!evalTable(interp, {"insert", "rows", r, "1"})) {
        reportError("Unable to insert row");
        return false;
    }
    // Rows alternate by parity: row 4 is tagged evenRow, row 5 oddRow.
    if (!evalTable(interp, {"tag", "row", (w && w->row % 2 == 0) ? "evenRow" : "oddRow", r})) {
        reportError("Unable to tag new row");
        return false;
    }
    // Column 0 holds the visible row number. It is written here because fillTclArray() only fills
    // columns 1 to 9.
    return evalTable(interp, {"set", r + ",0", r});
}

bool NavigationPath::deleteRow(Tcl_Interp* interp, int row)
{
    --nextRow;
    return evalTable(interp, {"delete", "rows", std::to_string(row), "1"});
}

// Stores one edited cell in its waypoint and recomputes nothing; the word "refresh" does that and
// rewrites the array. False means that the cell or its waypoint could not be found, while a value
// that is merely ignored still answers true.
bool NavigationPath::updateFromTclTable(Tcl_Interp* interp, const char* arrayName, const char* index)
{
    if (!interp || !arrayName || !index || !*arrayName || !*index) return false;
    const char* comma = std::strchr(index, ',');
    if (!comma) return false;
    // atoi stops at the comma, so "3,2" gives row 3 and, from behind the comma, column 2.
    const int row = std::atoi(index);
    const int column = std::atoi(comma + 1);
    WaypointNode* w = waypointAt(row);
    if (!w || !w->lineNode) return false;
    const char* value = Tcl_GetVar2(interp, arrayName, index, TCL_GLOBAL_ONLY);
    if (!value) return false;
    if (column == 1) {
        // An emptied cell leaves the old label in place.
        if (*value) w->label = value;
        return true;
    }
    double v = 0;
    // Text, or a number no waypoint can take (infinite), changes nothing.
    if (!finiteNumberWord(value, v)) return true;
    // A speed, leg length or heading too large for the waypoint to hold
    // changes nothing either.
    const auto setIfHeld = [](float& field, double value) {
        const float held = static_cast<float>(value);
        if (std::isfinite(held)) field = held;
    };
    // Leg time, arrival and cost (columns 4, 6 and 9) are derived, so edits there fall through to
    // the default and change nothing. Speeds come back in knots: 19.46 is stored as about 10
    // metres per second.
    switch (column) {
    case 2:
        // A leg at no speed or a backward one has no time or cost: such a
        // speed changes nothing.
        if (v > 0) setIfHeld(w->speed, v / knotsPerMetrePerSecond);
        break;
    case 3:
        setIfHeld(w->legLength, metresPerMile * v);
        break;
    case 5:
        // Reverses the course shown by fillTclArray() and keeps the heading above -180 and at most
        // 180 for courses from 0 to below 360. A course of 300 becomes -60 and so heading 150; a
        // course of 100 gives -10.
        if (v >= 270) v -= 360;
        setIfHeld(w->heading, 90 - v);
        break;
    case 7:
    case 8: {
        kyrx::ogr::SpatialReference scene;
        if (Scene3D::mainScene) scene = Scene3D::mainScene->getSpatialReference();
        kyrx::geo::Projection projection;
        if (spatialReference && scene) projection = kyrx::geo::Projection(spatialReference, scene);
        if (!projection) {
            // Matches the fallback of toLatLon(), where latitude is plain y and longitude plain x.
            w->lineNode->position[column == 7 ? 1 : 0] = v;
            break;
        }
        // The projection needs both coordinates but only one was edited. The present position is
        // turned into latitude and longitude, the edited one is replaced and the pair is projected
        // again. Both x and y are stored, as a change of latitude alone can shift x too.
        double latitude = 0, longitude = 0;
        toLatLon(w->x(), w->y(), latitude, longitude);
        (column == 7 ? latitude : longitude) = v;
        const kyrx::Point<double> p = projection(latitude, longitude, 0);
        // A place the projection cannot map leaves the waypoint where it was.
        if (p.IsValid()) {
            w->lineNode->position[0] = p[0];
            w->lineNode->position[1] = p[1];
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// ---------------------------------------------------------------- Tcl words

struct NavigationPathWords {
    // Answers TCL_OK and notes the request even when the table could not be set up.
    static int connectToTable(NavigationPath& p, const CommandWords& w)
    {
        p.tellTclWeExist(w.interp);
        p.tableRequested = true;
        return TCL_OK;
    }
    static int updateFromTable(NavigationPath& p, const CommandWords& w)
    {
        if (w.count() >= 2) p.updateFromTclTable(w.interp, w[1], w[2]);
        return TCL_OK;
    }
    // The path is recomputed first, since the array is filled from the derived values.
    static int refresh(NavigationPath& p, const CommandWords& w)
    {
        p.updateEntirePath();
        p.fillTclArray(w.interp);
        return TCL_OK;
    }
    // Shared by both cost rates: the reference is the path's own field, so it must be stored
    // before the update that derives the costs from it. With or without an argument the answer is
    // the rate now held.
    static int rate(NavigationPath& p, const CommandWords& w, float& rate)
    {
        if (w.count() >= 1) {
            rate = static_cast<float>(w.real(1));
            p.updateEntirePath();
        }
        return w.answer(formatC("%6.4f", rate));
    }
    static int dayRate(NavigationPath& p, const CommandWords& w) { return rate(p, w, p.dayCostRate); }
    static int fuelRate(NavigationPath& p, const CommandWords& w) { return rate(p, w, p.fuelCostRate); }
    // Moves only the first waypoint's time and leaves the rest to updateEntirePath(). An empty
    // route ignores the value and answers 0.
    static int startTime(NavigationPath& p, const CommandWords& w)
    {
        if (w.count() >= 1 && p.seqHead()) {
            p.seqHead()->time = w.real(1);
            p.updateEntirePath();
        }
        return w.answer(formatC("%f", p.seqHead() ? p.seqHead()->time : 0.0));
    }
    // The width goes through the setter and the answer is read from the field, so the caller sees
    // what was actually kept.
    static int corridor(NavigationPath& p, const CommandWords& w)
    {
        if (w.count() >= 1) p.setCorridorWidth(static_cast<float>(w.real(1)));
        return w.answer(formatC("%.2f", p.corridorWidth));
    }

    static const CommandTable<NavigationPath>& words()
    {
        // Built on the first call, so it is ready even when asked for during static
        // initialisation.
        static const CommandTable<NavigationPath> table{
            {"connectToTable", 0, -1, "usage: connectToTable", connectToTable},
            {"updateFromTable", 2, -1, "usage: updateFromTable <array> <index>", updateFromTable, ownCount},
            {"refresh", 0, -1, "usage: refresh", refresh},
            {"dayRate", 0, -1, "usage: dayRate [<value>]", dayRate},
            {"fuelRate", 0, -1, "usage: fuelRate [<value>]", fuelRate},
            {"startTime", 0, -1, "usage: startTime [<value>]", startTime},
            {"corridor", 0, -1, "usage: corridor [<value>]", corridor},
        };
        return table;
    }
};

// The variable exists for its initialiser, which enrols the words at program start. It passes the
// function, not the table.
[[maybe_unused]] const bool wordsListed = enrolWords("NavigationPath", &NavigationPathWords::words);

int NavigationPath::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The path's own words are tried first; what they do not handle goes straight to Object.
    if (NavigationPathWords::words().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

int NavigationPath::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, NavigationPathWords::words().list().c_str(), (char*)nullptr);
    return Object::list(interp);
}
