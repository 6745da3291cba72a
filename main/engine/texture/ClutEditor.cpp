/*
 * Shows a colour table in a Togl window, either as an editor with zoom, sliders and swatches or as
 * a key with labelled ticks, and changes it by mouse, keys and Tcl subcommands. Edits act on the
 * nodes of the shared table, and most then run Clut::Build with the main window's context current,
 * because a build uploads to whichever context is current. The selected node is a bare pointer
 * into the table, so changes that may free it are followed by a new selection. Display, Mouse and
 * Motion share one layout in fractions of the window size.
 */
#include "engine/texture/ClutEditor.h"

#include "engine/event/InputInfo.h"
#include "engine/model/ObjectCollection.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneTextures.h"
#include "engine/texture/Clut.h"
#include "engine/window/MainWindow.h"
#include "utilities/CLocale.h"
#include "utilities/ProgramInterp.h"

#include <GL/glew.h>

#include <GL/freeglut.h>
#include <togl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// 7 has no case of its own in labelFont and gives the 12-point Helvetica.
long ClutEditor::displayFont = 7;
// Shared by all editors, so the subcommand words are registered once.
bool ClutEditor::clutToglInitialized = false;

namespace {

// Init registers these words and SubCommand recognises them. A word added here also needs a branch
// there, or it answers TCL_OK and does nothing.
const char* const editorSubcommands[] = {"inittexture", "loadtexture", "savetexture", "deletetexture",
                                         "defaulttexture", "usedeftexture", "usecustomtexture", "displaytexture",
                                         "editclut", "addclutelement", "setclutelement", "deleteclutelement",
                                         "modifyclutextents", "createclutrange", "clearclut", "keydisplay",
                                         "clutelement"};

float number(const char* text) { return static_cast<float>(parseDouble(text)); }
int integer(const char* text) { return static_cast<int>(parseLong(text)); }

// Replaces the interpreter's result, where appendResult adds to it; both do nothing without an
// interpreter.
void answerWith(Tcl_Interp* interp, const std::string& text)
{
    if (interp)
        Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size())));
}

void appendResult(Tcl_Interp* interp, const std::string& text)
{
    if (interp)
        Tcl_AppendResult(interp, text.c_str(), (char*)nullptr);
}

// The bitmap font of a font number as GLUT numbers its fonts (2 to 8);
// other numbers give the 12-point Helvetica.
void* labelFont()
{
    switch (ClutEditor::displayFont) {
    case 2:
        return GLUT_BITMAP_9_BY_15;
    case 3:
        return GLUT_BITMAP_8_BY_13;
    case 4:
        return GLUT_BITMAP_TIMES_ROMAN_10;
    case 5:
        return GLUT_BITMAP_TIMES_ROMAN_24;
    case 6:
        return GLUT_BITMAP_HELVETICA_10;
    case 8:
        return GLUT_BITMAP_HELVETICA_18;
    default:
        return GLUT_BITMAP_HELVETICA_12;
    }
}

