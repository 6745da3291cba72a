// The guard a drawing changes the OpenGL state through: what it changed is
// back as it was when it ends, what it did not change is left alone, and
// guards inside guards put back their own changes.
#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawState.h"
#include "engine/draw/DrawStateScope.h"

#include "kyrx/testsupport/GLTest.h"

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Reads up to four integers of a state into one string, separated by single spaces. The buffer
// holds four because glGetIntegerv writes as many values as the state has, whatever n is, so n
// must not exceed 4 and a state with more values, such as a matrix, must not be read here.
std::string ints(GLenum name, int n = 1)
{
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(name, v);
    std::ostringstream out;
    for (int i = 0; i < n; ++i) out << (i ? " " : "") << v[i];
    return out.str();
}

// The stream prints floats with its default six significant digits and no trailing zeros, so a
// width of 3 reads as "3", which the tests compare with directly. Differences beyond the sixth
// digit do not show.
std::string floats(GLenum name, int n = 1)
{
    GLfloat v[4] = {0, 0, 0, 0};
    glGetFloatv(name, v);
    std::ostringstream out;
    for (int i = 0; i < n; ++i) out << (i ? " " : "") << v[i];
    return out.str();
}

std::string enabled(GLenum mode) { return glIsEnabled(mode) ? "on" : "off"; }

// The texture environment belongs to a texture unit, so the answer is for whichever unit is active
// at the call.
std::string environment(GLenum parameter)
{
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, parameter, &value);
    return std::to_string(value);
}

// Joins the generation mode and the object plane in one string, so that losing either one shows.
// The item for GL_S starts as "9216: 1 0 0 0" (eye linear) and is changed to "9217: 0 0 0.25 0.5"
// (object linear).
std::string generated(GLenum coordinate)
{
    GLint mode = 0;
    GLfloat plane[4] = {0, 0, 0, 0};
    glGetTexGeniv(coordinate, GL_TEXTURE_GEN_MODE, &mode);
    glGetTexGenfv(coordinate, GL_OBJECT_PLANE, plane);
    std::ostringstream out;
    out << mode << ":";
    for (GLfloat p : plane) out << " " << p;
    return out.str();
}

// The texture matrix of the active unit and the depth of its stack, and
// the matrix mode.
std::string textureMatrix()
{
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    std::ostringstream out;
    for (GLfloat v : m) out << v << " ";
    // The depth shows a push without its pop even where the two matrices are equal, and the mode
    // shows a guard that leaves GL_TEXTURE selected.
    out << "depth " << ints(GL_TEXTURE_STACK_DEPTH) << " mode " << ints(GL_MATRIX_MODE);
    return out.str();
}

// One thing the guard changes: how to read it, a value to start from (set
// straight through OpenGL) and the change made through the guard.
struct Item {
    const char* name;
    // Must give the same text for the same state, since the tests compare these strings before,
    // during and after a guard.
    std::function<std::string()> read;
    // Has to differ from what the change sets. A guard counts no change for a value already in
    // force, so an equal start would fail the tests.
    std::function<void()> start;
    // Must count as exactly one change in the DrawState, even where it sets several OpenGL values
    // at once.
    std::function<void(DrawStateScope&)> change;
};

