// The ky subcommands address, event, animator, time, projection, widgets,
// htmlInfo and sendkey in the real program, driven by Tcl from its
// configuration file under the test display.
#include "testsupport/ProgramRun.h"

#include "kyrx/testsupport/CommandOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each test puts this text in front of its own script. answer runs a script at global level and
// returns the catch code followed by the result in braces, so a failing command becomes text to
// compare instead of ending the script: a success giving 0 prints as "0 {0}", an error as "1
// {message}". The braces are added as plain characters, so a result ending in a newline shows as
// "\n}". idle calls the main widget's idleCallBack n times with an update after each, which gives
// a test a counted number of idle passes.
const std::string readyHelper = std::string("set ioPort 0\n") + whenReadyScript(200) + R"(
proc answer {script} {
    set code [catch {uplevel #0 $script} result]
    return "$code {$result}"
}
proc idle {n} {
    for {set i 0} {$i < $n} {incr i} { $::toglPath(main) idleCallBack; update }
}
)";

// Looks for each text anywhere in the standard output, so neither the order of the lines nor any
// extra output matters. A text ending in \n also fixes the end of its line; one without it is only
// a prefix, for answers whose tail may vary. It uses EXPECT, not ASSERT, so one run reports all
// the missing lines, each with the full output.
void expectLines(const ProgramRun& run, std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n"
                                                         << run.out << run.err;
}

// The script works on one small tree, and its order matters. box.inner must exist before the
// attempts to delete box and to move box under its own child, since both refusals depend on that
// child. Only then is inner deleted, which brings numchildren back to 0. The event half pairs
// refusals with a check that nothing was left behind: after the bad event name,
// .Interactor.Handler.h1 must not exist.
TEST(KyEventsProgram, AddressAndEventSubcommandsAnswerAsDocumented)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Names are accepted with or without the leading dot: box is created under toplevel and its
    // child is then listed as .box.inner. Creating myEvent twice must succeed both times; the
    // check asks only for two non-empty addresses, not for particular ones. Built-in items, such
    // as posableDeleted and the internal mediator, must refuse deletion, while those made by the
    // script can be deleted.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    puts "rootHasPosable=[expr {[lsearch [ky address list] .Posable] >= 0}]"
    puts "minlist=[lindex [ky address minlist .Posable] 0]"
    puts "exists=[answer {ky address exists nope}] [answer {ky address exists .Posable}]"
    puts "create=[answer {ky address create toplevel box}] [answer {ky address create box a.b}]"
    ky address create box inner
    puts "children=[ky address list box] [ky address numchildren box] [ky address type box]"
    puts "busy=[answer {ky address delete box}]"
    puts "system=[answer {ky address delete .Posable.Window}]"
    puts "cycle=[answer {ky address reparent box box.inner}]"
    puts "gone=[answer {ky address delete box.inner}] [ky address numchildren box]"
    puts "twowords=[answer {ky address list box nosuch}] [answer {ky address list box .Posable}]"
    puts "noitem=[answer {ky address type .Posable.Window.nosuch}]"
    puts "addressUsage=[answer {ky address frob x}]"
    puts "shortUsage=[answer {ky address}]"

    set e1 [ky event create myEvent]
    set e2 [ky event create myEvent]
    puts "events=[string match .Event.* $e1] [expr {$e1 ne {} && $e2 ne {}}]"
    puts "builtin=[answer {ky event delete posableDeleted}]"
    puts "nonevent=[answer {ky event delete nosuchEvent}]"
    puts "handlerBad=[answer {ky event handler create h1 for nosuch {set x 1}}] [ky address exists .Interactor.Handler.h1]"
    puts "missingFor=[answer {ky event handler create h2 for}]"
    puts "missingScript=[answer {ky event handler create h2 for mouse1Down}]"
    puts "handler=[answer {ky event handler create h3 {return 0}}]"
    puts "sink=[answer {ky event sink create s1 x}]"
    puts "mediator=[answer {ky event mediator create m1}] [answer {ky event mediator delete internal}]"
    puts "mediatorGone=[answer {ky event mediator delete m1}] [ky address exists .EventMediator.m1]"
    puts "tentacle=[answer {ky event tentacle create t1}] [answer {ky event tentacle delete t1}]"
    puts "handlerDelete=[answer {ky event handler delete h3}] [answer {ky event handler delete nosuch}]"
    puts "otherWord=[answer {ky event frob thing}]"
    puts "eventUsage=[answer {ky event handler frob x}]"
    ky exit
}
)");
    // The script ends in ky exit, so a status of 0 means that it got that far and the program
    // closed normally. ASSERT stops here otherwise, because searching the output of a broken run
    // would only add a list of missing lines to the real cause.
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // The address usage text is checked by its beginning and its end in two entries, so
    // subcommands may be added in the middle without changing this list. The event usage is
    // compared whole, so a change to its wording has to be repeated here.
    expectLines(run, {
                         "rootHasPosable=1\n",
                         "minlist=.",
                         "exists=0 {0} 0 {1}\n",
                         "create=0 {} 1 {Invalid name a.b.  Name cannot contain dots.}\n",
                         "children=.box.inner 1 Addressable\n",
                         "busy=1 {Cannot delete box.  Delete its children first.}\n",
                         "system=1 {Cannot delete .Posable.Window.",
                         "cycle=1 {Cannot make .box a child of itself or of its descendants.}\n",
                         "gone=0 {} 0\n",
                         "twowords=1 {Invalid address: nosuch} 0 {}\n",
                         "noitem=1 {Invalid address: .Posable.Window.nosuch}\n",
                         "addressUsage=1 {Incorrect use of address subcommand.  Usage options:\nky address create <parent> <newname>\n",
                         "ky address reparent <child-name> <parent-name>\nky address htmlInfo\n}\n",
                         "shortUsage=1 {Incorrect use of address subcommand.",
                         "events=1 1\n",
                         "builtin=1 {System event posableDeleted cannot be deleted.}\n",
                         "nonevent=1 {Invalid address: nosuchEvent}\n",
                         "handlerBad=1 {Invalid event: nosuch} 0\n",
                         "missingFor=1 {Missing event and script after keyword 'for'}\n",
                         "missingScript=1 {Missing script for event handler creation}\n",
                         "handler=0 {.Interactor.Handler.h3}\n",
                         "sink=0 {.Interactor.Handler.s1}\n",
                         "mediator=0 {.EventMediator.m1} 1 {System event mediator internal cannot be deleted.}\n",
                         "mediatorGone=0 {} 0\n",
                         "tentacle=0 {.Interactor.t1} 0 {}\n",
                         "handlerDelete=0 {} 1 {Invalid address: nosuch}\n",
                         "otherWord=0 {}\n",
                         "eventUsage=1 {Incorrect use of event subcommand.  Usage options:\nky event {create | delete} <name>\n"
                         "ky event handler create <name> [for <event>] <script>\nky event handler delete <name>\n"
                         "ky event mediator {create | delete} <name>\nky event sink create <name> for <event>\n"
                         "ky event tentacle {create | delete} <name>\n}\n",
                     });
}

