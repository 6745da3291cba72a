// The live vessel's Tcl words: GPS read-outs, the predictor and the water
// current, logs and replay files of the sources, the dump log and the
// cross-track path.
#include "objects/vessels/Vessel.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputMediator.h"
#include "engine/scene/Scene3D.h"
#include "objects/data/DataLines.h"
#include "objects/vessels/VesselHistory.h"
#include "objects/vessels/VesselPredictor.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "feeds/Gps.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// The degree sign, as Tcl keeps text (UTF-8).
const char* const degree = "\xC2\xB0";
// Knots to metres per second for the current, as the current was always
// given in.
const float currentKnots = 0.51444f;

// Triggers the scene's object-changed event once a word has altered something that is drawn.
// Without a mediator it does nothing.
void redraw()
{
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

// Degrees, minutes and seconds of an angle; the sign stays with the
// degrees, so that -0.5 reads -0°30'00".
std::string angleText(double value, const std::string& format)
{
    // Any format other than dd and dmh, an unknown one included, ends in degrees, minutes and
    // seconds. For 12.3125 the fraction f is 0.3125 and 60 f is 18.75, so dmh gives 12°18.8' and
    // dms gives 12°18'45".
    if (format == "dd") return formatC("%f", value);
    const char* sign = value < 0 ? "-" : "";
    const double magnitude = std::fabs(value);
    const int d = static_cast<int>(magnitude);
    const double f = magnitude - d;
    if (format == "dmh") return formatC("%s%d%s%02.1f'", sign, d, degree, 60.0 * f);
    // Both casts cut instead of rounding, so a part of a second is dropped.
    const int m = static_cast<int>(60.0 * f);
    const int s = static_cast<int>((60.0 * f - m) * 60.0);
    return formatC("%s%d%s%02d'%02d\"", sign, d, degree, m, s);
}

} // namespace

// The handlers behind the vessel's words. In each, w[1] is the first argument after the word and
// w.count() leaves the word itself out. The result is a Tcl code, with the text passed through
// w.answer or w.error.
struct VesselWords {
    static Gps* gps(Vessel& v)
    {
        // Null covers three cases alike: no gps record, a record without a source, and a source
        // that is not a Gps.
        Vessel::DataSource* record = v.find("gps");
        return record ? dynamic_cast<Gps*>(record->source) : nullptr;
    }
    static NmeaSource* source(Vessel& v, const CommandWords& w, int& code)
    {
        // The error is already reported when this returns null, so the caller has only to hand
        // back code. On success code is left untouched.
        Vessel::DataSource* record = v.find(w[1]);
        if (record && record->source) return record->source;
        code = w.error(std::string(w[1]) + " is not a source of " + v.GetLabel());
        return nullptr;
    }
    static std::string address(Vessel& v)
    {
        DottedAddress* node = v.getAddress();
        return node ? node->getAddress() : v.GetLabel();
    }