// The rows serve three purposes: their starts set up and clean up each test, their reads make up
// the snapshot in all(), and their changes are tried one by one. A row added here is thereby also
// checked for being left alone by the changes of the others. Rows about textures act on the active
// unit.
const Item items[] = {
    {"lighting", [] { return enabled(GL_LIGHTING); }, [] { glEnable(GL_LIGHTING); },
     [](DrawStateScope& s) { s.disable(GL_LIGHTING); }},
    {"2-D texture", [] { return enabled(GL_TEXTURE_2D); }, [] { glDisable(GL_TEXTURE_2D); },
     [](DrawStateScope& s) { s.enable(GL_TEXTURE_2D); }},
    {"blend function", [] { return ints(GL_BLEND_SRC_RGB) + " " + ints(GL_BLEND_DST_RGB) + " " + ints(GL_BLEND_SRC_ALPHA) + " " + ints(GL_BLEND_DST_ALPHA); },
     [] { glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO); },
     [](DrawStateScope& s) { s.blendFunc(GL_ONE, GL_ONE); }},
    {"line width", [] { return floats(GL_LINE_WIDTH); }, [] { glLineWidth(3); },
     [](DrawStateScope& s) { s.lineWidth(1); }},
    {"point size", [] { return floats(GL_POINT_SIZE); }, [] { glPointSize(7); },
     [](DrawStateScope& s) { s.pointSize(2); }},
    {"polygon mode", [] { return ints(GL_POLYGON_MODE, 2); },
     [] { glPolygonMode(GL_FRONT, GL_FILL); glPolygonMode(GL_BACK, GL_POINT); },
     [](DrawStateScope& s) { s.polygonMode(GL_FRONT_AND_BACK, GL_LINE); }},
    {"colour material", [] { return ints(GL_COLOR_MATERIAL_FACE) + " " + ints(GL_COLOR_MATERIAL_PARAMETER); },
     [] { glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE); },
     [](DrawStateScope& s) { s.colorMaterial(GL_FRONT, GL_EMISSION); }},
    {"depth mask", [] { return ints(GL_DEPTH_WRITEMASK); }, [] { glDepthMask(GL_TRUE); },
     [](DrawStateScope& s) { s.depthMask(false); }},
    {"depth function", [] { return ints(GL_DEPTH_FUNC); }, [] { glDepthFunc(GL_LESS); },
     [](DrawStateScope& s) { s.depthFunc(GL_LEQUAL); }},
    {"alpha function", [] { return ints(GL_ALPHA_TEST_FUNC) + " " + floats(GL_ALPHA_TEST_REF); },
     [] { glAlphaFunc(GL_ALWAYS, 0); }, [](DrawStateScope& s) { s.alphaFunc(GL_GREATER, 0.5f); }},
    {"shade model", [] { return ints(GL_SHADE_MODEL); }, [] { glShadeModel(GL_SMOOTH); },
     [](DrawStateScope& s) { s.shadeModel(GL_FLAT); }},
    {"line stipple", [] { return ints(GL_LINE_STIPPLE_REPEAT) + " " + ints(GL_LINE_STIPPLE_PATTERN); },
     [] { glLineStipple(1, 0xffff); }, [](DrawStateScope& s) { s.lineStipple(2, 0x00ff); }},
    {"polygon offset", [] { return floats(GL_POLYGON_OFFSET_FACTOR) + " " + floats(GL_POLYGON_OFFSET_UNITS); },
     [] { glPolygonOffset(0, 0); }, [](DrawStateScope& s) { s.polygonOffset(1, 2); }},
    {"cull face", [] { return ints(GL_CULL_FACE_MODE); }, [] { glCullFace(GL_BACK); },
     [](DrawStateScope& s) { s.cullFace(GL_FRONT); }},
    {"texture bound", [] { return ints(GL_TEXTURE_BINDING_2D); }, [] { glBindTexture(GL_TEXTURE_2D, 0); },
     [](DrawStateScope& s) {
         // The name is made on first use, when a context is current, and kept for later calls.
         // glGenTextures does not hand out 0, so the binding differs from the start value 0.
         static GLuint texture = 0;
         if (!texture) glGenTextures(1, &texture);
         s.bindTexture(GL_TEXTURE_2D, texture);
     }},
    {"texture environment", [] {
         GLint mode = 0;
         glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
         return std::to_string(mode);
     },
     [] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); },
     [](DrawStateScope& s) { s.textureEnvMode(GL_REPLACE); }},
    {"emission", [] {
         // Only the front face is read, and it is the face the guard changes. std::to_string
         // prints six decimals, so the text goes from "0.500000 0.250000 0.000000 1.000000" to
         // four zeros.
         GLfloat v[4] = {0, 0, 0, 0};
         glGetMaterialfv(GL_FRONT, GL_EMISSION, v);
         return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " + std::to_string(v[3]);
     },
     [] {
         const GLfloat glow[4] = {0.5f, 0.25f, 0, 1};
         glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, glow);
     },
     [](DrawStateScope& s) {
         const GLfloat black[4] = {0, 0, 0, 0};
         s.material(GL_FRONT, GL_EMISSION, black);
     }},
    {"colour", [] { return floats(GL_CURRENT_COLOR, 4); }, [] { glColor4f(0.75f, 0.5f, 0.25f, 1); },
     [](DrawStateScope& s) { s.colour(0, 1, 0); }},
    {"two-sided lighting", [] { return ints(GL_LIGHT_MODEL_TWO_SIDE); },
     [] { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE); }, [](DrawStateScope& s) { s.lightModelTwoSide(true); }},
    {"colour mask", [] { return ints(GL_COLOR_WRITEMASK, 4); }, [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); },
     [](DrawStateScope& s) { s.colorMask(false, false, false, true); }},
    {"normal", [] { return floats(GL_CURRENT_NORMAL, 3); }, [] { glNormal3f(0, 0, 1); },
     [](DrawStateScope& s) { s.normal(0.6f, 0.8f, 0); }},
    {"texture combiner", [] { return environment(GL_COMBINE_RGB); },
     [] { glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE); },
     [](DrawStateScope& s) { s.textureEnv(GL_COMBINE_RGB, GL_ADD); }},
    {"coordinates generated", [] { return generated(GL_S); },
     [] {
         // Mode and plane both differ from what the guard sets, so one counted change has to bring
         // back two values.
         const GLfloat plane[4] = {1, 0, 0, 0};
         glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
         glTexGenfv(GL_S, GL_OBJECT_PLANE, plane);
     },
     [](DrawStateScope& s) {
         const GLdouble plane[4] = {0, 0, 0.25, 0.5};
         s.textureGen(GL_S, GL_OBJECT_LINEAR, plane);
     }},
    {"texture matrix", textureMatrix,
     [] {
         // The mode goes back to GL_MODELVIEW because textureMatrix() puts the matrix mode in its
         // text. The push made by the guard then shows twice: as a scaled matrix and as a stack
         // one deeper.
         glMatrixMode(GL_TEXTURE);
         glLoadIdentity();
         glMatrixMode(GL_MODELVIEW);
     },
     [](DrawStateScope& s) { s.pushTextureMatrix([] { glScalef(2, 3, 1); }); }},
    {"active texture unit", [] { return ints(GL_ACTIVE_TEXTURE); }, [] { glActiveTexture(GL_TEXTURE0); },
     [](DrawStateScope& s) { s.activeTexture(GL_TEXTURE1); }},
};