// Handlers are pushed on a mediator and the last one pushed sees an event first. Device events are
// watched on the internal mediator and imitationStabilized on the user one, and a handler has to
// be removed from the mediator it was pushed on. A handler that returns 0 lets the event go on to
// those behind it, which the key test relies on.
TEST(KyEventsProgram, HandlersSubstituteTheRecordAndSinksSwallowTheirEvents)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The bgerror count starts at 0 before the first handler exists, so "bgerrors=1" also shows
    // that the earlier handlers raised no error. In the keyboard calls the fifth number is 0 for a
    // press and 1 for a release. The keys handler has no "for" and so is not bound to one event,
    // which is why its list is filtered by key*. The sink is pushed after it and stands in front:
    // the press is swallowed, the release passes, and only keyUp is left.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    proc bgerror {message} { incr ::bgerrors; lappend ::bgmessages $message }
    set ::bgerrors 0
    set w $toglPath(main)
    set h [ky event handler create seeDown for mouse1Down {set ::got "%T %V %X %Y"; lappend ::all %t%v; return 0}]
    ky tellObject .EventMediator.internal push $h
    $w mouse 10 20 0 1 0
    puts "got=$::got"
    puts "typed=$::all"

    # A label that looks like code stays one word.
    set ::words {}
    set q [ky event handler create quoted for imitationStabilized {lappend ::words %M; return 0}]
    ky tellObject .EventMediator.user push $q
    ky posable create .Posable {[set ::hacked 1]}
    ky posable create .Posable chaser
    ky animator create .Animator im ImitatingAnimator {[set ::hacked 1]} chaser
    ky tellObject .Animator.im effect x
    ky tellObject .Animator.im animate
    puts "quoted=[info exists ::hacked] [llength $::words] [lindex $::words 0]"
    ky animator delete .Animator.im
    ky tellObject .EventMediator.user remove $q

    # A failing script is reported once, consumes the event, and all goes on.
    set bad [ky event handler create broken for keyDown {error "handler broke"}]
    ky tellObject .EventMediator.internal push $bad
    $w keyboard 1 1 0 q 0 113
    puts "bgerrors=$::bgerrors [lindex $::bgmessages 0]"
    ky tellObject .EventMediator.internal remove $bad
    ky event handler delete broken

    # A sink for keyDown stops key presses but not releases.
    set seen [ky event handler create keys {lappend ::keys %T; return 0}]
    ky tellObject .EventMediator.internal push $seen
    set sink [ky event sink create stopDown for keyDown]
    ky tellObject .EventMediator.internal push $sink
    set ::keys {}
    $w keyboard 1 1 0 q 0 113
    $w keyboard 1 1 0 q 1 113
    puts "keys=[lsearch -all -inline $::keys key*]"
    ky tellObject .EventMediator.internal remove $sink
    ky tellObject .EventMediator.internal remove $seen
    # Deleting a pushed handler takes it off the chain first.
    ky event handler delete seeDown
    $w mouse 10 20 0 1 0
    puts "alive=[ky ping]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // "quoted=0 1 ..." holds three facts: the variable hacked was never set, the list has exactly
    // one word although the name contains spaces, and that word is the resultant's full address.
    // One animate is enough to raise the event here because both poses are new and already agree
    // in x.
    expectLines(run, {
                         "got=mouse1Down 1 10 20\n",
                         "typed=i0\n",
                         "quoted=0 1 .Posable.[set ::hacked 1]\n",
                         "bgerrors=1 handler broke\n",
                         "keys=keyUp\n",
                         "alive=pong\n",
                     });
}

