/*
 * Runs ky posable commands as Tcl scripts and checks their answers, their error texts and what
 * they do to poses and couplings. The fixture makes a new interpreter for each test, but the
 * neighbourhoods that hold poses and couplings live on between tests, so poses get numbered names.
 * Scripts go through one helper that checks the result code and hands back the answer. A context
 * is open during each test, which lets coupled poses follow at once; the last test closes it to
 * show that changes then wait for a flush.
 */
#include "testsupport/PoseTestSupport.h"

#include "engine/command/PosableCommand.h"
#include "engine/command/SessionRecorder.h"
#include "engine/command/kyCommandInterface.h"
#include "engine/event/Neighborhood.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/TranslatableState.h"
#include "utilities/DottedAddress.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ky posable in an interpreter of its own, the pose and coupling
// neighbourhoods hung under the root as the program hangs them.
class KyPosable : public ::testing::Test {
protected:
    void SetUp() override
    {
        in = Tcl_CreateInterp();
        // An assertion, because no script in the test could run without the ky command in this
        // interpreter.
        ASSERT_EQ(command.Ky_Init(in), TCL_OK);
        getRootAddress()->addChild(PosableStateBase::posableNeighborhood());
        getRootAddress()->addChild(couplingNeighborhood());
    }
    void TearDown() override
    {
        // The pointer is static and would outlive the interpreter, so it is cleared before the
        // interpreter is deleted.
        kyCommandInterface::interp = nullptr;
        Tcl_DeleteInterp(in);
    }
    // The answer of the script; its code must be the one expected.
    std::string run(const std::string& script, int expected = TCL_OK)
    {
        const int code = Tcl_Eval(in, script.c_str());
        // The result is copied at once, because the interpreter replaces it with the next script.
        const std::string result = Tcl_GetStringResult(in);
        // A mismatch is reported without ending the test; the fatal assertions of googletest
        // cannot be used in a function that returns a value.
        EXPECT_EQ(code, expected) << script << " answered " << result;
        return result;
    }
    // A fresh name for this test's poses (the neighbourhood is the process's).
    std::string fresh(const std::string& stem)
    {
        // One counter serves all stems and tests in the process: two calls in a row might give a1
        // and b2, and a stem used again gets another number.
        static int serial = 0;
        return stem + std::to_string(++serial);
    }
    PosableStateBase* pose(const std::string& name)
    {
        // Null comes back both for a name that is not there and for an item that is not a pose, so
        // a caller that dereferences the result must have created the pose first.
        return dynamic_cast<PosableStateBase*>(PosableStateBase::posableNeighborhood()->findItem(name));
    }

    // Held for the whole test. Without it a change to one pose would not reach the poses coupled
    // to it until the relationships are flushed.
    ContextScope context{true};
    Tcl_Interp* in = nullptr;
    kyCommandInterface command;
};

TEST_F(KyPosable, WrongFormsAnswerTheUsageText)
{
    const std::string usage = PosableCommand::usageText;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(usage.rfind("Incorrect use of posable subcommand.  Usage options:\nky posable get <name> <value-descriptor>\n", 0), 0u);
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 12);
    for (const char* script : {"ky posable", "ky posable list a b", "ky posable type", "ky posable frob x y",
                               "ky posable couple a to b", "ky posable decouple a and", "ky posable get"})
        EXPECT_EQ(run(script, TCL_ERROR), usage) << script;
    // Two different failures: the first name leads nowhere, while .Coupling exists, hung under the
    // root by the fixture, but is not a pose.
    EXPECT_EQ(run("ky posable type nosuch", TCL_ERROR), "Invalid address: nosuch");
    EXPECT_EQ(run("ky posable get .Coupling x", TCL_ERROR), "Invalid posable: .Coupling");
}

