/*
 * Stores timed sounding targets and draws those near the current time as points in the scene.
 * Script commands enter through perform, which tries the word table here and then the base class;
 * they add targets or read and edit the time zones. The first target fixes the base time and
 * position, and later ones are stored relative to it. Idle records the current time, and
 * shownTargets combines it with the zones to choose what DrawLowRes draws. The HTML page offers
 * the same zone fields as forms whose addresses spell out zone commands.
 */
#include "objects/soundings/EK500.h"

#include "engine/draw/DrawStateScope.h"

#include "engine/event/InputMediator.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "utilities/CommandTable.h"


#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace {

const char* const zoneUsage = "zone add | id [startTime|endTime|startColor|endColor|startSize|endSize]";

// Default stream formatting keeps six significant digits and drops trailing zeros, so 0.5 gives
// "0.5" where std::to_string would give "0.500000".
std::string shortNumber(float v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// A float field of a zone: answered, or set from one value.
int zoneNumber(const CommandWords& w, float& field, const char* usage)
{
    // w[0] is "zone", w[1] the id, w[2] the field.
    if (w.count() == 3)
        field = static_cast<float>(std::atof(w[3]));
    else if (w.count() != 2)
        return w.error(usage);
    // Reached after both a query and a set, so a set replies with the value now stored.
    return w.answer(shortNumber(field));
}

// Takes all four components or none: "zone 0 startColor 1 0 0 1" has a count of 6 and sets red,
// while one to three components give the usage error and leave the colour untouched.
int zoneColour(const CommandWords& w, EK500::Attributes& a, const char* usage)
{
    if (w.count() == 6) {
        a.r = static_cast<float>(std::atof(w[3]));
        a.g = static_cast<float>(std::atof(w[4]));
        a.b = static_cast<float>(std::atof(w[5]));
        a.a = static_cast<float>(std::atof(w[6]));
    } else if (w.count() != 2) {
        return w.error(usage);
    }
    return w.answer(shortNumber(a.r) + " " + shortNumber(a.g) + " " + shortNumber(a.b) + " " + shortNumber(a.a));
}

int zoneWord(EK500& e, const CommandWords& w)
{
    // The count leaves out the word "zone" itself, so "zone add" counts 1. The reply is the new
    // zone's index, which later commands use as the id.
    if (w.count() == 1 && std::string(w[1]) == "add") {
        e.zones.emplace_back();
        return w.answer(std::to_string(e.zones.size() - 1));
    }
    // Must come before w[2] is read, since a lone id has no field word.
    if (w.count() < 2) return w.error(zoneUsage);
    const int id = std::atoi(w[1]);
    const std::string field = w[2];
    if (id < 0 || id >= static_cast<int>(e.zones.size())) return w.error("Invalid zone number");
    EK500::TimeZone& z = e.zones[static_cast<std::size_t>(id)];
    if (field == "startTime") return zoneNumber(w, z.start.time, "usage: startTime [newTime]");
    if (field == "endTime") return zoneNumber(w, z.end.time, "usage: endTime [newTime]");
    if (field == "startSize") return zoneNumber(w, z.start.size, "usage: startSize [newSize]");
    if (field == "endSize") return zoneNumber(w, z.end.size, "usage: endSize [newSize]");
    if (field == "startColor") return zoneColour(w, z.start, "usage: startColor [r g b a]");
    if (field == "endColor") return zoneColour(w, z.end, "usage: endColor [r g b a]");
    return w.error("Invalid zone number");
}

// The table is a function-local static, built on the first call, so it is ready even when asked
// for during static initialisation.
const CommandTable<EK500>& ek500Words()
{
    static const CommandTable<EK500> words{
        {"addTarget", 5, 5, "usage: addTarget time x y z value",
         [](EK500& e, const CommandWords& w) {
             e.addTarget(std::atof(w[1]), std::atof(w[2]), std::atof(w[3]), std::atof(w[4]), std::atof(w[5]));
             return TCL_OK;
         }},
        {"zone", 1, -1, zoneUsage, zoneWord, ownCount},
    };
    return words;
}

// Exists for its initialiser, which enrols the table under "EK500"; the value itself is not read.
[[maybe_unused]] const bool ek500WordsListed = enrolWords("EK500", &ek500Words);

} // namespace

// Starts with one zone, so zone 0 can be edited without a "zone add". NaN marks both times as not
// yet set.
EK500::EK500() : Object(true, 0x201), zones(1), baseTime(std::numeric_limits<double>::quiet_NaN()), baseX(0), baseY(0),
                 currentTime(std::numeric_limits<double>::quiet_NaN())
{
}

EK500::~EK500() = default;

void EK500::registerType() { ObjectType<EK500>::registerAs("EK500", "", defaultContextMenu); }

ObjectRegistrationEntry* EK500::getRegistrationEntry() { return ObjectType<EK500>::entry(); }