// Values in handler scripts stand as literal text wherever they are
// substituted, and a sequence asking for an address or a text of a value
// that is a number gives nothing: neither runs what a name holds nor reads
// a number as an address.
TEST(KyEventsProgram, HandlerValuesAreLiteralAndNeverReadAsWhatTheyAreNot)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The file name carries a Tcl command on purpose. The loaded object is named after it, with
    // the dot turned into an underscore, giving .Posable.Object.bye[exit]_gdl. If a handler
    // evaluated that name instead of taking it literally, exit would end the program before the
    // results were printed.
    run.write("work/bye[exit].gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 1\nXYZ\nLOCAL_ORIGIN 0 0 0\nNEW 2\n0 0 0\n9 0 0\n");
    // Each name is substituted in different places of a script, inside quotes, glued to V= and,
    // for the moved object, as a bare word, because each place needs its own quoting to stay
    // literal. The second name would create a file x if it were run, so the test looks for that
    // file. Handlers are removed before the next part starts, so later changes of poses cannot
    // overwrite or extend the recorded values.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    proc bgerror {message} { lappend ::bgmessages $message }
    set ::bgmessages {}
    ky loadobject {bye[exit].gdl}
    # The pose's own change: its second value is the mask of the change.
    set h [ky event handler create moved for objectPoseChanged {
        set ::moved [list "moved %V" V=%V %V %M %aM %sM]
        set ::mask %lM
        return 0
    }]
    ky tellObject .EventMediator.user push $h
    ky posable set {.Posable.Object.bye[exit]_gdl} x 5
    puts "moved=$::moved"
    puts "mask=[expr {$::mask != 0}]"
    ky tellObject .EventMediator.user remove $h

    # A resultant pose named like a command, inside quotes and in a word.
    set ::words {}
    set q [ky event handler create stable for imitationStabilized {lappend ::words "stabilised %M" V=%M; return 0}]
    ky tellObject .EventMediator.user push $q
    ky posable create .Posable {r[exec touch x]}
    ky posable create .Posable chaser
    ky animator create .Animator im ImitatingAnimator {r[exec touch x]} chaser
    ky tellObject .Animator.im effect x
    ky tellObject .Animator.im animate
    puts "stable=[file exists x] [lindex $::words 0] [lindex $::words 1]"
    ky animator delete .Animator.im
    ky tellObject .EventMediator.user remove $q

    # A user event given an integer.
    ky event create myEvent
    set u [ky event handler create mine for myEvent {set ::user [list %sV %aV %V %M]; return 0}]
    ky tellObject .EventMediator.user push $u
    ky tellObject .EventMediator.user trigger myEvent -i 5
    puts "user=$::user"
    ky tellObject .EventMediator.user remove $u
    puts "errors=$::bgmessages alive=[ky ping]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // The braces around the moved values come from Tcl's own list quoting of brackets and spaces,
    // not from the substitution. The three empty elements are %M, %aM and %sM on the mask, which
    // only %lM yields as a number. For the user event, triggered with just -i 5, the text and
    // address formats of the first value are empty, plain %V gives 5, and the second value, which
    // was not supplied, reads as 0.
    expectLines(run, {
                         "moved={moved .Posable.Object.bye[exit]_gdl} {V=.Posable.Object.bye[exit]_gdl} "
                         "{.Posable.Object.bye[exit]_gdl} {} {} {}\n",
                         "mask=1\n",
                         "stable=0 stabilised .Posable.r[exec touch x] V=.Posable.r[exec touch x]\n",
                         "user={} {} 5 0\n",
                         "errors= alive=pong\n",
                     });
}