// Puts the table's items at their start values before and after each test, so a test can rely on
// them, such as a line width of 3, without setting them. GoogleTest builds a new fixture for each
// test, so the DrawState starts with no changes counted.
class DrawStateScopeTest : public kyrx::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        for (const Item& i : items) i.start();
    }
    void TearDown() override
    {
        // This covers only what has a row in the table. Blending, the alpha test and the colour
        // material mode have none, so the tests that switch them on switch them off again
        // themselves. The base class is torn down last, after these OpenGL calls.
        for (const Item& i : items) i.start();
        GLTest::TearDown();
    }
    // Every item's value, by name.
    static std::string all()
    {
        // One snapshot as text, so that a failed comparison prints the item by name. The current
        // texture coordinate and the 1-D texture binding are not in it; tests about those read
        // them separately.
        std::string out;
        for (const Item& i : items) out += std::string(i.name) + "=" + i.read() + "\n";
        return out;
    }
    // Counts the changes not yet put back by the guards opened on it, summed over nested guards.
    DrawState state;
};

TEST_F(DrawStateScopeTest, WhatTheGuardChangedIsBackAndNothingElseIsTouched)
{
    for (const Item& i : items) {
        SCOPED_TRACE(i.name);
        // The snapshot is taken before the guard opens and compared after the inner block has
        // ended it, so a side effect on another item shows as well as a value not put back.
        const std::string before = all();
        const std::string value = i.read();
        {
            DrawStateScope scope(state);
            i.change(scope);
            EXPECT_NE(i.read(), value) << "the guard changes it";
            // One item is one change however many values it holds: the polygon mode goes from fill
            // in front and points behind to lines on both faces, and still counts 1.
            EXPECT_EQ(state.changes(), 1u);
        }
        EXPECT_EQ(all(), before) << "back as it was, and nothing else changed";
        EXPECT_EQ(state.changes(), 0u);
    }
}

