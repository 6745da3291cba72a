// Objects leave the drawing state as they found it: what one object
// enables, binds or colours does not reach the next. While colours are
// tracked (as the window has them), a colour an object leaves behind also
// becomes the material of whatever is drawn next without one.
#include "testsupport/PictureTools.h"
#include "testsupport/ReportCatcher.h"
#include "testsupport/S57CellWriter.h"
#include "testsupport/TestDrawContext.h"

#include "objects/composites/AveragingOverview.h"
#include "objects/composites/Boundary.h"
#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/texture/Clut.h"
#include "engine/window/QPN_Light.h"
#include "engine/window/Window3D.h"
#include "engine/window/WindowOverlays.h"
#include "engine/command/Notes.h"
#include "engine/input/PlanarPointHandle.h"
#include "engine/widgets/LightDirector.h"
#include "objects/ObjectTypes.h"
#include "objects/annotations/Text.h"
#include "objects/curtains/Flow.h"
#include "objects/currents/tests/CurrentFixtures.h"
#include "objects/data/DataLines.h"
#include "objects/soundings/FishSchool.h"
#include "objects/tools/CursorObject.h"
#include "objects/tools/RulerPost.h"
#include "objects/vessels/Vessel.h"
#include "utilities/ProgramInterp.h"

#include "kyrx/XmlDoc.h"
#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem/operations.hpp>

#include <GL/freeglut.h>
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The parts of the state that objects are apt to leave behind, by name.
std::map<std::string, std::string> stateNow(std::string (*errorName)(GLenum))
{
    // Each value is read back from GL and kept as text under a readable name, so that
    // differences() can compare two snapshots as plain strings and print them. The naming of
    // errors comes in as a function because this one stands outside the fixture.
    std::map<std::string, std::string> state;
    // These switches belong to the context as a whole. Those of the texture units are read further
    // down, once for each unit, since they depend on which unit is active.
    const std::pair<const char*, GLenum> caps[] = {
        {"lighting", GL_LIGHTING}, {"light 0", GL_LIGHT0}, {"colour material", GL_COLOR_MATERIAL}, {"blend", GL_BLEND}, {"depth test", GL_DEPTH_TEST}, {"normalize", GL_NORMALIZE}, {"alpha test", GL_ALPHA_TEST}, {"cull face", GL_CULL_FACE}, {"fog", GL_FOG}, {"line smooth", GL_LINE_SMOOTH}, {"point smooth", GL_POINT_SMOOTH}, {"line stipple", GL_LINE_STIPPLE}, {"polygon offset fill", GL_POLYGON_OFFSET_FILL}, {"polygon offset line", GL_POLYGON_OFFSET_LINE}, {"scissor test", GL_SCISSOR_TEST}, {"stencil test", GL_STENCIL_TEST}, {"clip plane 0", GL_CLIP_PLANE0}};
    for (const auto& c : caps) state[c.first] = glIsEnabled(c.second) ? "on" : "off";
    // Writes n numbers with spaces between, so the colour 0.75, 0.5, 0.25, 1 becomes "0.75 0.5
    // 0.25 1". The stream keeps six significant digits, so a change smaller than that does not
    // show as a difference.
    auto floats = [](const GLfloat* v, int n) {
        std::ostringstream out;
        for (int i = 0; i < n; ++i) out << (i ? " " : "") << v[i];
        return out.str();
    };
    // Four places serve the queries below up to the texture matrix: a colour or plane fills all
    // four, a normal three, a width or size one. The count given to floats() must match what the
    // query wrote, or values of an earlier query would be printed.
    GLfloat v[4];
    glGetFloatv(GL_CURRENT_COLOR, v);
    state["colour"] = floats(v, 4);
    glGetFloatv(GL_LINE_WIDTH, v);
    state["line width"] = floats(v, 1);
    glGetFloatv(GL_POINT_SIZE, v);
    state["point size"] = floats(v, 1);
    glGetFloatv(GL_CURRENT_NORMAL, v);
    state["normal"] = floats(v, 3);
    GLint twoSided = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    state["two-sided lighting"] = twoSided ? "on" : "off";
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    // A full mask reads "rgba"; one that lets only depths through reads "----".
    state["colour mask"] = std::string(mask[0] ? "r" : "-") + (mask[1] ? "g" : "-") + (mask[2] ? "b" : "-") + (mask[3] ? "a" : "-");
    // glGetError also clears the error it answers, so an error raised by a drawing shows once, in
    // the snapshot after it. An error raised by the queries below this line would show in the next
    // snapshot.
    state["error"] = errorName(glGetError());
    // While colours are tracked, the tracked material is the colour: a
    // material left at another colour tints what is drawn next.
    const bool tracked = glIsEnabled(GL_COLOR_MATERIAL);
    // Which face and which material parts follow the colour is state too. Both are written as GL's
    // numbers in one entry, so a change to either shows.
    GLint trackedFace = 0, trackedParts = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &trackedFace);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &trackedParts);
    state["tracked material"] = std::to_string(trackedFace) + " " + std::to_string(trackedParts);
    // The colour is compared with the materials as text, so both have gone through the same
    // rounding.
    const std::string colour = state["colour"];
    // With tracking on, a material equal to the current colour reads "the colour". An object that
    // leaves red behind with its material following then differs in the "colour" entry alone,
    // while a material that parted from the colour shows its own numbers. With tracking off the
    // numbers are given as they are.
    auto material = [&](const GLfloat* m) {
        const std::string value = floats(m, 4);
        return tracked && value == colour ? std::string("the colour") : value;
    };
    // Front and back have materials of their own, and an object lit on both sides may change just
    // one. Ambient and diffuse go through material(); specular and emission are written as numbers
    // whatever the tracking.
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        const std::string side = face == GL_FRONT ? "front " : "back ";
        glGetMaterialfv(face, GL_AMBIENT, v);
        state[side + "ambient"] = material(v);
        glGetMaterialfv(face, GL_DIFFUSE, v);
        state[side + "diffuse"] = material(v);
        glGetMaterialfv(face, GL_SPECULAR, v);
        state[side + "specular"] = floats(v, 4);
        glGetMaterialfv(face, GL_EMISSION, v);
        state[side + "emission"] = floats(v, 4);
    }
    // Settings that hold one of GL's constants are kept as its decimal number: the matrix mode
    // GL_MODELVIEW reads "5888". That is enough to tell two values apart, though a failure message
    // has to be looked up.
    const std::pair<const char*, GLenum> integers[] = {
        {"blend source", GL_BLEND_SRC}, {"blend destination", GL_BLEND_DST}, {"read buffer", GL_READ_BUFFER}, {"alpha test function", GL_ALPHA_TEST_FUNC}, {"matrix mode", GL_MATRIX_MODE}, {"active texture unit", GL_ACTIVE_TEXTURE}};
    for (const auto& i : integers) {
        GLint n = 0;
        glGetIntegerv(i.second, &n);
        state[i.first] = std::to_string(n);
    }
    glGetFloatv(GL_ALPHA_TEST_REF, v);
    state["alpha test reference"] = floats(v, 1);
    // What the textures set on each unit they use: the picture's, its
    // mask's and the ground's around it (the first unit's names unmarked).
    GLint active = GL_TEXTURE0;
    // The loop below has to switch units to read them, so the active one is kept here and put back
    // at the end. Otherwise taking a snapshot would itself change the state it reports.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        // Gives names such as "2-D texture" for unit 0 and "unit 1 2-D texture" for unit 1.
        // Without the prefix the units would overwrite each other's entries in the map.
        const std::string on = unit ? "unit " + std::to_string(unit) + " " : "";
        for (const auto& c : {std::make_pair("1-D texture", GL_TEXTURE_1D), std::make_pair("2-D texture", GL_TEXTURE_2D), std::make_pair("texture gen s", GL_TEXTURE_GEN_S), std::make_pair("texture gen t", GL_TEXTURE_GEN_T)})
            state[on + c.first] = glIsEnabled(c.second) ? "on" : "off";
        GLint n = 0;
        for (const auto& i : {std::make_pair("1-D texture bound", GL_TEXTURE_BINDING_1D), std::make_pair("2-D texture bound", GL_TEXTURE_BINDING_2D)}) {
            glGetIntegerv(i.second, &n);
            state[on + i.first] = std::to_string(n);
        }
        // The combiner settings are stored even while the environment mode does not use them, so a
        // texture that sets them and then changes only the mode back is still found out.
        for (const auto& e : {std::make_pair("texture environment", GL_TEXTURE_ENV_MODE), std::make_pair("colour combiner", GL_COMBINE_RGB), std::make_pair("alpha combiner", GL_COMBINE_ALPHA), std::make_pair("combiner source 1", GL_SOURCE1_RGB)}) {
            glGetTexEnviv(GL_TEXTURE_ENV, e.second, &n);
            state[on + e.first] = std::to_string(n);
        }
        for (const auto& g : {std::make_pair("s", GL_S), std::make_pair("t", GL_T)}) {
            // The mode and its plane go into one entry. Under windowState() the one for s reads
            // "9218: 0.5 0 0 0.25", where 9218 is GL_SPHERE_MAP. The plane is kept by GL whether
            // or not the mode uses it.
            glGetTexGeniv(g.second, GL_TEXTURE_GEN_MODE, &n);
            glGetTexGenfv(g.second, GL_OBJECT_PLANE, v);
            state[on + "texture gen " + g.first + " plane"] = std::to_string(n) + ": " + floats(v, 4);
        }
        // The matrix comes column by column: windowState()'s scaling by 2, 2, 1 reads "2 0 0 0 0 2
        // 0 0 0 0 1 0 0 0 0 1".
        GLfloat m[16];
        glGetFloatv(GL_TEXTURE_MATRIX, m);
        state[on + "texture matrix"] = floats(m, 16);
        // A push without its pop can leave an equal matrix on top, which the entry above would not
        // show. The depth does: it grows from 1 to 2.
        glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &n);
        state[on + "texture matrix depth"] = std::to_string(n);
    }
    glActiveTexture(static_cast<GLenum>(active));
    return state;
}