// A text or an object that an event carries reaches a script as itself, and
// as nothing through the formats of numbers and pointers: never as the
// number of where it lies in the program's memory.
TEST(KyEventsProgram, NumberFormatsOfATextOrAnObjectAreEmpty)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The trigger's first value is read through V and its second through M. Running both orders of
    // a text and an address shows that the kind is kept separately for each place. With -s first,
    // only %sV and %aM give something; with -a first, only %aV and %sM do. The list is emptied
    // before each trigger so that element 0 belongs to the current one.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    ky event create formatsEvent
    set h [ky event handler create formats for formatsEvent {
        lappend ::seen [list %iV %lV %dV %cV %pV %sV %aV | %iM %lM %dM %cM %pM %sM %aM]
        return 0
    }]
    ky tellObject .EventMediator.user push $h
    foreach values {{-s {a text} -a .Posable} {-a .Posable -s text}} {
        set ::seen {}
        ky tellObject .EventMediator.user trigger formatsEvent {*}$values
        puts "seen $values=[lindex $::seen 0]"
    }
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // The names repeat $values exactly as the script prints them before the equals sign, braces
    // included, so changing a set of values in the script means changing its name here too. The
    // bar in the middle parts the seven formats of the first value from the seven of the second.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"seen -s {a text} -a .Posable", "{} {} {} {} {} {a text} {} | {} {} {} {} {} {} .Posable"},
        {"seen -a .Posable -s text", "{} {} {} {} {} {} .Posable | {} {} {} {} {} text {}"},
    };
    EXPECT_EQ("", unmetNamedLines(run.out, expected)) << run.out << run.err;
}