TEST_F(DrawStateScopeTest, AChangeToTheValueInForceIsNoChange)
{
    // Both values are set before the guard opens and straight through OpenGL, so a count of 0
    // means the guard compared its request with the value really in force.
    glDisable(GL_LIGHTING);
    glLineWidth(2);
    DrawStateScope scope(state);
    scope.disable(GL_LIGHTING);
    scope.lineWidth(2);
    EXPECT_EQ(state.changes(), 0u) << "nothing to put back";
    // What the drawing changes itself is its own: the guard does not put
    // it back.
    glEnable(GL_BLEND);
    // Restores before the guard's own end, so the effect can be checked while it still exists.
    scope.restore();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
}

TEST_F(DrawStateScopeTest, AKeptModeComesBackWhateverTheDrawingDidWithIt)
{
    // A helper switching modes itself (a texture's enable) within a guard
    // that keeps them.
    glDisable(GL_BLEND);
    // The two modes start opposite, so one is kept while off and the other while on.
    glEnable(GL_ALPHA_TEST);
    {
        DrawStateScope scope(state);
        // Unlike enable and disable, keep counts a change at once though it alters nothing,
        // because the drawing may switch the mode later without telling the guard. The second keep
        // of GL_BLEND adds nothing: three calls, two changes.
        scope.keep(GL_BLEND);
        scope.keep(GL_ALPHA_TEST);
        scope.keep(GL_BLEND);
        EXPECT_EQ(state.changes(), 2u);
        glEnable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
    }
    EXPECT_EQ(enabled(GL_BLEND), "off");
    EXPECT_EQ(enabled(GL_ALPHA_TEST), "on");
    glDisable(GL_ALPHA_TEST);
}

