/*
 * Connects the scene clock to its window and to Tcl. Drawing goes to the strip, and so does input
 * first; reshaping runs through the base window and then the strip. RegisterWithTcl links the
 * clock's values to Tcl variables and creates the kytime command, whose calls pass through
 * kytimeObjCmd and kytimeCommand to a table row that acts on the clock. That command holds a plain
 * pointer to this object, so the destructor removes it before the strip.
 */
#include "engine/window/TimeControl.h"

#include "engine/window/TimeStrip.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/TclGuard.h"

#include <tcl.h>
#include <togl.h>

#include <string>
#include <vector>

namespace {

double leadingDecimal(const char* word)
{
    return parseLeadingDecimal(word);
}

int kytimeObjCmd(ClientData data, Tcl_Interp* in, int objc, Tcl_Obj* const objv[])
{
    // The extra slot leaves a null after the last word, as in a C argv. The strings belong to the
    // Tcl objects and are borrowed for the length of the call.
    std::vector<const char*> argv(objc + 1, nullptr);
    for (int i = 0; i < objc; ++i)
        argv[i] = Tcl_GetString(objv[i]);
    return static_cast<TimeControl*>(data)->kytimeCommand(in, objc, argv.data());
}

} // namespace

TimeControl::TimeControl() : ToglWindow("timecontrol"), strip(new TimeStrip(*this)) {}

TimeControl::~TimeControl()
{
    // A script calling kytime after this point would otherwise reach a destroyed object through
    // the command's client data.
    if (interp)
        Tcl_DeleteCommand(interp, "kytime");
    delete strip;
}

void TimeControl::openStrip()
{
    strip->open();
}

void TimeControl::Reshape(int x, int y, int w, int h)
{
    // Lives until the function returns, so it spans both the base window's reshape and the
    // strip's.
    TimeStrip::KeepContext keep(*this);
    ToglWindow::Reshape(x, y, w, h);
    strip->reshape();
}

void TimeControl::Display()
{
    strip->display();
}

int TimeControl::HandleInput(unsigned code, InputInfo* info)
{
    const int consumed = strip->handleInput(code, info);
    // A result of 1 from the strip ends the matter; with another result the base window gets the
    // input too.
    return consumed == 1 ? 1 : ToglWindow::HandleInput(code, info);
}

bool TimeControl::takesEvent(unsigned)
{
    return false;
}

// A Tcl link does not by itself announce a change made in C++; this call writes the value out so
// that traces and widgets tied to the variable notice it.
void TimeControl::linkedVarChanged(const char* name)
{
    Tcl_UpdateLinkedVar(name);
}

void TimeControl::timeTextChanged()
{
    // Asks for a redraw at the next idle moment instead of drawing now, so several changes in a
    // row can share one. Before the widget exists there is nothing to redraw.
    if (togl)
        Togl_PostRedisplay(togl);
}

int TimeControl::RegisterWithTcl()
{
    // The links are made once, while the command below is created on every call; Tcl replaces an
    // existing command of the same name. Scripts may write KYtime, but the other two are read-only
    // to them.
    if (!tcl) {
        Tcl_LinkVar("currentKYtime", &currentKYTime, TCL_LINK_DOUBLE | TCL_LINK_READ_ONLY);
        Tcl_LinkVar("KYtime", &KYtimeFraction, TCL_LINK_DOUBLE);
        Tcl_LinkVar("KYtimestr", &KYtimestr, TCL_LINK_STRING | TCL_LINK_READ_ONLY);
        tcl = 1;
    }
    if (Tcl_Interp* in = widgetInterp())
        Tcl_CreateObjCommand(in, "kytime", kytimeObjCmd, this, nullptr);
    return 0;
}

namespace {

// A plain word: the clock's action, further words ignored.
template <void (SceneClock::*action)()>
int plain(TimeControl& clock, const CommandWords&)
{
    (clock.*action)();
    return TCL_OK;
}

} // namespace