TEST(KyAnimatorProgram, AnimatorsAreMadeSteppedListedSavedAndDeleted)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // activate 0 keeps an animator from moving on idle events, so its steps are exactly the
    // animate calls. Ten of them bring follower to the goal's x of 10 with no event yet; the
    // eleventh, which finds nothing left to do, raises imitationStabilized once. Later goal is
    // also added as a second operand, and with goal at x 13 both contribute, so follower settles
    // at 13 + 13 = 26. The scene must be saved before the animators are deleted, because reloading
    // it is what brings them back.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    puts "types=[ky animator types]"
    puts "badType=[answer {ky animator create .Animator a1 Foo}]"
    puts "usage=[answer {ky animator delete x y}]"
    puts "shortUsage=[answer {ky animator}]"
    ky posable create .Posable goal
    ky posable create .Posable follower
    ky posable set goal x 10
    set ::settled {}
    set h [ky event handler create settle for imitationStabilized {lappend ::settled %V %M; return 0}]
    ky tellObject .EventMediator.user push $h

    ky animator create .Animator im ImitatingAnimator follower goal
    puts "list=[ky animator list]"
    ky tellObject .Animator.im activate 0
    ky tellObject .Animator.im effect x
    for {set i 0} {$i < 10} {incr i} { ky tellObject .Animator.im animate }
    puts "reached=[ky posable get follower x] [llength $::settled]"
    ky tellObject .Animator.im animate
    puts "settled=$::settled"
    puts "effect=[answer {ky tellObject .Animator.im effect X}]"
    ky tellObject .Animator.im effect x
    puts "full=[answer {ky tellObject .Animator.im operand add goal}] [answer {ky tellObject .Animator.im operand add goal}]"
    puts "operandUsage=[answer {ky tellObject .Animator.im operand add}]"
    puts "badPose=[answer {ky tellObject .Animator.im resultant nosuch}]"
    puts "speed=[answer {ky tellObject .Animator.im speed usage}] [answer {ky tellObject .Animator.im speed}]"
    puts "words=[ky tellObject .Animator.im list]"

    # Running on the idle events by itself, it follows the goal.
    ky tellObject .Animator.im activate
    ky tellObject .Animator.im speed 100
    ky posable set goal x 13
    idle 5
    puts "followed=[ky posable get follower x]"

    # A vector animator with a speed pose.
    ky posable create .Posable mover
    ky posable create .Posable direction
    ky posable create .Posable pace
    ky posable set direction xyz 3 4 0
    ky posable set pace s 2.5
    ky animator create .Animator va VectorAnimator mover direction pace
    ky tellObject .Animator.va activate 0
    ky tellObject .Animator.va effect xyh
    ky tellObject .Animator.va animate
    puts "vector=[ky posable get mover xyh]"
    puts "directionUsage=[answer {ky tellObject .Animator.va direction}]"

    # A target that is no pose: listed, but not acting.
    puts "notPose=[answer {ky animator create .Animator broken PathAnimator .Animator}]"
    puts "brokenListed=[lsearch [ky animator list] .Animator.broken]"
    ky posable create .Posable rider
    ky animator create .Animator pa PathAnimator rider
    puts "wrapper=[answer {ky tellObject .Animator.pa wrapper goal}]"
    puts "pathSpeed=[ky tellObject .Animator.pa speed] [ky tellObject .Animator.pa speed usage]"
    puts "advance=[answer {ky tellObject .Animator.pa advanceLine}]"

    # Saving the scene keeps the animators; loading it makes them again.
    ky savescene [file join [pwd] scene.kyx] [pwd]
    set f [open scene.kyx]; set text [read $f]; close $f
    puts "saved=[regexp {<Animator type="VectorAnimator" label="va" target=".Posable.mover" operand=".Posable.direction" effect="xyh" activate="false" >\n<Operand pose=".Posable.pace" />\n</Animator>} $text]"
    puts "wellFormed=[expr {[catch {exec xmllint --noout scene.kyx} lint] == 0}] $lint"
    puts "deleteBad=[answer {ky animator delete .Posable.goal}]"
    foreach a [ky animator list] { ky animator delete $a }
    puts "empty=[ky animator list]"
    catch {ky loadobject [file join [pwd] scene.kyx]}
    puts "reloaded=[ky animator list]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // The vector step is the direction scaled to length 1 and multiplied by the scale of pace: (3,
    // 4, 0) has length 5, so x is 3/5 * 2.5 = 1.5 and y is 4/5 * 2.5 = 2. The heading is the angle
    // from the y axis towards x, atan(3/4), about 36.87 degrees; its last digits are left open. In
    // the saved scene the first operand is an attribute and the second, pace, a nested Operand
    // element.
    expectLines(run, {
                         "types=VectorAnimator PathAnimator ImitatingAnimator\n",
                         "badType=1 {Invalid animator type Foo.  Use \"ky animator types\" to list valid types.\n}\n",
                         "usage=1 {Incorrect use of animator subcommand.  Usage options:\nky animator types\n"
                         "ky animator create <parent> <newname> <type> [<target> <operand>*]\nky animator delete <name>\n"
                         "ky animator list [<name>]\n}\n",
                         "shortUsage=1 {Incorrect use of animator subcommand.",
                         "list=.Animator.im\n",
                         "reached=10.000000000000 0\n",
                         "settled=.Animator.im .Posable.follower\n",
                         "effect=1 {Bad or missing effect descriptor string.  Must consist of the following:\n    x - X position\n"
                         "    y - Y position\n    z - Z position\n    h - Heading\n    p - Pitch\n    r - Roll\n    s - Scale}\n",
                         "full=0 {} 1 {Maximum number of operands reached.  Use set to replace an existing operand.\n}\n",
                         "operandUsage=1 {Invalid subcommand.  Valid fomrats:\noperand add <pose>\n",
                         "badPose=1 {Invalid address: nosuch}\n",
                         "speed=0 {Usage: speed {<value> | usage}} 1 {Usage: speed {<value> | usage}}\n",
                         "words=speed base offset scalespeed resultant operand effect activate animate ",
                         "followed=26.000000000000\n",
                         "vector=1.500000000000 2.000000000000 36.86989",
                         "directionUsage=1 {Usage: direction <pose>}\n",
                         "notPose=1 {Invalid posable: .Animator}\n",
                         "wrapper=1 {goal is not a wrapper.}\n",
                         "pathSpeed=0.100000 Usage: speed {usage | {[idle | negativeFactor] [<value>]}}\n",
                         "advance=1 {Cannot advanceLine--no wrapper target has been specified.}\n",
                         "saved=1\n",
                         "wellFormed=1 \n",
                         "deleteBad=1 {Invalid animator: .Posable.goal}\n",
                         "empty=\n",
                     });
    // The failed creation still leaves .Animator.broken in the list. Its index depends on the
    // order of listing and is not fixed here: the line must be present and must not report -1,
    // which is lsearch's answer for a missing item.
    EXPECT_NE(run.out.find("brokenListed="), std::string::npos);
    EXPECT_EQ(run.out.find("brokenListed=-1"), std::string::npos) << run.out;
    const size_t at = run.out.find("reloaded=");
    ASSERT_NE(at, std::string::npos) << run.out << run.err;
    // Only the text from "reloaded=" to the end of that line is searched, since the same animator
    // names are printed earlier and would satisfy a search of the whole output. If no newline
    // follows, the length becomes very large and substr simply stops at the end of the string.
    const std::string reloaded = run.out.substr(at, run.out.find('\n', at) - at);
    for (const char* name : {".Animator.im", ".Animator.va", ".Animator.pa"})
        EXPECT_NE(reloaded.find(name), std::string::npos) << name << " in " << reloaded;
}

