// X3D models in the real program: a button-1 click picks among the objects
// by drawing them in OpenGL's selection mode, where the model must draw
// without ending the process.
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// A closed cylinder (both caps and the side), and the hut of the public
// examples, which stands a cone on one.
const char* const cylinder = "<?xml version='1.0'?>\n<X3D><Scene><Shape><Appearance>"
                             "<Material diffuseColor='0.8 0.6 0.3'/></Appearance>"
                             "<Cylinder radius='2'/></Shape></Scene></X3D>\n";

} // namespace

TEST(X3DProgram, AClickOnAModelPicksItAndOneBesideItPicksTheGrid)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    writeFlatGrid(run);
    run.write("work/post.x3d", cylinder);
    std::ifstream hut(std::string(KYRX_TESTDATA) + "/x3d/Figure02.1Hut.x3d", std::ios::binary);
    run.write("work/hut.x3d", std::string(std::istreambuf_iterator<char>(hut), std::istreambuf_iterator<char>()));
    // The models stand on the grid, the view close above them; a click
    // in the view's middle falls on a model, one near its edge on the grid.
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + clickScript() + R"(
whenReady {
    foreach model {post hut} {
        ky loadobject $model.x3d
        ky posable set .Posable.Object.${model}_x3d xyz 550 650 5
        ky posable set Window.main xyzS 550 650 5 40
        update
        after 300
        update
        puts "$model=[click 370 243]"
        puts "$model grid=[click 30 470]"
        ky tellObject .Posable.Object.${model}_x3d hide
    }
    ky exit
}
)");
    ASSERT_EQ(0, run.run({"g.tarn"})) << run.out << run.err;
    const auto lines = namedLines(run.out, '=');
    for (const char* model : {"post", "hut"}) {
        ASSERT_TRUE(lines.count(model)) << model << "\n" << run.out << run.err;
        EXPECT_EQ(std::string("Name:\t") + model + "_x3d", lines.at(model)) << run.out;
        EXPECT_EQ("Name:\tg_tarn", lines.at(std::string(model) + " grid")) << run.out;
    }
}
