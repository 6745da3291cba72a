// The ky subcommands time, projection, widgets and htmlInfo: the scene's
// time buffer and real-time source, map projections, the on-screen widgets'
// visibility and an object's information page.
#include "engine/command/kyCommandInterface.h"
#include "engine/clock/SceneClock.h"
#include "engine/event/Neighborhood.h"
#include "engine/model/Object.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/RTSource.h"
#include "engine/scene/Scene3D.h"
#include "kyrx/geo/Projection.h"
#include "kyrx/ogr/SpatialReference.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/SmallMaths.h"

#include <tcl.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Gives an empty string both for a null item and for an item without an address, so callers can
// pass the result of a cast or a look-up unchecked.
std::string addressOf(Addressable* item)
{
    DottedAddress* address = item ? item->getAddress() : nullptr;
    return address ? address->getAddress() : std::string();
}

// A definition from a script, read with files and the network left alone.
bool projectionFor(const char* definition, kyrx::geo::Projection& projection)
{
    // The geographic WGS84 system is the source and the script's definition the target, so calling
    // the projection goes from degrees to map coordinates and its inverse goes back. A definition
    // that cannot be read answers false before `projection` is touched.
    kyrx::ogr::SpatialReference geographic;
    geographic.SetWellKnownGeogCS("WGS84");
    kyrx::ogr::SpatialReference target;
    if (target.SetFromUserInput(definition) != 0) return false;
    projection = kyrx::geo::Projection(geographic, target);
    return static_cast<bool>(projection);
}

// Twelve decimals for both numbers, in the order given; the projection answers and their error
// messages share this format.
std::string twoNumbers(double a, double b) { return formatC("%.12f %.12f", a, b); }

using Words = const CommandWords&;

// Declared ahead because the handlers below answer with the table's usage text, while the table
// itself names those handlers.
const CommandTable<kyCommandInterface>& timeForms();

int timeUsage() { return kyCommandInterface::answer(timeForms().usage(), TCL_ERROR); }

// buffer [+ | - | +- | -+] [<amount> | <percentage>%]
int bufferWord(kyCommandInterface& k, Words w)
{
    Scene3D* scene = k.mainScene();
    if (!scene) return timeUsage();
    // w[0] is the form's own word, so arguments start at w[1]. A null `size` from here on means
    // that no amount was given.
    const char* size = w.count() >= 1 ? w[1] : nullptr;
    // The first sign switches its own side on, and the second character decides the other side:
    // "+" is back only, "-" front only, "+-" and "-+" both. A first word starting with a sign is
    // therefore always taken as a direction, and the amount is then looked for in the next word.
    if (size && (size[0] == '+' || size[0] == '-')) {
        if (size[0] == '+') {
            scene->timeBufferBack(1);
            scene->timeBufferFront(size[1] == '-');
        } else {
            scene->timeBufferFront(1);
            scene->timeBufferBack(size[1] == '+');
        }
        size = w.count() >= 2 ? w[2] : nullptr;
    }
    if (size) {
        const size_t n = std::strlen(size);
        const double value = parseDouble(size);
        // The length is tested first because an empty word has no last character to look at. "50%"
        // sets the factor to 50 * 0.01 = 0.5, while "50" sets the amount to 50.
        if (n && size[n - 1] == '%')
            scene->timeBufferFactor(value * 0.01);
        else
            scene->timeBufferAmount(value);
        return kyCommandInterface::answer("", TCL_OK);
    }
    // Reached when no amount was given, also after a lone direction word, which has by then taken
    // effect. A factor other than 0 is answered as a percentage (0.5 gives "50%"); a factor of 0
    // means the plain amount is answered.
    const double factor = scene->timeBufferFactor(-1);
    if (factor != 0) return kyCommandInterface::answer(formatC("%g%%", factor * 100), TCL_OK);
    return kyCommandInterface::answer(formatC("%g", scene->timeBufferAmount(-1)), TCL_OK);
}