TEST_F(KyPosable, CreateListTypeSubstituteAndDelete)
{
    const std::string name = fresh("made");
    EXPECT_EQ(run("ky posable create .Posable " + name), "");
    EXPECT_EQ(run("ky posable type " + name), "object");
    const std::string listed = run("ky posable list");
    // Blanks are put around both the list and the name so that only a whole word matches; made1
    // must not be found inside made12.
    EXPECT_NE((" " + listed + " ").find(" .Posable." + name + " "), std::string::npos) << listed;
    struct Kind {
        const char* word;
        const char* answer;
    };
    for (const Kind& k : {Kind{"translate", "translate"}, Kind{"translate_wrapper", "translate_wrapper"},
                          Kind{"exaggerate", "exaggerate"}, Kind{"window", "window"}, Kind{"object", "object"}}) {
        const std::string child = fresh(k.word);
        run("ky posable create " + name + " " + child + " " + k.word);
        EXPECT_EQ(run("ky posable type " + name + "." + child), k.answer);
    }
    // The serial number that ends the child's name is not kept from the loop, so the check stops
    // before it.
    EXPECT_EQ(run("ky posable list " + name).rfind(".Posable." + name + ".translate", 0), 0u);
    EXPECT_EQ(run("ky posable create .Posable x bogus", TCL_ERROR),
              "Invalid <posable-type>: bogus.  Should be one of\nobject\ntranslate\ntranslate_wrapper\nexaggerate\nwindow\n");

    // Set before the substitution so that the new pose can be seen to take over the old one's
    // values.
    run("ky posable set " + name + " xy 3 4");
    EXPECT_EQ(run("ky posable substitute " + name + " translate"), "");
    EXPECT_EQ(run("ky posable type " + name), "translate");
    EXPECT_EQ(run("ky posable get " + name + " xy"), "3.000000000000 4.000000000000");
    // The choice is narrower than for create: translate_wrapper and window can be created but not
    // put in the place of another pose.
    EXPECT_EQ(run("ky posable substitute " + name + " window", TCL_ERROR),
              "Invalid <posable-type>: window.  Should be one of\nobject\ntranslate\nexaggerate\n");

    RecordingUser user;
    TwoClassPose used(&user, fresh("used"));
    user.setPosable(&used);
    // Hung in the neighbourhood by hand, since this pose was not made by the subcommand and could
    // not be found by name otherwise.
    PosableStateBase::posableNeighborhood()->addChild(used.getAddress());
    const std::string usedName = used.getAddress()->getName();
    EXPECT_EQ(run("ky posable delete " + usedName, TCL_ERROR),
              "Cannot delete " + usedName + " because it is in use.\nEither destroy its user or substitute it to delete it.");
    // Locals are destroyed in reverse order, the pose before its user, so the user has to let go
    // of it here.
    user.setPosable(nullptr);

    EXPECT_EQ(run("ky posable delete " + name), "");
    EXPECT_EQ(pose(name), nullptr);
    run("ky posable type " + name, TCL_ERROR);
}