TEST(KyCommandProgram, TimeProjectionWidgetsAndHtmlInfo)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The rt line shows that an unset source is answered with the two characters {}, as no answer
    // call wraps it. The zones follow from steps of six degrees in which a border counts to the
    // west: 0 gives 30, 3 gives 31 and 180 gives 60, while -180 gives 1. The widgets replies end
    // in a newline of their own, so the braces close on the next line. apply takes longitude
    // before latitude, and invert takes easting before northing.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    ky time buffer 5%
    puts "percent=[ky time buffer]"
    ky time buffer 30
    puts "amount=[ky time buffer]"
    ky time buffer +- 10
    puts "sides=[ky time buffer -]"
    puts "rt=[ky time rtSource] [ky time rtSource {}]"
    puts "rtBad=[answer {ky time rtSource .Posable.Window}]"
    puts "timeUsage=[answer {ky time}]"
    foreach l {-180 0 3 180} { lappend zones [ky projection longToUTM $l] }
    puts "zones=[join $zones ,]"
    puts "apply=[ky projection apply {+proj=utm +zone=31 +ellps=WGS84} 3.5 51.25]"
    puts "invert=[ky projection invert {+proj=utm +zone=31 +ellps=WGS84} 535000 5678000]"
    puts "applyUsage=[answer {ky projection apply {+proj=utm +zone=31} 3}]"
    puts "badProjection=[answer {ky projection apply {+proj=nosuch} 3 4}]"
    puts "setCurrent=[answer {ky projection setCurrent {+proj=utm +zone=31 +ellps=WGS84}}] $::currentProjection"
    puts "widgets=[answer {ky widgets off}][answer {ky widgets}][answer {ky widgets on}][answer {ky widgets a b}]"
    puts "html=[answer {ky htmlInfo object 0}]"
    puts "htmlBad=[answer {ky htmlInfo object 999}] [answer {ky htmlInfo thing 0}]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    expectLines(run, {
                         "percent=5%\n",
                         "amount=30\n",
                         "sides=10\n",
                         "rt={} {}\n",
                         "rtBad=1 {.Posable.Window is not a valid real-time source.  Discarding.}\n",
                         "timeUsage=1 {Incorrect use of time subcommand.  Usage options:\n"
                         "ky time buffer [+ | - | +-] [<amount> | <percentage>%]\nky time rtSource [<realtimeSource>]\n}\n",
                         "zones=+proj=utm +ellps=WGS84 +zone=1,+proj=utm +ellps=WGS84 +zone=30,"
                         "+proj=utm +ellps=WGS84 +zone=31,+proj=utm +ellps=WGS84 +zone=60\n",
                         "applyUsage=1 {Incorrect use of projection subcommand.  Usage options:\n"
                         "ky projection apply <name> <longitude> <latitude>\n",
                         "badProjection=1 {Invalid projection: +proj=nosuch}\n",
                         "setCurrent=0 {} +proj=utm +zone=31",
                         "widgets=0 {0\n}0 {0\n}0 {1\n}1 {Usage: ky widgets [on/off]\n}\n",
                         "html=0 {<h1>",
                         "htmlBad=1 {No object with index 999} 1 {usage: ky htmlInfo object <index>}\n",
                     });

    // Both directions agree with PROJ's own tool to a millimetre.
    auto numbersAfter = [&](const std::string& key) {
        // Keys include the equals sign so that "apply=" does not match "applyUsage=". When the key
        // is missing the stream is empty, the reads leave both numbers at NAN, and the comparisons
        // below fail, as nothing is near NAN.
        const size_t at = run.out.find(key);
        std::istringstream in(at == std::string::npos ? "" : run.out.substr(at + key.size()));
        double a = NAN, b = NAN;
        in >> a >> b;
        return std::make_pair(a, b);
    };
    // Longitude 3.5 lies half a degree east of the central meridian of zone 31, at 3, where the
    // easting is 500000, so the result is near 535000. The backward command uses a point close by,
    // but it is not the forward result fed back: each direction is compared with the tool
    // separately, and two errors cannot cancel out. Its nine decimals are finer than the 1e-8
    // degrees allowed below.
    const std::string forward = kyrx::test::commandOutput(
        "echo 3.5 51.25 | cs2cs -f %.6f +proj=longlat +ellps=WGS84 +to +proj=utm +zone=31 +ellps=WGS84");
    const std::string backward = kyrx::test::commandOutput(
        "echo 535000 5678000 | cs2cs -f %.9f +proj=utm +zone=31 +ellps=WGS84 +to +proj=longlat +ellps=WGS84");
    std::istringstream f(forward), b(backward);
    // These start as NAN so that empty output from the tool fails the comparisons instead of
    // passing as zeros.
    double e = NAN, n = NAN, lon = NAN, lat = NAN;
    f >> e >> n;
    b >> lon >> lat;
    const auto applied = numbersAfter("apply=");
    const auto inverted = numbersAfter("invert=");
    EXPECT_NEAR(applied.first, e, 0.001) << forward;
    EXPECT_NEAR(applied.second, n, 0.001) << forward;
    // A millimetre is about 1e-8 degrees.
    EXPECT_NEAR(inverted.first, lon, 1e-8) << backward;
    EXPECT_NEAR(inverted.second, lat, 1e-8) << backward;
}