std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after)
{
    // Both maps come from stateNow() and so have the same names; at() would throw for a name
    // missing from the second. Equal states give "", which the tests expect, and a changed one
    // gives a line such as "blend: on -> off" for each entry, in the order of the names.
    std::string out;
    for (const auto& b : before)
        if (after.at(b.first) != b.second) out += "\n  " + b.first + ": " + b.second + " -> " + after.at(b.first);
    return out;
}

// Counts the primitives drawn from its making to done().
class PrimitivesDrawn {
public:
    PrimitivesDrawn()
    {
        // GL allows one running query of a kind at a time, so a counter must be ended by done()
        // before another is made. The count is taken ahead of clipping: what lies outside the view
        // counts as drawn too.
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    }
    GLuint done()
    {
        // The query must be ended before its result can be asked for, and asking waits until GL
        // has finished the drawing. The query is deleted here as well, so done() is called once
        // for each counter.
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint n = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &n);
        glDeleteQueries(1, &query);
        return n;
    }

private:
    GLuint query = 0;
};

// Each case runs in a scene of its own, drawn in a window of its own that
// has the main window's state.
class DrawingState : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Texts of the charts are measured in glut's letters, as in the program.
        static const bool glut = [] {
            // freeglut ends the program when it is initialised a second time, so this runs in the
            // initialiser of a static: once in the process, however many tests set the fixture up.
            int argc = 1;
            char name[] = "state";
            char* argv[] = {name, nullptr};
            glutInit(&argc, argv);
            return true;
        }();
        (void)glut;
        installObjectTypes();
        Text::loadLetters(KYRONAX_APPDIR_DEFAULT);
        // The fixture owns this interpreter and lends it to the program and to the cases, which
        // pass it on to load objects and to give them commands. TearDown deletes it.
        interp = Tcl_CreateInterp();
        setProgramInterp(interp);
        // The program's default colour table colours what has no other.
        boost::shared_ptr<boost::shared_ptr<TextureMap>> colours(new boost::shared_ptr<TextureMap>(new Clut));
        (*colours)->Init();
        Object::SetDefaultTexture(colours);
    }
    void TearDown() override
    {
        // What SetUp lent out is withdrawn before it goes: the program is told to forget the
        // interpreter first and only then is it deleted, so that it does not keep a pointer to a
        // freed one.
        Object::SetDefaultTexture(nullptr);
        setProgramInterp(nullptr);
        Tcl_DeleteInterp(interp);
        // The settings from here on undo windowState(). GL state stays with the context rather
        // than with the fixture, so what is left on here would reach whatever is drawn there next.
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_NORMALIZE);
        glReadBuffer(GL_FRONT);
        // These are the values GL starts with: a source that replaces what is there, and an alpha
        // test that passes everything.
        glBlendFunc(GL_ONE, GL_ZERO);
        glAlphaFunc(GL_ALWAYS, 0);
        // Counting down leaves unit 0 active at the end with no further call. The environment
        // values are again those GL starts with.
        for (int unit = 2; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
        }
        // The loop leaves the texture matrix current; a glLoadIdentity or glTranslate of later
        // code would then change the textures' coordinates instead of the view.
        glMatrixMode(GL_MODELVIEW);
        takeError();
        GLTest::TearDown();
    }

    // The state the window draws its objects in, with a colour and a read
    // buffer that no object sets of its own accord; or that state with
    // lighting and blending off, as objects may leave them to the next.
    static void windowState(bool lit)
    {
        // Called before the first snapshot and again after each comparison of the object test, so
        // that the values set here are back in place and one drawing's leavings are not reported
        // against the next.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_NORMALIZE);
        if (lit) {
            glEnable(GL_BLEND);
            glEnable(GL_LIGHTING);
        } else {
            glDisable(GL_BLEND);
            glDisable(GL_LIGHTING);
        }
        // The light itself stays on in both variants; without lighting it just has no effect, and
        // an object that switches it off is still noticed.
        glEnable(GL_LIGHT0);
        glBindTexture(GL_TEXTURE_1D, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Enabling the tracking makes the colour the material at once.
        glDisable(GL_COLOR_MATERIAL);
        glColor4f(0.75f, 0.5f, 0.25f, 1);
        glEnable(GL_COLOR_MATERIAL);
        // The context here has one buffer; this name of it is one the
        // program never asks for.
        glReadBuffer(GL_FRONT_LEFT);
        // A line width and point size the program never draws with of its own.
        glLineWidth(3);
        glPointSize(7);
        // And a normal that no object sends last.
        glNormal3f(0, 0.6f, 0.8f);
        // A blend function and an alpha test that no texture sets, and on
        // each texture unit coordinates generated, a texture environment
        // and a texture matrix that none does either.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        // Only the function and its reference are set; the test itself is not switched on here. A
        // texture that sets up its own alpha test has to put these back along with the switch.
        glAlphaFunc(GL_NOTEQUAL, 0.125f);
        // Each plane differs from GL's starting one in its factor and its offset: s is 0.5 x +
        // 0.25 and t is 0.5 y + 0.25. A texture that resets them to the starting values is caught
        // as well as one that leaves its own.
        const GLfloat s[4] = {0.5f, 0, 0, 0.25f}, t[4] = {0, 0.5f, 0, 0.25f};
        // Downwards again, so that unit 0 is the active one when the snapshot is taken and the
        // objects start to draw.
        for (int unit = 2; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
            glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD_SIGNED);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_ADD_SIGNED);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
            // The matrix loaded and scaled is that of the unit made active above, since each unit
            // has a texture matrix of its own.
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
            glScalef(2, 2, 1);
        }
        glMatrixMode(GL_MODELVIEW);
    }