TEST_F(KyPosable, ValueDescriptorsSetGetOffsetAndUnset)
{
    const std::string p = fresh("values");
    run("ky posable create .Posable " + p);
    run("ky posable set " + p + " xs 2 4");
    // S is the reciprocal of the scale: the scale was set to 4, so S reads 1/4 = 0.25.
    EXPECT_EQ(run("ky posable get " + p + " xS"), "2.000000000000 0.250000000000");
    EXPECT_EQ(run("ky posable set " + p + " xyz 1 2", TCL_ERROR), PosableCommand::usageText);
    // Blanks and tabs in a descriptor take up no value, so x, y and z get 1, 2 and 3. The fourth
    // value has no letter and is not an error, whereas too few values are, as the command above
    // shows.
    run("ky posable set " + p + " {x y\tz} 1 2 3 4");
    EXPECT_EQ(run("ky posable get " + p + " xyz"), "1.000000000000 2.000000000000 3.000000000000");
    // Values go to letters in the order written: h 90, p -10, r 5 and S 0.5, which is a scale of
    // 1/0.5 = 2. Reading them back in another order shows that the answer follows the descriptor
    // of the get.
    run("ky posable set " + p + " hprS 90 -10 5 0.5");
    EXPECT_EQ(run("ky posable get " + p + " phrs"), "-10.000000000000 90.000000000000 5.000000000000 2.000000000000");
    // An offset adds to what is there: x goes from 1 to 11 and h from 90 to 60.
    run("ky posable offset " + p + " xh 10 -30");
    EXPECT_EQ(run("ky posable get " + p + " xh"), "11.000000000000 60.000000000000");
    run("ky posable unset " + p + " x");
    EXPECT_EQ(run("ky posable get " + p + " x"), "0.000000000000");
    const std::string bad = run("ky posable get " + p + " x.y", TCL_ERROR);
    EXPECT_EQ(bad.rfind("Bad value descriptor string \"x.y\".  Must consist of the following:\n    x - X position\n", 0), 0u);
    // The last line of the text is 21 characters long with its line end, so this checks that the
    // explanation is complete down to its final entry.
    EXPECT_EQ(bad.substr(bad.size() - 21), "    H - \"Home\" value\n");

    // The class letter holds for the whole command, wherever it stands; a
    // letter the pose does not keep sets nothing and is no error.
    const std::string t = fresh("translate");
    run("ky posable create .Posable " + t + " translate");
    run("ky posable set " + t + " Hx 5");
    // The pose is asked directly, so that a set and a get that misread H in the same way could not
    // hide each other's mistake.
    EXPECT_EQ(pose(t)->getPosition(0x400300)[0], 5);
    run("ky posable set " + t + " yH 6");
    EXPECT_EQ(pose(t)->getPosition(0x400c00)[1], 6);
    // What this mask reads is still zero, so the two commands with H changed nothing outside the
    // home position.
    EXPECT_EQ(pose(t)->getPosition(0x803f00), kyrx::Point<double>(0, 0, 0));
    EXPECT_EQ(run("ky posable get " + t + " Hxy"), "5.000000000000 6.000000000000");
    // The letter h is ignored by this kind of pose but still uses up its value; x must get 7 and
    // not 30.
    EXPECT_EQ(run("ky posable set " + t + " hx 30 7"), "");
    EXPECT_EQ(run("ky posable get " + t + " x"), "7.000000000000");
    // A reciprocal scale of 0 would be an infinite scale.
    run("ky posable set " + p + " S 0", TCL_ERROR);
    EXPECT_EQ(run("ky posable get " + p + " s"), "2.000000000000");
}

TEST_F(KyPosable, ValuesThatWouldPoisonThePoseAreRefusedAndThePoseKept)
{
    const std::string p = fresh("poison");
    run("ky posable create .Posable " + p);
    // Every value differs from its default, so a refused command that reset or overwrote any of
    // them would show.
    run("ky posable set " + p + " xyzhprs 1 2 3 40 5 6 2");
    const std::string before = run("ky posable get " + p + " xyzhprs");
    // Kept separately because one of the cases aims at the home scale, which the other snapshot
    // does not include.
    const std::string home = run("ky posable get " + p + " Hs");
    struct Case {
        const char* words;
        const char* message;
    };
    const Case cases[] = {
        {"set {} s -5", "Bad scale \"-5\" for s: a scale must be a positive number.\n"},
        {"set {} s 0", "Bad scale \"0\" for s: a scale must be a positive number.\n"},
        {"set {} S -0.5", "Bad scale \"-0.5\" for S: a scale must be a positive number.\n"},
        {"set {} s nan", "Bad value \"nan\" for s: values must be finite numbers.\n"},
        {"set {} S inf", "Bad value \"inf\" for S: values must be finite numbers.\n"},
        {"set {} x inf", "Bad value \"inf\" for x: values must be finite numbers.\n"},
        {"set {} h -inf", "Bad value \"-inf\" for h: values must be finite numbers.\n"},
        {"set {} z NaN", "Bad value \"NaN\" for z: values must be finite numbers.\n"},
        // A word that starts with no number (typed where a value goes)
        // would read as 0 and move the pose there.
        {"set {} x abc", "Bad value \"abc\" for x: values must be finite numbers.\n"},
        {"set {} s abc", "Bad value \"abc\" for s: values must be finite numbers.\n"},
        {"set {} S abc", "Bad value \"abc\" for S: values must be finite numbers.\n"},
        {"set {} xy 7 {}", "Bad value \"\" for y: values must be finite numbers.\n"},
        {"offset {} h north", "Bad value \"north\" for h: values must be finite numbers.\n"},
        // A bad value anywhere refuses the whole command: the good ones
        // before it are not set either.
        {"set {} xys 7 8 -1", "Bad scale \"-1\" for s: a scale must be a positive number.\n"},
        {"set {} Hs -2", "Bad scale \"-2\" for s: a scale must be a positive number.\n"},
        {"offset {} s 0", "Bad scale \"0\" for s: a scale must be a positive number.\n"},
        {"offset {} xp 1 nan", "Bad value \"nan\" for p: values must be finite numbers.\n"},
    };
    for (const Case& c : cases) {
        std::string words = c.words;
        // Only the first pair of braces gives way to the pose's name. In the case with xy the
        // second pair stays and reaches Tcl as an empty word, which is the bad value for y.
        words.replace(words.find("{}"), 2, p);
        EXPECT_EQ(run("ky posable " + words, TCL_ERROR), c.message) << words;
        // Compared after every case, so that a partly applied command is reported under its own
        // words and not under a later one's.
        EXPECT_EQ(run("ky posable get " + p + " xyzhprs"), before) << words;
        EXPECT_EQ(run("ky posable get " + p + " Hs"), home) << words;
    }
    // Small and large positive scales are scales.
    run("ky posable set " + p + " s 0.00025");
    EXPECT_EQ(run("ky posable get " + p + " s"), "0.000250000000");
    run("ky posable set " + p + " S 1e6");
    // Stored as a scale of one millionth and inverted again on reading, the value must come back
    // unchanged to twelve decimals.
    EXPECT_EQ(run("ky posable get " + p + " S"), "1000000.000000000000");
}