// rtSource [<realtimeSource>]
int sourceWord(kyCommandInterface& k, Words w)
{
    SceneClock* clock = SceneClock::current();
    if (!k.mainScene() || !clock) return timeUsage();
    if (w.count() == 0) {
        RTSource* source = clock->getRTsource();
        if (!source) return kyCommandInterface::answer("{}", TCL_OK);
        // An object is answered by the address of its posable, the kind of address the setting
        // branch below resolves back to its owner. Other sources give their own address, or "{}"
        // when they are not addressable.
        if (auto* object = dynamic_cast<Object*>(source))
            if (object->getPosable()) return kyCommandInterface::answer(addressOf(object->getPosable()), TCL_OK);
        if (auto* item = dynamic_cast<Addressable*>(source)) return kyCommandInterface::answer(addressOf(item), TCL_OK);
        return kyCommandInterface::answer("{}", TCL_OK);
    }
    const std::string name = w[1];
    // "{}" is what the query answers for no source, so a script can hand a saved answer back to
    // clear it. Only the first two characters are compared.
    if (name.empty() || name.compare(0, 2, "{}") == 0) {
        clock->setRTsource(nullptr);
        return kyCommandInterface::answer("{}", TCL_OK);
    }
    Addressable* found = nullptr;
    Object* object = nullptr;
    if (kyCommandInterface::findObject(name, found, object, 0) != TCL_OK) return TCL_ERROR;
    // The cast gives null both when no object owns the pose and when the object is no real-time
    // source; either way the named item itself is tried next.
    RTSource* source = dynamic_cast<RTSource*>(object);
    if (!source) {
        // Drops whatever the first look-up left in the result, since the second one appends its
        // message there.
        Tcl_ResetResult(kyCommandInterface::interp);
        if (kyCommandInterface::findAddressIn(name, ObjectNeighborhood, found, nullptr) != TCL_OK) return TCL_ERROR;
        source = dynamic_cast<RTSource*>(found);
        if (!source)
            return kyCommandInterface::answer(name + " is not a valid real-time source.  Discarding.", TCL_ERROR);
    }
    clock->setRTsource(source);
    clock->useRT();
    return kyCommandInterface::answer(addressOf(found), TCL_OK);
}

const CommandTable<kyCommandInterface>& timeForms()
{
    // Built on the first call, so the table can be asked for at any time, including during static
    // initialisation.
    static const CommandTable<kyCommandInterface> table{
        "Incorrect use of time subcommand.  Usage options:\n",
        {
            {"buffer", 0, -1, "ky time buffer [+ | - | +-] [<amount> | <percentage>%]", bufferWord},
            {"rtSource", 0, -1, "ky time rtSource [<realtimeSource>]", sourceWord},
        }};
    return table;
}

// apply <name> <longitude> <latitude> and invert <name> <easting> <northing>
template <bool inverse>
int projectWord(kyCommandInterface&, Words w)
{
    kyrx::geo::Projection projection;
    if (!projectionFor(w[1], projection))
        return kyCommandInterface::answer(std::string("Invalid projection: ") + w[1], TCL_ERROR);
    const double a = w.real(2), b = w.real(3);
    if (!inverse) {
        // Scripts give longitude first, but the projection takes latitude first, hence the swap:
        // "apply <name> 15 50" calls projection(50, 15, 0). The inverse below answers longitude
        // first again, so its output can be fed straight back to apply.
        const kyrx::Point<double> p = projection(b, a, 0);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            return kyCommandInterface::answer("Cannot project " + twoNumbers(a, b), TCL_ERROR);
        return kyCommandInterface::answer(twoNumbers(p[0], p[1]), TCL_OK);
    }
    const kyrx::geo::Position<double> g = projection.inverse(a, b);
    if (!g.IsValid()) return kyCommandInterface::answer("Cannot invert " + twoNumbers(a, b), TCL_ERROR);
    return kyCommandInterface::answer(twoNumbers(g.longitude(), g.latitude()), TCL_OK);
}

