#include "engine/event/EventHandler.h"

#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/window/ToglWindow.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

namespace {

// The handler's interpreter, with a bgerror that counts.
class Handlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        interp = Tcl_CreateInterp();
        saved = ToglWindow::interp;
        ToglWindow::interp = interp;
        Tcl_Eval(interp, "set ::bgerrors 0; proc bgerror {m} { incr ::bgerrors; set ::lastError $m }");
    }
    void TearDown() override
    {
        ToglWindow::interp = saved;
        Tcl_DeleteInterp(interp);
    }
    std::string var(const char* name)
    {
        const char* v = Tcl_GetVar(interp, name, TCL_GLOBAL_ONLY);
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
    const unsigned down = EventCode::Button1 | EventCode::ButtonDown | EventCode::IntValue;
    InputInfo press(nullptr, static_cast<int>(down), 0, 0);
    press.value1.intValue = 1;
    press.x.intValue = 10;
    press.y.intValue = 20;
    press.value2.intValue = 4;
    InputInfo plain(static_cast<int>(EventCode::BeginIdle), 0, 1);
    InputInfo triggered(static_cast<int>(EventCode::EndIdle), 0, 1);
    triggered.value1.pointer = reinterpret_cast<void*>(0xbeef);
    static EventType* text = Interactor::newEventType("handlerTestText", EventCode::StringValue);
    InputInfo named(static_cast<int>(text->code | EventCode::Custom), 0, 1);
    named.value1.string = const_cast<char*>("two words");
    InputInfo click(static_cast<int>(EventCode::Custom | 0x100 | EventCode::PointerValue), 0, 1);
    click.value1.pointer = &press;
    InputInfo typed(nullptr, static_cast<int>(EventCode::KeyDown | EventCode::IntValue), 0, 0);
    typed.value1.intValue = 'q';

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
        {"%lV", &triggered, std::to_string(0xbeef)},
        {"%% %q", &press, "% %q"},
        {"%iIX %IX", &click, "10 @a"},
        {"%cV", &typed, "q"},
        {"%sV", &named, "{two words}"},
        {"%N %5", &press, "0 {}"},
        {"end %", &press, "end %"},
        {"end %dI", &press, "end %dI"},
        {"%W %E", &press, "{} {}"},
        {"[%iIX]", &press, "[]"}, // only records of pointer events lead to another
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filled(h, c.script, c.info), c.expected) << c.script;
    }
}

TEST_F(Handlers, ScriptsAnswerByTheirResultAndFailuresGoToBgerrorOnce)
{
    EventHandler all("");
    all.setScript("incr ::seen; return 1");
    EXPECT_EQ(all.HandleInput(0x11, nullptr), 1);
    all.setScript("set ::plain {%not substituted}");
    EXPECT_EQ(all.HandleInput(0x11, nullptr), 0);
    EventHandler failing("");
    failing.setScript("error boom", EventCode::KeyDown);
    InputInfo key(nullptr, static_cast<int>(EventCode::KeyDown | EventCode::IntValue), 0, 0);
    EXPECT_EQ(failing.HandleInput(key.code, &key), 1);
    EXPECT_EQ(var("bgerrors"), "1");
    EXPECT_EQ(var("lastError"), "boom");
    EXPECT_EQ(failing.HandleInput(EventCode::KeyUp | 1, &key), 0); // another event: not run
    EXPECT_EQ(var("bgerrors"), "1");
    EventHandler leave("");
    leave.setScript("return -1", EventCode::KeyDown);
    EXPECT_EQ(leave.HandleInput(0x11, &key), -1);
    EventHandler words("");
    words.setScript("return abc");
    EXPECT_EQ(words.HandleInput(0x11, &key), 0);
}

TEST_F(Handlers, SinksSwallowOnlyTheirEvent)
{
    EventHandler sink("");
    sink.setSink(EventCode::KeyDown);
    EXPECT_EQ(sink.HandleInput(0x11, nullptr), 1);
    EXPECT_EQ(sink.HandleInput(0x21, nullptr), 0);
    EventHandler endIdle("");
    endIdle.setScript("incr ::ends; return 0", EventCode::BeginIdle + 0x10); // 0x8020
    EXPECT_EQ(endIdle.HandleInput(EventCode::EndIdle, nullptr), 0);
    EXPECT_EQ(var("ends"), "1");
    EventHandler fresh("");
    EXPECT_EQ(fresh.HandleInput(0x11, nullptr), 0);
}

} // namespace
