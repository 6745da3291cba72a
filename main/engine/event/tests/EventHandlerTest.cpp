/*
 * Tests how an EventHandler fills event values into a Tcl script and how the script's outcome
 * becomes the handler's answer. Each test gets a fresh interpreter, installed as
 * ToglWindow::interp, whose bgerror counts failures. Some tests compare the text from fillCallback
 * directly; others run scripts through HandleInput or a mediator's Trigger and read back the
 * global variables they set.
 */
#include "engine/event/EventHandler.h"

#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/window/ToglWindow.h"
#include "utilities/CLocale.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The handler's interpreter, with a bgerror that counts.
class Handlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        interp = Tcl_CreateInterp();
        // The previous interpreter is remembered because ToglWindow::interp is shared by the whole
        // test program.
        saved = ToglWindow::interp;
        ToglWindow::interp = interp;
        // Keeps both a count and the last message, so a test can check that an error was reported
        // exactly once and which one it was.
        Tcl_Eval(interp, "set ::bgerrors 0; proc bgerror {m} { incr ::bgerrors; set ::lastError $m }");
    }
    void TearDown() override
    {
        // Put back before the deletion, so the shared pointer does not refer to a deleted
        // interpreter. Handlers local to a test body are already destroyed by now.
        ToglWindow::interp = saved;
        Tcl_DeleteInterp(interp);
    }
    std::string var(const char* name)
    {
        const char* v = Tcl_GetVar(interp, name, TCL_GLOBAL_ONLY);
        // A variable that was never set reads as empty text, so a script that did not run shows up
        // as a failed comparison and not as a null pointer.
        return v ? v : "";
    }
    std::string filled(EventHandler& h, const char* script, InputInfo* info)
    {
        std::string out;
        h.fillCallback(out, script, info);
        return out;
    }
    Tcl_Interp* interp = nullptr;
    Tcl_Interp* saved = nullptr;
};

TEST_F(Handlers, SubstitutesTheFieldsOfTheRecord)
{
    EventHandler h("");
    // The parts add up to 0x1041: button 1, pressed, with an int value.
    const unsigned down = EventCode::Button1 | EventCode::ButtonDown | EventCode::IntValue;
    InputInfo press(nullptr, static_cast<int>(down), 0, 0);
    press.value1.intValue = 1;
    press.x.intValue = 10;
    press.y.intValue = 20;
    press.value2.intValue = 4;
    InputInfo plain(static_cast<int>(EventCode::BeginIdle), 0, 1);
    // EndIdle is 0x8026, whose low bits 6 mean a pointer value. That is why 0xbeef shows as
    // "@beef" below and as nothing when a long is asked for.
    InputInfo triggered(static_cast<int>(EventCode::EndIdle), 0, 1);
    triggered.value1.pointer = reinterpret_cast<void*>(0xbeef);
    // Static, so that running the test again in the same process does not take another slot of the
    // event table.
    static EventType* text = Interactor::newEventType("handlerTestText", EventCode::StringValue);
    InputInfo named(static_cast<int>(text->code | EventCode::Custom), 0, 1);
    named.value1.string = const_cast<char*>("two words");
    InputInfo click(static_cast<int>(EventCode::Custom | 0x100 | EventCode::PointerValue), 0, 1);
    click.value1.pointer = &press;
    click.value1Type = InputInfo::RecordValue;
    InputInfo typed(nullptr, static_cast<int>(EventCode::KeyDown | EventCode::IntValue), 0, 0);
    typed.value1.intValue = 'q';

    // A field without a value appears as {}, which keeps its place as one word of the script.
    // Unknown letters and a lone % at the end stay as written.
    const struct {
        const char* script;
        InputInfo* info;
        std::string expected;
    } cases[] = {
        {"%T %V %X %Y", &press, "mouse1Down 1 10 20"},
        {"%M", &press, "4"},
        {"%t%v %t%v", &press, "i0 i0"},
        {"%t %v", &plain, "{} 1"},
        {"%V", &triggered, "@beef"},
        {"%lV", &triggered, "{}"}, // a pointer is no number
        {"%% %q", &press, "% %q"},
        {"%iIX %IX", &click, "10 @a"},
        {"%cV", &typed, "q"},
        {"%sV", &named, "two\\ words"},
        {"%N %5", &press, "0 {}"},
        {"end %", &press, "end %"},
        {"end %dI", &press, "end %dI"},
        {"%W %E", &press, "{} {}"},
        {"[%iIX]", &press, "[{}]"}, // only a value recorded as a record leads to another
        {"%IX", &triggered, "{}"},   // a pointer that is not a record
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filled(h, c.script, c.info), c.expected) << c.script;
    }
}