const CommandTable<kyCommandInterface>& projectionForms()
{
    static const CommandTable<kyCommandInterface> table{
        "Incorrect use of projection subcommand.  Usage options:\n",
        {
            {"apply", 3, 3, "ky projection apply <name> <longitude> <latitude>", projectWord<false>},
            {"invert", 3, 3, "ky projection invert <name> <easting> <northing>", projectWord<true>},
            {"longToUTM", 1, 1, "ky projection longToUTM <longitude>",
             [](kyCommandInterface&, Words w) {
                 // The answer is itself a definition that apply, invert and setCurrent can take as
                 // <name>. Longitude 15 lies in UTM zone 33, giving "+proj=utm +ellps=WGS84
                 // +zone=33".
                 return kyCommandInterface::answer(
                     "+proj=utm +ellps=WGS84 +zone=" + std::to_string(kyrx::geo::UTMZone(w.real(1))), TCL_OK);
             }},
            {"setCurrent", 1, 1, "ky projection setCurrent <name>",
             [](kyCommandInterface& k, Words w) {
                 Scene3D* scene = k.mainScene();
                 kyrx::ogr::SpatialReference reference;
                 // A missing scene is answered with the same message as an unreadable definition,
                 // and in both cases no spatial reference is set.
                 if (!scene || reference.SetFromUserInput(w[1]) != 0)
                     return kyCommandInterface::answer(std::string("Invalid projection: ") + w[1], TCL_ERROR);
                 scene->setSpatialReference(reference, true);
                 return kyCommandInterface::answer("", TCL_OK);
             }},
        }};
    return table;
}

// These constants exist for their initialisers, which enrol the two tables under their command
// names before any handler runs.
[[maybe_unused]] const bool timeFormsListed = enrolWords("ky time", &timeForms);
[[maybe_unused]] const bool projectionFormsListed = enrolWords("ky projection", &projectionForms);

} // namespace

int kyCommandInterface::TimeCommand(int argc, const char** argv)
{
    int code = TCL_OK;
    // Matching starts at word 2, after "ky" and "time". `run` answers whether it dealt with the
    // words and leaves the Tcl status in `code`; otherwise the usage is the answer.
    if (timeForms().run(*this, argc, argv, 2, interp, code)) return code;
    return timeUsage();
}

int kyCommandInterface::ProjectionCommand(int argc, const char** argv)
{
    int code = TCL_OK;
    if (projectionForms().run(*this, argc, argv, 2, interp, code)) return code;
    return answer(projectionForms().usage(), TCL_ERROR);
}

int kyCommandInterface::Widgets(int argc, const char** argv)
{
    Scene3D* scene = mainScene();
    if (!scene) return answer("No scene for the widgets.", TCL_ERROR);
    // Only exactly one argument changes the visibility. The answer is read back from the scene
    // afterwards, so it reports the state now in force.
    if (argc == 3) scene->SetWidgetsVisible(isTrue(argv[2]));
    return answer(scene->AreWidgetsVisible() ? "1\n" : "0\n", TCL_OK);
}

// Reads argv[2] and argv[3] without looking at argc, so the caller must have made sure of four
// words.
int kyCommandInterface::htmlInfo(int argc, const char** argv)
{
    Tcl_ResetResult(interp);
    if (std::strcmp(argv[2], "object") != 0) return answer(htmlInfoUsage, TCL_ERROR);
    Scene3D* scene = mainScene();
    if (!scene) return answer("No scene for the HTML information.", TCL_ERROR);
    int index = 0;
    // The index word is checked before the scene is asked, because a negative index would not mean
    // a single object. A bad word and an index without an object end in the same error.
    Object* object = indexWord(argv[3], index) ? scene->GetObjectPtr(index) : nullptr;
    if (!object) return answer(std::string("No object with index ") + argv[3], TCL_ERROR);
    std::stringstream html;
    object->getHtmlInfo(html, 1);
    return answer(html.str(), TCL_OK);
}