// What a drawing sets straight through OpenGL, vertex by vertex or in a
// helper of its own, comes back when the guard keeps it.
TEST_F(DrawStateScopeTest, AKeptValueComesBackWhateverTheDrawingSets)
{
    // Static, so the lambdas below can use the names without capturing them. Two are needed
    // because a texture takes its target when first bound: the first becomes 1-D and the second
    // 2-D, and neither could then be bound to the other target.
    static GLuint textures[2] = {0, 0};
    if (!textures[0]) glGenTextures(2, textures);
    const struct {
        const char* name;
        std::function<std::string()> read;
        // Runs twice in the same guard, and the second run must count nothing new.
        std::function<void(DrawStateScope&)> keep;
        std::function<void()> draw;
    } kept[] = {
        {"normal", [] { return floats(GL_CURRENT_NORMAL, 3); }, [](DrawStateScope& s) { s.keepNormal(); },
         [] {
             // The current normal after glEnd is the last one given, (0, 1, 0), which differs from
             // the starting (0, 0, 1). The third vertex gives no normal and so uses the second.
             glBegin(GL_TRIANGLES);
             glNormal3f(1, 0, 0);
             glVertex3f(0, 0, 0);
             glNormal3f(0, 1, 0);
             glVertex3f(1, 0, 0);
             glVertex3f(0, 1, 0);
             glEnd();
         }},
        {"normal set, then given per vertex", [] { return floats(GL_CURRENT_NORMAL, 3); },
         [](DrawStateScope& s) { s.normal(0, 1, 0); }, [] { glNormal3f(1, 0, 0); }},
        {"texture coordinate", [] { return floats(GL_CURRENT_TEXTURE_COORDS, 4); },
         [](DrawStateScope& s) { s.keep(DrawState::Item::TextureCoordinate); }, [] { glTexCoord2f(0.5f, 0.25f); }},
        {"colour, normal and texture coordinate",
         [] { return floats(GL_CURRENT_COLOR, 4) + " " + floats(GL_CURRENT_NORMAL, 3) + " " + floats(GL_CURRENT_TEXTURE_COORDS, 4); },
         [](DrawStateScope& s) { s.keepCurrent(); },
         [] {
             glBegin(GL_POINTS);
             glColor3f(0, 0, 1);
             glNormal3f(1, 0, 0);
             // One coordinate fills in the rest, so the current texture coordinate becomes (0.5,
             // 0, 0, 1).
             glTexCoord1f(0.5f);
             glVertex3f(0, 0, 0);
             glEnd();
         }},
        {"point size", [] { return floats(GL_POINT_SIZE); }, [](DrawStateScope& s) { s.keep(DrawState::Item::PointSize); },
         [] { glPointSize(9); }},
        {"polygon mode", [] { return ints(GL_POLYGON_MODE, 2); },
         [](DrawStateScope& s) { s.keep(DrawState::Item::PolygonMode); }, [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }},
        {"shade model", [] { return ints(GL_SHADE_MODEL); }, [](DrawStateScope& s) { s.keep(DrawState::Item::ShadeModel); },
         [] { glShadeModel(GL_FLAT); }},
        {"1-D texture bound", [] { return ints(GL_TEXTURE_BINDING_1D); },
         [](DrawStateScope& s) { s.keepTexture(GL_TEXTURE_1D); }, [] { glBindTexture(GL_TEXTURE_1D, textures[0]); }},
        {"2-D texture bound", [] { return ints(GL_TEXTURE_BINDING_2D); },
         [](DrawStateScope& s) { s.keepTexture(GL_TEXTURE_2D); }, [] { glBindTexture(GL_TEXTURE_2D, textures[1]); }},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(k.name);
        const std::string before = all();
        const std::string value = k.read();
        {
            DrawStateScope scope(state);
            k.keep(scope);
            // The number is remembered instead of fixed, because a row may keep more than one
            // value, as the one with colour, normal and texture coordinate does.
            const std::size_t changes = state.changes();
            EXPECT_GT(changes, 0u);
            k.keep(scope);
            EXPECT_EQ(state.changes(), changes) << "kept once";
            k.draw();
            EXPECT_NE(k.read(), value) << "the drawing changes it";
        }
        // Read on its own as well, since the snapshot compared next lacks the texture coordinate
        // and the 1-D binding.
        EXPECT_EQ(k.read(), value);
        EXPECT_EQ(all(), before) << "and nothing else changed";
    }
}

TEST_F(DrawStateScopeTest, AnItemChangedTwiceComesBackToItsFirstValue)
{
    glLineWidth(3);
    {
        DrawStateScope scope(state);
        scope.lineWidth(1);
        scope.lineWidth(5);
        EXPECT_EQ(floats(GL_LINE_WIDTH), "5");
        // Only the first change saves a value: the width goes 3, 1, 5, the count stays 1, and the
        // end brings back 3, not 1.
        EXPECT_EQ(state.changes(), 1u);
    }
    EXPECT_EQ(floats(GL_LINE_WIDTH), "3");
}