TEST(KyCommandProgram, SendkeyTypesNamedKeysIntoTheFocusWindow)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Keys go to the window with the keyboard focus, which a program of a
    // test running alongside on a shared display could take.
    run.ownDisplay = true;
    // Each event is recorded as + or - for press or release, the key's name and the modifier state
    // just before it, where 1 is Shift, 4 Control and 8 Alt. The bindings run only while events
    // are processed, so each check needs the update before it. The list is emptied after the focus
    // is taken and again between the checks.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    toplevel .typing
    entry .typing.e
    pack .typing.e
    bind .typing.e <KeyPress> {lappend ::keys +%K/%s}
    bind .typing.e <KeyRelease> {lappend ::keys -%K/%s}
    update
    takeFocus .typing.e
    set ::keys {}
    puts "ctrl=[answer {ky sendkey Ctrl c}]"
    update
    puts "typed=$::keys"
    set ::keys {}
    puts "unknown=[answer {ky sendkey a B}]"
    update
    puts "none=[llength $::keys]"
    puts "usage=[answer {ky sendkey}]"
    puts "hold=[answer {ky sendkey :Hold}]"
    ky sendkey Alt F4
    ky sendkey Ctrl Release: x
    update
    puts "order=$::keys"
    set ::keys {}
    ky sendkey Shift a :Hold
    update
    puts "held=$::keys"
    set ::keys {}
    ky sendkey Release: a Shift
    update
    puts "released=$::keys"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // Keys go down in the order given and come up in reverse, which keeps the modifier down around
    // the key. An unknown word stops the whole command before anything is typed: "a B" yields no
    // event for a either. :Hold leaves Shift and a down for the next command. Release: a Shift
    // lifts Shift first, so the second release arrives with state 0 and is named a, not A. In
    // "Ctrl Release: x" the key x was never pressed and gives no event.
    expectLines(run, {
                         "ctrl=0 {}\n",
                         "typed=+Control_L/0 +c/4 -c/4 -Control_L/4\n",
                         "unknown=1 {Unknown key for sendkey: B.\n}\n",
                         "none=0\n",
                         "usage=1 {usage: sendkey [Release:] <key>* [:Hold]}\n",
                         "hold=0 {}\n",
                         "order=+Alt_L/0 +F4/8 -F4/8 -Alt_L/8 +Control_L/0 -Control_L/4\n",
                         "held=+Shift_L/0 +A/1\n",
                         "released=-Shift_L/1 -a/0\n",
                     });
}

