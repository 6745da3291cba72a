// The drawing of a fish school, its Tcl words and its information page.
#include "objects/soundings/FishSchool.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/event/InputMediator.h"
#include "engine/scene/Scene3D.h"
#include "engine/texture/TextureMap.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/SmallMaths.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

void fireObjectChanged()
{
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

// A number in an output stream's default form (six significant digits).
std::string shortNumber(double v)
{
    // Rounds for display: 1234567 comes out as 1.23457e+06, so a value read back from the text may
    // differ from the one held.
    std::ostringstream s;
    s << v;
    return s.str();
}

// A cube of edge 1 round the origin.
void solidCube()
{
    static const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    glBegin(GL_QUADS);
    for (const auto& f : n) {
        glNormal3fv(f);
        // Two axes across the face, in an order that keeps it facing out.
        const int a = f[0] != 0 ? 1 : 0, b = f[2] != 0 ? 1 : 2;
        const float s = f[0] + f[1] + f[2];
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (int k = 0; k < 4; ++k) {
            const int c = s > 0 ? k : 3 - k;
            float v[3] = {f[0] * 0.5f, f[1] * 0.5f, f[2] * 0.5f};
            v[a] = corners[c][0];
            v[b] = corners[c][1];
            glVertex3fv(v);
        }
    }
    glEnd();
}

// Five slices and five stacks keep the vertex count low, as a sphere is drawn for each target.
void solidSphere(double radius)
{
    // Made at the first call and shared by all schools from then on; if GLU cannot allocate it,
    // nothing is drawn.
    static GLUquadric* quadric = gluNewQuadric();
    if (quadric) gluSphere(quadric, radius, 5, 5);
}

// The Tcl words of a school. Argument 1 is the first after the word itself, and count() leaves the
// word out.
struct FishSchoolWords {
    using W = const CommandWords&;
    // All seven numbers are parsed before the target is added, so a bad argument changes nothing.
    static int add(FishSchool& s, W w)
    {
        double v[7];
        for (int i = 0; i < 7; ++i) {
            const char* end = nullptr;
            v[i] = parseDouble(w[i + 1], &end);
            // Refuses a word with no number at its start as well as one with text after it, such
            // as "12m".
            if (end == w[i + 1] || *end) return w.error(std::string("add: not a number: ") + w[i + 1]);
        }
        s.AddFish(v[0], v[1],
                  kyrx::Point<float>(static_cast<float>(v[2]), static_cast<float>(v[3]), static_cast<float>(v[4])),
                  v[5], static_cast<float>(v[6]));
        // AddFish sends no event while the clock is paused, so the word sends its own and the new
        // target shows then too.
        fireObjectChanged();
        return TCL_OK;
    }
    // A query (no argument) or a set of a number.
    template <class T>
    static int number(W w, T& value, bool recompile, FishSchool& s)
    {
        if (w.count() == 0) return w.answer(shortNumber(value));
        // The conversion to T narrows the number for the float members; the time window stays a
        // double.
        value = static_cast<T>(w.real(1));
        // Set for values that are fixed into the display lists when these are compiled.
        if (recompile) s.listsToCompile = true;
        fireObjectChanged();
        return TCL_OK;
    }
    static int flag(W w, bool& value, bool recompile, FishSchool& s)
    {
        if (w.count() == 0) return w.answer(value ? "1" : "0");
        value = isTrue(w[1]);
        if (recompile) s.listsToCompile = true;
        fireObjectChanged();
        return TCL_OK;
    }
    static const CommandTable<FishSchool>& table()
    {
        // The two numbers after each word are the fewest and the most arguments it takes. The
        // sizes ask for a new compilation because the lists contain them. The time window does
        // not: it just selects targets, and takes effect when Idle next moves the indexes.
        static const CommandTable<FishSchool> words{
            {"add", 7, 7, "usage: add lat long x y z time value", add},
            {"timewindow", 0, 1, "Query or set time interval of displayed data.\nusage: ky timewindow [time]",
             [](FishSchool& s, W w) { return number(w, s.timeWindow, false, s); }},
            {"baseSize", 0, 1, "Query or set base size of displayed data.\nusage: ky tellObject foo baseSize [size]",
             [](FishSchool& s, W w) { return number(w, s.baseSize, true, s); }},
            {"sizeScale", 0, 1,
             "Query or set scale applied to data's size attribute.\nusage: ky tellObject foo sizeScale [scale]",
             [](FishSchool& s, W w) { return number(w, s.sizeScale, true, s); }},
            {"usePoly", 0, 1,
             "Query or set flag indicating if points or polygons are used for rendering.\n"
             "usage: ky tellObject foo usePoly [true/false]",
             [](FishSchool& s, W w) { return flag(w, s.usePoly, false, s); }},
            {"extraFormat", 0, 1,
             "Query or set extra information format.\nusage: ky tellObject foo extraFormat [color|normal]",
             [](FishSchool& s, W w) {
                 if (w.count() == 0)
                     return w.answer(s.extraFormat == 0 ? "color" : s.extraFormat == 1 ? "normal"
                                                                                       : "invalid");
                 // Any word other than "normal" selects the colour format.
                 s.extraFormat = std::string(w[1]) == "normal" ? 1 : 0;
                 fireObjectChanged();
                 return TCL_OK;
             }},
            {"lighting", 0, 1,
             "Query or set flag indicating if lighting and shading is used for rendering.\n"
             "usage: ky tellObject foo lighting [true/false]",
             [](FishSchool& s, W w) { return flag(w, s.lighting, true, s); }},
        };
        return words;
    }
};

// Initialised for the sake of the call, which hands over the table before a school need exist; the
// value itself is not read.
[[maybe_unused]] const bool tableListed = enrolWords("FishSchool", &FishSchoolWords::table);

} // namespace