public:
    // A view from above of the square from -60 to 60 round (25, 25).
    static void lookDown()
    {
        // Pushes a matrix on both stacks, so each call needs its lookBack(). GL promises room for
        // just two projection matrices, so calls are not to be nested.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-60, 60, -60, 60, -500, 500);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // Moves (25, 25) to the middle of the view. A point at x = 85 lands at 60, the right edge,
        // and one at x = -35 at the left edge; depths from -500 to 500 are in view.
        glTranslated(-25, -25, 0);
    }
    static void lookBack()
    {
        // Pops the two stacks in their own modes and ends with the modelview matrix current, as
        // lookDown() does.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }

    // Writes a file into the case's folder and answers its path. Cases that refer to a file by its
    // bare name count on the scene file being written into the same folder.
    std::string file(const std::string& name, const std::string& text) { return folder.write(name, text).string(); }

    // Open to all, as are the members beside it, because the cases' functions and the free helpers
    // below reach them through a DrawingState&.
    kyrx::test::TempFolder folder{"kystate"};
    Tcl_Interp* interp = nullptr;
    // The window the case is drawn in.
    Window3D* caseWindow = nullptr;
};

// The cases are written as brace lists in the order of these fields, and fields left off the end
// keep the defaults given here. A case that sets only the last one must still write out those
// before it, as "0, nullptr".
struct Case {
    const char* name;
    // Makes the case's files and answers the scene that holds its objects
    // ("" when it adds them itself).
    std::function<std::string(DrawingState&, Scene3D&)> make;
    // Cycles of idle time before the drawing, for objects that read
    // their data as they go.
    int idles = 0;
    // The one type the case checks, where it needs other objects beside
    // it (null: every object of the case).
    const char* only = nullptr;
    // The objects drawn, each on its own as the scene's collection draws
    // a child (null: those the scene holds).
    std::function<std::vector<Object*>(ObjectCollection&)> drawn = nullptr;
};

// The objects of a type below the collection, at any depth.
std::vector<Object*> inside(ObjectCollection& collection, const std::string& type)
{
    // A parent comes before what it holds, and a collection of the wanted type is both answered
    // and searched. A collection whose Reset() answers nonzero has nothing to walk and gives an
    // empty list.
    std::vector<Object*> found;
    if (collection.Reset()) return found;
    // The walk goes by a position kept in the collection itself, so the children are gathered
    // first and examined after it is over.
    std::vector<Object*> children;
    for (Object* o = collection.GetObjectPtr(); o; o = collection.Next()) children.push_back(o);
    for (Object* o : children) {
        // An object without a registration entry has no type to compare and is passed over, but if
        // it is a collection its children are still searched.
        if (o->getRegistrationEntry() && o->getRegistrationEntry()->className == type) found.push_back(o);
        if (auto* c = dynamic_cast<ObjectCollection*>(o)) {
            const std::vector<Object*> more = inside(*c, type);
            found.insert(found.end(), more.begin(), more.end());
        }
    }
    return found;
}