TEST(KyCommandProgram, BadWordsNeverCrashTheNewSubcommands)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // Each word list goes to all eight subcommands, also those it was not written for, and the
    // second set goes to one animator of each type. subst fills in $big, a number beyond 64 bits,
    // and {*} splits the list into arguments, so {} passes none and {{}} passes one empty word.
    // catch accepts any error, since only the program's survival is tested. The idle passes at the
    // end let the animators run with whatever settings the bad words left.
    run.write("kyronax/KyronaX.conf", readyHelper + R"(
whenReady {
    ky posable create .Posable p
    ky animator create .Animator a ImitatingAnimator p
    ky animator create .Animator b PathAnimator p
    ky animator create .Animator c VectorAnimator p
    set count 0
    set big 99999999999999999999999
    foreach sub {address event animator time projection widgets htmlInfo sendkey} {
        foreach words {
            {} {{}} {x} {list {}} {create {} {}} {delete {}} {handler create} {tentacle create {}}
            {buffer abc} {buffer $big%} {rtSource {}} {apply {} {} {}} {invert x y z}
            {longToUTM $big} {longToUTM nan} {setCurrent {}} {object $big} {object -1}
            {create .Animator {} Foo} {create .Animator n ImitatingAnimator {} {}} {list .Animator.a x y}
            {a b c d e f g h}
        } {
            catch {ky $sub {*}[subst $words]}
            incr count
        }
    }
    foreach a {a b c} {
        foreach words {
            {} {operand} {operand remove at $big} {operand replace at -5 p} {effect {}}
            {activate $big} {speed} {speed abc} {speed $big} {advanceLine @-3} {timeAttribute name}
            {timeAttribute offset now} {scaleAttribute invert 7} {stayabove p} {stayabove p abc}
            {joystick} {base} {offset {}} {scalespeed $big} {direction .Animator}
        } {
            catch {ky tellObject .Animator.$a {*}[subst $words]}
            incr count
        }
    }
    idle 3
    puts "survived=$count [ky ping]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}, 60), 0) << run.out << run.err;
    // The count, 8 * 22 + 3 * 20 = 236 with the present lists, is printed but not compared, so
    // word lists can be added freely. The pong after it shows that the program still answers
    // commands once they have all been tried.
    EXPECT_NE(run.out.find("survived="), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find(" pong\n"), std::string::npos) << run.out << run.err;
}

} // namespace