// The school's own words are tried first, and what the table does not take goes on to Object.
int FishSchool::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (FishSchoolWords::table().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

void FishSchool::getHtmlInfo(std::stringstream& out, short level)
{
    const std::string id = std::to_string(GetId());
    // The path spells out the Tcl command word by word, so the part added after the id must match
    // a word of the table and its argument.
    const std::string link = "<a href=\"/command/ky/tellObject/" + id;
    out << "<h" << level << ">FishSchool</h" << level << ">";
    if (lighting)
        out << "Lighting is on, turn " << link << "/lighting/off\">off</a><br>";
    else
        out << "Lightin is off, turn " << link << "/lighting/on\">on</a><br>";
    if (usePoly)
        out << "Polygons are on, turn " << link << "/usePoly/off\">off</a><br>";
    else
        out << "Polygons are off, turn " << link << "/usePoly/on\">on</a><br>";
    // The name of the input field has to be the last part of path, as in "/timewindow/tValue" with
    // "tValue".
    auto form = [&](const char* path, const char* label, const char* name, double value) {
        out << "<form action=\"/command/ky/tellObject/" << id << path << "\">" << label
            << "<input type=\"text\" name=\"" << name << "\" value=\"" << shortNumber(value)
            << "\"/><input type=\"submit\" value=\"Modify\"/></form><br>";
    };
    form("/timewindow/tValue", "Time window:", "tValue", timeWindow);
    form("/baseSize/value", "Base size:", "value", baseSize);
    form("/sizeScale/value", "Size scale:", "value", sizeScale);
    Object::getHtmlInfo(out, level);
}

void FishSchool::releaseLists()
{
    // The lists belong to the context that was current at the first
    // polygon drawing; a school is destroyed with a context current.
    if (listBase && listsReserved) glDeleteLists(listBase, static_cast<GLsizei>(listsReserved));
    // Cleared so that a second call deletes nothing.
    listBase = 0;
    listsReserved = 0;
}

// Draws a square of edge size round the target, turned so that its face looks along the normal
// held in extra.
void FishSchool::drawSquare(const Fish& f, float size) const
{
    // The bytes are stored unsigned but mean signed parts of the normal, 127 standing for 1: a
    // stored 129 is -127, or -1.
    const float e0 = static_cast<signed char>(f.extra[0]), e1 = static_cast<signed char>(f.extra[1]),
                e2 = static_cast<signed char>(f.extra[2]);
    const float h = size / 2;
    // A byte of -128 gives -1.008, for which acos has no result, hence the limits.
    const double c = std::max(-1.0, std::min(1.0, e2 / 127.0));
    // The vertices are given in full coordinates, so the target is moved to the origin, turned
    // there and moved back. The axis (-e1, e0, 0) tips the z axis toward the normal: for (127, 0,
    // 0) the angle is 90 degrees about y, and z turns onto x. With e0 and e1 both zero there is no
    // axis, and a normal pointing down takes a half turn about x instead.
    glPushMatrix();
    glTranslatef(f.x, f.y, f.z);
    if (e0 != 0 || e1 != 0)
        glRotated(std::acos(c) * 180.0 / M_PI, -e1 / 127.0, e0 / 127.0, 0);
    else if (c < 0)
        glRotated(180.0, 1, 0, 0);
    glTranslatef(-f.x, -f.y, -f.z);
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(f.x - h, f.y + h, f.z);
    glVertex3f(f.x - h, f.y - h, f.z);
    glVertex3f(f.x + h, f.y - h, f.z);
    glVertex3f(f.x + h, f.y + h, f.z);
    glEnd();
    glPopMatrix();
}

// With ownPoint the target opens and closes its own point primitive. Without it the caller must
// already be between glBegin and glEnd, where GL accepts a vertex but no change of point size.
void FishSchool::drawTarget(const Fish& f, float size, bool ownPoint, DrawStateScope* state)
{
    // The colour table goes before extraFormat: extra is then used neither as a colour nor as a
    // normal here.
    if (colorFromClut) {
        if (boost::shared_ptr<TextureMap> texture = GetCurrentTexture()) texture->SetHeight(f.value);
    } else if (extraFormat == 0) {
        glColor3ubv(f.extra);
    } else {
        const GLbyte n[3] = {static_cast<GLbyte>(f.extra[0]), static_cast<GLbyte>(f.extra[1]),
                             static_cast<GLbyte>(f.extra[2])};
        glNormal3bv(n);
    }
    if (!usePoly) {
        if (ownPoint) {
            if (state)
                state->pointSize(size);
            else
                glPointSize(size);
            glBegin(GL_POINTS);
            glVertex3f(f.x, f.y, f.z);
            glEnd();
        } else {
            glVertex3f(f.x, f.y, f.z);
        }
    } else if (extraFormat == 1) {
        drawSquare(f, size);
    } else {
        glPushMatrix();
        glTranslatef(f.x, f.y, f.z);
        // The size is the radius of the sphere, whereas drawSquare takes it as the edge.
        solidSphere(size);
        glPopMatrix();
    }
}

// Sets up the state, brings the display lists up to date when polygons are on, then draws the
// window that Idle has set. Before the first Idle both indexes are zero and no targets are drawn.
void FishSchool::DrawLowRes(float detail, const DrawContext& context)
{
    DrawStateScope state(context);
    // The targets' colours, normals and heights in the colour table.
    state.keepCurrent();
    if (!lighting) state.disable(GL_LIGHTING);
    solidCube();
    state.pointSize(1);
    state.lightModelTwoSide(true);
    state.disable(GL_COLOR_MATERIAL);
    const GLfloat black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    // With two-sided lighting the back of a square gets the black material, so it looks darker
    // than the white front.
    for (GLenum part : {GL_AMBIENT, GL_DIFFUSE}) {
        state.material(GL_BACK, part, black);
        state.material(GL_FRONT, part, white);
    }
    if (colorFromClut) {
        glColor3f(1, 1, 1);
        EnableTexture(3);
    } else if (extraFormat == 1) {
        EnableTexture(0);
    }
    // With a base size of 1 and a scale of 0.01, a target of value 200 gets size 3. The
    // compilation below uses the same formula, and the two must stay alike.
    auto sizeOf = [this](const Fish& f) { return sizeScale != 0 ? baseSize + sizeScale * f.value : baseSize; };
    if (!usePoly) {
        state.pointSize(baseSize);
    } else {
        // The reservation is tried once, whatever comes of it. If listBase stays zero, the loop at
        // the end draws the targets directly.
        if (listsToMake) {
            const GLsizei n = static_cast<GLsizei>(fish.size());
            listBase = n > 0 ? glGenLists(n) : 0;
            if (listBase) {
                listsReserved = static_cast<std::uint32_t>(n);
                listIds.resize(fish.size());
                for (std::uint32_t i = 0; i < listsReserved; ++i) listIds[i] = listBase + i;
            }
            listsToMake = false;
        }
        // Compiled just while polygons are on, so a changed size waits here until they are.
        // Targets beyond the reserved lists are left out.
        if (listsToCompile && listBase) {
            for (std::uint32_t i = 0; i < listsReserved && i < fish.size(); ++i) {
                glNewList(listBase + i, GL_COMPILE);
                drawTarget(fish[i], baseSize + sizeScale * fish[i].value, true, nullptr);
                glEndList();
            }
            listsToCompile = false;
        }
    }
    // Holds the index within the list, should targets have gone since Idle last ran.
    const std::uint32_t last = std::min<std::uint32_t>(lastIndex, static_cast<std::uint32_t>(fish.size()));
    std::uint32_t from = firstIndex;
    if (usePoly && listBase && detail < 0.5f && from < last) {
        // Targets that came after the lists were reserved are drawn directly.
        const std::uint32_t listed = std::min(last, listsReserved);
        // With 100 lists and a window from 90 up to 120, the lists draw 90 to 99 and the loop
        // below goes on from 100.
        if (from < listed) {
            glCallLists(static_cast<GLsizei>(listed - from), GL_UNSIGNED_INT, listIds.data() + from);
            from = listed;
        }
    }
    // Points of one size can share a single glBegin and glEnd, which saves calls. Once sizeScale
    // makes sizes differ each point needs its own pair.
    const bool onePrimitive = !usePoly && sizeScale == 0;
    if (onePrimitive && from < last) glBegin(GL_POINTS);
    for (std::uint32_t i = from; i < last; ++i) drawTarget(fish[i], sizeOf(fish[i]), !onePrimitive, &state);
    if (onePrimitive && from < last) glEnd();
    // The same condition as for the two EnableTexture calls above; they have to change together.
    if (colorFromClut || extraFormat == 1) DisableTexture();
}