TEST_F(DrawStateScopeTest, NestedGuardsPutBackTheirOwnChanges)
{
    glEnable(GL_LIGHTING);
    glLineWidth(3);
    glDepthFunc(GL_LESS);
    {
        DrawStateScope outer(state);
        outer.disable(GL_LIGHTING);
        outer.lineWidth(2);
        {
            DrawStateScope inner(state);
            // The inner guard finds a width of 2 and so returns to 2; the 3 is for the outer guard
            // to put back.
            inner.lineWidth(4);
            inner.depthFunc(GL_ALWAYS);
            inner.enable(GL_LIGHTING);
            // Two changes of the outer guard and three of the inner. Line width and lighting count
            // once for each guard, as each has its own value to return to.
            EXPECT_EQ(state.changes(), 5u);
        }
        EXPECT_EQ(enabled(GL_LIGHTING), "off") << "as the outer guard set it";
        EXPECT_EQ(floats(GL_LINE_WIDTH), "2");
        EXPECT_EQ(ints(GL_DEPTH_FUNC), std::to_string(GL_LESS));
        EXPECT_EQ(state.changes(), 2u);
    }
    EXPECT_EQ(enabled(GL_LIGHTING), "on");
    EXPECT_EQ(floats(GL_LINE_WIDTH), "3");
    EXPECT_EQ(state.changes(), 0u);
}

