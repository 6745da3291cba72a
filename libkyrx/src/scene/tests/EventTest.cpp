/*
 * Tests how events travel through a tree of handlers and what an event remembers. Recorder
 * handlers append their names to one shared string, so a walk's order can be compared as text, and
 * can consume an event to cut the walk short. The last test checks that an event copies its state,
 * gives it back by type, and tracks redisplay requests.
 */
#include "kyrx/scene/Event.h"
#include "kyrx/scene/EventHandler.h"
#include "kyrx/scene/Idle.h"
#include "kyrx/scene/Pick.h"
#include "kyrx/scene/PointerButton.h"
#include "kyrx/scene/PointerPosition.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <typeinfo>

namespace {

using namespace kyrx::ui;

// Records the order in which handlers see events; may consume them.
class Recorder : public EventHandler {
public:
    Recorder(std::string name, std::string& log, bool consume = false, bool redisplay = false)
        : name(std::move(name)), log(log), consume(consume), redisplay(redisplay)
    {
    }
    // Logs before consuming, so the consumer's own name is the last one in the log.
    void Handle(Event& event) override
    {
        log += name;
        if (consume)
            event.Consume(redisplay);
    }
    std::string name;
    // A reference shared by the recorders of a test, so the string must outlive them.
    std::string& log;
    bool consume;
    bool redisplay;
};

typedef boost::shared_ptr<Recorder> RecorderPtr;

TEST(EventHandler, PropagatesDepthFirstPreOrderUntilConsumed)
{
    std::string log;
    RecorderPtr root = boost::make_shared<Recorder>("R", log);
    RecorderPtr a = boost::make_shared<Recorder>("A", log);
    RecorderPtr a1 = boost::make_shared<Recorder>("a", log);
    RecorderPtr b = boost::make_shared<Recorder>("B", log);
    RecorderPtr c = boost::make_shared<Recorder>("C", log);
    root->AppendHandler(a);
    root->AppendHandler(b);
    root->AppendHandler(c);
    a->AppendHandler(a1);
    root->AppendHandler(a); // twice: offered twice

    // Braces are needed: with parentheses this would declare a function instead of an event.
    Event event{Idle()};
    root->Propagate(event, false);
    // R comes first, then A followed by its child a, then B and C, and finally A's second entry,
    // which brings a along again.
    EXPECT_EQ(log, "RAaBCAa");
    EXPECT_FALSE(event.GetConsumer());

    log.clear();
    Event skipped{Idle()};
    // Passing true leaves out the root itself but still visits its children, so only the leading R
    // is missing.
    root->Propagate(skipped, true);
    EXPECT_EQ(log, "AaBCAa");

    // B consumes: C and the second A never see it; the consumer is B.
    b->consume = true;
    log.clear();
    // A fresh event for this walk, so the consumer checked below can only come from it.
    Event consumed{Idle()};
    root->Propagate(consumed, false);
    EXPECT_EQ(log, "RAaB");
    EXPECT_EQ(consumed.GetConsumer(), b);
    EXPECT_FALSE(consumed.NeedRedisplay());

    // A leaf that consumes stops its parent's later siblings too.
    b->consume = false;
    a1->consume = true;
    // Unlike B above, this handler consumes with a redisplay request, which must reach the event.
    a1->redisplay = true;
    log.clear();
    Event deep{Idle()};
    root->Propagate(deep, false);
    EXPECT_EQ(log, "RAa");
    EXPECT_EQ(deep.GetConsumer(), a1);
    EXPECT_TRUE(deep.NeedRedisplay());
}

TEST(EventHandler, ReleasedChildrenDropOutOfTheList)
{
    std::string log;
    RecorderPtr root = boost::make_shared<Recorder>("R", log);
    RecorderPtr a = boost::make_shared<Recorder>("A", log);
    RecorderPtr b = boost::make_shared<Recorder>("B", log);
    RecorderPtr c = boost::make_shared<Recorder>("C", log);
    root->AppendHandler(a);
    root->AppendHandler(b);
    root->AppendHandler(c);
    // Drops the test's only pointer to B. The list must not keep B alive, or its entry would still
    // be there after the walk.
    b.reset();
    a->consume = true;

    // The walk runs to the end of the list to drop dead entries, even after
    // the event has been consumed.
    Event event{Idle()};
    root->Propagate(event, true);
    EXPECT_EQ(log, "A");
    // A consumed the event before the walk reached B's dead entry, yet that entry is gone and A
    // and C remain.
    EXPECT_EQ(root->GetHandlers().size(), 2u);

    a->consume = false;
    log.clear();
    Event again{Idle()};
    root->Propagate(again, true);
    EXPECT_EQ(log, "AC");
}

TEST(Event, ConsumeRedisplayAndStateKinds)
{
    kyrx::ui::PointerPosition position;
    position.position = kyrx::Point<float>(3, 4, 5);
    Event event(position);
    EXPECT_TRUE(event.IsType<PointerPosition>());
    // A state also matches its base type, not just its exact one.
    EXPECT_TRUE(event.IsType<EventState>());
    EXPECT_FALSE(event.IsType<PointerButton>());
    EXPECT_FALSE(event.IsType<Idle>());
    PointerPosition const& state = event;
    EXPECT_EQ(state.position, position.position);
    EXPECT_NE(&state, &position); // the event keeps a copy
    EXPECT_EQ(state.GetTime(), position.GetTime());
    // Asking for a state of the wrong kind throws instead of returning a bad reference.
    EXPECT_THROW((void)static_cast<PointerButton const&>(event), std::bad_cast);

    EXPECT_FALSE(event.NeedRedisplay());
    event.Redisplay();
    event.Consume(false); // never clears the flag
    EXPECT_TRUE(event.NeedRedisplay());
    EXPECT_FALSE(event.GetConsumer()); // consumed while no handler was current

    Event button{PointerButton(1, PointerButton::Press)};
    PointerButton const& pressed = button;
    EXPECT_EQ(pressed.button, 1);
    // Pins the numeric value of Press, so renumbering the actions fails here.
    EXPECT_EQ(pressed.action, 2);

    Pick pick;
    EXPECT_TRUE(pick.selections.empty());
    std::vector<unsigned> names{4};
    pick.selections.insert(std::make_pair(0.25f, kyrx::glo::Selection(0.25f, 0.5f, names.begin(), names.end())));
    pick.button = 2;
    Event picked(pick);
    Pick const& copy = picked;
    EXPECT_EQ(copy.button, 2);
    ASSERT_EQ(copy.selections.size(), 1u);
    // The names must survive two copies, into the selection and then into the event.
    EXPECT_EQ(copy.selections.begin()->second.GetNames(), names);
}

} // namespace