void quad(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// Leaves white as the current colour, so a caller must set its own again before it fills anything.
void outline(float x0, float y0, float x1, float y1)
{
    glColor3ub(255, 255, 255);
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

void line(float x0, float y0, float x1, float y1)
{
    glBegin(GL_LINES);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glEnd();
}

// GL_TRIANGLES fills the shape and GL_LINE_LOOP draws just its edge.
void triangle(GLenum mode, float x0, float y0, float x1, float y1, float x2, float y2)
{
    glBegin(mode);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

} // namespace

ClutEditor::ClutEditor(const std::string& name, Tcl_Interp*, boost::shared_ptr<Clut> table, bool key)
    : ToglWindow(name), zoomLow(0), zoomHigh(0), clutMin(0), clutMax(0), clutRange(0), current(nullptr),
      clut(table), keyMin(0), keyMax(0), keyStep(10), editUpper(0), midtics(4), stepPhase(0), bgGrey(0), fgGrey(1),
      align(true), units(0), keyBuffer(60), currentValue(0), currentDelta(-1), targetTogl(nullptr), scene(nullptr),
      zoomAnchorRow(0), zoomDragRow(0), draggingZoom(0), draggingRed(0), draggingGreen(0), draggingBlue(0),
      draggingHueSat(0), draggingValue(0), storedColor{0, 0, 0}, hsv{-1, 0, 0}, keyMode(key)
{
    // Without a table the editor makes its own, so clut is not null from here on; SetClut keeps
    // that by ignoring a null table.
    if (!clut) {
        clut.reset(new Clut());
        clut->Init();
    }
    refreshExtent();
    // The zoom starts on the middle fifth of the range: for -6000 to 9000 that is 0 to 3000.
    zoomLow = clutMin + 0.4f * clutRange;
    zoomHigh = clutMax - 0.4f * clutRange;
    select(clut->GetNodePtr(0));
    // The interface makes the view, which binds this (pending) window.
    Tcl_Eval(keyMode ? "colorkey .key" : "cluteditor .cluted");
    // Without a view the window must not take the next one made.
    if (creatingWindow == this)
        creatingWindow = nullptr;
}

ClutEditor::~ClutEditor()
{
    if (MainWindow* main = dynamic_cast<MainWindow*>(mainWindow))
        main->forgetEditor(this);
}

int ClutEditor::Init(int argc, char** argv)
{
    ToglWindow::Init(argc, argv);
    if (!clutToglInitialized) {
        for (const char* word : editorSubcommands)
            registerSubCommand(word);
        clutToglInitialized = true;
    }
    return 0;
}

// The drawing and mouse code reads these copies, not the table, so they must be taken again after
// the extents change. Display may also overwrite them with the key's own range.
void ClutEditor::refreshExtent()
{
    clutMin = clut->GetMinheight();
    clutMax = clut->GetMaxheight();
    clutRange = clut->GetHeightRange();
}

void ClutEditor::select(clutnode* node)
{
    current = node;
    if (!node)
        return;
    currentValue = static_cast<float>(node->value);
    // -1 marks the first node, which has nothing below it; values in the list rise strictly, so a
    // real distance is not negative. Nodes 0 and 50 give 50 for the second.
    currentDelta = node->prev ? static_cast<float>(node->value - node->prev->value) : -1.0f;
    GetHSV(node->color, hsv[0], hsv[1], hsv[2]);
}

// Called after changes to the table. A node that is still there is selected again all the same,
// because its value, its distance to the node below or its colour may have changed.
void ClutEditor::keepSelection()
{
    // A change of the table may have freed the selected node.
    if (!current || clut->GetIndexOf(current) < 0)
        select(clut->GetNodePtrAtIndex(0));
    else
        select(current);
}

void ClutEditor::resetKeyRange()
{
    keyMin = clut->GetMinheight();
    keyMax = clut->GetMaxheight();
    keyStep = 10;
    const float range = keyMax - keyMin;
    // Divides the step by 10 until it fits: a range of 3 gives 1, and 0.5 gives 0.1. Without the
    // test a range of 0 would shrink the step to 0.
    if (range > 0)
        while (keyStep > range)
            keyStep /= 10;
    stepPhase = 0;
}

void ClutEditor::setLabel(const std::string& widget, const std::string& text)
{
    Tcl_Interp* in = widgetInterp();
    if (!in)
        return;
    evalWords(in, {widget, "configure", "-text", text});
    // Keeps the widget's answer or error text out of the result of the command being run.
    Tcl_ResetResult(in);
}

void ClutEditor::SetClut(Tcl_Interp*, boost::shared_ptr<Clut> table)
{
    if (!table)
        return;
    // The old table may be freed here, and its nodes with it, so a node of the new one is selected
    // at once.
    clut = table;
    select(clut->GetNodePtr(0));
    resetKeyRange();
    setLabel(".cluted.elementheight", formatC("Height: %f", currentValue));
}

void ClutEditor::SetTargetTogl(Tcl_Interp*)
{
    // Makes the main window's context current, if the interface has set that variable, so that a
    // following Build uploads there.
    Tcl_Eval("global mainWindow; if {[info exists mainWindow]} {$mainWindow makecurrent}");
}

void ClutEditor::SetClutEdTogl(Tcl_Interp*)
{
    if (togl)
        Togl_MakeCurrent(togl);
}

void ClutEditor::Update(Tcl_Interp*, float value)
{
    if (!current)
        return;
    // The value is set before the node is moved, as ReAddNode expects: it takes the node out by
    // its links and sorts it in by the new value. If another node has that value already, the
    // other one is freed.
    current->value = value;
    clut->ReAddNode(current);
    // Needed for a table of one node, where ReAddNode returns without touching the extents.
    clut->SetMinMax();
    refreshExtent();
    // Refreshes the shown value and the distance to the new neighbour below.
    select(current);
    SetTargetTogl();
    clut->Build();
}

// Adds an opaque black node that the table takes over. One of equal value is replaced, and that
// may be the selected one, hence keepSelection before anything reads it.
void ClutEditor::AddElement(Tcl_Interp*, float value)
{
    clutnode* node = new clutnode;
    node->next = node->prev = nullptr;
    node->value = value;
    node->color[0] = node->color[1] = node->color[2] = 0;
    node->color[3] = 255;
    clut->AddNode(node);
    clut->SetMinMax();
    refreshExtent();
    keepSelection();
    SetTargetTogl();
    clut->Build();
}

void ClutEditor::DeleteElement(Tcl_Interp*)
{
    if (current)
        clut->Delete(current);
    // The node may be gone now, so the pointer is dropped before the first node is selected. The
    // table keeps its only node, which is then selected again.
    current = nullptr;
    select(clut->GetNodePtrAtIndex(0));
    clut->SetMinMax();
    refreshExtent();
    SetTargetTogl();
    clut->Build();
}

// ------------------------------------------------------------ colours

void ClutEditor::GetHSV(const unsigned char* c, float& h, float& s, float& v)
{
    // Hue runs from 0 up to 360, saturation and value from 0 to 1. The colour 255, 128, 0 gives
    // value 1, saturation 1 and hue 60 * 0.502, about 30.1.
    const float r = c[0] / 255.0f, g = c[1] / 255.0f, b = c[2] / 255.0f;
    const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    v = mx;
    s = mx > 0 ? (mx - mn) / mx : 0;
    // A grey has no hue, which -1 marks; the difference divided by below would be 0.
    if (s == 0) {
        h = -1;
        return;
    }
    const float d = mx - mn;
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h *= 60;
    // Reds that lean to blue come out negative: 255, 0, 128 gives about -30.1, which becomes
    // 329.9.
    if (h < 0)
        h += 360;
}

void ClutEditor::GetRGB(unsigned char* c, float h, float s, float v)
{
    // Grey is the pair of saturation 0 and hue -1. Saturation 0 with another hue leaves the colour
    // as it was, so callers that reach 0 set the hue to -1 too.
    if (s == 0) {
        if (h < 0)
            c[0] = c[1] = c[2] = static_cast<unsigned char>(v * 255);
        return;
    }
    // 360 is the same hue as 0 but would give sector 6, which has no case.
    if (h == 360)
        h = 0;
    const float sector = h / 60;
    const int i = static_cast<int>(sector);
    const float f = sector - i;
    // Within a sector p is the low component, q falls and t rises. Hue 90 with full saturation and
    // value has sector 1 and f 0.5, so q is 0.5 and the colour is 127, 255, 0.
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float rgb[3];
    switch (i) {
    case 0:
        rgb[0] = v, rgb[1] = t, rgb[2] = p;
        break;
    case 1:
        rgb[0] = q, rgb[1] = v, rgb[2] = p;
        break;
    case 2:
        rgb[0] = p, rgb[1] = v, rgb[2] = t;
        break;
    case 3:
        rgb[0] = p, rgb[1] = q, rgb[2] = v;
        break;
    case 4:
        rgb[0] = t, rgb[1] = p, rgb[2] = v;
        break;
    case 5:
        rgb[0] = v, rgb[1] = p, rgb[2] = q;
        break;
    default:
        return;
    }
    for (int k = 0; k < 3; ++k)
        c[k] = static_cast<unsigned char>(static_cast<int>(rgb[k] * 255));
}

// Answers a printf format with more decimals the smaller the range. A range of 5 passes 100 and 10
// and gives two decimals, 50 gives one and 5000 none. Feet get one decimal at most.
std::string ClutEditor::labelFormat(float range, int unit)
{
    if (!(range > 0))
        return unit == 2 ? "%f ft" : unit == 1 ? "%f m"
                                               : "%f";
    int k = 0;
    for (double q = 100; q > range && k < 9; q /= 10)
        ++k;
    if (unit == 2)
        return formatC("%%.%df ft", std::min(k, 1));
    return formatC("%%.%df", k) + (unit == 1 ? " m" : "");
}

// ------------------------------------------------------------ the window

void ClutEditor::Reshape(int x, int y, int w, int h)
{
    ToglWindow::Reshape(x, y, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, with y rising from the bottom; Mouse and Motion turn the rows they
    // are given round to match.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ClutEditor::redisplay()
{
    if (togl)
        Togl_PostRedisplay(togl);
}

// Follows a colour edit, which leaves the node values and so the list order alone. The main
// context must be current for Build, and the editor's own is made current again afterwards for its
// drawing.
void ClutEditor::commit()
{
    SetTargetTogl();
    clut->Build();
    if (targetTogl)
        Togl_PostRedisplay(targetTogl);
    SetClutEdTogl();
    redisplay();
}

float ClutEditor::barValue(int row) const
{
    // The bar shows the range with a tenth of it added at each end. For 0 to 100 in 600 rows, row
    // 0 is -10, row 300 is 50 and row 600 is 110. A height of 0 counts as 1 so as not to divide by
    // 0.
    return clutMin - 0.1f * clutRange + 1.2f * clutRange * row / std::max(1, height);
}

void ClutEditor::Display()
{
    if (!togl)
        return;
    Togl_MakeCurrent(togl);
    const int w = width, h = height;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Saves the switches, line state and colour changed below; the glPopAttrib before the swap
    // brings them back.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDrawBuffer(GL_BACK);
    glClearColor(bgGrey, bgGrey, bgGrey, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    setLabel(".cluted.elementheight", formatC("Height: %f", currentValue));
    // Returns to the table's own extents, as the key branch below may have replaced the copies in
    // the last frame.
    refreshExtent();
    setLabel(".cluted.clutmaxcurrent", formatC("Max: %f", clutMax));
    setLabel(".cluted.clutmincurrent", formatC("Min: %f", clutMin));
    // The key fills the window except for keyBuffer pixels kept for its labels; the editor's bar
    // takes a tenth.
    float barWidth = keyMode ? w - keyBuffer : 0.1f * w;
    // A negative midtics means the key shows its own range, keyMin to keyMax, and not the table's.
    // barValue and drawKey then follow it through these copies.
    if (keyMode && midtics < 0) {
        clutMin = keyMin;
        clutMax = keyMax;
        clutRange = keyMax - keyMin;
    }
    if (clut->GetNumEntries() > 0) {
        // One strip per pixel row, coloured by the same step rule as the texture.
        for (int y = 0; y < h; ++y) {
            const float v = barValue(y);
            glColor4ub(clut->GetComponent(v, 0), clut->GetComponent(v, 1), clut->GetComponent(v, 2),
                       clut->GetComponent(v, 3));
            quad(0, y, barWidth, y + 1);
        }
    }
    const std::string format = labelFormat(clutRange, units);
    // Counts decimals as labelFormat does, but without a unit, for the numbers of the editor view.
    int decimals = 0;
    for (double q = 100; clutRange > 0 && q > clutRange && decimals < 9; q /= 10)
        ++decimals;
    if (keyMode)
        drawKey(w, h, barWidth, format);
    else
        drawEditor(w, h, decimals);
    glPopAttrib();
    Togl_SwapBuffers(togl);
}

void ClutEditor::drawEditor(int w, int h, int k)
{
    const float R = clutRange;
    // The inverse of barValue: for 0 to 100 in 600 rows, 50 lies at 600 * 60 / 120 = 300. A table
    // with a range of 0 puts everything at row 0.
    auto barY = [&](float v) { return R > 0 ? h * (v - clutMin + 0.1f * R) / (1.2f * R) : 0.0f; };
    void* font = labelFont();
    glColor3ub(200, 200, 200);
    // The two lines lead from the zoomed part of the bar to the bottom and top of the zoom strip
    // beside it.
    line(0.1f * w, barY(zoomLow), 0.2f * w, 0);
    line(0.1f * w, barY(zoomHigh), 0.2f * w, h);
    for (int y = 0; y < h; ++y) {
        const float v = zoomLow + (zoomHigh - zoomLow) * y / h;
        glColor4ub(clut->GetComponent(v, 0), clut->GetComponent(v, 1), clut->GetComponent(v, 2), 255);
        quad(0.2f * w, y, 0.3f * w, y + 1);
    }
    // A format made by a format: k = 2 gives "%.2f".
    const std::string number = formatC("%%.%df", k);
    glColor3ub(255, 255, 255);
    printAt(0.3 * w, 0, 0.0, formatC(number.c_str(), zoomLow).c_str(), 0, font);
    printAt(0.3 * w, h - 10, 0.0, formatC(number.c_str(), zoomHigh).c_str(), 0, font);
    if (current) {
        const unsigned char* c = current->color;
        glColor4ub(c[0], c[1], c[2], c[3]);
        quad(0.4f * w, 0.1f * h, 0.6f * w, 0.3f * h);
        outline(0.4f * w, 0.1f * h, 0.6f * w, 0.3f * h);
        // Shows the span of values that take this colour, upper end first. With nodes 0, 50 and
        // 100, the middle one reads "[50, 0]". The last node also colours everything above it and
        // reads "(INF, 50]", and the first reads "[0, -INF)".
        std::string interval = current->next ? formatC(("[" + number + ", ").c_str(), currentValue) : "(INF, ";
        interval += currentDelta < 0 ? std::string("-INF)") : formatC((number + "]").c_str(), currentValue - currentDelta);
        printAt(0.4 * w, 0.07 * h, 0.0, interval.c_str(), 0, font);
        const float span = zoomHigh - zoomLow;
        glColor3ub(255, 255, 255);
        // Joins the swatch to the node's place on the zoom strip; a node outside the zoom gives a
        // line that starts outside the window.
        line(0.3f * w, span != 0 ? h * (current->value - zoomLow) / span : 0, 0.4f * w, 0.3f * h);
        // Mouse tests the same fractions, so the two tables must change together.
        const float bands[3][2] = {{0.4f, 0.45f}, {0.475f, 0.525f}, {0.55f, 0.6f}};
        for (int i = 0; i < 3; ++i) {
            const float x0 = bands[i][0] * w, x1 = bands[i][1] * w;
            // The small box shows this component's share of the colour by itself.
            unsigned char only[3] = {0, 0, 0};
            only[i] = c[i];
            glColor3ubv(only);
            quad(x0, 0.35f * h, x1, 0.4f * h);
            outline(x0, 0.35f * h, x1, 0.4f * h);
            unsigned char full[3] = {0, 0, 0};
            full[i] = 255;
            glBegin(GL_QUADS);
            glColor3ub(0, 0, 0);
            glVertex2f(x0, 0.45f * h);
            glVertex2f(x1, 0.45f * h);
            glColor3ubv(full);
            glVertex2f(x1, 0.95f * h);
            glVertex2f(x0, 0.95f * h);
            glEnd();
            outline(x0, 0.45f * h, x1, 0.95f * h);
            // The slider runs from 0.45 to 0.95 of the height: 0 is at the bottom, 255 at the top
            // and 128 at about 0.701. Mouse and Motion reverse this formula.
            const float y = (c[i] / 255.0f * 0.5f + 0.45f) * h, tw = 0.0125f * w, th = 0.025f * h;
            glColor3ub(255, 255, 255);
            triangle(GL_TRIANGLES, x0, y, x0 - tw, y + th / 2, x0 - tw, y - th / 2);
            triangle(GL_TRIANGLES, x1, y, x1 + tw, y + th / 2, x1 + tw, y - th / 2);
        }
        // The value slider, from black to the colour's hue and saturation.
        unsigned char top[4] = {c[0], c[1], c[2], 255};
        // Asks for the same hue and saturation at full value, the colour at the slider's top; a
        // grey gives white. The array starts as the current colour because GetRGB can leave its
        // target unchanged.
        GetRGB(top, hsv[0], hsv[1], 1.0f);
        glBegin(GL_QUADS);
        glColor3ub(0, 0, 0);
        glVertex2f(0.9f * w, 0.45f * h);
        glVertex2f(0.95f * w, 0.45f * h);
        glColor3ubv(top);
        glVertex2f(0.95f * w, 0.95f * h);
        glVertex2f(0.9f * w, 0.95f * h);
        glEnd();
        outline(0.9f * w, 0.45f * h, 0.95f * w, 0.95f * h);
        {
            const float y = (hsv[2] * 0.5f + 0.45f) * h, tw = 0.0125f * w, th = 0.025f * h;
            glColor3ub(255, 255, 255);
            triangle(GL_TRIANGLES, 0.9f * w, y, 0.9f * w - tw, y + th / 2, 0.9f * w - tw, y - th / 2);
            triangle(GL_TRIANGLES, 0.95f * w, y, 0.95f * w + tw, y + th / 2, 0.95f * w + tw, y - th / 2);
        }
        // The hue and saturation field at the colour's value.
        const unsigned char grey = static_cast<unsigned char>(hsv[2] * 255);
        // Hue rises with the rows, 360 degrees over half the window height, and saturation from
        // left to right. Only the two ends of a row are worked out; OpenGL blends the colours
        // between them.
        for (int i = 0; i < 0.5f * h; ++i) {
            unsigned char right[4] = {0, 0, 0, 255};
            GetRGB(right, 360.0f * i / (0.5f * h), 1.0f, hsv[2]);
            const float y = 0.45f * h + i;
            glBegin(GL_QUADS);
            glColor3ub(grey, grey, grey);
            glVertex2f(0.65f * w, y);
            glColor3ubv(right);
            glVertex2f(0.85f * w, y);
            glVertex2f(0.85f * w, y + 1);
            glColor3ub(grey, grey, grey);
            glVertex2f(0.65f * w, y + 1);
            glEnd();
        }
        glColor3ub(255, 255, 255);
        // The -1 of a grey is drawn at hue 0, to keep the cross line on the field.
        const float hue = hsv[0] < 0 ? 0 : hsv[0];
        line(0.625f * w, 0.45f * h + h * hue * 0.5f / 360, 0.875f * w, 0.45f * h + h * hue * 0.5f / 360);
        line(0.65f * w + 0.2f * w * hsv[1], 0.425f * h, 0.65f * w + 0.2f * w * hsv[1], 0.975f * h);
    }
    glColor3ubv(storedColor);
    quad(0.7f * w, 0.1f * h, 0.9f * w, 0.3f * h);
    outline(0.7f * w, 0.1f * h, 0.9f * w, 0.3f * h);
    // Three buttons between the swatches, whose arrows show which way the colour goes: store it,
    // swap the two, or fetch the stored one. Mouse tests the same boxes.
    outline(0.625f * w, 0.1f * h, 0.675f * w, 0.15f * h);
    outline(0.625f * w, 0.175f * h, 0.675f * w, 0.225f * h);
    outline(0.625f * w, 0.25f * h, 0.675f * w, 0.3f * h);
    triangle(GL_LINE_LOOP, 0.67f * w, 0.125f * h, 0.655f * w, 0.145f * h, 0.655f * w, 0.105f * h);
    triangle(GL_LINE_LOOP, 0.63f * w, 0.2f * h, 0.645f * w, 0.22f * h, 0.645f * w, 0.18f * h);
    triangle(GL_LINE_LOOP, 0.67f * w, 0.2f * h, 0.655f * w, 0.22f * h, 0.655f * w, 0.18f * h);
    triangle(GL_LINE_LOOP, 0.63f * w, 0.275f * h, 0.645f * w, 0.295f * h, 0.645f * w, 0.255f * h);
}

void ClutEditor::drawKey(int, int h, float barWidth, const std::string& format)
{
    const float R = clutRange;
    // A range of 0 has no scale, so the bar stays without ticks.
    if (!(R > 0))
        return;
    const float scale = h / (1.2f * R);
    void* font = labelFont();
    std::vector<float> ticks;
    if (midtics < 0) {
        // A step of 0 or less would never reach keyMax, and a tiny one would flood the key, so in
        // either case no ticks are made.
        if (keyStep > 0 && (keyMax - keyMin) / keyStep <= maxKeyTicks)
            for (int i = 0; keyMin + i * keyStep <= keyMax; ++i)
                ticks.push_back(keyMin + i * keyStep);
    } else {
        // midtics counts the ticks between the two ends: 4 over 0 to 100 gives 0, 20, 40, 60, 80
        // and 100.
        const int n = static_cast<int>(midtics) + 1;
        for (int i = 0; i <= n; ++i)
            ticks.push_back(clutMin + R * i / n);
    }
    glColor3f(fgGrey, fgGrey, fgGrey);
    for (float v : ticks) {
        // Moves the tick to the node that gives its value the colour, so the label names a value
        // where the colour really changes. v is a copy, and several ticks may land on one node.
        if (align)
            if (clutnode* node = clut->GetNodePtr(v))
                v = static_cast<float>(node->value);
        const float y = (v + 0.1f * R - clutMin) * scale;
        line(0, y, barWidth + 4, y);
        // The sign is dropped, so depths read as plain numbers, and feet are worked out from
        // metres: -10 is shown as 32.8 with one decimal.
        const float shown = std::fabs(v) * (units == 2 ? 3.28084f : 1.0f);
        printAt(barWidth + 7, y - 4, 0.0, formatC(format.c_str(), shown).c_str(), 0, font);
    }
}

// ------------------------------------------------------------ input

int ClutEditor::HandleInput(unsigned code, InputInfo* info)
{
    // Answers 1 when the event was used here and 0 when it is left to others.
    if ((code & EventCode::Custom) || !info)
        return 0;
    if (code & EventCode::KeyDown) {
        const int key = info->value1.intValue;
        if (key == '+') {
            editUpper = 1;
        } else if (key == '-') {
            editUpper = 0;
        } else if (key == '/') {
            align = !align;
        } else if (key >= '0' && key <= '9') {
            midtics = static_cast<float>(key - '0');
        } else if (key == 'f') {
            // Each unit key toggles its unit against none: f for feet, m for metres. u goes from
            // none to metres, and from either unit back to none.
            units = units == 2 ? 0 : 2;
        } else if (key == 'm') {
            units = units == 1 ? 0 : 1;
        } else if (key == 'u') {
            units = units == 0 ? 1 : 0;
        } else if (key == 65361 || key == 65363) {
            // The first press switches to the key's own range and leaves the step alone; a range
            // that was never set is taken from the table.
            if (midtics >= 0) {
                midtics = -1;
                if (!(keyMin < keyMax))
                    resetKeyRange();
            } else if (key == 65361) {
                // The factors alternate so that the step runs through 1, 5, 10, 50, 100. From 10
                // with phase 0, this key gives 50 and then 100, while the other gives 5 and then
                // 1. The phase remembers which factor is due, so going back undoes the last
                // change.
                keyStep *= stepPhase % 2 ? 2 : 5;
                stepPhase ^= 1;
            } else {
                keyStep /= stepPhase % 2 ? 5 : 2;
                stepPhase ^= 1;
            }
        } else if (key == 65362) {
            (editUpper != 0 ? keyMax : keyMin) -= keyStep;
        } else if (key == 65364) {
            (editUpper != 0 ? keyMax : keyMin) += keyStep;
        }
        // Keeps the range above 0 after either end was moved past the other.
        if (!(keyMin < keyMax))
            keyMax = keyMin + keyStep;
        redisplay();
        // Every key press counts as used, also one that has no meaning here.
        return 1;
    }
    // Button 1 (the X headers name a macro Button1).
    if (code & 0x40u) {
        Mouse((code & EventCode::ButtonDown) != 0, info->x.intValue, info->y.intValue);
        return 1;
    }
    // Motion matters only after a press that started a drag; otherwise it is passed on.
    if ((code & EventCode::Motion) && (draggingZoom || draggingRed || draggingGreen || draggingBlue || draggingHueSat || draggingValue)) {
        Motion(info->x.intValue, info->y.intValue);
        return 1;
    }
    return 0;
}

// A press is matched against the areas drawEditor lays out and starts the drag that Motion
// continues. A release anywhere ends all drags.
void ClutEditor::Mouse(bool pressed, int x, int tkRow)
{
    if (!pressed) {
        draggingZoom = draggingRed = draggingGreen = draggingBlue = draggingHueSat = draggingValue = 0;
        return;
    }
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Rows arrive counted from the top, while the layout counts from the bottom.
    const int y = height - tkRow;
    refreshExtent();
    const float R = clutRange;
    if (0 < x && x < 0.1f * w) {
        draggingZoom = 1;
        zoomAnchorRow = zoomDragRow = y;
        // The zoom shrinks to the value under the pointer, by the formula of barValue, and opens
        // as Motion moves away from the anchor row.
        zoomLow = zoomHigh = clutMin - 0.1f * R + 1.2f * R * y / h;
        redisplay();
    }
    if (0.2f * w < x && x < 0.3f * w) {
        // Selects the node whose colour is shown at that row of the zoom strip.
        select(clut->GetNodePtr(zoomLow + (zoomHigh - zoomLow) * y / h));
        redisplay();
    }
    if (!current)
        return;
    unsigned char* c = current->color;
    const bool sliderRows = 0.45f * h < y && y < 0.95f * h;
    const float bands[3][2] = {{0.4f, 0.45f}, {0.475f, 0.525f}, {0.55f, 0.6f}};
    int* flags[3] = {&draggingRed, &draggingGreen, &draggingBlue};
    for (int i = 0; i < 3; ++i)
        if (sliderRows && bands[i][0] * w < x && x < bands[i][1] * w) {
            // In a window 400 high the slider covers rows 180 to 380, so row 280 gives 100 * 255 /
            // 200 = 127.5, cut to 127.
            c[i] = static_cast<unsigned char>(std::max(0, std::min(255, static_cast<int>((y - 0.45f * h) * 255 / (0.5f * h)))));
            // The colour bytes lead here, so the HSV copy is worked out from them.
            GetHSV(c, hsv[0], hsv[1], hsv[2]);
            commit();
            *flags[i] = 1;
        }
    const bool buttons = 0.625f * w < x && x < 0.675f * w;
    if (buttons && 0.1f * h < y && y < 0.15f * h) {
        // Three bytes are copied, here and in the buttons below, so the node's alpha is left out
        // of storing, swapping and fetching.
        std::memcpy(storedColor, c, 3);
        redisplay();
    }
    if (buttons && 0.175f * h < y && y < 0.225f * h) {
        for (int i = 0; i < 3; ++i)
            std::swap(storedColor[i], c[i]);
        GetHSV(c, hsv[0], hsv[1], hsv[2]);
        commit();
    }
    if (buttons && 0.25f * h < y && y < 0.3f * h) {
        std::memcpy(c, storedColor, 3);
        GetHSV(c, hsv[0], hsv[1], hsv[2]);
        commit();
    }
    if (sliderRows && 0.65f * w < x && x < 0.85f * w) {
        const float s = (x - 0.65f * w) / (0.2f * w);
        const float hue = s != 0 ? (y - 0.45f * h) * 360 / (0.5f * h) : -1;
        GetRGB(c, hue, s, hsv[2]);
        // Hue and saturation are kept as picked and not read back from the bytes, which are
        // rounded and, for black, hold neither of them.
        hsv[0] = hue;
        hsv[1] = s;
        commit();
        draggingHueSat = 1;
    }
    if (sliderRows && 0.9f * w < x && x < 0.95f * w) {
        // hsv keeps hue and saturation while the value falls, so dragging down to black and up
        // again brings the colour back.
        hsv[2] = (y - 0.45f * h) / (0.5f * h);
        GetRGB(c, hsv[0], hsv[1], hsv[2]);
        commit();
        draggingValue = 1;
    }
}

void ClutEditor::Motion(int x, int tkRow)
{
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const int y = height - tkRow;
    refreshExtent();
    const float R = clutRange;
    if (draggingZoom) {
        zoomDragRow = y;
        // The drag may go up or down from the anchor; the lower row always gives the lower end.
        const int low = std::min(zoomAnchorRow, y), high = std::max(zoomAnchorRow, y);
        zoomLow = clutMin - 0.1f * R + 1.2f * R * low / h;
        zoomHigh = clutMin - 0.1f * R + 1.2f * R * high / h;
        redisplay();
    }
    if (!current)
        return;
    unsigned char* c = current->color;
    if (draggingRed || draggingGreen || draggingBlue) {
        // A drag may leave the slider, so the result is held to a byte; the areas themselves are
        // not tested again.
        const int v = std::max(0, std::min(255, static_cast<int>((y - 0.45f * h) * 255 / (0.5f * h))));
        if (draggingRed)
            c[0] = static_cast<unsigned char>(v);
        if (draggingGreen)
            c[1] = static_cast<unsigned char>(v);
        if (draggingBlue)
            c[2] = static_cast<unsigned char>(v);
        GetHSV(c, hsv[0], hsv[1], hsv[2]);
        commit();
    }
    if (draggingHueSat) {
        float hue = (y - 0.45f * h) * 360 / (0.5f * h);
        // Above or below the field the hue falls back to 0, which is the same red as 360.
        if (hue >= 360 || hue < 0)
            hue = 0;
        const float s = std::max(0.0f, std::min(1.0f, (x - 0.65f * w) / (0.2f * w)));
        // Saturation 0 needs the grey mark, as GetRGB would otherwise leave the node's colour
        // unchanged.
        hsv[0] = s == 0 ? -1 : hue;
        hsv[1] = s;
    }
    if (draggingValue)
        hsv[2] = std::max(0.0f, std::min(1.0f, (y - 0.45f * h) / (0.5f * h)));
    if (draggingHueSat || draggingValue) {
        GetRGB(c, hsv[0], hsv[1], hsv[2]);
        commit();
    }
}

// ------------------------------------------------------------ widget subcommands

int ClutEditor::SubCommand(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    const std::string word = argc >= 2 ? argv[1] : "";
    const bool known = std::find_if(std::begin(editorSubcommands), std::end(editorSubcommands),
                                    [&](const char* w) { return word == w; }) != std::end(editorSubcommands);
    // Words that are not the editor's own go to the base window.
    if (!known)
        return ToglWindow::SubCommand(argc, argv);
    // Starts from an empty result, so that messages appended below stand alone.
    if (in)
        Tcl_ResetResult(in);
    SceneTextures& textures = SceneTextures::main();
    // Without a scene the texture commands below are given a null root.
    ObjectCollection* root = scene ? scene->getRootCollection() : nullptr;
    // words counts the widget and the subcommand too, so need(4, ...) asks for two arguments.
    auto need = [&](int words, const char* usage) {
        if (argc >= words)
            return true;
        appendResult(in, std::string("usage: ") + argv[0] + " " + word + usage);
        return false;
    };
    if (word == "inittexture") {
        textures.InitTexture(in);
    } else if (word == "loadtexture") {
        // A missing or empty name loads nothing and is no error.
        if (argc > 2 && argv[2][0]) {
            SceneTextures::TexturePtr texture = textures.LoadTexture(argv[2], in);
            if (!texture || textures.AddTexture(texture) != 0) {
                appendResult(in, std::string("Could not load the texture ") + argv[2]);
                return TCL_ERROR;
            }
        }
    } else if (word == "savetexture") {
        if (!need(4, " <file> <texture id>"))
            return TCL_ERROR;
        SceneTextures::TexturePtr texture = textures.GetTexture(integer(argv[3]));
        if (!texture || texture->Save(argv[2]) != 0) {
            appendResult(in, std::string("Could not save texture ") + argv[3] + " to " + argv[2]);
            return TCL_ERROR;
        }
    } else if (word == "deletetexture") {
        if (!need(3, " <texture id>"))
            return TCL_ERROR;
        textures.DeleteTexture(integer(argv[2]));
    } else if (word == "defaulttexture") {
        if (!need(3, " <texture id>"))
            return TCL_ERROR;
        textures.SetGlobalTexture(integer(argv[2]), root);
    } else if (word == "usedeftexture") {
        if (!need(3, " <object id>"))
            return TCL_ERROR;
        textures.UseDefaultTexture(integer(argv[2]), root);
    } else if (word == "usecustomtexture") {
        if (!need(4, " <object id> <texture id>"))
            return TCL_ERROR;
        textures.UseCustomTexture(integer(argv[2]), integer(argv[3]), root);
    } else if (word == "displaytexture") {
        if (!need(6, " <texture id> <low> <high> <panel>"))
            return TCL_ERROR;
        // DisplayTexture takes a writable name, so it gets a copy and not the argument itself.
        std::string panel = argv[5];
        textures.DisplayTexture(in, integer(argv[2]), number(argv[3]), number(argv[4]), &panel[0]);
    } else if (word == "editclut") {
        if (!need(3, " <texture id>"))
            return TCL_ERROR;
        // Null both when there is no such texture and when it is another kind of texture than a
        // colour table.
        boost::shared_ptr<Clut> table = boost::dynamic_pointer_cast<Clut>(textures.GetTexture(integer(argv[2])));
        if (!table)
            return TCL_ERROR;
        SetClut(in, table);
        redisplay();
    } else if (word == "addclutelement") {
        if (!need(3, " <value>"))
            return TCL_ERROR;
        AddElement(in, number(argv[2]));
    } else if (word == "setclutelement") {
        if (!need(3, " <value>"))
            return TCL_ERROR;
        Update(in, number(argv[2]));
    } else if (word == "deleteclutelement") {
        DeleteElement(in);
    } else if (word == "modifyclutextents") {
        if (!need(4, " <new maximum> <new minimum>"))
            return TCL_ERROR;
        const float high = number(argv[2]), low = number(argv[3]);
        // The factor and offset are worked out from these copies, which Display may have set to
        // the key's range.
        refreshExtent();
        // Keeps the factor finite and above 0, so the nodes stay in rising order, which
        // ModifyExtents does not restore.
        if (!(clutRange > 0) || !(high > low)) {
            appendResult(in, "modifyclutextents needs a table of more than one value and a new maximum above the new "
                             "minimum");
            return TCL_ERROR;
        }
        const float factor = (high - low) / clutRange;
        // Maps the old minimum to low and the old maximum to high. From -100 to 300 into 0 to 1000
        // the factor is 2.5 and the offset 250, so -100 becomes 0 and 300 becomes 1000.
        clut->ModifyExtents(factor, low - clutMin * factor);
        keepSelection();
    } else if (word == "createclutrange") {
        if (!need(5, " <maximum> <minimum> <step>"))
            return TCL_ERROR;
        // CreateRange builds the table itself, so the main context must be current before the
        // call.
        SetTargetTogl();
        if (!clut->CreateRange(number(argv[2]), number(argv[3]), number(argv[4]))) {
            appendResult(in, "createclutrange needs a positive step that makes at most 4096 values");
            return TCL_ERROR;
        }
        // A new node may have replaced the selected one.
        keepSelection();
    } else if (word == "clearclut") {
        // No further words clear the whole table, two clear a range given as maximum and minimum,
        // and another number of words is an error.
        if (argc == 2)
            clut->Clear();
        else if (argc == 4)
            clut->ClearRange(number(argv[2]), number(argv[3]));
        else
            return TCL_ERROR;
        keepSelection();
    } else if (word == "keydisplay") {
        return keyDisplay(argc, argv);
    } else if (word == "clutelement") {
        return clutElement(argc, argv);
    }
    return TCL_OK;
}

// Reads a setting, or changes it when a value follows, and answers the value in force either way.
// Setting min, max or step also switches the key to its own range.
int ClutEditor::keyDisplay(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    const std::string setting = argc > 2 ? argv[2] : "";
    const bool set = argc > 3;
    const char* value = set ? argv[3] : "";
    std::string reply;
    if (setting == "min") {
        if (set) {
            keyMin = number(value);
            midtics = -1;
            // Pushes the other end one step on when the two meet or cross: with 0 to 100 and a
            // step of 10, a new minimum of 150 moves the maximum to 160.
            if (!(keyMin < keyMax))
                keyMax = keyMin + keyStep;
        }
        reply = formatC("%f", keyMin);
    } else if (setting == "max") {
        if (set) {
            keyMax = number(value);
            midtics = -1;
            if (!(keyMin < keyMax))
                keyMin = keyMax - keyStep;
        }
        reply = formatC("%f", keyMax);
    } else if (setting == "step") {
        if (set) {
            keyStep = number(value);
            midtics = -1;
        }
        reply = formatC("%f", keyStep);
    } else if (setting == "midtics") {
        // 0 or more returns to the table's range with that many ticks between the ends; a negative
        // number selects the key's own range.
        if (set)
            midtics = static_cast<float>(integer(value));
        reply = formatC("%d", static_cast<int>(midtics));
    } else if (setting == "align") {
        if (set)
            align = integer(value) != 0;
        reply = formatC("%d", align ? 1 : 0);
    } else if (setting == "units") {
        // Takes a word that starts with m or f, or the number itself.
        if (set)
            units = value[0] == 'm' ? 1 : value[0] == 'f' ? 2
                                                          : integer(value);
        reply = formatC("%d", units);
    } else if (setting == "bg") {
        if (set)
            bgGrey = number(value);
        reply = formatC("%f", bgGrey);
    } else if (setting == "fg") {
        if (set)
            fgGrey = number(value);
        reply = formatC("%f", fgGrey);
    } else if (setting == "buffer") {
        if (set)
            keyBuffer = number(value);
        reply = formatC("%f", keyBuffer);
    } else {
        appendResult(in, std::string("usage:\n") + argv[0] + " keydisplay {step | min | max | midtics | align | bg | fg | units | buffer} [<value>]\n");
        return TCL_ERROR;
    }
    if (set)
        redisplay();
    answerWith(in, reply);
    return TCL_OK;
}

int ClutEditor::clutElement(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    const std::string usage = std::string("usage:\n") + argv[0] +
        " clutElement {<index> | @<height> | end} {getHeight | setHeight | getColor | setColor | delete | index} "
        "[<value>]...\n";
    // The widget, the subcommand, the element and the operation must all be there.
    if (argc < 4) {
        appendResult(in, usage);
        return TCL_ERROR;
    }
    const std::string element = argv[2], operation = argv[3];
    const bool known = operation == "getHeight" || operation == "setHeight" || operation == "getColor" ||
        operation == "setColor" || operation == "delete" || operation == "index";
    // Checked before the element is looked up, so a wrong call changes nothing.
    if (!known || ((operation == "setHeight" || operation == "setColor") && argc < 5)) {
        appendResult(in, usage);
        return TCL_ERROR;
    }
    clutnode* node = nullptr;
    if (element == "end")
        node = clut->GetNodePtrAtIndex(clut->GetNumEntries() - 1);
    else if (!element.empty() && element[0] == '@')
        node = clut->GetNodePtr(number(element.c_str() + 1));
    else {
        const int index = integer(element.c_str());
        // The index is tested here because GetNodePtrAtIndex takes a negative one as the last
        // node.
        node = index >= 0 && index < clut->GetNumEntries() ? clut->GetNodePtrAtIndex(index) : nullptr;
    }
    if (!node) {
        appendResult(in, "Could not find element " + element + "\n");
        return TCL_ERROR;
    }
    if (operation == "getHeight") {
        answerWith(in, formatC("%f", node->value));
    } else if (operation == "index") {
        answerWith(in, formatC("%d", clut->GetIndexOf(node)));
    } else if (operation == "getColor") {
        answerWith(in, formatC("%i %i %i %i", node->color[0], node->color[1], node->color[2], node->color[3]));
    } else if (operation == "setColor") {
        // Changes just the components given, so three numbers leave alpha as it was. Each keeps
        // its low byte: 256 becomes 0.
        for (int i = 0; i < 4 && 4 + i < argc; ++i)
            node->color[i] = static_cast<unsigned char>(integer(argv[4 + i]) & 0xff);
        answerWith(in, formatC("%d %d %d %d", node->color[0], node->color[1], node->color[2], node->color[3]));
        redisplay();
    } else if (operation == "setHeight") {
        // Update works on the selected node, so this one is selected for the call and the user's
        // selection is put back afterwards.
        clutnode* previous = current;
        const float value = number(argv[4]);
        select(node);
        Update(in, value);
        select(previous);
        keepSelection();
        answerWith(in, formatC("%f", value));
        redisplay();
    } else if (operation == "delete") {
        // When the node to delete is the selected one there is nothing to put back, and the first
        // node, chosen by DeleteElement, stays selected.
        clutnode* previous = current == node ? nullptr : current;
        select(node);
        DeleteElement(in);
        if (previous)
            select(previous);
        keepSelection();
        redisplay();
    }
    return TCL_OK;
}