int EK500::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    if (argc < 1) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("Valid commands:\n\taddTarget\t-Add a target", -1));
        return TCL_ERROR;
    }
    int code = TCL_OK;
    // A false result means the table did not take the command, so it passes on to the base class.
    if (ek500Words().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

void EK500::addTarget(double time, double x, double y, double z, double value)
{
    // Only a NaN base time marks the first target, so zero remains a valid base. The object is
    // positioned at height 0 because z is stored absolute, unlike x and y.
    if (std::isnan(baseTime)) {
        baseTime = time;
        baseX = x;
        baseY = y;
        SetPosition(x, y, 0);
    }
    // Subtracting in double before narrowing keeps precision: near 1500000000 a float moves in
    // steps of 128. With base time 1000 and base x 500, a target at time 1003.5 and x 512 is
    // stored as 3.5 and 12.
    Target t{static_cast<float>(time - baseTime), static_cast<float>(x - baseX), static_cast<float>(y - baseY),
             static_cast<float>(z), static_cast<float>(value)};
    targets.push_back(t);
    // The time extent takes the absolute time, whereas the box below takes the offsets from the
    // base.
    expandBBoxTime(time);
    bbox.expand(kyrx::Point<double>(t.x, t.y, t.z));
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

void EK500::Idle(double t)
{
    Object::Idle(t);
    // NaN compares unequal to everything, so the first call gets through. After that, an unchanged
    // time raises no event.
    if (t != currentTime) {
        currentTime = t;
        if (!targets.empty() && globalInputMediator)
            globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
    }
}

// Zone times are offsets from each target's own time. With one zone from -10 to 20, a target at 5
// is shown while the current offset lies between -5 and 25, both ends included.
std::vector<EK500::Target> EK500::shownTargets() const
{
    // Starting from 0 keeps a target's own moment inside the window whatever the zones say. One
    // span covers all zones, gaps included: zones -10 to -5 and 5 to 10 give -10 to 10.
    float lo = 0, hi = 0;
    for (const TimeZone& z : zones) {
        if (z.start.time < lo) lo = z.start.time;
        if (z.end.time > hi) hi = z.end.time;
    }
    // Stays NaN until both times are set; the comparisons below then fail and nothing is shown.
    const float now = static_cast<float>(currentTime - baseTime);
    std::vector<Target> shown;
    for (const Target& t : targets)
        if (t.time + lo <= now && now <= t.time + hi) shown.push_back(t);
    return shown;
}

void EK500::DrawLowRes(float, const DrawContext& context)
{
    DrawStateScope state(context);
    // Set before glBegin because OpenGL does not accept point size changes between glBegin and
    // glEnd.
    state.pointSize(5);
    glColor3f(1, 1, 1);
    glBegin(GL_POINTS);
    for (const Target& t : shownTargets()) glVertex3f(t.x, t.y, t.z);
    glEnd();
}

void EK500::getHtmlInfo(std::stringstream& out, short level)
{
    // The address continues with the zone index, the field word and the input names, as in
    // "zone/0/startTime/sTime". Field words must match those zoneWord accepts, and the trailing
    // names must match the inputs in the form.
    const std::string head = "<form action=\"/command/ky/tellObject/" + std::to_string(GetId()) + "/zone/";
    const char* numberTail = "\"/><input type=\"submit\" value=\"Set\"/></form>";
    // Unlike numberTail, this does not close a value attribute, because the colour loop closes
    // each of its inputs itself.
    const char* colourTail = "<input type=\"submit\" value=\"Set\"/></form>";
    out << "<h" << level << ">EK500 Channel:</h" << level << ">";
    out << "Target count: " << targets.size() << "<br>";
    out << "<table><tr><th>Zone</th><th>Start</th><th>Finish</th></tr>";
    auto number = [&](std::size_t i, const char* piece, float v) { out << head << i << piece << shortNumber(v) << numberTail; };
    // The prefix p, 's' or 'e', keeps start and end input names apart, and the four names follow
    // the r, g, b, a order zoneColour reads.
    auto colour = [&](std::size_t i, char p, const char* word, const Attributes& a) {
        out << head << i << "/" << word << "/" << p << "Red/" << p << "Green/" << p << "Blue/" << p << "Alpha\">Color ";
        const char* names[4] = {"Red", "Green", "Blue", "Alpha"};
        const char* letters[4] = {"r", "g", "b", "a"};
        const float values[4] = {a.r, a.g, a.b, a.a};
        for (int k = 0; k < 4; ++k)
            out << letters[k] << "<input type=\"text\" name=\"" << p << names[k] << "\" value=\"" << shortNumber(values[k])
                << "\"/>";
        out << colourTail;
    };
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const TimeZone& z = zones[i];
        out << "<tr><td>" << i << "</td><td>";
        number(i, "/startTime/sTime\">Time<input type=\"text\" name=\"sTime\" value=\"", z.start.time);
        number(i, "/startSize/sSize\">Size<input type=\"text\" name=\"sSize\" value=\"", z.start.size);
        colour(i, 's', "startColor", z.start);
        out << "</td><td>";
        number(i, "/endTime/eTime\">Time<input type=\"text\" name=\"eTime\" value=\"", z.end.time);
        number(i, "/endSize/eSize\">Size<input type=\"text\" name=\"eSize\" value=\"", z.end.size);
        colour(i, 'e', "endColor", z.end);
        out << "</td></tr>";
    }
    out << "</table>";
    Object::getHtmlInfo(out, level);
}