// A cell with a lit can buoy, a light on it, a landmark and what `more`
// writes.
std::string harbourCell(DrawingState& t, const std::function<void(S57CellWriter&)>& more = nullptr)
{
    S57CellWriter w(t.folder.file("HARBOUR.000"));
    EXPECT_TRUE(w.valid());
    // The light is written first because the buoy below refers to it by the name that point()
    // answers. Both stand at the same position.
    const std::string light = w.point("LIGHTS", -70.5, 42.0, {{"COLOUR", "3"}, {"LITCHR", "2"}});
    w.point("BOYLAT", -70.5, 42.0, {{"BOYSHP", "2"}, {"COLOUR", "3,1"}, {"OBJNAM", "Outer"}}, {light});
    w.point("LNDMRK", -70.505, 42.005, {{"COLOUR", "5"}, {"HEIGHT", "30"}, {"OBJNAM", "Tower"}});
    // The additions must come before close(), while the cell is still being written.
    if (more) more(w);
    w.close();
    // The cell is named without a folder: it lies beside the scene.kyx that the test writes.
    return "<Object type='S57' encfile='HARBOUR.000'/>";
}

// A picture of 6 by 6 pixels of 5 units over the south-west of the slope
// (its upper-left corner at 0, 30), labelled "picture", and the slope.
std::string pictureOverTheSlope(DrawingState& t)
{
    // The picture is written as PPM, then converted to the PNG that the world file goes with by
    // its name. Six pixels of 5 units cover 0 to 30 each way, while the slope reaches 50, so part
    // of the slope lies outside the picture.
    PictureTools::writePPM(t.folder.file("picture.ppm"), 6, 6, PictureTools::pattern(6, 6));
    EXPECT_TRUE(PictureTools::run("convert " + t.folder.file("picture.ppm") + " " + t.folder.file("picture.png")));
    t.file("picture.pgw", "5\n0\n0\n-5\n0\n30\n");
    return "<Texture filename='picture.pgw' label='picture'/>";
}

std::string slope()
{
    // Eleven posts 5 units apart span 50 units each way. Heights rise by 0.2 a row and 0.1 a
    // column, from 0 to 10 * 0.2 + 10 * 0.1 = 3, before the origin's -20. No two neighbours are
    // level, so the surface has a slope everywhere.
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 11 11\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 -20\n";
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c) grid += std::to_string(r * 0.2 + c * 0.1) + (c == 10 ? "\n" : " ");
    return grid;
}

