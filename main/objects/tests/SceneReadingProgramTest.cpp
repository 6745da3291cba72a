// Scene files read by the running program: elements that are refused leave
// nothing behind, and a collection told to load a scene file reads its
// elements into itself.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The objects panel as a nested list: each item's text, then its children.
const char* const walkTree = R"(
proc walk {{item {}}} {
    set tree $::objframe.objects.listframe.objTree
    set out {}
    foreach child [$tree children $item] {
        lappend out [$tree item $child -text] [walk $child]
    }
    return $out
}
)";

// An element whose object refuses it (a layer outside a current model, a
// netCDF container without its file) makes nothing: no address answers for
// it, the objects panel has no row for it, clearing the scene finds
// nothing, and the next object of its label takes the label itself.
TEST(SceneReadingProgram, RefusedElementsLeaveNothingBehind)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/layer.kyx", "<KY><Object type=\"CurrentLayer\" label=\"ghost\"/></KY>\n");
    run.write("work/missing.kyx", "<KY><Object type=\"NetCDF\" label=\"ghost\" ncfile=\"absent.nc\"/></KY>\n");
    run.write("work/plain.kyx", "<KY><Object type=\"NetCDF\" label=\"ghost\" ncfile=\"plain.nc\"/></KY>\n");
    run.write("work/plain.nc", "not a netCDF file\n");
    run.write("work/unnamed.kyx", "<KY><Object type=\"NetCDF\" label=\"ghost\"/></KY>\n");
    run.write("work/text.kyx", "<KY><Object type=\"Text\" label=\"ghost\">here</Object></KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + walkTree + R"(
whenReady {
    foreach f {layer missing plain unnamed layer} {
        set loaded [catch {ky loadobject $f.kyx} m]
        puts "$f=$loaded [catch {ky tellObject .Posable.Object.ghost info}] [catch {ky tellObject .Posable.Object.ghost_2 info}]"
    }
    puts "tree=[walk]"
    ky clearScene
    $::toglPath(main) idleCallBack
    puts "cleared=[catch {ky tellObject .Posable.Object.ghost info}] [walk]"
    puts "text=[catch {ky loadobject text.kyx} m]"
    puts "kept=[catch {ky tellObject .Posable.Object.ghost info}] [catch {ky tellObject .Posable.Object.ghost_2 info}]"
    puts "tree=[walk]"
    ky exit
}
)");
    ASSERT_EQ(0, run.run({})) << run.out << run.err;
    // Each load fails, and neither the label nor a numbered one answers.
    EXPECT_EQ("", unmetNamedLines(run.out, {{"layer", "1 1 1"},
                                            {"missing", "1 1 1"},
                                            {"plain", "1 1 1"},
                                            {"unnamed", "1 1 1"},
                                            {"cleared", "1 "},
                                            {"text", "0"},
                                            {"kept", "0 1"},
                                            {"tree", "ghost {}"}}))
        << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("tree=\n")) << "no row for a refused element\n" << run.out;
    EXPECT_NE(std::string::npos, run.err.find("CurrentLayer: a layer is read only as part of a current model")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("Problems opening absent.nc")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("Problems opening plain.nc")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("Problems getting the netCDF filename")) << run.err;
}

// A collection told to load a scene file reads the file's elements into
// itself, once, and answers the address of the last object or collection
// they made; a scene file that makes nothing is a problem loading it.
TEST(SceneReadingProgram, ACollectionReadsASceneFileIntoItself)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/parts/two.kyx", "<KY><Object type=\"Text\" label=\"a\">A</Object>"
                                    "<Collection label=\"inner\"><Object type=\"Text\" label=\"b\">B</Object></Collection>"
                                    "</KY>\n");
    run.write("work/parts/last.kyx", "<KY><Object type=\"Text\" label=\"c\">C</Object></KY>\n");
    run.write("work/nothing.kyx", "<KY><Object type=\"NoSuchType\"/></KY>\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(200) + walkTree + R"(
whenReady {
    ky newobject ObjectCollection group
    puts "two=[catch {ky tellObject .Posable.Object.group loadobject parts/two.kyx} m] $m"
    puts "last=[catch {ky tellObject .Posable.Object.group loadobject parts/last.kyx} m] $m"
    puts "b=[catch {ky tellObject .Posable.Object.group.inner.b info} m]"
    puts "nothing=[catch {ky tellObject .Posable.Object.group loadobject nothing.kyx} m] $m"
    puts "absent=[catch {ky tellObject .Posable.Object.group loadobject absent.kyx} m] $m"
    puts "tree=[walk]"
    ky exit
}
)");
    ASSERT_EQ(0, run.run({})) << run.out << run.err;
    EXPECT_EQ("", unmetNamedLines(run.out, {{"two", "0 .Posable.Object.group.inner"},
                                            {"last", "0 .Posable.Object.group.c"},
                                            {"b", "0"},
                                            {"nothing", "1 Problem loading nothing.kyx"},
                                            {"absent", "1 Problem loading absent.kyx"},
                                            {"tree", "group {a {} inner {b {}} c {}}"}}))
        << run.out << run.err;
}

} // namespace