    static int getGPSinfo(Vessel& v, const CommandWords& w)
    {
        // The values come straight from the receiver, not from the history the vessel is shown by,
        // so they can differ from the pose on screen when the scene time is not the receiver's.
        Gps* receiver = gps(v);
        if (!receiver) return w.error(address(v) + " is not connected to a GPS source");
        const std::string item = w[1];
        double value;
        if (item == "longitude")
            value = receiver->getLon();
        else if (item == "latitude")
            value = receiver->getLat();
        else if (item == "heading")
            value = receiver->getHeading();
        else if (item == "altitude")
            value = receiver->getAltitude();
        else if (item == "cog")
            value = receiver->getCOG();
        else if (item == "sog")
            value = receiver->getSOGinKnots();
        else
            return w.error("usage: getGPSinfo {longitude | latitude | heading | altitude | cog | sog} [dms | dmh | dd]");
        // Only the two angles of position heed a format. Without one they are answered like the
        // rest, as a plain number with two decimals.
        if ((item == "longitude" || item == "latitude") && w.count() >= 2) return w.answer(angleText(value, w[2]));
        return w.answer(formatC("%.2f", value));
    }
    static int predictor(Vessel& v, const CommandWords& w)
    {
        const std::string what = w[1];
        if (w.count() >= 1 && what == "array") {
            VesselPredictor* predictor = v.getPredictor();
            if (!predictor) return w.error("No predictor is available for this vessel.");
            // The count is set first, and the separate call with -1 below supplies the answer, so
            // the word replies in the same way with or without a count.
            if (w.count() >= 2) predictor->showRegularPredictors(w.integer(2));
            redraw();
            return w.answer(formatC("%i", predictor->showRegularPredictors(-1)));
        }
        if (w.count() >= 1) {
            // Any word that begins with "on" switches the predictor on; everything else is read as
            // a number. Writing goes through aidsMade() because the vessel's aids may not exist
            // until something is set.
            v.aidsMade().showPredictor = what.compare(0, 2, "on") == 0 ? 1 : static_cast<unsigned char>(w.integer(1));
            redraw();
        }
        return w.answer(formatC("%i", v.aidsRead().showPredictor));
    }
    static int lookahead(Vessel& v, const CommandWords& w)
    {
        VesselPredictor* predictor = v.getPredictor();
        if (!predictor) return w.error("No predictor is available for this vessel to apply a lookahead to.");
        // Without an argument -1 is passed in place of the seconds, and nothing is redrawn.
        const int answer = predictor->setLookahead(w.count() >= 1 ? w.integer(1) : -1);
        if (w.count() >= 1) redraw();
        return w.answer(formatC("%i", answer));
    }
    static int current(Vessel& v, const CommandWords& w)
    {
        const std::string what = w[1];
        if (what == "direction") {
            if (w.count() >= 2) v.aidsMade().currentDirection = static_cast<float>(w.real(2));
            return w.answer(formatC("%f", v.aidsRead().currentDirection));
        }
        if (what == "strength") {
            // The strength is typed in knots but kept in metres per second, the unit Idle hands to
            // the predictor. Typing 2 stores 1.02888, and the answer divides it back to 2 knots.
            // No redraw is asked for here: the predictor gets the new current with its next
            // setInfo.
            if (w.count() >= 2) v.aidsMade().currentStrength = currentKnots * static_cast<float>(w.real(2));
            const float strength = v.aidsRead().currentStrength;
            return w.answer(formatC("%f in knots (%f in m/s)", strength / currentKnots, strength));
        }
        return w.error("usage: current {direction | strength} [<val>]");
    }
    static int logfile(Vessel& v, const CommandWords& w)
    {
        int code = TCL_OK;
        NmeaSource* s = source(v, w, code);
        if (!s) return code;
        const char* target = w[2];
        // Only the first character is tested, so a file name cannot begin with - or =. A dash
        // passes an empty path, and = shares the log of the vessel's GPS source.
        if (target[0] == '-')
            s->changeLogfile(boost::filesystem::path());
        else if (target[0] == '=')
            s->shareLogfileWith(gps(v));
        else
            s->changeLogfile(target);
        return w.answer("");
    }
    static int dumplog(Vessel& v, const CommandWords& w)
    {
        // The old log is closed before the target is looked at. A dash therefore needs nothing
        // more, and a failed open leaves the vessel without a dump log. The pointer must be
        // cleared, since the recording of fixes writes to whatever it holds.
        if (v.aids && v.aids->dumpLog) {
            std::fclose(v.aids->dumpLog);
            v.aids->dumpLog = nullptr;
        }
        const char* target = w[1];
        if (target[0] == '-') return w.answer("");
        // A reference to the vessel's own pointer, so that the result of fopen, null on failure
        // too, lands in the aids directly.
        std::FILE*& dumpLog = v.aidsMade().dumpLog;
        // Appending keeps what the file already holds; the header is written again each time it is
        // opened.
        dumpLog = std::fopen(target, "a");
        if (!dumpLog) return w.error(std::string("Cannot open the dump log ") + target + ": " + std::strerror(errno));
        if (!VesselSnapshotNode::writeDataHeader(dumpLog))
            return w.error(std::string("Cannot write the dump log ") + target);
        return w.answer("");
    }
    static int infile(Vessel& v, const CommandWords& w)
    {
        int code = TCL_OK;
        NmeaSource* s = source(v, w, code);
        if (!s) return code;
        const char* target = w[2];
        // A dash passes an empty name. The history is dropped for any source, not just the GPS,
        // because the rudder and depth readings are stored in the same snapshots as the fixes.
        s->changeInputFile(target[0] == '-' ? std::string() : std::string(target));
        // The next fix starts a new history.
        v.forgetHistory();
        redraw();
        return w.answer("");
    }
    static int crosstrack(Vessel& v, const CommandWords& w)
    {
        const std::string what = w[1];
        if (what == "show") {
            if (w.count() >= 2) {
                v.aidsMade().showCrosstrack = w.integer(2);
                redraw();
            }
            return w.answer(formatC("%d", v.aidsRead().showCrosstrack));
        }
        if (what != "path") return w.error("usage: crosstrack {show [0|1] | path [<pathname>]}");
        if (w.count() >= 2) {
            Addressable* found = nullptr;
            Object* object = nullptr;
            // If the lookup fails, its code is passed on and the former path stays in use.
            int code = kyCommandInterface::findObject(w[2], found, object, 1);
            if (code != TCL_OK) return code;
            DataLines* path = dynamic_cast<DataLines*>(object);
            // This comes before the type check on purpose of order: an object that is not a
            // DataLines arrives here as null and clears the former path, and only then is the
            // error given.
            v.setCrosstrackPath(path);
            redraw();
            if (!path) return w.error(std::string(w[2]) + " is not of type DataLines.  Discarding.");
        }
        DataLines* path = v.getCrosstrackPath();
        DottedAddress* node = path ? path->getAddress() : nullptr;
        return w.answer(node ? node->getAddress() : std::string("<none>"));
    }

