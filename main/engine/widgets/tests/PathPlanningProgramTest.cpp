// The path-planning window of the real program: the route table of a
// navigation path, shown and edited through the interface's window.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The table shows each cell as the path wrote it into its array, also text
// that reads as a number (a speed of 5.00, labels such as 007 or 1e3), and
// the edit field of a cell starts from that same text.
TEST(PathPlanningProgram, TheTableShowsAndEditsTheCellsAsThePathWroteThem)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeFlatGrid(run);
    run.write("work/route.kyx", "<KY><Object type=\"NavigationPath\" label=\"route\" startTime=\"1000\">"
                                "<Waypoint label=\"007\" position=\"510 610 -5\"/>"
                                "<Waypoint label=\"1e3\" position=\"560 610 -5\"/>"
                                "<Waypoint label=\"0x1F\" position=\"560 660 -5\"/>"
                                "</Object></KY>");
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + R"(
whenReady {
    ky loadobject [file join [pwd] route.kyx]
    idles $toglPath(main) 10
    update
    upvar #0 $pathPlan(array) cells
    foreach item [.pathPlanning.view children {}] {
        set r [string range $item 3 end]
        foreach c {1 2 5} {
            set shown [lindex [.pathPlanning.view item $item -values] [expr {$c - 1}]]
            set written {}
            if {[info exists cells($r,$c)]} { set written $cells($r,$c) }
            puts "cell $r,$c=[list $shown] [list $written]"
        }
    }
    lassign [.pathPlanning.view bbox row1 #1] x y
    pathPlanEdit [expr {$x + 3}] [expr {$y + 3}]
    puts "edit=$::pathPlanValue"
    ky exit
    $toglPath(main) idleCallBack
}
)");
    ASSERT_EQ(run.run({"g.tarn"}), 0) << run.out << run.err;
    EXPECT_EQ(unmetNamedLines(run.out, {{"cell 1,1", "007 007"},
                                        {"cell 1,2", "5.00 5.00"},
                                        {"cell 1,5", "90.00 90.00"},
                                        {"cell 2,1", "1e3 1e3"},
                                        {"cell 3,1", "0x1F 0x1F"},
                                        {"cell 4,1", "TOTAL TOTAL"},
                                        {"edit", "007"}}),
              "")
        << run.out << run.err;
}

// A table window the user closed opens again at the route's
// connectToTable, with every waypoint and the TOTAL row.
TEST(PathPlanningProgram, AClosedTableOpensAgainWithTheWholeRoute)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeFlatGrid(run);
    run.write("work/route.kyx", "<KY><Object type=\"NavigationPath\" label=\"route\" startTime=\"1000\">"
                                "<Waypoint label=\"A\" position=\"510 610 -5\"/>"
                                "<Waypoint label=\"B\" position=\"560 610 -5\"/>"
                                "<Waypoint label=\"C\" position=\"560 660 -5\"/>"
                                "</Object></KY>");
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + R"(
proc labels {} {
    set out {}
    foreach item [.pathPlanning.view children {}] {
        lappend out [lindex [.pathPlanning.view item $item -values] 0]
    }
    return $out
}
whenReady {
    ky loadobject [file join [pwd] route.kyx]
    idles $toglPath(main) 10
    update
    puts "first=[labels]"
    destroy .pathPlanning
    puts "again=[catch {ky tellObject $pathPlan(address) connectToTable} m]$m"
    idles $toglPath(main) 4
    update
    puts "reopened=[labels]"
    ky exit
    $toglPath(main) idleCallBack
}
)");
    ASSERT_EQ(run.run({"g.tarn"}), 0) << run.out << run.err;
    EXPECT_EQ(unmetNamedLines(run.out, {{"first", "A B C TOTAL"}, {"again", "0"}, {"reopened", "A B C TOTAL"}}), "")
        << run.out << run.err;
}

// A route deleted while its table shows takes the table window with it, an
// edit open in it included; an edit committed after the deletion reaches
// no object and answers no error.
TEST(PathPlanningProgram, ADeletedRouteLeavesTheWindowAndNoEditReachesIt)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    writeFlatGrid(run);
    run.write("work/route.kyx", "<KY><Object type=\"NavigationPath\" label=\"route\" startTime=\"1000\">"
                                "<Waypoint label=\"A\" position=\"510 610 -5\"/>"
                                "<Waypoint label=\"B\" position=\"560 610 -5\"/>"
                                "</Object></KY>");
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + R"(
proc bgerror {message} { puts "bgerror=$message" }
whenReady {
    ky loadobject [file join [pwd] route.kyx]
    idles $toglPath(main) 10
    update
    set address $pathPlan(address)
    puts "shown=[winfo exists .pathPlanning] [llength [.pathPlanning.view children {}]]"
    lassign [.pathPlanning.view bbox row1 #2] x y
    pathPlanEdit [expr {$x + 3}] [expr {$y + 3}]
    ky tellObject $address delete
    idles $toglPath(main) 4
    update
    puts "gone=[ky address exists $address] [winfo exists .pathPlanning]"
    # The commit of the edit that was open when the route went.
    set ::pathPlanValue 10
    puts "commit=[catch {pathPlanCommit 1 2} result] $result"
    update
    ky exit
    $toglPath(main) idleCallBack
}
)");
    ASSERT_EQ(run.run({"g.tarn"}), 0) << run.out << run.err;
    EXPECT_EQ(unmetNamedLines(run.out, {{"shown", "1 3"}, {"gone", "0 0"}, {"commit", "0 "}}), "")
        << run.out << run.err;
    EXPECT_EQ(run.out.find("bgerror="), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("Invalid address"), std::string::npos) << run.err;
}

// A route labelled like a global of the interface keeps its table to
// itself: the table shows and edits its rows, and the global is untouched.
TEST(PathPlanningProgram, ARouteLabelledLikeAnInterfaceGlobalLeavesItAlone)
{
    REQUIRE_PROGRAM();
    for (const char* label : {"toglPath", "pathPlanColumns", "env"}) {
        ProgramRun run;
        writeFlatGrid(run);
        run.write("work/route.kyx", std::string("<KY><Object type=\"NavigationPath\" label=\"") + label +
                                        "\" startTime=\"1000\"><Waypoint label=\"A\" position=\"510 610 -5\"/>"
                                        "<Waypoint label=\"B\" position=\"560 610 -5\"/></Object></KY>");
        run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + R"(
whenReady {
    set columns $pathPlanColumns
    ky loadobject [file join [pwd] route.kyx]
    idles $toglPath(main) 10
    update
    puts "rows=[llength [.pathPlanning.view children {}]]"
    puts "globals=[lsearch -all -inline [array names toglPath] *,*] [expr {$pathPlanColumns eq $columns}] [info exists ::env(1,1)]"
    set ::pathPlanValue 10
    pathPlanCommit 1 2
    puts "speed=[lindex [.pathPlanning.view item row1 -values] 1]"
    ky exit
    $toglPath(main) idleCallBack
}
)");
        ASSERT_EQ(run.run({"g.tarn"}), 0) << label << "\n" << run.out << run.err;
        EXPECT_EQ(unmetNamedLines(run.out, {{"rows", "3"}, {"globals", " 1 0"}, {"speed", "10.00"}}), "")
            << label << "\n" << run.out << run.err;
    }
}

} // namespace
