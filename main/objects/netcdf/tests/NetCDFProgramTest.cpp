// A netCDF scene (.kyn) made with ncgen, loaded by the running program.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs the program on two files that differ only in the "kyx" attribute: one must load as a
// container with its child, the other must be refused.
TEST(NetCDFProgram, AKynSceneLoadsAsAContainerWhoseObjectsReadTheFile)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // The head stops inside the variables section, so that the global attribute can be put between
    // it and the data.
    const std::string head = "netcdf s {\ndimensions: row = 2 ; col = 3 ; time = UNLIMITED ;\n"
                             "variables:\n  float depth(row, col) ; depth:cellsize = 5.f ;\n  double t(time) ;\n";
    // The four values of t set the current length of the unlimited dimension, hence "(4
    // currently)" below.
    const std::string data = "data:\n  depth = -10, -20, -30, -40, -50, -60 ;\n  t = 1, 2, 3, 4 ;\n}\n";
    run.write("work/scene.cdl", head + ":kyx = \"<KY><Object type='NetCDF' label='survey'>"
                                       "<Object type='Tarn' ncvar='depth' label='bottom'/></Object></KY>\" ;\n" +
                  data);
    run.write("work/plain.cdl", head + data);
    // The walk procedure returns each label followed by the list of its children, so a leaf shows
    // as its label and {}.
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + R"(
proc walk {tree item} {
    set out {}
    foreach child [$tree children $item] {
        lappend out [$tree item $child -text] [walk $tree $child]
    }
    return $out
}
whenReady {
    puts "tree=[walk $objframe.objects.listframe.objTree {}]"
    puts "plain=[catch {ky loadobject plain.kyn} m] $m"
    ky exit
}
)");
    for (const char* name : {"scene", "plain"}) {
        const std::string command = "cd '" + run.path("work") + "' && ncgen -o " + name + ".kyn " + name + ".cdl";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
    }
    ASSERT_EQ(0, run.run({"scene.kyn"})) << run.out << run.err;
    const std::string stars(45, '*');
    // The expected text also shows that 5.f prints as 5 and that "kyx" is not listed.
    EXPECT_NE(std::string::npos,
              run.out.find(stars + "\n*           NetCDF File Header              *\n" + stars +
                           "\nnetcdf {\ndimensions:\n\trow = 2 ;\n\tcol = 3 ;\n\ttime = UNLIMITED ; // (4 currently)\n"
                           "variables:\n\tfloat depth(row, col) ;\n\t\tdepth:cellsize = 5 ;\n\tdouble t(time) ;\n}\n" +
                           stars + "\n"))
        << run.out;
    EXPECT_NE(std::string::npos, run.out.find("tree=survey {bottom {}}")) << run.out << run.err;
    // Tcl's catch gives 1 for an error: loading a .kyn file without "kyx" fails here, although
    // NetCDF::Load itself answers 0 for such a file.
    EXPECT_NE(std::string::npos, run.out.find("plain=1 ")) << run.out;
    EXPECT_NE(std::string::npos, run.err.find("kyx attribute not found in netCDF file: plain.kyn")) << run.err;
}

} // namespace