TEST_F(KyPosable, CouplingTypesParseIntoLockMasks)
{
    // The parser is called directly and not through a ky command, so this names the interpreter
    // that receives its error message, read at the end of the test.
    kyCommandInterface::InterpScope scope(in);
    struct Case {
        const char* type;
        long mask;
    };
    // The masks are sums of independent parts: T adds 0x1500, and hpr adds 0x2a0000. With neither
    // sign the direction part is 0x2000000, "<" makes it 0x1000000 and "+" makes it 0x3000000.
    // Thus "T hpr" gives 0x2000000 + 0x2a0000 + 0x1500 = 0x22a1500. Where both signs stand, "<"
    // wins in either order. Capital HPRS select other bits than small letters.
    for (const Case& c : {Case{"T", 0x2001500}, Case{"T<", 0x1001500}, Case{"+hpr", 0x32a0000}, Case{"", 0x2000000},
                          Case{"<+", 0x1000000}, Case{"+<", 0x1000000}, Case{"T hpr", 0x22a1500}, Case{"lsd", 0x2a00002a},
                          Case{"THPRS", 0x2151515}})
        EXPECT_EQ(kyCommandInterface::parseCouplingType(c.type, 1), c.mask) << c.type;
    // Emptied first, so that the text compared below can only come from the refused type.
    Tcl_ResetResult(in);
    EXPECT_EQ(kyCommandInterface::parseCouplingType("Tx", 1), -1);
    EXPECT_EQ(std::string(Tcl_GetStringResult(in)), PosableCommand::couplingTypeText);
}

TEST_F(KyPosable, CoupleAndDecoupleByName)
{
    const std::string a = fresh("a"), b = fresh("b"), c = fresh("c");
    for (const std::string& n : {a, b, c}) run("ky posable create .Posable " + n);
    run("ky posable set " + b + " xyz 10 20 30");
    const std::string first = run("ky posable couple " + a + " to " + b + " T");
    EXPECT_EQ(first.rfind(".Coupling.Coupling_", 0), 0u) << first;
    // The coupling takes effect when it is made: the first pose already has the position of the
    // second, without any further change.
    EXPECT_EQ(run("ky posable get " + a + " xyz"), "10.000000000000 20.000000000000 30.000000000000");
    run("ky posable set " + b + " x 11");
    EXPECT_EQ(run("ky posable get " + a + " x"), "11.000000000000");
    run("ky posable set " + a + " x 0");
    // The coupling works one way, so moving the follower leaves its leader where it was.
    EXPECT_EQ(run("ky posable get " + b + " x"), "11.000000000000");

    // The same pair is locked again, not coupled twice.
    EXPECT_EQ(run("ky posable couple " + a + " to " + b + " t"), first);
    const std::string second = run("ky posable couple " + c + " to " + b + " T");
    const long n = std::stol(first.substr(first.rfind('_') + 1));
    // Numbers are handed out one by one, and locking the first pair again must not have used one
    // up; hence exactly n + 1.
    EXPECT_EQ(second, ".Coupling.Coupling_" + std::to_string(n + 1));

    EXPECT_EQ(run("ky posable couple " + c + " to " + b + " Tx", TCL_ERROR), PosableCommand::couplingTypeText);
    // This still finds the coupling, so the refused type just before did not remove it.
    EXPECT_EQ(run("ky posable decouple " + c + " and " + b), second);
    run("ky posable set " + b + " x 50");
    // The pose keeps the 11 it took over while it was coupled, and no longer follows to 50.
    EXPECT_EQ(run("ky posable get " + c + " x"), "11.000000000000");
    EXPECT_EQ(run("ky posable decouple " + a + " and " + c, TCL_ERROR), "No coupling exists with " + c + ".\n");

    // Deleting a coupled pose takes its couplings with it.
    run("ky posable delete " + b);
    EXPECT_EQ(run("ky posable decouple " + a + " and " + c, TCL_ERROR), "No coupling exists with " + c + ".\n");
    // The first ten characters are ".Coupling.", which leaves the plain name that the
    // neighbourhood is searched by.
    EXPECT_EQ(couplingNeighborhood()->findItem(first.substr(10)), nullptr);
}

