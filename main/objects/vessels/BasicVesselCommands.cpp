// The vessel's Tcl words and the lines it adds to the information panel.
#include "objects/vessels/BasicVessel.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/SmallMaths.h"

namespace {

// Posts the scene's object-changed event so that a value just set comes into view; does nothing
// while there is no input mediator.
void redraw()
{
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

// A text word: exactly one argument sets it; the answer is the text.
int textWord(const CommandWords& w, std::string& text)
{
    // With no argument, or with more than one, the text stays as it is and is only reported.
    if (w.count() == 1) text = w[1];
    return w.answer(text);
}

// A byte-sized number: the argument's integer, kept in 8 bits.
int byteWord(const CommandWords& w, unsigned char& value)
{
    if (w.count() >= 1) {
        // The cast keeps the value modulo 256: 300 is stored as 44 and -1 as 255. The answer shows
        // the stored number, not the one typed.
        value = static_cast<unsigned char>(w.integer(1));
        redraw();
    }
    return w.answer(formatC("%d", value));
}

// Gives "-" for a null object and also for an object without an address node. shadowOver takes the
// same sign as "no object", so its answer for no shadow can be given back to it.
std::string addressOf(Object* object)
{
    DottedAddress* node = object ? object->getAddress() : nullptr;
    return node ? node->getAddress() : std::string("-");
}

} // namespace

struct BasicVesselWords {
    static int truncateTail(BasicVessel& v, const CommandWords& w)
    {
        // w[1] is read without testing the count; the least count of 1 in the table entry is what
        // provides it.
        v.tail.truncateTailAt(w.integer(1));
        redraw();
        return w.answer("");
    }
    static int opaque(BasicVessel& v, const CommandWords& w) { return byteWord(w, v.opaque); }
    static int callsign(BasicVessel& v, const CommandWords& w)
    {
        // particularsMade() is called only when there is a text to store; a query goes through
        // getCallsign() instead. aisName and destination follow the same pattern.
        return w.count() == 1 ? textWord(w, v.particularsMade().callsign) : w.answer(v.getCallsign());
    }
    static int aisName(BasicVessel& v, const CommandWords& w)
    {
        return w.count() == 1 ? textWord(w, v.particularsMade().aisName) : w.answer(v.getAisName());
    }
    static int destination(BasicVessel& v, const CommandWords& w)
    {
        return w.count() == 1 ? textWord(w, v.particularsMade().destination) : w.answer(v.getDestination());
    }
    static int cogPitch(BasicVessel& v, const CommandWords& w) { return byteWord(w, v.cogPitch); }
    static int drawCMG(BasicVessel& v, const CommandWords& w)
    {
        if (w.count() >= 1) {
            v.drawCMG = w.integer(1) != 0;
            redraw();
        }
        return w.answer(formatC("%d", v.drawCMG ? 1 : 0));
    }
    static int drawTail(BasicVessel& v, const CommandWords& w)
    {
        if (w.count() >= 1) {
            // The argument goes through isTrue as text, whereas drawCMG takes an integer and
            // counts a non-zero number as on.
            v.drawTail = isTrue(w[1]);
            redraw();
        }
        return w.answer(formatC("%d", v.drawTail ? 1 : 0));
    }
    static int color(BasicVessel& v, const CommandWords& w)
    {
        // Components are set from the left and the rest keep their values: one argument changes
        // red alone. The limit of 3 keeps i - 1 within color's indices 0 to 2, and further
        // arguments are ignored.
        for (int i = 1; i <= w.count() && i <= 3; ++i) v.color[i - 1] = static_cast<float>(w.real(i));
        if (w.count() >= 1) redraw();
        return w.answer(formatC("%f %f %f", v.color[0], v.color[1], v.color[2]));
    }
    // In DrawLowRes 0 draws the child model or the hull; another value leaves both out and doubles
    // the size of the markers.
    static int toggle(BasicVessel& v, const CommandWords& w) { return getOrSetInt(w, v.toggle, "%d", redraw); }
    static int modelWindows(BasicVessel& v, const CommandWords& w)
    {
        const std::string how = w[1];
        if (how == "all" && w.count() == 1) {
            // A null window stands for all windows: DrawLowRes then draws the child models
            // whichever window it is called for. No redraw() is needed, since setModelWindow sends
            // its own event on a change.
            v.setModelWindow(nullptr);
            return w.answer("");
        }
        if (how == "only" && w.count() == 2) {
            Addressable* found = nullptr;
            Window3D* window = nullptr;
            int code = kyCommandInterface::findWindow(w[2], found, window, 1);
            if (code != TCL_OK) return code;
            v.setModelWindow(window);
            return w.answer("");
        }
        return w.error("usage: modelWindows {all | only <window>}");
    }
    static int shadowOver(BasicVessel& v, const CommandWords& w)
    {
        if (w.count() >= 1) {
            // Only the first character is tested, so an argument that merely starts with a minus
            // sign also removes the shadow object.
            if (w[1][0] == '-') {
                v.setShadowObject(nullptr);
            } else {
                Addressable* found = nullptr;
                Object* object = nullptr;
                int code = kyCommandInterface::findObject(w[1], found, object, 1);
                if (code != TCL_OK) return code;
                v.setShadowObject(object);
            }
            redraw();
        }
        return w.answer(addressOf(v.getShadowObject()));
    }