// Each case fills a scene, then each of its objects is drawn alone, twice over: with lighting and
// blending on, and with them off. The state is compared after every single draw call, coarse or
// refining, so a failure names the object, the detail or pass, and the settings that changed.
TEST_F(DrawingState, EveryObjectLeavesTheStateAsItFoundIt)
{
    const Case cases[] = {
        {"Line",
         [](DrawingState&, Scene3D&) {
             return "<Object type='Line' color='1 0 0' width='0.5' height='0.5'>"
                    "<Node>0 0 0</Node><Node>10 0 0</Node><Node>10 10 0</Node></Object>";
         }},
        {"the extras any object carries",
         [](DrawingState&, Scene3D&) {
             // A spheroid and the heads-up text.
             return "<Object type='Line' color='1 0 0' spheroid='1' spheroidx='5' spheroidy='5' spheroidz='2' "
                    "spheroidcolor='0 1 1' hud='1'><Node>0 0 0</Node><Node>10 0 0</Node></Object>";
         }},
        {"Boundary",
         [](DrawingState&, Scene3D& scene) {
             scene.getRootCollection()->AddObject(new Boundary(nullptr), 0);
             return "";
         }},
        {"wire-frame cube",
         [](DrawingState&, Scene3D& scene) {
             auto* cube = new AveragingOverview(nullptr);
             cube->SetVisible(-1);
             scene.getRootCollection()->AddObject(cube, 0);
             return "";
         }},
        {"Sound",
         [](DrawingState&, Scene3D&) {
             return "<Object type='Sound' spheresize='5' pointsize='3' color='1 0.5 0'/>";
         }},
        {"Vip",
         [](DrawingState& t, Scene3D&) {
             // Every shape a vehicle, instrument or platform takes.
             std::string objects;
             int n = 0;
             for (const char* kind : {"VEHICLE TORPEDO", "VEHICLE ABE", "VEHICLE OPEN_SPACE_FRAME",
                                      "VEHICLE CUSTOM_SPACE_FRAME", "PLATFORM OPEN_SPACE_FRAME", "PLATFORM MOORING"}) {
                 // The files are v1.vip to v6.vip and their objects stand at x = 8, 16 and so on
                 // to 48. At 3 units wide they keep clear of each other, and all are in view.
                 const std::string name = "v" + std::to_string(++n) + ".vip";
                 t.file(name, std::string("BEGIN VIP 1.0\n") + kind + "\n");
                 objects += "<Object filename='" + name + "' local_origin='" + std::to_string(8 * n) +
                     " 25 0' width='3' length='6' height='2'/>";
             }
             return objects;
         }},
        {"SwathStream",
         [](DrawingState& t, Scene3D&) {
             const std::string data = t.file("survey.swath",
                                             "Pos: (easting northing) 1000 2000\n"
                                             "Attitude: (roll pitch heading heave) 1 2 90 0.5\n"
                                             "Soundings: 3\n1000 2001 -10\n1001 2001 -11\n1002 2001 -12\n");
             t.file("a.sws", "BEGIN SWATH_STREAM\nFNAME " + data + "\nFTYPE ascii\nHANDLER sa\nRESOLUTION 1\n");
             return "<Object filename='a.sws'/>";
         },
         2},
        {"CurrentLayer",
         [](DrawingState& t, Scene3D& scene) {
             const std::string cdl =
                 t.file("m.cdl", sigmaModel("", "<KY><Object type='Current' hassigma='yes' hastides='yes' "
                                                "surface='depth'><Layer index='1' headColor='1 0 0'/>"
                                                "<Layer index='2' displayType='Streaks'/></Object></KY>"));
             // ncgen turns the text form of the data into the binary file that is loaded; it has
             // to be installed where the tests run. The case loads that file into the scene itself
             // and so answers "".
             const std::string kyn = t.folder.file("m.kyn");
             EXPECT_EQ(std::system(("ncgen -o '" + kyn + "' '" + cdl + "'").c_str()), 0);
             scene.LoadObject(kyn, t.interp, nullptr, false, nullptr);
             return "";
         },
         2},
        {"Text",
         [](DrawingState&, Scene3D&) { return "<Object type='Text' color='1 0 1' scale='8'>HHH</Object>"; }},
        {"Reference",
         [](DrawingState&, Scene3D&) {
             return "<Object type='Line' label='target' color='0 1 0'>"
                    "<Node>0 0 0</Node><Node>10 0 0</Node></Object>"
                    "<Object type='Reference' reference='target'/>";
         }},
        {"S57Layer",
         [](DrawingState& t, Scene3D&) {
             // Adds to the common cell a beacon, two soundings, an area of land, a line for a
             // bridge and the area of a building, so that points, lines, areas and depths are all
             // drawn by the one layer.
             return harbourCell(t, [](S57CellWriter& w) {
                 w.point("BCNSPP", -70.495, 42.005, {{"COLOUR", "6"}});
                 w.soundings({{{-70.51, 42.0, 12.34}, {-70.512, 42.0, 1.4}}});
                 w.area("LNDARE", {{-70.53, 42.0}, {-70.52, 42.01}, {-70.51, 42.0}}, {{"HEIGHT", "5"}});
                 w.line("BRIDGE", {{-70.52, 42.002}, {-70.515, 42.002}}, {{"CATBRG", "1"}});
                 w.area("BUISGL", {{-70.509, 42.001}, {-70.508, 42.002}, {-70.507, 42.001}}, {{"HEIGHT", "6"}});
             });
         }},
        {"Reson",
         [](DrawingState& t, Scene3D&) {
             // The points lie from 20 to 22.5 units east and north of the position on this first
             // line: six by six of them, half a unit apart.
             std::string points = "SOL E: 500000 N: 5000000\n";
             // Neighbours half a metre apart, the cells of the finest level.
             for (int y = 0; y < 6; ++y)
                 for (int x = 0; x < 6; ++x)
                     points += std::to_string(500020 + 0.5 * x) + " " + std::to_string(5000020 + 0.5 * y) + " -30 7\n";
             t.file("survey.pts", points);
             return "<Object filename='survey.pts'/>";
         },
         2},
        {"DXF",
         [](DrawingState& t, Scene3D&) {
             // A line, a face lit on both sides and a mesh of one face.
             t.file("walls.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n5\n21\n"
                                 "5\n31\n0\n"
                                 "0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n12\n10\n22\n10\n32\n0\n"
                                 "13\n0\n23\n10\n33\n0\n"
                                 "0\nPOLYLINE\n8\n0\n70\n64\n71\n3\n72\n1\n0\nVERTEX\n10\n20\n20\n0\n30\n0\n"
                                 "0\nVERTEX\n10\n30\n20\n0\n30\n0\n0\nVERTEX\n10\n20\n20\n10\n30\n0\n"
                                 "0\nVERTEX\n71\n1\n72\n2\n73\n3\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n");
             return "<Object filename='walls.dxf'/>";
         }},
        {"CoordinateGrid",
         [](DrawingState& t, Scene3D&) {
             // Its background plane, written as depths alone in the refining
             // passes, lines and labelled ticks.
             t.file("box.cga", "BEGIN COORD 1.0\nDIMENSIONS XYZ 50 50 10\nREFERENCE LOCAL\nBGCOLOR 0 0 0.6\n"
                               "LINECOLOR 1 1 0\nBACKGROUND_OFFSET 1\nBACKGROUND 1 XYMIN\nLOCAL_ORIGIN 0 0 0\n"
                               "LINES X MIN_MAX MIN_MAX\nTICKS_LABELS X MIN MIN 20 SPACING_EVEN 25\n");
             return "<Object filename='box.cga'/>";
         }},
        {"Curtain",
         [](DrawingState& t, Scene3D&) {
             std::string text = "BEGIN CURTAIN 1.0\nRGB\nNCOLS 5\nZ_STEP 1\nLOCAL_ORIGIN 0 0 0\n";
             for (int i = 0; i < 5; ++i) text += std::to_string(10 * i) + " 0 0 2 FF0000FF0000\n";
             t.file("wall.ctn", text);
             return "<Object filename='wall.ctn'/>";
         }},
        {"FishSchool",
         [](DrawingState& t, Scene3D& scene) {
             // Two targets, coloured by their bytes.
             const std::string cdl = t.file("fish.cdl",
                 "netcdf f {\ndimensions: count = 2 ; target = 20 ;\nvariables: byte targets(count, target) ;"
                 " double baseTime ; int baseUtmZone ; double baseUtmEasting ; double baseUtmNorthing ;\n"
                 "data: targets = 0, 0, -128, 63, 0, 0, 0, 64, 0, 0, -96, -64, 0, 0, 0, 0, 10, 20, 30, 40,"
                 " 0, 0, 32, 65, 0, 0, 32, 65, 0, 0, -96, -64, 0, 0, 32, 65, 40, 30, 20, 10 ;"
                 " baseTime = 1000 ; baseUtmZone = 20 ; baseUtmEasting = 0 ; baseUtmNorthing = 0 ;\n}\n");
             const std::string nc = t.folder.file("fish.nc");
             EXPECT_EQ(std::system(("ncgen -o '" + nc + "' '" + cdl + "'").c_str()), 0);
             auto* school = new FishSchool(nc);
             // The window is set before the Idle() that uses it. That call gives the time 1050,
             // which is 50 after the file's base time of 1000. The test's own cycles would pass
             // times from 0 up, far from the data, so the case asks for none.
             school->timeWindow = 100;
             school->Idle(1050);
             scene.getRootCollection()->AddObject(school, 0);
             return "";
         }},
        {"Flow",
         [](DrawingState& t, Scene3D& scene) {
             // Three drogues over four steps, their trails drawn at the third.
             std::string cdl = "netcdf f {\ndimensions: Time = 4 ; Count = 3 ; Coordinate = 3 ;\nvariables:\n"
                               "  double Drogues(Time, Count, Coordinate) ;\n  double Time(Time) ;\ndata:\n"
                               "  Time = 0, 10, 20, 30 ;\n  Drogues = ";
             // Drogue d is at (10 * (d + step), 20 * d, -step), so the third one ends at (50, 40,
             // -3). A comma goes before each triple but the very first, as the list's syntax
             // demands.
             for (int step = 0; step < 4; ++step)
                 for (int d = 0; d < 3; ++d)
                     cdl += std::string(step || d ? ", " : "") + std::to_string(10 * (d + step)) + ", " +
                         std::to_string(20 * d) + ", " + std::to_string(-step);
             const std::string source = t.file("drogues.cdl", cdl + " ;\n}\n");
             const std::string nc = t.folder.file("drogues.nc");
             EXPECT_EQ(std::system(("ncgen -o '" + nc + "' '" + source + "'").c_str()), 0);
             kyrx::netcdf::File file;
             file.OpenReadOnly(nc);
             kyrx::xml::Doc doc;
             doc.Parse("<Object type='Flow' displayTime='20'/>");
             Object* flow = Object::createFromClassname("Flow")->LoadXML(doc.GetFirstNode(), t.folder.path(), file);
             EXPECT_TRUE(flow);
             // Without this a failed load would be followed by a call through null. Nothing is
             // added to the scene then, and the test stops at its check that the case has objects.
             if (!flow) return "";
             // The time 25 falls between the third step, at 20, and the fourth, at 30, with a
             // display time of 20 behind it. As with the fish, the case idles its object itself
             // because the test's cycles start from 0.
             flow->Idle(25);
             scene.getRootCollection()->AddObject(flow, 0);
             return "";
         }},
        {"TextureScreen",
         [](DrawingState& t, Scene3D&) {
             PictureTools::writePPM(t.folder.file("wall.ppm"), 16, 8, PictureTools::pattern(16, 8));
             EXPECT_TRUE(PictureTools::run("convert " + t.folder.file("wall.ppm") + " " + t.folder.file("wall.png")));
             t.file("wall.screen", "BEGIN SCREEN 1.0\nSCREEN_HEIGHT 3\nLOCAL_ORIGIN 0 0 0\nwall.png\n");
             return "<Object filename='wall.screen' border='true'/>";
         }},
        {"Tarn",
         [](DrawingState& t, Scene3D&) {
             t.file("slope.tarn", slope());
             return "<Object filename='slope.tarn'/>";
         }},
        {"Tarn with a grid",
         [](DrawingState& t, Scene3D&) {
             // A tile of the grid is 20 units and the slope 50, so the texture repeats two and a
             // half times each way.
             t.file("slope.tarn", slope());
             // See-through tiles of 20 units with a green border.
             t.file("wall.grid", "BEGIN GRID 1.0\nIMAGE WIDTH 64 HEIGHT 64 COLOR 1 1 1 0.5\n"
                                 "MAINGRID HSIZE 20 VSIZE 20 LINEWIDTH 4 COLOR 0 1 0 1\n");
             return "<Texture filename='wall.grid' label='grid'/><Object filename='slope.tarn' texture='grid'/>";
         },
         1},
        {"Tarn with a lattice",
         [](DrawingState& t, Scene3D&) {
             t.file("slope.tarn", slope());
             t.file("dots.lat", "BEGIN LATTICE 1.0\nIMAGE WIDTH 64 HEIGHT 64 HSIZE 20 VSIZE 20\n"
                                "LATTICE ROWS 2 COLS 2 COLOR 1 0 0 1\nSTYLE DOT 4\n");
             return "<Texture filename='dots.lat' label='dots'/><Object filename='slope.tarn' texture='dots'/>";
         },
         1},
        {"Tarn with a picture over part of it",
         [](DrawingState& t, Scene3D&) {
             // The rest shows the colour table, the default texture.
             t.file("slope.tarn", slope());
             // The texture is written ahead of the object that names it by its label.
             return pictureOverTheSlope(t) + "<Object filename='slope.tarn' texture='picture'/>";
         },
         1},
        {"DataPoints in a picture's colours",
         [](DrawingState& t, Scene3D&) {
             // Cubes that carry the picture where they stand, the colour
             // table where it is not.
             t.file("cubes.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 3\nGLYPH CUB\nXYZ\nCOLOR TEXTURE\nSIZE CONSTANT 4\n"
                                 "LOCAL_ORIGIN 0 0 0\n5 5 0\n20 20 0\n40 40 0\n");
             // The cubes at (5, 5) and (20, 20) are inside the picture's 0 to 30, and the one at
             // (40, 40) is outside, so both ways of colouring are drawn in one object.
             return pictureOverTheSlope(t) + "<Object filename='cubes.gdp' texture='picture'/>";
         },
         1},
        {"S57_buoy drawn outside its cell",
         [](DrawingState& t, Scene3D&) { return harbourCell(t); }, 0, nullptr,
         [](ObjectCollection& root) { return inside(root, "S57_buoy"); }},
        {"WhalePath",
         [](DrawingState&, Scene3D&) {
             // Twelve positions 4 units apart, from x = 0 to 44 at y = 25 and 5 below the surface,
             // with the first angle going 0, 1, 2 and round again so that the whale's attitude
             // changes along the way.
             std::string whale = "<Object type='WhalePath'>";
             for (int k = 0; k < 12; ++k)
                 whale += "<Position position='" + std::to_string(4 * k) + " 25 -5' orientation='" +
                     std::to_string(k % 3) + " 2 90'/>";
             return whale + "</Object>";
         }},
        {"NavigationPath",
         [](DrawingState&, Scene3D&) {
             return "<Object type='NavigationPath' corridorWidth='10'><Waypoint position='0 0 1' label='a'/>"
                    "<Waypoint position='20 30 1'/><Waypoint position='50 30 1'/></Object>";
         }},
        {"BasicVessel",
         [](DrawingState&, Scene3D&) {
             return "<Object type='BasicVessel' local_origin='25 25 0' hull_size='8 40 6' draw_cmg='yes' "
                    "show_depth='yes'/>";
         }},
        {"vessels drawn together",
         [](DrawingState& t, Scene3D& scene) {
             // Targets that draw markers and hulls alone, on courses, one
             // opaque, in a collection of their own.
             auto* targets = new ObjectCollection(1, 0);
             // The three stand at (15, 20), (30, 25) and (45, 30) on headings of 30, 130 and 230
             // degrees. The second has an inner colour of its own and the third is made opaque, so
             // drawing them together has to pass through differing settings.
             for (int i = 0; i < 3; ++i) {
                 auto* vessel = new BasicVessel;
                 kyrx::xml::Doc doc;
                 doc.Parse(i == 1 ? "<Object type='BasicVessel' hull_size='8 40 6' target_inner_color='1 0 1'/>"
                                  : "<Object type='BasicVessel' hull_size='8 40 6'/>");
                 vessel->LoadXML(doc.GetFirstNode(), "", kyrx::netcdf::File());
                 const char* opaque[] = {"opaque", "1"};
                 if (i == 2) EXPECT_EQ(vessel->perform(2, opaque, t.interp), TCL_OK);
                 vessel->getPosable()->setPosition(15.0 + 15 * i, 20.0 + 5 * i, 0.0, PoseMask::CurrentPosition);
                 vessel->getPosable()->setOrientation(0.0, 30.0 + 100 * i, PoseMask::CurrentOrientation);
                 targets->AddObject(vessel, 0);
             }
             scene.getRootCollection()->AddObject(targets, 0);
             return "";
         },
         0, "ObjectCollection"},
        {"Vessel",
         [](DrawingState& t, Scene3D& scene) {
             // Its cross-track line to a path.
             auto* route = new DataLines;
             // The path runs north at x = -40, just left of the view, and the vessel stands at x =
             // 25, so the line across to it is 65 units long.
             route->addLine({{-40, -500, 0}, {-40, 500, 0}});
             scene.getRootCollection()->AddObject(route, 0);
             auto* vessel = new Vessel;
             kyrx::xml::Doc doc;
             doc.Parse("<Object type='Vessel' local_origin='25 25 0' hull_size='8 40 6'/>");
             vessel->LoadXML(doc.GetFirstNode(), "", kyrx::netcdf::File());
             scene.getRootCollection()->AddObject(vessel, 0);
             vessel->setCrosstrackPath(route);
             // The line is asked for after the vessel has its path and both are in the scene. The
             // case checks the vessel alone, by its type; the path is there just to measure to.
             const char* show[] = {"crosstrack", "show", "1"};
             EXPECT_EQ(vessel->perform(3, show, t.interp), TCL_OK);
             return "";
         },
         0, "Vessel"},
        {"DataLines",
         [](DrawingState& t, Scene3D&) {
             // Lines drawn as tubes, in colours per point, of a constant
             // size.
             t.file("a.gdl", "BEGIN DATA_LINES 1.0\nN_RECORDS 2\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\nSIZE CONSTANT 3\n"
                             "TUBE ON\nLOCAL_ORIGIN 0 0 0\nNEW 3\n0 0 0 1 0 0\n20 0 0 0 1 0\n20 20 0 0 0 1\n"
                             "NEW 2\n0 30 0 1 1 0\n30 30 0 0 1 1\n");
             return "<Object filename='a.gdl'/>";
         }},
        {"DataPoints",
         [](DrawingState& t, Scene3D&) {
             t.file("a.gdp", "BEGIN DATA_POINTS 1.0\nN_RECORDS 3\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\nSIZE CONSTANT 3\n"
                             "LOCAL_ORIGIN 0 0 0\n0 0 0 1 0 0\n20 0 0 0 1 0\n20 20 0 0 0 1\n");
             return "<Object filename='a.gdp'/>";
         }},
        {"DataTriangles",
         [](DrawingState& t, Scene3D&) {
             t.file("a.gdt", "BEGIN DATA_TRIANGLES 1.0\nN_RECORDS 1\nXYZ\nCOLOR RGB_COLUMNS 4 5 6\nSIZE CONSTANT 3\n"
                             "LOCAL_ORIGIN 0 0 0\nNEW 4\n0 0 0 1 0 0\n40 0 0 0 1 0\n0 40 0 0 0 1\n40 40 0 1 1 0\n");
             return "<Object filename='a.gdt'/>";
         }},
        {"Label and Caption",
         [](DrawingState& t, Scene3D&) {
             // Outlined boxes round their texts.
             const std::string look = "TEXT HHH\nCOLOR 1 0 1\nBACKGROUND COLOR 0 0 1 1 OUTLINED_BOX\n";
             t.file("a.label", "BEGIN LABEL 1.0\n" + look + "LOCAL_ORIGIN 25 25 0\n");
             t.file("a.cap", "BEGIN CAPTION 1.0\n" + look + "LOCAL_ORIGIN 0 0 0\n");
             return "<Object filename='a.label'/><Object filename='a.cap'/>";
         }},
        {"RulerPost",
         [](DrawingState&, Scene3D& scene) {
             scene.getRootCollection()->AddObject(new RulerPost(nullptr, 25, 25, -10), 0);
             return "";
         }},
        {"CursorObject",
         [](DrawingState& t, Scene3D& scene) {
             auto* cursor = new CursorObject;
             cursor->SetVisible(-1);
             // A mouse event is made up by hand, as no real one comes. Pixel (32, 32) is the
             // middle of the 64 by 64 window that the test made and named in caseWindow before
             // calling the case.
             InputInfo mouse(t.caseWindow, 0, 2, 1);
             mouse.x.intValue = 32;
             mouse.y.intValue = 32;
             cursor->updateUsing(&mouse);
             scene.getRootCollection()->AddObject(cursor, 0);
             return "";
         }},
    };
    // The scene is declared before the window, which holds a pointer to it: locals go in reverse
    // order, so the window is gone before its scene.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene3D scene;
        // The case's place in the table makes the window's name its own: state0, state1 and so on.
        Window3D window(("state" + std::to_string(&c - cases)).c_str());
        window.Reshape(0, 0, 64, 64);
        window.setScene3D(&scene);
        // Must be set before the case is made, since the case may need its window. It points at a
        // local and is good for this round of the loop only.
        caseWindow = &window;
        ReportCatcher messages;
        const std::string objects = c.make(*this, scene);
        if (!objects.empty()) {
            const std::string kyx = file("scene.kyx", "<KY>" + objects + "</KY>");
            // A scene that does not load ends the whole test here, with the messages caught so
            // far; differences in state further down are merely noted and the other cases go on.
            ASSERT_TRUE(scene.getRootCollection()->LoadXML(kyx)) << messages.all();
        }
        // Comes after loading and before the objects are listed, since idling is when some of them
        // read their data. The times given are 0, 1 and so on.
        for (int i = 0; i < c.idles; ++i) scene.getRootCollection()->Idle(i);
        ObjectCollection* root = scene.getRootCollection();
        // Reset() also puts the walk at the first object, which the listing below starts from.
        ASSERT_EQ(root->Reset(), 0) << "the case has objects";
        std::vector<Object*> objectsDrawn;
        if (c.drawn)
            objectsDrawn = c.drawn(*root);
        else
            for (Object* o = root->GetObjectPtr(); o; o = root->Next()) objectsDrawn.push_back(o);
        EXPECT_FALSE(objectsDrawn.empty()) << "the case has objects to draw";
        for (Object* o : objectsDrawn)
            for (bool lit : {true, false}) {
                const std::string type = o->getRegistrationEntry() ? o->getRegistrationEntry()->className : "?";
                if (c.only && type != c.only) continue;
                const std::string when = lit ? " with lighting and blending on" : " with lighting and blending off";
                // The view is set first and the state after it, so that the snapshot holds the
                // matrix mode and units the objects will really start with.
                lookDown();
                windowState(lit);
                const auto before = stateNow(errorName);
                // One count runs over the coarse drawings and the refining passes together, so an
                // object that draws in only some of them is still accepted.
                PrimitivesDrawn primitives;
                // Both ends of the detail are tried, as an object may take quite different paths
                // when drawn in full and when drawn at its coarsest.
                for (float detail : {1.0f, 0.0f}) {
                    root->DrawObjectLowRes(o, detail, drawnIn(&window));
                    EXPECT_EQ(differences(before, stateNow(errorName)), "") << type << " drawn at detail " << detail << when;
                    windowState(lit);
                }
                // Starts the refinement afresh, since the round with lighting on may have finished
                // it. A nonzero answer from DrawObjectHighRes ends the passes early; eight is the
                // limit for objects that would go on longer.
                o->ResetHighRes();
                for (int pass = 0; pass < 8; ++pass) {
                    const int done = root->DrawObjectHighRes(o, 2, drawnIn(&window));
                    EXPECT_EQ(differences(before, stateNow(errorName)), "") << type << " in refining pass " << pass << when;
                    windowState(lit);
                    if (done) break;
                }
                // An object that draws nothing would leave the state alone and pass for no good
                // reason. This also ends the query, which must happen before the next round begins
                // its own.
                EXPECT_GT(primitives.done(), 0u) << type << " draws";
                lookBack();
            }
    }
}