const CommandTable<TimeControl>& TimeControl::kytimeWords()
{
    // Argument counts are of the words after the subcommand. A wrong count
    // answers TCL_ERROR with the row's usage.
    static const CommandTable<TimeControl> table{
        {"timescale", 0, 1, "Usage: kytime timescale [newscale]",
         [](TimeControl& c, const CommandWords& w) {
             // With a value, as in "kytime timescale 60", the clock is set; without one, the
             // present scale is answered, 1 as "1.000000".
             if (w.count() == 1) {
                 c.setKYTime(leadingDecimal(w[1]), 1);
                 return TCL_OK;
             }
             return w.answer(formatC("%f", c.scale));
         }},
        {"play", 0, -1, "Usage: kytime play", plain<&TimeControl::play>},
        {"stop", 0, -1, "Usage: kytime stop", plain<&TimeControl::stop>},
        {"rev", 0, -1, "Usage: kytime rev", plain<&TimeControl::rev>},
        {"repeat", 0, -1, "Usage: kytime repeat", plain<&TimeControl::repeat>},
        {"dontrepeat", 0, -1, "Usage: kytime dontrepeat", plain<&TimeControl::dontRepeat>},
        {"rt", 0, -1, "Usage: kytime rt", plain<&TimeControl::useRT>},
        {"endloop", 0, -1, "Usage: kytime endloop", plain<&TimeControl::setLoopEnd>},
        {"loop", 0, -1, "Usage: kytime loop", plain<&TimeControl::loop>},
        {"dontloop", 0, -1, "Usage: kytime dontloop", plain<&TimeControl::dontLoop>},
        {"startloop", 0, -1, "Usage: kytime startloop", plain<&TimeControl::setLoopStart>},
        {"multscale", 1, 1, "Usage: kytime multscale <factor>",
         [](TimeControl& c, const CommandWords& w) {
             c.multiplyScale(leadingDecimal(w[1]));
             return TCL_OK;
         }},
        {"timezone", 1, 1, "Usage: kytime timezone <hours>",
         [](TimeControl& c, const CommandWords& w) {
             c.setTimezone(static_cast<float>(leadingDecimal(w[1])));
             return TCL_OK;
         }},
        {"get", 0, -1, "Usage: kytime get", [](TimeControl&, const CommandWords& w) { return w.answer(formatC("%f", currentKYTime)); }},
        {"set", 1, -1, "Usage: kytime set <time> [<scale>]",
         [](TimeControl& c, const CommandWords& w) {
             // A scale counts when exactly two words follow: "set 100 2" gives time 100 at scale
             // 2, while "set 100" keeps the present scale.
             const double s = w.count() == 2 ? leadingDecimal(w[2]) : c.scale;
             c.setTimeAndScale(leadingDecimal(w[1]), s);
             return TCL_OK;
         }},
    };
    return table;
}

[[maybe_unused]] const bool kytimeWordsListed = enrolWords("kytime", &TimeControl::kytimeWords);

// Takes the words from the table, so a new row appears in the error texts by itself.
std::string TimeControl::wordChoice()
{
    // "Choose from a, b, ..., and z.", in lines of at most 75 characters.
    const std::vector<CommandEntry<TimeControl>>& rows = kytimeWords().all();
    std::string text = "Choose from";
    size_t line = text.size();
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool last = i + 1 == rows.size();
        const std::string word = (last ? "and " : "") + std::string(rows[i].word) + (last ? "." : ",");
        // The 1 is the space before the word. The first line reaches 72 characters with
        // "endloop,"; "loop," would make it 78, so it opens the next line, whose length restarts
        // at 5. The last word carries its "and " along, so the two are never split.
        const bool wrap = line + 1 + word.size() > 75;
        text += (wrap ? "\n" : " ") + word;
        line = (wrap ? 0 : line + 1) + word.size();
    }
    return text;
}

int TimeControl::kytimeCommand(Tcl_Interp* in, int argc, const char** argv)
{
    // Clears what an earlier command left, so that words which answer nothing return an empty
    // result.
    Tcl_ResetResult(in);
    // No subcommand, or one that is none of the words, is an error of the
    // command, answered with the words there are; a script that misspells
    // one learns it rather than going on as if the clock had done it.
    if (argc < 2) {
        const std::string text = "Usage: kytime <subcommand> [<argument>...]\n" + wordChoice();
        Tcl_SetObjResult(in, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
        return TCL_ERROR;
    }
    return guardTcl(in, [&] {
        int code = TCL_OK;
        // A known word ends here even when it fails, with its own code and message; only an
        // unknown one goes on to the text below.
        if (kytimeWords().run(*this, argc, argv, 1, in, code)) return code;
        std::string line;
        for (int i = 0; i < argc; ++i) {
            line += argv[i];
            line += ' ';
        }
        // The command is repeated in front, so "kytime ply" answers with those words, the notice
        // and then the list of choices.
        const std::string text = line + "\nnot yet supported\n" + wordChoice();
        Tcl_SetObjResult(in, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
        return TCL_ERROR;
    });
}