// While colours are tracked, the colour put back is the material again,
// whatever colours the drawing set in between.
TEST_F(DrawStateScopeTest, TheKeptColourIsTheTrackedMaterialAgain)
{
    // The order matters. With tracking off, glColor4f leaves the material alone; enabling it
    // afterwards makes the material take the current colour. Choosing face and parameter before
    // enabling keeps other material values from being overwritten.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glDisable(GL_COLOR_MATERIAL);
    glColor4f(0.75f, 0.5f, 0.25f, 1);
    glEnable(GL_COLOR_MATERIAL);
    {
        DrawStateScope scope(state);
        scope.keepColour();
        glColor4f(1, 0, 0, 1);
        // The current colour belongs to the GL_CURRENT_BIT group, but the material does not. The
        // pop therefore brings back red as the current colour without itself restoring the
        // material.
        glPushAttrib(GL_CURRENT_BIT);
        glColor4f(0, 0, 1, 1);
        glPopAttrib();
    }
    GLfloat diffuse[4];
    // The current colour and the material are checked separately, because the first can be right
    // while the second still holds a colour from the drawing.
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_EQ(floats(GL_CURRENT_COLOR, 4), "0.75 0.5 0.25 1");
    EXPECT_FLOAT_EQ(diffuse[0], 0.75f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(diffuse[2], 0.25f);
    glDisable(GL_COLOR_MATERIAL);
}

// What each texture unit has of its own is changed on the active unit and
// comes back on that unit, whichever is active when the guard ends.
TEST_F(DrawStateScopeTest, WhatATextureUnitHasOfItsOwnComesBackOnThatUnit)
{
    static GLuint texture = 0;
    if (!texture) glGenTextures(1, &texture);
    // Each unit's mode, texture, environment, coordinates and matrix.
    auto unit = [](GLenum u) {
        // Selects the unit straight through OpenGL, unknown to the guard, and ends with unit 0
        // active. It should be called only where unit 0 is meant to be active.
        glActiveTexture(u);
        const std::string own = enabled(GL_TEXTURE_2D) + " " + enabled(GL_TEXTURE_GEN_T) + " " +
            ints(GL_TEXTURE_BINDING_2D) + " " + environment(GL_TEXTURE_ENV_MODE) + " " + generated(GL_T) + " " +
            textureMatrix();
        glActiveTexture(GL_TEXTURE0);
        return own;
    };
    const std::string before = all();
    const std::string first = unit(GL_TEXTURE0), second = unit(GL_TEXTURE1);
    {
        DrawStateScope scope(state);
        // From here the guard's calls act on unit 1. The move itself is a change too, to be undone
        // at the end.
        scope.activeTexture(GL_TEXTURE1);
        scope.enable(GL_TEXTURE_2D);
        scope.enable(GL_TEXTURE_GEN_T);
        scope.bindTexture(GL_TEXTURE_2D, texture);
        scope.textureEnvMode(GL_REPLACE);
        const GLdouble plane[4] = {0, 0.5, 0, 0};
        scope.textureGen(GL_T, GL_OBJECT_LINEAR, plane);
        scope.pushTextureMatrix([] { glTranslatef(0.5f, 0, 0); });
        // Goes back to unit 0 through the guard before unit() is used, so that the switching done
        // there leaves the unit the guard last set.
        scope.activeTexture(GL_TEXTURE0);
        EXPECT_EQ(unit(GL_TEXTURE0), first) << "the first unit untouched";
        EXPECT_NE(unit(GL_TEXTURE1), second);
        // The drawing leaves another unit active: the first unit's values
        // are still put back on it.
        glActiveTexture(GL_TEXTURE2);
    }
    // Has to come before the calls of unit() below, which make unit 0 active themselves and would
    // hide a wrong unit left by the guard.
    EXPECT_EQ(ints(GL_ACTIVE_TEXTURE), std::to_string(GL_TEXTURE0)) << "active as before the guard changed it";
    EXPECT_EQ(unit(GL_TEXTURE1), second);
    EXPECT_EQ(unit(GL_TEXTURE0), first);
    EXPECT_EQ(all(), before);
}

// A helper without a context (a texture enabled over an object's
// geometry) changes the state of the innermost guard open; a guard held
// past the state it was opened on changes nothing more.
TEST_F(DrawStateScopeTest, TheCurrentStateIsThatOfTheInnermostGuard)
{
    // With no guard open, the current state is the very object unattached() returns; addresses are
    // compared, not contents.
    EXPECT_EQ(&DrawState::current(), &DrawState::unattached());
    DrawState other;
    // An optional lets the test open and end this guard at chosen points, independent of the
    // blocks around it.
    std::optional<DrawStateScope> held;
    {
        DrawStateScope outer(state);
        EXPECT_EQ(&DrawState::current(), &state);
        {
            DrawStateScope inner(other);
            EXPECT_EQ(&DrawState::current(), &other);
        }
        EXPECT_EQ(&DrawState::current(), &state);
        // Opened on whatever is current, as a helper without a context does, so its change is
        // counted in the outer guard's state.
        held.emplace(DrawState::current());
        held->lineWidth(5);
        EXPECT_EQ(state.changes(), 1u);
        // Held past its function, the guard ends first.
        held.reset();
        EXPECT_EQ(floats(GL_LINE_WIDTH), "3");
    }
    EXPECT_EQ(&DrawState::current(), &DrawState::unattached());
    {
        // Allocated on its own so that the state can end while a guard opened on it still exists.
        auto window = std::make_unique<DrawState>();
        held.emplace(*window);
        held->lineWidth(5);
        window.reset();
        EXPECT_EQ(&DrawState::current(), &DrawState::unattached()) << "a guard of an ended state is no one's";
        // The call still reaches OpenGL, but there is no state left to save a value in. The width
        // goes 3, 5, 6 and stays 6 when the guard ends.
        held->lineWidth(6);
        held.reset();
        EXPECT_EQ(floats(GL_LINE_WIDTH), "6") << "nothing put back";
    }
    glLineWidth(3);
}

// A drawing's guard works on the state of the frame its context refers to;
// a context that refers to none works on a state of its own.
TEST_F(DrawStateScopeTest, AGuardTakesTheStateTheContextRefersTo)
{
    DrawContext context;
    // The context is given the address, so a guard built from the context counts its changes in
    // the fixture's own state, as the check inside the block shows.
    context.setState(&state);
    glEnable(GL_LIGHTING);
    {
        DrawStateScope scope(context);
        scope.disable(GL_LIGHTING);
        EXPECT_EQ(state.changes(), 1u);
    }
    EXPECT_EQ(enabled(GL_LIGHTING), "on");
    DrawContext none;
    // Without setState the context answers with the same shared object that current() gives when
    // no guard is open.
    EXPECT_EQ(&none.state(), &DrawState::unattached());
}

} // namespace