// With "<" the roles are swapped: the second pose named follows the first, and a change to the
// second does not travel back.
TEST_F(KyPosable, ReverseCouplingsMoveTheSourceOnly)
{
    const std::string a = fresh("front"), b = fresh("back");
    run("ky posable create .Posable " + a);
    run("ky posable create .Posable " + b);
    run("ky posable set " + a + " xyz 1 2 3");
    run("ky posable couple " + a + " to " + b + " T<");
    EXPECT_EQ(run("ky posable get " + b + " xyz"), "1.000000000000 2.000000000000 3.000000000000");
    run("ky posable set " + a + " x 5");
    EXPECT_EQ(run("ky posable get " + b + " x"), "5.000000000000");
    run("ky posable set " + b + " x 9");
    EXPECT_EQ(run("ky posable get " + a + " x"), "5.000000000000");
}

TEST_F(KyPosable, RecordedChangesReplayThroughTheSubcommand)
{
    const std::string buoy = fresh("buoy");
    run("ky posable create .Posable " + buoy);
    char path[] = "/tmp/posereplayXXXXXX";
    // mkstemp creates the file and opens it as well; only the name is needed here, so the
    // descriptor is closed at once.
    close(mkstemp(path));
    ASSERT_EQ(sessionRecorder->record(path), 0);
    run("ky posable set " + buoy + " xz 1.5 -2");
    run("ky posable set " + buoy + " x 1.5"); // no change, no line
    // Changed through the pose and not through the subcommand, and recorded all the same: this is
    // the second of the two lines expected below.
    pose(buoy)->setScale(2, PoseMask::CurrentScale);
    sessionRecorder->stop();
    // This stream hides the fixture's interpreter of the same name inside this test only; run is a
    // member function and still uses the interpreter.
    std::ifstream in(path);
    std::vector<std::string> lines;
    // Only commands are kept; other lines, such as the time stamps, are left out.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("ky ", 0) == 0) lines.push_back(line);
    std::remove(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ky posable set " + buoy + " xz 1.500000 -2.000000");
    // Takes the values away first, so that the final check can only succeed through the replayed
    // lines.
    run("ky posable unset " + buoy + " xzs");
    for (const std::string& line : lines) run(line);
    EXPECT_EQ(run("ky posable get " + buoy + " xzs"), "1.500000000000 -2.000000000000 2.000000000000");
}

TEST_F(KyPosable, ChangesWithoutAContextWaitForTheFlush)
{
    const std::string a = fresh("late"), b = fresh("leader");
    run("ky posable create .Posable " + a);
    run("ky posable create .Posable " + b);
    run("ky posable couple " + a + " to " + b + " T");
    {
        // Overrides the fixture's open context until the end of this block.
        ContextScope none(false);
        run("ky posable set " + b + " x 1");
        run("ky posable set " + b + " y 2");
        EXPECT_EQ(run("ky posable get " + a + " xy"), "0.000000000000 0.000000000000");
    }
    // Both changes are still waiting after the block has ended, and one flush delivers x and y
    // together.
    RelationshipManager::instance()->flush();
    EXPECT_EQ(run("ky posable get " + a + " xy"), "1.000000000000 2.000000000000");
}

} // namespace