    static const CommandTable<BasicVessel>& table()
    {
        static const CommandTable<BasicVessel> words{
            {"truncateTail", 1, -1, "usage: truncateTail <index>", truncateTail},
            {"opaque", 0, -1, "usage: opaque [<value>]", opaque},
            {"callsign", 0, -1, "usage: callsign [<text>]", callsign},
            {"aisName", 0, -1, "usage: aisName [<text>]", aisName},
            {"destination", 0, -1, "usage: destination [<text>]", destination},
            {"cogPitch", 0, -1, "usage: cogPitch [<value>]", cogPitch},
            {"drawCMG", 0, -1, "usage: drawCMG [0 | 1]", drawCMG},
            {"drawTail", 0, -1, "usage: drawTail [0 | 1]", drawTail},
            {"color", 0, -1, "usage: color [<red> [<green> [<blue>]]]", color},
            {"toggle", 0, -1, "usage: toggle [<value>]", toggle},
            {"modelWindows", 1, 2, "usage: modelWindows {all | only <window>}", modelWindows},
            {"shadowOver", 0, -1, "usage: shadowOver [<object> | -]", shadowOver},
        };
        return words;
    }
};

// The initialiser is run for its effect of enrolling the words at start-up; the constant itself is
// not read. The function is passed, not its result, so the table need not be built yet.
[[maybe_unused]] const bool tableListed = enrolWords("BasicVessel", &BasicVesselWords::table);

int BasicVessel::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The vessel's own words come first: when run() returns true the word was dealt with and code
    // holds its result; otherwise the command passes on to the collection.
    if (BasicVesselWords::table().run(*this, argc, argv, 0, interp, code)) return code;
    return ObjectCollection::perform(argc, argv, interp);
}

int BasicVessel::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "truncateTail opaque cogPitch drawTail drawCMG color toggle modelWindows shadowOver ",
                     (char*)nullptr);
    return Object::list(interp);
}

void BasicVessel::setModelWindow(Window3D* window)
{
    // Compared before particularsMade() is called, so setting the window already in force neither
    // touches the particulars nor triggers a scene event.
    if (window == getModelWindow()) return;
    particularsMade().modelWindow = window;
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::sceneChangedEvent(), nullptr, nullptr);
}

void BasicVessel::ShowInfo(unsigned*, int)
{
    Scene3D* scene = Scene3D::mainScene;
    if (!scene) return;
    ObjectRegistrationEntry* entry = getRegistrationEntry();
    scene->appendInfo("Type:\t" + (entry ? entry->className : std::string()) + "\n", false);
    // The label takes one of two roles: with an AIS name it is shown as the MMSI, without one as
    // the vessel's name.
    if (getAisName().empty()) {
        scene->appendInfo("Name:\t" + GetLabel() + "\n", false);
    } else {
        scene->appendInfo("AIS Nam:" + getAisName() + "\n", false);
        scene->appendInfo("MMSI:\t" + GetLabel() + "\n", false);
    }
    if (!getCallsign().empty()) scene->appendInfo("Callsgn:" + getCallsign() + "\n", false);
    if (!getDestination().empty()) scene->appendInfo("Dest.:\t" + getDestination() + "\n", false);
    // A speed given is shown in knots; one that only the wake gives is the
    // line's length.
    const double shownSpeed =
        speedFromWake ? courseMadeGood()->getScale(PoseMask::CurrentScale) : static_cast<double>(speedInKnots);
    scene->appendInfo(speedAvailable ? formatC("SOG:\t%f\n", shownSpeed) : std::string("SOG:\tnot available\n"),
                      false);
    scene->appendInfo(courseAvailable
                          ? formatC("COG:\t%f\n", courseMadeGood()->getOrientationAxis(PoseMask::CurrentOrientation)[1])
                          : std::string("COG:\tnot available\n"),
                      false);
    if (!GetFilename().empty()) scene->appendInfo("File:\t" + GetFilename().string() + "\n", false);
    const kyrx::Point<double> p = posable->getPosition(PoseMask::CurrentPosition);
    scene->appendInfo(formatC("Last Pos:%f, %f, %f\n", p[0], p[1], p[2]), false);
    scene->appendInfo("--------------------\n", false);
}