// What a handler pushed on a mediator of its own saw of triggered events.
TEST_F(Handlers, ValuesAreFormattedOnlyAsWhatTheRecordHolds)
{
    // The second value type differs from the first, so %M, which follows the event's own address
    // type, must stay empty while %iM shows the mask.
    static EventType* poseChange = Interactor::newEventType("handlerTestPoseChange", EventCode::AddressValue,
                                                            EventCode::LongValue);
    static EventType* user = Interactor::newEventType("handlerTestUser", EventCode::NoValue);
    Interactor pose("handlerTestPose", 0);
    InputMediator chain(1);
    EventHandler h("");
    // A letter before the field asks for a certain format: a for address, s for string, i for int.
    // Building a list keeps empty answers visible as {}, and returning 0 passes the event on.
    h.setScript("set ::seen [list %V %M %aM %sM %iM | %sV %aV %iV %sIX %aIW]; return 0");
    chain.PushInteractor(&h, -1);
    const char* const text = "a [b]";
    // A row with both types 0 goes through the shorter Trigger and relies on the types known for
    // the event. The others state the type of each value.
    const struct {
        unsigned code;
        void* value1;
        unsigned type1;
        void* value2;
        unsigned type2;
        std::string seen;
    } cases[] = {
        // A pose and the mask of its change: the mask is never an address.
        {poseChange->code, &pose, 0, reinterpret_cast<void*>(0x3f), 0,
         "Interactor.handlerTestPose {} {} {} 63 | {} Interactor.handlerTestPose {} {} {}"},
        // An event a script triggered with -i 5 and -s text.
        {user->code | EventCode::IntValue, reinterpret_cast<void*>(5), EventCode::IntValue, const_cast<char*>(text),
         EventCode::StringValue, "5 {} {} {a [b]} {} | {} {} 5 {} {}"},
        // The end of an idle cycle carries the interpreter, which is no
        // record of another event.
        {EventCode::EndIdle, interp, 0, nullptr, 0,
         formatC("@%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(interp))) + " @0 {} {} {} | {} {} {} {} {}"},
    };
    for (const auto& c : cases) {
        // Clears the previous row's result, so a script that is not run cannot pass on old text.
        Tcl_UnsetVar(interp, "seen", TCL_GLOBAL_ONLY);
        if (c.type1 || c.type2)
            chain.Trigger(c.code, c.value1, c.type1, c.value2, c.type2);
        else
            chain.Trigger(c.code, c.value1, c.value2);
        EXPECT_EQ(var("seen"), c.seen);
    }
    // A script that failed halfway could leave misleading results, so no background error may have
    // occurred in any row.
    EXPECT_EQ(var("bgerrors"), "0") << var("lastError");
    // Taken off while both objects are alive, because the handler, declared later, is destroyed
    // before the mediator.
    chain.RemoveInteractor(&h, -1);
}

// Every format of a value against every kind of value a record holds: a
// value in memory (a text, an object, a pointer, an event record) shows
// only as what it is, never as the number of its address.
TEST_F(Handlers, EachFormatOfEachKindOfValue)
{
    Interactor pose("handlerTestFormats", 0);
    InputInfo press(static_cast<int>(EventCode::Custom | EventCode::IntValue), 0, 1);
    // The record's address changes from run to run, so the expected text is made here; a bare "@"
    // in the table stands for it.
    const std::string at = formatC("@%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&press)));
    const std::vector<std::string> formats = {"%V", "%iV", "%lV", "%dV", "%cV", "%pV", "%sV", "%aV"};
    // A null entry means the result is not compared, unlike "", which demands an empty answer.
    const char* const unchecked = nullptr; // a number read as another kind of number: its bytes, as always
    const struct {
        const char* kind;
        unsigned held;
        // Lambdas without captures convert to plain function pointers, so the pose and the record
        // come in as arguments. Each untyped pointer is cast back to the type it came from before
        // use.
        void (*set)(InputInfo::polyInfo& value, void* pose, void* record);
        std::vector<const char*> texts; // in the order of the formats
    } cases[] = {
        {"int", EventCode::IntValue, [](InputInfo::polyInfo& v, void*, void*) { v.intValue = 65; },
         {"65", "65", unchecked, unchecked, "A", "@41", "", ""}},
        {"long", EventCode::LongValue, [](InputInfo::polyInfo& v, void*, void*) { v.longValue = 1234567890123L; },
         {"1234567890123", unchecked, "1234567890123", unchecked, unchecked, "@11f71fb04cb", "", ""}},
        {"double", EventCode::DoubleValue, [](InputInfo::polyInfo& v, void*, void*) { v.doubleValue = 2.5; },
         {"2.5", unchecked, unchecked, "2.5", unchecked, unchecked, "", ""}},
        {"address", EventCode::AddressValue,
         [](InputInfo::polyInfo& v, void* p, void*) { v.address = static_cast<Interactor*>(p); },
         {"Interactor.handlerTestFormats", "", "", "", "", "", "", "Interactor.handlerTestFormats"}},
        {"string", EventCode::StringValue,
         [](InputInfo::polyInfo& v, void*, void*) { v.string = const_cast<char*>("a text"); },
         {"a text", "", "", "", "", "", "a text", ""}},
        {"pointer", EventCode::PointerValue,
         [](InputInfo::polyInfo& v, void*, void*) { v.pointer = reinterpret_cast<void*>(0xbeef); },
         {"@beef", "", "", "", "", "@beef", "", ""}},
        {"record", InputInfo::RecordValue, [](InputInfo::polyInfo& v, void*, void* r) { v.pointer = r; },
         {"@", "", "", "", "", "@", "", ""}},
    };
    std::string script;
    for (const std::string& f : formats)
        script += f + " ";
    EventHandler h("");
    for (const auto& c : cases) {
        // The event's own value type is the value's kind (a record comes
        // with the click events, whose values are pointers).
        const unsigned own = c.held == InputInfo::RecordValue ? unsigned(EventCode::PointerValue) : c.held;
        InputInfo record(static_cast<int>(EventCode::Custom | 0x200 | own), 0, 1);
        c.set(record.value1, &pose, &press);
        // Set apart from the code, since a record has a kind of its own while the event's code
        // says pointer.
        record.value1Type = c.held;
        const std::string text = filled(h, script.c_str(), &record);
        int count = 0;
        const char** words = nullptr;
        // Splitting also proves that the filled text is a well-formed Tcl list, whatever the
        // values contain.
        ASSERT_EQ(Tcl_SplitList(interp, text.c_str(), &count, &words), TCL_OK) << text;
        std::vector<std::string> seen(words, words + count);
        // Tcl_SplitList returns the array and its strings in one block, so the words are copied
        // before this single release.
        Tcl_Free(reinterpret_cast<char*>(words));
        // Stops the test on a wrong count, because the loop below uses the same index for seen,
        // texts and formats.
        ASSERT_EQ(seen.size(), formats.size()) << c.kind << ": " << text;
        for (std::size_t k = 0; k < seen.size(); ++k)
            if (c.texts[k])
                EXPECT_EQ(seen[k], std::string(c.texts[k]) == "@" ? at : c.texts[k]) << c.kind << " " << formats[k];
    }
}

// Names that look like Tcl, substituted as a whole word, inside a word,
// inside quotes, and in a braced body run later: each reads back as the
// same text and nothing in it runs.
TEST_F(Handlers, SubstitutedValuesStayLiteralWhereverTheyStand)
{
    static EventType* text = Interactor::newEventType("handlerTestName", EventCode::StringValue);
    // Some names would change ::ran or end the process if Tcl evaluated them. Others hold
    // unbalanced braces, quotes, or a backslash before a newline, which Tcl replaces even inside
    // braces.
    const char* const names[] = {
        "r[incr ::ran]", "bye[exit]_gdl", "{", "}", "a{b}c", "\"q\"", "$::ran", "a;incr ::ran", "two words",
        "tab\tline\nend", "back\\", "#hash", "x\\", "]", "[", "a\\\nb", "\x01", "",
    };
    // before and after are the literal text around the value: V=%sV with the name "{" has to read
    // back as "V={".
    const struct {
        const char* script;
        const char* before;
        const char* after;
    } places[] = {
        {"set ::w %sV", "", ""},
        {"set ::w V=%sV", "V=", ""},
        {"set ::w %sV=", "", "="},
        {"set ::w \"stabilised %sV\"", "stabilised ", ""},
        {"set ::w \"%sV\"", "", ""},
        {"set ::w [string cat %sV]", "", ""},
        {"set ::w \"in [string cat <%sV>] q\"", "in <", "> q"},
        {"if {1} {set ::w %sV}", "", ""},
        {"after 0 {set ::w \"later %sV\"}; update", "later ", ""},
    };
    EventHandler h("");
    for (const char* name : names) {
        InputInfo info(static_cast<int>(text->code), 0, 1);
        info.value1.string = const_cast<char*>(name);
        for (const auto& place : places) {
            // Both variables start from known values: ::ran shows whether part of a name was
            // executed, and "unset" remains if the script never assigns ::w.
            Tcl_Eval(interp, "set ::ran 0; set ::w unset");
            std::string script;
            h.fillCallback(script, place.script, &info);
            // In the last place the body is parsed only when the timer fires; its update makes
            // that happen before this call returns.
            const int code = Tcl_Eval(interp, script.c_str());
            EXPECT_EQ(code, TCL_OK) << place.script << " with " << name << ": " << script << ": "
                                    << Tcl_GetStringResult(interp);
            EXPECT_EQ(var("w"), std::string(place.before) + name + place.after) << script;
            EXPECT_EQ(var("ran"), "0") << script;
        }
        // Each value is one element of a list, however it is spelt.
        std::string script;
        // Two values side by side show that neither swallows the other nor falls apart: "two
        // words" twice must give two elements, not four.
        h.fillCallback(script, "set ::w [list %sV %sV]", &info);
        ASSERT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << script;
        Tcl_Obj* list = Tcl_GetVar2Ex(interp, "w", nullptr, TCL_GLOBAL_ONLY);
        int n = 0;
        Tcl_Obj** words = nullptr;
        // The elements belong to the list held by ::w, so they are read before anything changes
        // that variable.
        ASSERT_EQ(Tcl_ListObjGetElements(interp, list, &n, &words), TCL_OK);
        ASSERT_EQ(n, 2) << script;
        EXPECT_EQ(std::string(Tcl_GetString(words[1])), name);
    }
}

TEST_F(Handlers, ScriptsAnswerByTheirResultAndFailuresGoToBgerrorOnce)
{
    EventHandler all("");
    // Given without an event code, the script runs for the key event 0x11 and its result 1 becomes
    // the answer.
    all.setScript("incr ::seen; return 1");
    EXPECT_EQ(all.HandleInput(0x11, nullptr), 1);
    all.setScript("set ::plain {%not substituted}");
    // The second setScript has replaced the first. There is no record to fill from, and a result
    // that is not a number counts as 0.
    EXPECT_EQ(all.HandleInput(0x11, nullptr), 0);
    EventHandler failing("");
    failing.setScript("error boom", EventCode::KeyDown);
    InputInfo key(nullptr, static_cast<int>(EventCode::KeyDown | EventCode::IntValue), 0, 0);
    // A failing script consumes its event, and bgerror has already been called when HandleInput
    // returns, as the next check needs no event loop.
    EXPECT_EQ(failing.HandleInput(key.code, &key), 1);
    EXPECT_EQ(var("bgerrors"), "1");
    EXPECT_EQ(var("lastError"), "boom");
    EXPECT_EQ(failing.HandleInput(EventCode::KeyUp | 1, &key), 0); // another event: not run
    EXPECT_EQ(var("bgerrors"), "1");
    EventHandler leave("");
    leave.setScript("return -1", EventCode::KeyDown);
    // -1 reaches the caller unchanged, which is how a script asks to leave the chain.
    EXPECT_EQ(leave.HandleInput(0x11, &key), -1);
    EventHandler words("");
    words.setScript("return abc");
    EXPECT_EQ(words.HandleInput(0x11, &key), 0);
}

TEST_F(Handlers, SinksSwallowOnlyTheirEvent)
{
    EventHandler sink("");
    // A sink needs no script. It takes 0x11 because only the value type differs from KeyDown, and
    // lets 0x21, a KeyUp, pass.
    sink.setSink(EventCode::KeyDown);
    EXPECT_EQ(sink.HandleInput(0x11, nullptr), 1);
    EXPECT_EQ(sink.HandleInput(0x21, nullptr), 0);
    EventHandler endIdle("");
    endIdle.setScript("incr ::ends; return 0", EventCode::BeginIdle + 0x10); // 0x8020
    // EndIdle is 0x8026 and the script was set for 0x8020; the low four bits do not count, so it
    // runs.
    EXPECT_EQ(endIdle.HandleInput(EventCode::EndIdle, nullptr), 0);
    EXPECT_EQ(var("ends"), "1");
    EventHandler fresh("");
    // With neither script nor sink, a handler passes events on.
    EXPECT_EQ(fresh.HandleInput(0x11, nullptr), 0);
}

} // namespace
