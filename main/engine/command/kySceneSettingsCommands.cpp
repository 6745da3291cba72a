// The ky subcommands time, projection, widgets and htmlInfo: the scene's
// time buffer and real-time source, map projections, the on-screen widgets'
// visibility and an object's information page.
#include "engine/command/kyCommandInterface.h"
#include "engine/model/Object.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/RTSource.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/TimeControl.h"
#include "geo/Projection.h"
#include "ogr/SpatialReference.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"
#include "utilities/SmallMaths.h"

#include <tcl.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

namespace {

const char* const timeUsage = "Incorrect use of time subcommand.  Usage options:\n"
                              "ky time buffer [+ | - | +-] [<amount> | <percentage>%]\n"
                              "ky time rtSource [<realtimeSource>]\n";

const char* const projectionUsage = "Incorrect use of projection subcommand.  Usage options:\n"
                                    "ky projection apply <name> <longitude> <latitude>\n"
                                    "ky projection invert <name> <easting> <northing>\n"
                                    "ky projection longToUTM <longitude>\n"
                                    "ky projection setCurrent <name>\n";

std::string addressOf(Addressable* item)
{
    DottedAddress* address = item ? item->getAddress() : nullptr;
    return address ? address->getAddress() : std::string();
}

// A definition from a script, read with files and the network left alone.
bool projectionFor(const char* definition, kyrx::geo::Projection& projection)
{
    kyrx::ogr::SpatialReference geographic;
    geographic.SetWellKnownGeogCS("WGS84");
    kyrx::ogr::SpatialReference target;
    if (target.SetFromUserInput(definition) != 0) return false;
    projection = kyrx::geo::Projection(geographic, target);
    return static_cast<bool>(projection);
}

std::string twoNumbers(double a, double b) { return formatC("%.12f %.12f", a, b); }

} // namespace

int kyCommandInterface::TimeCommand(int argc, const char** argv)
{
    const std::string word = argc >= 3 ? argv[2] : "";
    Scene3D* scene = mainScene();
    if ((word != "buffer" && word != "rtSource") || !scene) return answer(timeUsage, TCL_ERROR);

    if (word == "buffer") {
        const char* size = argc >= 4 ? argv[3] : nullptr;
        if (size && (size[0] == '+' || size[0] == '-')) {
            if (size[0] == '+') {
                scene->timeBufferBack(1);
                scene->timeBufferFront(size[1] == '-');
            } else {
                scene->timeBufferFront(1);
                scene->timeBufferBack(size[1] == '+');
            }
            size = argc >= 5 ? argv[4] : nullptr;
        }
        if (size) {
            const size_t n = std::strlen(size);
            const double value = parseDouble(size);
            if (n && size[n - 1] == '%')
                scene->timeBufferFactor(value * 0.01);
            else
                scene->timeBufferAmount(value);
            return answer("", TCL_OK);
        }
        const double factor = scene->timeBufferFactor(-1);
        if (factor != 0) return answer(formatC("%g%%", factor * 100), TCL_OK);
        return answer(formatC("%g", scene->timeBufferAmount(-1)), TCL_OK);
    }

    TimeControl* clock = Scene3D::timeControl;
    if (!clock) return answer(timeUsage, TCL_ERROR);
    if (argc == 3) {
        RTSource* source = clock->getRTsource();
        if (!source) return answer("{}", TCL_OK);
        if (auto* object = dynamic_cast<Object*>(source))
            if (object->getPosable()) return answer(addressOf(object->getPosable()), TCL_OK);
        if (auto* item = dynamic_cast<Addressable*>(source)) return answer(addressOf(item), TCL_OK);
        return answer("{}", TCL_OK);
    }
    const std::string name = argv[3];
    if (name.empty() || name.compare(0, 2, "{}") == 0) {
        clock->setRTsource(nullptr);
        return answer("{}", TCL_OK);
    }
    Addressable* found = nullptr;
    Object* object = nullptr;
    if (findObject(name, found, object, 0) != TCL_OK) return TCL_ERROR;
    RTSource* source = dynamic_cast<RTSource*>(object);
    if (!source) {
        Tcl_ResetResult(interp);
        if (findAddressIn(name, ObjectNeighborhood, found, nullptr) != TCL_OK) return TCL_ERROR;
        source = dynamic_cast<RTSource*>(found);
        if (!source) return answer(name + " is not a valid real-time source.  Discarding.", TCL_ERROR);
    }
    clock->setRTsource(source);
    clock->useRT();
    return answer(addressOf(found), TCL_OK);
}

int kyCommandInterface::ProjectionCommand(int argc, const char** argv)
{
    const std::string word = argc >= 3 ? argv[2] : "";
    if ((word == "apply" || word == "invert") && argc == 6) {
        kyrx::geo::Projection projection;
        if (!projectionFor(argv[3], projection))
            return answer(std::string("Invalid projection: ") + argv[3], TCL_ERROR);
        const double a = parseDouble(argv[4]), b = parseDouble(argv[5]);
        if (word == "apply") {
            const kyrx::Point<double> p = projection(b, a, 0);
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
                return answer("Cannot project " + twoNumbers(a, b), TCL_ERROR);
            return answer(twoNumbers(p[0], p[1]), TCL_OK);
        }
        const kyrx::geo::Position<double> g = projection.inverse(a, b);
        if (!g.IsValid()) return answer("Cannot invert " + twoNumbers(a, b), TCL_ERROR);
        return answer(twoNumbers(g.longitude(), g.latitude()), TCL_OK);
    }
    if (word == "longToUTM" && argc == 4)
        return answer("+proj=utm +ellps=WGS84 +zone=" + std::to_string(kyrx::geo::UTMZone(parseDouble(argv[3]))),
                      TCL_OK);
    if (word == "setCurrent" && argc == 4) {
        Scene3D* scene = mainScene();
        kyrx::ogr::SpatialReference reference;
        if (!scene || reference.SetFromUserInput(argv[3]) != 0)
            return answer(std::string("Invalid projection: ") + argv[3], TCL_ERROR);
        scene->setSpatialReference(reference, true);
        return answer("", TCL_OK);
    }
    return answer(projectionUsage, TCL_ERROR);
}

int kyCommandInterface::Widgets(int argc, const char** argv)
{
    Scene3D* scene = mainScene();
    if (argc > 3) return answer("Usage: ky widgets [on/off]\n", TCL_ERROR);
    if (!scene) return answer("No scene for the widgets.", TCL_ERROR);
    if (argc == 3) scene->SetWidgetsVisible(isTrue(argv[2]));
    return answer(scene->AreWidgetsVisible() ? "1\n" : "0\n", TCL_OK);
}

int kyCommandInterface::htmlInfo(int argc, const char** argv)
{
    Tcl_ResetResult(interp);
    Scene3D* scene = mainScene();
    if (argc != 4 || std::strcmp(argv[2], "object") != 0 || !scene) return TCL_ERROR;
    Object* object = scene->GetObjectPtr(static_cast<int>(parseLong(argv[3])));
    if (!object) return TCL_ERROR;
    std::stringstream html;
    object->getHtmlInfo(html, 1);
    return answer(html.str(), TCL_OK);
}