// A window with the light that the program's windows get when they are set
// up, for the light director to show.
class LitWindow : public Window3D {
public:
    // The light is put in by the constructor because these tests make their windows directly,
    // without the program's setting up.
    explicit LitWindow(const char* name) : Window3D(name) { light = new QPN_Light(nullptr); }
};

// What the window draws over and beside its objects (notes, handles,
// overlays and widgets) leaves the state as it found it too.
TEST_F(DrawingState, EveryWindowDrawingLeavesTheStateAsItFoundIt)
{
    // Here the drawings are called directly rather than through the scene, which stays empty and
    // only serves the window. As above, it is declared first so that it outlives the window.
    Scene3D scene;
    LitWindow window("stateOverlays");
    window.Reshape(0, 0, 64, 64);
    window.setScene3D(&scene);
    PictureTools::writePPM(folder.file("rose.ppm"), 16, 16, PictureTools::pattern(16, 16));
    ASSERT_TRUE(PictureTools::run("convert " + folder.file("rose.ppm") + " " + folder.file("rose.png")));
    boost::shared_ptr<TextureMap> rose = WindowOverlays::loadPicture(folder.file("rose.png"));
    // The overlay case dereferences the picture, so the test cannot go on without it. It is loaded
    // ahead of the snapshots, which keeps what loading does to the state out of the comparison.
    ASSERT_TRUE(rose);
    // The middle of lookDown()'s view.
    const kyrx::Point<double> here(25, 25, 0);
    // The functions capture this test's locals by reference, which holds because they are run
    // below, before the test returns.
    const struct {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"PointHandle", [&] {
             PointHandle handle(0x002, 0);
             for (int mode : {0, 1, 2, 3}) handle.drawIn(drawnIn(&window), here, mode, 1, 5);
         }},
        {"PlanarPointHandle", [&] {
             PlanarPointHandle handle;
             // The draw mode is a set of bits, tried in three groups. Support tools and pickable
             // ones are separate drawings, so both are called for each group.
             for (int mode : {0x1, 0x2 | 0x4 | 0x8, 0x10}) {
                 handle.setDrawMode(mode);
                 handle.drawSupportTools(drawnIn(&window), here);
                 handle.drawPickableTools(drawnIn(&window), here);
             }
         }},
        {"Notes", [&] {
             // A note added is backed up in the working folder: one of the
             // test's own, not the folder every test runs in.
             kyrx::test::TempFolder folder{"kynotes"};
             // The order matters: the inner block ends the notes while the working folder is still
             // the temporary one, then the old working folder is restored, and last the temporary
             // folder goes out of scope, when nothing works in it any more.
             const boost::filesystem::path before = boost::filesystem::current_path();
             boost::filesystem::current_path(folder.path());
             {
                 Notes notes(&window);
                 notes.Add();
                 notes.Draw(&window);
             }
             boost::filesystem::current_path(before);
         }},
        {"WindowOverlays", [&] {
             WindowOverlays::drawPicture(*rose, 0, 0, 4);
             WindowOverlays::drawCompass(*rose, rose.get(), 1, 1, 4, 30, 45);
         }},
        {"LightDirector", [&] {
             const double centre[3] = {400, 400, 0};
             LightDirector director(&window, centre);
             director.DrawIn(&window);
         }},
    };
    for (const auto& c : cases)
        for (bool lit : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (lit ? " with lighting and blending on" : " with lighting and blending off"));
            lookDown();
            windowState(lit);
            // The snapshot is taken after windowState() and just before the drawing, so anything
            // the case sets up inside its function, such as making a handle or a note, is held to
            // the same rule.
            const auto before = stateNow(errorName);
            PrimitivesDrawn primitives;
            c.draw();
            // Ends the count before the second snapshot is taken, and shows that the case really
            // drew something; otherwise an unchanged state would prove nothing.
            EXPECT_GT(primitives.done(), 0u) << "it draws";
            EXPECT_EQ(differences(before, stateNow(errorName)), "");
            lookBack();
        }
}

} // namespace