    // The table is built on the first call, so the static enrolment below can take this function
    // without depending on the order in which statics are initialised.
    static const CommandTable<Vessel>& table()
    {
        // The first number is the least count of arguments. logfile and infile read w[2], and
        // dumplog w[1], without checking the count themselves, so these minimums must not be
        // lowered.
        static const CommandTable<Vessel> words{
            {"getGPSinfo", 1, -1, "usage: getGPSinfo {longitude | latitude | heading | altitude | cog | sog} [dms | dmh | dd]", getGPSinfo, ownCount},
            {"predictor", 0, -1, "usage: predictor [array [<count>] | <flag>]", predictor},
            {"lookahead", 0, -1, "usage: lookahead [<seconds>]", lookahead},
            {"current", 1, -1, "usage: current {direction | strength} [<val>]", current, ownCount},
            {"logfile", 2, -1, "usage: logfile [gps | ais | rudder | sounder] {<filename> | - | =}", logfile},
            {"dumplog", 1, -1, "usage: dumplog {<filename> | -}", dumplog},
            {"infile", 2, -1, "usage: infile [gps | ais | rudder | sounder] {<filename> | -}", infile},
            {"crosstrack", 1, -1, "usage: crosstrack {show [0|1] | path [<pathname>]}", crosstrack, ownCount},
        };
        return words;
    }
};

// Kept only for the effect of its initialiser, which enrols the table when the program starts;
// nothing reads the value.
[[maybe_unused]] const bool tableListed = enrolWords("Vessel", &VesselWords::table);

int Vessel::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // run answers true when the word is one of the table's, with the handler's result in code.
    // Other words go on to the base class.
    if (VesselWords::table().run(*this, argc, argv, 0, interp, code)) return code;
    return BasicVessel::perform(argc, argv, interp);
}

int Vessel::list(Tcl_Interp* interp)
{
    // The list of words is variable in length and ends at a null, which needs the cast to be
    // passed as a pointer.
    Tcl_AppendResult(interp, "getGPSinfo predictor lookahead current logfile infile crosstrack ", (char*)nullptr);
    return BasicVessel::list(interp);
}
