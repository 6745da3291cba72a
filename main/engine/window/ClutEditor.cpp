/*
 * Shows a colour table in a Togl window, as an editor with sliders or, in key mode, as a bar with
 * labelled ticks, and lets the mouse, keys and Tcl subcommands change the table and its view.
 * Input alters the table or a setting and posts a redisplay; Display then repaints the whole
 * window from the table. The selected node is a raw pointer into a table that other views may
 * share, so Display, Mouse, Motion and SubCommand run keepSelection before they use it. Mouse
 * changes to a colour end in commit, which rebuilds the table with the main window's context
 * current and then returns to this one. Subcommands are looked up in a table of words, with two
 * further tables for the words under keydisplay and clutelement.
 */
#include "engine/window/ClutEditor.h"

#include "engine/event/InputInfo.h"
#include "engine/model/ObjectCollection.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneTextures.h"
#include "engine/texture/Clut.h"
#include "engine/window/MainWindow.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/EngineContext.h"
#include "utilities/FirstReportedError.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"

#include <GL/glew.h>

#include <GL/freeglut.h>
#include <togl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// Both statics are references into engineContext, so assigning to them changes the shared context
// and not a copy kept by this class.
long& ClutEditor::displayFont = engineContext.clutDisplayFont;
bool& ClutEditor::clutToglInitialized = engineContext.lasting.clutToglInitialized;

namespace {

// The word is parsed as a double and narrowed here, so a height typed with more digits than a
// float holds is already rounded when it reaches a node.
float number(const char* text) { return static_cast<float>(parseDouble(text)); }
int integer(const char* text) { return static_cast<int>(parseLong(text)); }

// The texture of the scene named by a texture id word, a whole integer,
// and its id; null for a word that is none (read as atoi reads it, "3abc"
// would name the texture of id 3, and a word the texture of id 0) or an id
// that no texture has.
SceneTextures::TexturePtr textureNamed(const char* text, int* id = nullptr)
{
    // The null interpreter keeps Tcl_GetInt from leaving a message, so each caller words its own.
    // id is written as soon as the word parses, even when no texture has that id; a word that does
    // not parse leaves it alone.
    int value = 0;
    if (!text || Tcl_GetInt(nullptr, text, &value) != TCL_OK) return SceneTextures::TexturePtr();
    if (id) *id = value;
    return SceneTextures::main().GetTexture(value);
}

// The id of a texture of the scene, named by a texture id word. A word that
// names none is reported under the subcommand's name and false answered;
// the word itself answers as it did, with no error.
bool knownTexture(const char* subcommand, const char* text, int& id)
{
    if (textureNamed(text, &id)) return true;
    reportError(std::string(subcommand) + ": no texture has the id " + (text ? text : ""));
    return false;
}

// An object id word: a whole integer (0 is the scene's own collection,
// which passes the change to every object). A word that is none names no
// object, is reported under the subcommand's name, and false answered;
// read as atoi reads it, it would name id 0.
bool objectId(const char* subcommand, const char* text, int& id)
{
    if (text && Tcl_GetInt(nullptr, text, &id) == TCL_OK) return true;
    reportError(std::string(subcommand) + ": " + (text ? text : "") + " is no object id");
    return false;
}

// Replaces the interpreter's result, where appendResult adds to what is already there. Both do
// nothing without an interpreter.
void answerWith(Tcl_Interp* interp, const std::string& text)
{
    if (interp)
        Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size())));
}

void appendResult(Tcl_Interp* interp, const std::string& text)
{
    // The cast matters: the variable argument list has to end in a null of pointer type.
    if (interp)
        Tcl_AppendResult(interp, text.c_str(), (char*)nullptr);
}

// The bitmap font of a font number as GLUT numbers its fonts (2 to 8);
// other numbers give the 12-point Helvetica.
void* labelFont()
{
    // Number 7 is GLUT's own number for the 12-point Helvetica, so it needs no case and shares the
    // default.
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

// Fills in the current colour. Coordinates are window pixels from the lower-left corner, as
// Display sets the projection.
void quad(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// Leaves white as the current colour. Callers rely on this, or set their own colour again before
// they draw anything else.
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

// GL_TRIANGLES gives the filled slider pointers and GL_LINE_LOOP the hollow arrows on the buttons.
void triangle(GLenum mode, float x0, float y0, float x1, float y1, float x2, float y2)
{
    glBegin(mode);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

} // namespace

// Some starting values are marks that later code tests: a hue of -1 stands for a grey, a
// currentDelta of -1 for a node without a lower neighbour, and a midtics of 0 or more for evenly
// spaced ticks, where a negative one would mean the key's own range and step.
ClutEditor::ClutEditor(const std::string& name, Tcl_Interp*, boost::shared_ptr<Clut> table, bool key)
    : ToglWindow(name), zoomLow(0), zoomHigh(0), clutMin(0), clutMax(0), clutRange(0), current(nullptr),
      clut(table), keyMin(0), keyMax(0), keyStep(10), editUpper(0), midtics(4), stepPhase(0), bgGrey(0), fgGrey(1),
      align(true), units(0), keyBuffer(60), currentValue(0), currentDelta(-1), targetTogl(nullptr), scene(nullptr),
      zoomAnchorRow(0), zoomDragRow(0), draggingZoom(0), draggingRed(0), draggingGreen(0), draggingBlue(0),
      draggingHueSat(0), draggingValue(0), storedColor{0, 0, 0}, hsv{-1, 0, 0}, keyMode(key)
{
    if (!clut) {
        clut.reset(new Clut());
        clut->Init();
    }
    // The extent has to be read before the zoom is derived from it. The zoom starts as the middle
    // fifth of the table: heights 0 to 100 give 40 to 60.
    refreshExtent();
    zoomLow = clutMin + 0.4f * clutRange;
    zoomHigh = clutMax - 0.4f * clutRange;
    // The argument is a height, not an index; GetNodePtrAtIndex is the call that takes an index.
    select(clut->GetNodePtr(0));
    // The interface makes the view, which binds this (pending) window.
    Tcl_Eval(keyMode ? "colorkey .key" : "cluteditor .cluted");
    // Without a view the window must not take the next one made.
    if (creatingWindow == this)
        creatingWindow = nullptr;
}

// The cast gives null, and nothing is told, when mainWindow is null or of another type.
ClutEditor::~ClutEditor()
{
    if (MainWindow* main = dynamic_cast<MainWindow*>(mainWindow))
        main->forgetEditor(this);
}

// The words are registered once, not once per window: the flag is shared through engineContext, so
// a second editor or key finds it set and skips the loop.
int ClutEditor::Init(int argc, char** argv)
{
    ToglWindow::Init(argc, argv);
    if (!clutToglInitialized) {
        for (const auto& row : editorWords().all())
            registerSubCommand(row.word);
        clutToglInitialized = true;
    }
    return 0;
}

// Copies the table's extent into the members that the drawing and mouse arithmetic use. It must
// run again after each change of the table's extent, and before mouse positions are turned into
// heights, because Display may have put the key's range into the same members.
void ClutEditor::refreshExtent()
{
    clutMin = clut->GetMinheight();
    clutMax = clut->GetMaxheight();
    clutRange = clut->GetHeightRange();
}

// Caches what the panel shows of the node. With nodes at 0 and 25, selecting 25 gives a
// currentDelta of 25 and selecting 0 gives -1. A null node clears only the pointer; the cached
// height, delta and hsv keep their last values, so code must test current before it relies on
// them.
void ClutEditor::select(clutnode* node)
{
    current = node;
    if (!node)
        return;
    currentValue = static_cast<float>(node->value);
    currentDelta = node->prev ? static_cast<float>(node->value - node->prev->value) : -1.0f;
    GetHSV(node->color, hsv[0], hsv[1], hsv[2]);
}

// Selecting a node that is still there again is not idle: it refreshes the cached height, colour
// and distance to the lower neighbour, which another view may have changed.
void ClutEditor::keepSelection()
{
    // A change of the table, here or in another view of the same table
    // (the colour key and the editor share it), may have freed the
    // selected node.
    if (!current || clut->GetIndexOf(current) < 0)
        select(clut->GetNodePtrAtIndex(0));
    else
        select(current);
}

// Sets the key's range to the table's and picks the largest step from 10, 1, 0.1 and so on that
// does not exceed it: a range of 0.5 takes the step from 10 through 1 to 0.1. The test for a
// positive range matters, since a range of zero would divide the step down to nothing.
void ClutEditor::resetKeyRange()
{
    keyMin = clut->GetMinheight();
    keyMax = clut->GetMaxheight();
    keyStep = 10;
    const float range = keyMax - keyMin;
    if (range > 0)
        while (keyStep > range)
            keyStep /= 10;
    // Phase 0 says the step is a power of ten, which the alternating factors in HandleInput build
    // on.
    stepPhase = 0;
}

void ClutEditor::setLabel(const std::string& widget, const std::string& text)
{
    Tcl_Interp* in = widgetInterp();
    if (!in)
        return;
    evalWords(in, {widget, "configure", "-text", text});
    // Drops whatever the configure command left, an error about a missing widget included, so that
    // it does not turn up in a subcommand's answer. It drops earlier results too, so labels have
    // to be set before an answer is written.
    Tcl_ResetResult(in);
}

// A null table leaves the present one in place. The selection is taken anew right after the
// switch, because current still points into the former table, and the label comes last since it
// shows the height that select cached.
void ClutEditor::SetClut(Tcl_Interp*, boost::shared_ptr<Clut> table)
{
    if (!table)
        return;
    clut = table;
    select(clut->GetNodePtr(0));
    resetKeyRange();
    setLabel(".cluted.elementheight", formatC("Height: %f", currentValue));
}

// Goes through the window's Tcl path, not through targetTogl. It is called just before Build, so
// that the table is built with the main window's context current; without a mainWindow variable
// the current context stays as it was.
void ClutEditor::SetTargetTogl(Tcl_Interp*)
{
    Tcl_Eval("global mainWindow; if {[info exists mainWindow]} {$mainWindow makecurrent}");
}

void ClutEditor::SetClutEdTogl(Tcl_Interp*)
{
    if (togl)
        Togl_MakeCurrent(togl);
}

// Moves the selected node to a new height; without a selection it does nothing. The main window's
// context is left current and no redraw is posted, unlike in commit.
void ClutEditor::Update(Tcl_Interp*, float value)
{
    if (!current)
        return;
    current->value = value;
    // The new height is written before the node is linked in again, because its place among its
    // neighbours may change. With nodes at 0, 10 and 25, moving 10 to 30 makes 25 its lower
    // neighbour, so select, further down, turns the delta from 10 into 5.
    clut->ReAddNode(current);
    clut->SetMinMax();
    refreshExtent();
    select(current);
    SetTargetTogl();
    clut->Build();
}

// The new node starts black and opaque, is handed to the table and is not touched here afterwards.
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
    // The selection stays on the earlier node, but its delta may change: with 20 selected above 0,
    // adding 15 brings it from 20 down to 5.
    keepSelection();
    SetTargetTogl();
    clut->Build();
}

void ClutEditor::DeleteElement(Tcl_Interp*)
{
    if (current)
        clut->Delete(current);
    // The node must not be read once it has been deleted, so the pointer is cleared at once and
    // the first node by index takes over. Without a selection nothing is removed, yet the extent
    // and the table are still brought up to date.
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
    // Gives hue in degrees and saturation and value from 0 to 1. The bytes 255, 128, 0 give value
    // 1, saturation 1 and a hue of about 30.
    const float r = c[0] / 255.0f, g = c[1] / 255.0f, b = c[2] / 255.0f;
    const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    v = mx;
    s = mx > 0 ? (mx - mn) / mx : 0;
    // A grey has no hue and gets the mark -1. Returning here also avoids dividing by the
    // difference below, which is zero for a grey.
    if (s == 0) {
        h = -1;
        return;
    }
    const float d = mx - mn;
    // The exact comparison holds because mx is a copy of one of the three. The offsets 2 and 4
    // become 120 and 240 degrees. With red greatest and blue above green the result is negative
    // and wraps: 255, 0, 128 gives about -30, hence 330.
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h *= 60;
    if (h < 0)
        h += 360;
}

// The reverse of GetHSV. It writes three bytes only, so an alpha kept behind them survives.
void ClutEditor::GetRGB(unsigned char* c, float h, float s, float v)
{
    // A saturation of 0 writes a grey only together with the hue mark -1; with a real hue the
    // bytes stay as they were. Code that sets the saturation to 0 therefore sets the hue to -1
    // with it.
    if (s == 0) {
        if (h < 0)
            c[0] = c[1] = c[2] = static_cast<unsigned char>(v * 255);
        return;
    }
    // 360 is the same hue as 0, but would land in sector 6, which has no case.
    if (h == 360)
        h = 0;
    // Hue 90 at full saturation and value gives sector 1.5, so i is 1, f is 0.5, p is 0 and q is
    // 0.5: the colour is 0.5, 1, 0, stored as 127, 255, 0.
    const float sector = h / 60;
    const int i = static_cast<int>(sector);
    const float f = sector - i;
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
    // A hue above 360 ends here and leaves the bytes unchanged.
    default:
        return;
    }
    // The fraction is cut off, not rounded: 0.5 becomes 127.
    for (int k = 0; k < 3; ++k)
        c[k] = static_cast<unsigned char>(static_cast<int>(rgb[k] * 255));
}

std::string ClutEditor::labelFormat(float range, int unit)
{
    // Written as a negated test so that a range that is not a number also takes the plain format.
    if (!(range > 0))
        return unit == 2 ? "%f ft" : unit == 1 ? "%f m"
                                               : "%f";
    // Counts one decimal for each power of ten, from 100 down, that exceeds the range, up to nine:
    // a range of 100 gives none, 50 gives one, 5 gives two and 0.5 gives three.
    int k = 0;
    for (double q = 100; q > range && k < 9; q /= 10)
        ++k;
    // The result is itself a format for formatC, hence the doubled percent sign. Feet take one
    // decimal at most: a range of 5 gives "%.1f ft" here and "%.2f m" for metres below.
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
    // One unit is one pixel and row 0 is at the bottom, as in Display, so the drawing code can mix
    // fractions of the window with fixed pixel distances.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Only posts a request; the drawing happens later from the event loop, so a handler may call this
// more than once.
void ClutEditor::redisplay()
{
    if (togl)
        Togl_PostRedisplay(togl);
}

// Makes a changed colour visible. The order matters: the table is built with the main window's
// context current, that window is asked to redraw if it is known, and only then does this window's
// context come back. The extent is not read again, since heights do not change here.
void ClutEditor::commit()
{
    SetTargetTogl();
    clut->Build();
    if (targetTogl)
        Togl_PostRedisplay(targetTogl);
    SetClutEdTogl();
    redisplay();
}

// The height that a row of the bar stands for. The bar runs a tenth of the range past each end:
// for heights 0 to 100 in 600 rows, row 0 is -10, row 50 is 0 and row 550 is 100. The lower bound
// of 1 keeps a window without height from dividing by zero.
float ClutEditor::barValue(int row) const
{
    return clutMin - 0.1f * clutRange + 1.2f * clutRange * row / std::max(1, height);
}

void ClutEditor::Display()
{
    if (!togl)
        return;
    // Runs before anything reads current, because another view may have removed that node since
    // the last drawing.
    keepSelection();
    Togl_MakeCurrent(togl);
    const int w = width, h = height;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Covers the enables, line state and current colour until glPopAttrib at the end. The
    // viewport, matrices, draw buffer and clear colour are outside the saved groups.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // With texturing left on, the flat colours below would be mixed with whatever texture is
    // bound.
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDrawBuffer(GL_BACK);
    glClearColor(bgGrey, bgGrey, bgGrey, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    setLabel(".cluted.elementheight", formatC("Height: %f", currentValue));
    // The Max and Min labels show the table's own extent, so they are set before the key's range
    // may take its place below.
    refreshExtent();
    setLabel(".cluted.clutmaxcurrent", formatC("Max: %f", clutMax));
    setLabel(".cluted.clutmincurrent", formatC("Min: %f", clutMin));
    // In key mode keyBuffer is the room for the labels in pixels: a window 100 wide with a buffer
    // of 60 has a bar of 40.
    float barWidth = keyMode ? w - keyBuffer : 0.1f * w;
    // A negative midtics means the key shows its own range. Putting it into the clut members makes
    // barValue, the label format and drawKey all follow it; the next refreshExtent brings the
    // table's extent back.
    if (keyMode && midtics < 0) {
        clutMin = keyMin;
        clutMax = keyMax;
        clutRange = keyMax - keyMin;
    }
    if (clut->GetNumEntries() > 0) {
        // One strip per pixel row, coloured by asking the table for the height at that row. An
        // empty table is not asked and the background stays.
        for (int y = 0; y < h; ++y) {
            const float v = barValue(y);
            glColor4ub(clut->GetComponent(v, 0), clut->GetComponent(v, 1), clut->GetComponent(v, 2),
                       clut->GetComponent(v, 3));
            quad(0, y, barWidth, y + 1);
        }
    }
    // Has to follow the switch to the key's range, so that the decimals suit the heights on show.
    const std::string format = labelFormat(clutRange, units);
    // The same count as in labelFormat, for the editor's numbers, which carry no unit.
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

// Places everything at fractions of the window size. Mouse tests the same fractions, so a control
// that moves here has to move there as well.
void ClutEditor::drawEditor(int w, int h, int k)
{
    const float R = clutRange;
    // The reverse of barValue: for heights 0 to 100 in 600 rows, height 0 lies at row 50. A table
    // without range puts everything at row 0.
    auto barY = [&](float v) { return R > 0 ? h * (v - clutMin + 0.1f * R) / (1.2f * R) : 0.0f; };
    void* font = labelFont();
    glColor3ub(200, 200, 200);
    // The two lines fan out from the zoomed part of the bar to the full height of the strip beside
    // it.
    line(0.1f * w, barY(zoomLow), 0.2f * w, 0);
    line(0.1f * w, barY(zoomHigh), 0.2f * w, h);
    for (int y = 0; y < h; ++y) {
        // The strip spreads only the zoomed heights over the window: with a zoom of 40 to 60 and
        // 400 rows, row 100 stands for 45. Its alpha is always full, unlike the bar's.
        const float v = zoomLow + (zoomHigh - zoomLow) * y / h;
        glColor4ub(clut->GetComponent(v, 0), clut->GetComponent(v, 1), clut->GetComponent(v, 2), 255);
        quad(0.2f * w, y, 0.3f * w, y + 1);
    }
    // Builds a format such as "%.2f", used for the zoom ends and again inside the interval text.
    const std::string number = formatC("%%.%df", k);
    glColor3ub(255, 255, 255);
    printAt(0.3 * w, 0, 0.0, formatC(number.c_str(), zoomLow).c_str(), 0, font);
    printAt(0.3 * w, h - 10, 0.0, formatC(number.c_str(), zoomHigh).c_str(), 0, font);
    if (current) {
        const unsigned char* c = current->color;
        glColor4ub(c[0], c[1], c[2], c[3]);
        quad(0.4f * w, 0.1f * h, 0.6f * w, 0.3f * h);
        outline(0.4f * w, 0.1f * h, 0.6f * w, 0.3f * h);
        // The interval runs from the node's height down to its lower neighbour's. With one
        // decimal, a node at 25 above one at 10 reads "[25.0, 10.0]"; the lowest node ends in
        // "-INF)" and the highest begins with "(INF, ".
        std::string interval = current->next ? formatC(("[" + number + ", ").c_str(), currentValue) : "(INF, ";
        interval += currentDelta < 0 ? std::string("-INF)") : formatC((number + "]").c_str(), currentValue - currentDelta);
        printAt(0.4 * w, 0.07 * h, 0.0, interval.c_str(), 0, font);
        const float span = zoomHigh - zoomLow;
        glColor3ub(255, 255, 255);
        // Links the node's place on the strip to its colour patch. A click on the bar without a
        // drag makes both zoom ends equal, and the test keeps that from dividing by zero.
        line(0.3f * w, span != 0 ? h * (current->value - zoomLow) / span : 0, 0.4f * w, 0.3f * h);
        const float bands[3][2] = {{0.4f, 0.45f}, {0.475f, 0.525f}, {0.55f, 0.6f}};
        for (int i = 0; i < 3; ++i) {
            const float x0 = bands[i][0] * w, x1 = bands[i][1] * w;
            unsigned char only[3] = {0, 0, 0};
            // The small patch shows this component alone, with the other two at zero.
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
            // Places the pointers by the component: 0 lies at 0.45 of the height and 255 at 0.95.
            // Mouse and Motion undo the same arithmetic.
            const float y = (c[i] / 255.0f * 0.5f + 0.45f) * h, tw = 0.0125f * w, th = 0.025f * h;
            glColor3ub(255, 255, 255);
            triangle(GL_TRIANGLES, x0, y, x0 - tw, y + th / 2, x0 - tw, y - th / 2);
            triangle(GL_TRIANGLES, x1, y, x1 + tw, y + th / 2, x1 + tw, y - th / 2);
        }
        // The value slider, from black to the colour's hue and saturation.
        unsigned char top[4] = {c[0], c[1], c[2], 255};
        // Gives the node's hue and saturation at full value for the slider's upper end. A grey,
        // with its hue of -1, gives white.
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
        // Each row is one hue: with a window 400 high there are 200 rows and row 50 is hue 90. GL
        // blends from the grey on the left to the fully saturated colour on the right, which
        // supplies the saturations between.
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
        // A grey's hue mark of -1 is drawn at 0, so that the cross line stays inside the field.
        const float hue = hsv[0] < 0 ? 0 : hsv[0];
        line(0.625f * w, 0.45f * h + h * hue * 0.5f / 360, 0.875f * w, 0.45f * h + h * hue * 0.5f / 360);
        line(0.65f * w + 0.2f * w * hsv[1], 0.425f * h, 0.65f * w + 0.2f * w * hsv[1], 0.975f * h);
    }
    // The stored colour and the buttons do not depend on a selection, so they are drawn without
    // one too.
    glColor3ubv(storedColor);
    quad(0.7f * w, 0.1f * h, 0.9f * w, 0.3f * h);
    outline(0.7f * w, 0.1f * h, 0.9f * w, 0.3f * h);
    // Three buttons between the two patches, from the bottom: store the node's colour, swap the
    // two, and take the stored colour back. The arrows point the way the colour goes, and the
    // colour set by the outlines draws them white.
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
    // A range of zero would divide by zero in the scale below, so no ticks are drawn then.
    const float R = clutRange;
    if (!(R > 0))
        return;
    // Pixels per unit of height, with the same tenth of margin at each end as in barValue: 600
    // rows for a range of 100 give 5.
    const float scale = h / (1.2f * R);
    void* font = labelFont();
    std::vector<float> ticks;
    if (midtics < 0) {
        // The step has to be positive for the loop to end, and the limit keeps a tiny step from
        // filling the key with ticks; past it none are drawn.
        if (keyStep > 0 && (keyMax - keyMin) / keyStep <= maxKeyTicks)
            for (int i = 0; keyMin + i * keyStep <= keyMax; ++i)
                ticks.push_back(keyMin + i * keyStep);
    } else {
        // midtics counts the ticks between the ends: 4 over heights 0 to 100 gives n = 5 and ticks
        // at 0, 20, 40, 60, 80 and 100.
        const int n = static_cast<int>(midtics) + 1;
        for (int i = 0; i <= n; ++i)
            ticks.push_back(clutMin + R * i / n);
    }
    glColor3f(fgGrey, fgGrey, fgGrey);
    for (float v : ticks) {
        // Moves the tick to the height of the node that the table gives for it, so that the line
        // and its label show a height the table really holds. Only the loop's copy changes.
        if (align)
            if (clutnode* node = clut->GetNodePtr(v))
                v = static_cast<float>(node->value);
        const float y = (v + 0.1f * R - clutMin) * scale;
        line(0, y, barWidth + 4, y);
        // Labels show the size without the sign, so -5 reads as 5, while the tick keeps its signed
        // place. For feet the height is taken as metres: 10 reads as 32.8.
        const float shown = std::fabs(v) * (units == 2 ? 3.28084f : 1.0f);
        // The text starts 3 pixels past the end of the tick, and 4 below it so that the digits sit
        // about level with the line.
        printAt(barWidth + 7, y - 4, 0.0, formatC(format.c_str(), shown).c_str(), 0, font);
    }
}

// ------------------------------------------------------------ input

int ClutEditor::HandleInput(unsigned code, InputInfo* info)
{
    // An answer of 0 means the event was not used here, 1 that it was.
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
            // A digit also leaves the key's own range, since midtics is then no longer negative.
            midtics = static_cast<float>(key - '0');
        } else if (key == 'f') {
            units = units == 2 ? 0 : 2;
        } else if (key == 'm') {
            units = units == 1 ? 0 : 1;
        } else if (key == 'u') {
            units = units == 0 ? 1 : 0;
        } else if (key == 65361 || key == 65363) {
            // The first press only switches to the key's own range, taking it from the table if
            // none is set; the step changes from the second press on.
            if (midtics >= 0) {
                midtics = -1;
                if (!(keyMin < keyMax))
                    resetKeyRange();
            } else if (key == 65361) {
                // The factors alternate so that a step that began as a power of ten stays 1 or 5
                // times one. From 10, code 65361 gives 50 and then 100, and code 65363 gives 5 and
                // then 1; 50 followed by the other key returns to 10.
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
        // Keeps the range open after a limit has moved: with 90 to 100 and a step of 10, raising
        // the minimum to 100 pushes the maximum to 110.
        if (!(keyMin < keyMax))
            keyMax = keyMin + keyStep;
        // Runs for each key, including one that matches nothing above, and such a key counts as
        // used too.
        redisplay();
        return 1;
    }
    // Button 1 (the X headers name a macro Button1).
    if (code & 0x40u) {
        // Releases come this way as well, and Mouse needs them to end a drag.
        Mouse((code & EventCode::ButtonDown) != 0, info->x.intValue, info->y.intValue);
        return 1;
    }
    // Motion counts only while a press on one of the controls is still held.
    if ((code & EventCode::Motion) && (draggingZoom || draggingRed || draggingGreen || draggingBlue || draggingHueSat || draggingValue)) {
        Motion(info->x.intValue, info->y.intValue);
        return 1;
    }
    return 0;
}

void ClutEditor::Mouse(bool pressed, int x, int tkRow)
{
    if (!pressed) {
        // A release ends every drag wherever the pointer is, so a drag may leave its control and
        // still finish.
        draggingZoom = draggingRed = draggingGreen = draggingBlue = draggingHueSat = draggingValue = 0;
        return;
    }
    keepSelection();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Tk counts rows from the top and the drawing from the bottom: in a window 400 high, row 100
    // becomes 300.
    const int y = height - tkRow;
    refreshExtent();
    const float R = clutRange;
    // A press on the bar closes the zoom to one height and remembers the row; Motion then opens it
    // from there.
    if (0 < x && x < 0.1f * w) {
        draggingZoom = 1;
        zoomAnchorRow = zoomDragRow = y;
        zoomLow = zoomHigh = clutMin - 0.1f * R + 1.2f * R * y / h;
        redisplay();
    }
    // Reads the row as Display's strip was drawn: with a zoom of 40 to 60 and 400 rows, row 100
    // asks for the node at height 45.
    if (0.2f * w < x && x < 0.3f * w) {
        select(clut->GetNodePtr(zoomLow + (zoomHigh - zoomLow) * y / h));
        redisplay();
    }
    // Tested after the strip, whose select may have left no node. Everything below writes straight
    // into the node's colour.
    if (!current)
        return;
    unsigned char* c = current->color;
    const bool sliderRows = 0.45f * h < y && y < 0.95f * h;
    const float bands[3][2] = {{0.4f, 0.45f}, {0.475f, 0.525f}, {0.55f, 0.6f}};
    int* flags[3] = {&draggingRed, &draggingGreen, &draggingBlue};
    for (int i = 0; i < 3; ++i)
        if (sliderRows && bands[i][0] * w < x && x < bands[i][1] * w) {
            // Turns the slider's rows into a byte: in a window 400 high the slider spans rows 180
            // to 380, and row 280 gives 100 * 255 / 200, cut to 127.
            c[i] = static_cast<unsigned char>(std::max(0, std::min(255, static_cast<int>((y - 0.45f * h) * 255 / (0.5f * h)))));
            GetHSV(c, hsv[0], hsv[1], hsv[2]);
            commit();
            *flags[i] = 1;
        }
    const bool buttons = 0.625f * w < x && x < 0.675f * w;
    if (buttons && 0.1f * h < y && y < 0.15f * h) {
        // Copies three bytes, so alpha takes no part in storing, swapping or taking back. The
        // table is unchanged here, and a redraw of this window is enough.
        std::memcpy(storedColor, c, 3);
        redisplay();
    }
    if (buttons && 0.175f * h < y && y < 0.225f * h) {
        // Changes the table, so unlike storing it needs the hsv values worked out again and a
        // commit.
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
        // Saturation runs from left to right and hue from bottom to top over the field; a
        // saturation of 0 comes with the hue mark -1, as GetRGB needs for a grey.
        const float s = (x - 0.65f * w) / (0.2f * w);
        const float hue = s != 0 ? (y - 0.45f * h) * 360 / (0.5f * h) : -1;
        GetRGB(c, hue, s, hsv[2]);
        hsv[0] = hue;
        hsv[1] = s;
        commit();
        draggingHueSat = 1;
    }
    if (sliderRows && 0.9f * w < x && x < 0.95f * w) {
        // Only the value comes from the pointer; hue and saturation stay as they were for this
        // node.
        hsv[2] = (y - 0.45f * h) / (0.5f * h);
        GetRGB(c, hsv[0], hsv[1], hsv[2]);
        commit();
        draggingValue = 1;
    }
}

void ClutEditor::Motion(int x, int tkRow)
{
    // The node may have gone since the press, for instance through a subcommand; the drag then
    // goes on with the node selected in its place.
    keepSelection();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const int y = height - tkRow;
    refreshExtent();
    const float R = clutRange;
    if (draggingZoom) {
        zoomDragRow = y;
        // Ordering the two rows lets the drag go up or down and keeps zoomLow at or below
        // zoomHigh. For heights 0 to 100 in 600 rows, a press at row 350 dragged to 300 gives 50
        // to 60.
        const int low = std::min(zoomAnchorRow, y), high = std::max(zoomAnchorRow, y);
        zoomLow = clutMin - 0.1f * R + 1.2f * R * low / h;
        zoomHigh = clutMin - 0.1f * R + 1.2f * R * high / h;
        redisplay();
    }
    if (!current)
        return;
    unsigned char* c = current->color;
    // The flag set at the press picks the component, not the column of the pointer, so drifting
    // sideways does not jump to another slider.
    if (draggingRed || draggingGreen || draggingBlue) {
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
        // The pointer may leave the field during a drag. A hue outside it falls to 0, while the
        // saturation stops at its nearest edge.
        float hue = (y - 0.45f * h) * 360 / (0.5f * h);
        if (hue >= 360 || hue < 0)
            hue = 0;
        const float s = std::max(0.0f, std::min(1.0f, (x - 0.65f * w) / (0.2f * w)));
        hsv[0] = s == 0 ? -1 : hue;
        hsv[1] = s;
    }
    if (draggingValue)
        hsv[2] = std::max(0.0f, std::min(1.0f, (y - 0.45f * h) / (0.5f * h)));
    // Both kinds of drag only set hsv above; the colour is made from it and committed here, once.
    if (draggingHueSat || draggingValue) {
        GetRGB(c, hsv[0], hsv[1], hsv[2]);
        commit();
    }
}

// ------------------------------------------------------------ widget subcommands

// ---------------------------------------------------------------- subcommands

namespace {

using Words = const CommandWords&;

// "usage: <path> <usage>", after the scene's textures were told nothing.
std::string editorUsage(Words w, const char* usage) { return usageAfterPath(w, usage); }

} // namespace

// The table is made on the first call and shared by every editor, which is why each handler is
// given its editor as an argument. A handler's return value is the Tcl code of the subcommand.
const CommandTable<ClutEditor>& ClutEditor::editorWords()
{
    // Argument counts are of the words after the subcommand (argv[0] is the
    // widget's path).
    static const CommandTable<ClutEditor> table{
        editorUsage,
        {
            {"inittexture", 0, -1, "inittexture",
             [](ClutEditor& e, Words) {
                 SceneTextures::main().InitTexture(e.widgetInterp());
                 return TCL_OK;
             }},
            {"loadtexture", 0, -1, "loadtexture <file>",
             [](ClutEditor& e, Words w) {
                 Tcl_Interp* in = e.widgetInterp();
                 SceneTextures& textures = SceneTextures::main();
                 // A missing or empty file name loads nothing and is no error.
                 if (w.count() >= 1 && w[1][0]) {
                     SceneTextures::TexturePtr texture = textures.LoadTexture(w[1], in);
                     if (!texture || textures.AddTexture(texture) != 0) {
                         appendResult(in, std::string("Could not load the texture ") + w[1]);
                         return TCL_ERROR;
                     }
                 }
                 return TCL_OK;
             }},
            {"savetexture", 2, -1, "savetexture <file> <texture id>",
             [](ClutEditor& e, Words w) {
                 SceneTextures::TexturePtr texture = textureNamed(w[2]);
                 // Has to stand before the save, so that it is in place when the save reports its
                 // problem.
                 const FirstReportedError problem;
                 if (texture && texture->Save(w[1]) == 0) return TCL_OK;
                 // The reason follows: no such texture, or the one the save reported.
                 std::string reason = texture ? problem.text() : std::string("no texture has the id ") + w[2];
                 // Takes off the lead so that the answer does not say twice that saving failed:
                 // "Can't save, disk full" contributes only "disk full".
                 const std::string lead = "Can't save, ";
                 if (reason.compare(0, lead.size(), lead) == 0) reason.erase(0, lead.size());
                 const std::string answer = std::string("Could not save texture ") + w[2] + " to " + w[1] +
                     (reason.empty() ? "" : ": " + reason);
                 // The save told its failure on the error stream; one of no
                 // texture is told here, so that every failure is.
                 if (!texture) reportError(answer);
                 appendResult(e.widgetInterp(), answer);
                 return TCL_ERROR;
             }},
            {"deletetexture", 1, -1, "deletetexture <texture id>",
             [](ClutEditor&, Words w) {
                 int id = 0;
                 // An unknown id is reported, but the command still answers TCL_OK.
                 if (knownTexture("deletetexture", w[1], id)) SceneTextures::main().DeleteTexture(id);
                 return TCL_OK;
             }},
            {"defaulttexture", 1, -1, "defaulttexture <texture id>",
             [](ClutEditor& e, Words w) {
                 // An id that names no texture (one deleted, or a word) would
                 // leave every object without a default table: refused, and the
                 // default stays as it is.
                 int id = 0;
                 if (!textureNamed(w[1], &id)) {
                     appendResult(e.widgetInterp(), std::string("Could not make texture ") + w[1] +
                                                        " the default: no texture has the id " + w[1]);
                     return TCL_ERROR;
                 }
                 SceneTextures::main().SetGlobalTexture(id, e.rootCollection());
                 return TCL_OK;
             }},
            {"usedeftexture", 1, -1, "usedeftexture <object id>",
             [](ClutEditor& e, Words w) {
                 int object = 0;
                 if (objectId("usedeftexture", w[1], object))
                     SceneTextures::main().UseDefaultTexture(object, e.rootCollection());
                 return TCL_OK;
             }},
            {"usecustomtexture", 2, -1, "usecustomtexture <object id> <texture id>",
             [](ClutEditor& e, Words w) {
                 int object = 0, id = 0;
                 // The texture word is looked at only when the object word is good, so one call
                 // reports one problem at most.
                 if (objectId("usecustomtexture", w[1], object) && knownTexture("usecustomtexture", w[2], id))
                     SceneTextures::main().UseCustomTexture(object, id, e.rootCollection());
                 return TCL_OK;
             }},
            {"displaytexture", 4, -1, "displaytexture <texture id> <low> <high> <panel>",
             [](ClutEditor& e, Words w) {
                 // DisplayTexture is given a writable pointer, so it gets a copy and not the
                 // caller's const word.
                 std::string panel = w[4];
                 int id = 0;
                 if (textureNamed(w[1], &id))
                     SceneTextures::main().DisplayTexture(e.widgetInterp(), id, number(w[2]), number(w[3]), &panel[0]);
                 return TCL_OK;
             }},
            {"editclut", 1, -1, "editclut <texture id>",
             [](ClutEditor& e, Words w) {
                 // Null both for an id without a texture and for a texture that is not a Clut.
                 boost::shared_ptr<Clut> table =
                     boost::dynamic_pointer_cast<Clut>(textureNamed(w[1]));
                 if (!table) return TCL_ERROR;
                 e.SetClut(e.widgetInterp(), table);
                 e.redisplay();
                 return TCL_OK;
             }},
            {"addclutelement", 1, -1, "addclutelement <value>",
             [](ClutEditor& e, Words w) {
                 e.AddElement(e.widgetInterp(), number(w[1]));
                 return TCL_OK;
             }},
            {"setclutelement", 1, -1, "setclutelement <value>",
             [](ClutEditor& e, Words w) {
                 e.Update(e.widgetInterp(), number(w[1]));
                 return TCL_OK;
             }},
            {"deleteclutelement", 0, -1, "deleteclutelement",
             [](ClutEditor& e, Words) {
                 e.DeleteElement(e.widgetInterp());
                 return TCL_OK;
             }},
            {"modifyclutextents", 2, -1, "modifyclutextents <new maximum> <new minimum>",
             [](ClutEditor& e, Words w) {
                 const float high = number(w[1]), low = number(w[2]);
                 e.refreshExtent();
                 // Both tests are negated so that values that are not numbers are refused too. The
                 // first also keeps the division below from a range of zero.
                 if (!(e.clutRange > 0) || !(high > low)) {
                     appendResult(e.widgetInterp(), "modifyclutextents needs a table of more than one value and a new "
                                                    "maximum above the new minimum");
                     return TCL_ERROR;
                 }
                 // A factor and an offset that carry the old extent onto the new: from 10 to 50
                 // onto 0 to 100 the factor is 2.5 and the offset -25, so 10 goes to 0 and 50 to
                 // 100.
                 const float factor = (high - low) / e.clutRange;
                 e.clut->ModifyExtents(factor, low - e.clutMin * factor);
                 e.keepSelection();
                 return TCL_OK;
             }},
            {"createclutrange", 3, -1, "createclutrange <maximum> <minimum> <step>",
             [](ClutEditor& e, Words w) {
                 e.SetTargetTogl();
                 if (!e.clut->CreateRange(number(w[1]), number(w[2]), number(w[3]))) {
                     appendResult(e.widgetInterp(), "createclutrange needs a positive step that makes at most 4096 values");
                     return TCL_ERROR;
                 }
                 e.keepSelection();
                 return TCL_OK;
             }},
            // Without values the whole table, with two the values between.
            {"clearclut", 0, 2, "clearclut [<low> <high>]",
             [](ClutEditor& e, Words w) {
                 // The argument limits let a single value through, so that case is refused here.
                 if (w.count() == 0)
                     e.clut->Clear();
                 else if (w.count() == 2)
                     e.clut->ClearRange(number(w[1]), number(w[2]));
                 else
                     return TCL_ERROR;
                 e.keepSelection();
                 return TCL_OK;
             },
             ""},
            {"keydisplay", 0, -1, "keydisplay <setting> [<value>]",
             [](ClutEditor& e, Words w) { return e.keyDisplay(w.argc, w.argv); }},
            {"clutelement", 0, -1, "clutelement <element> <operation> [<value>]...",
             [](ClutEditor& e, Words w) { return e.clutElement(w.argc, w.argv); }},
        }};
    return table;
}

// Exists for its initializer, which enrols the words as the program starts; nothing reads the
// value. The table is a local static, so it is made in time for this.
[[maybe_unused]] const bool editorWordsListed = enrolWords("ClutEditor", &ClutEditor::editorWords);

ObjectCollection* ClutEditor::rootCollection() const
{
    return scene ? scene->getRootCollection() : nullptr;
}

int ClutEditor::SubCommand(int argc, const char** argv)
{
    // Words not in this table go on to the base class before any result or selection is touched.
    if (argc < 2 || !editorWords().find(argv[1])) return ToglWindow::SubCommand(argc, argv);
    Tcl_Interp* in = widgetInterp();
    // Many handlers append to the result, so text from an earlier command has to go first.
    if (in) Tcl_ResetResult(in);
    keepSelection();
    int code = TCL_OK;
    // The word was found above, so what run returns is not needed; the outcome is in code.
    editorWords().run(*this, argc, argv, 1, in, code);
    return code;
}

// A key setting: with a value it is set and the key redrawn; the answer
// is the setting.
template <class Value>
int ClutEditor::keySetting(Words w, Value& setting, const char* format, bool newTicks)
{
    if (w.count() >= 1) {
        // The type of the setting decides how the word is read, as a whole number or as a decimal
        // one.
        setting = static_cast<Value>(std::is_integral<Value>::value ? integer(w[1]) : number(w[1]));
        if (newTicks) midtics = -1;
    }
    return keyAnswer(w, formatC(format, setting));
}

int ClutEditor::keyAnswer(Words w, const std::string& reply)
{
    // A plain query, without a value, does not redraw.
    if (w.count() >= 1) redisplay();
    answerWith(widgetInterp(), reply);
    return TCL_OK;
}

const CommandTable<ClutEditor>& ClutEditor::keyWords()
{
    // The settings of keydisplay (argv[2]); counts are of the words after it.
    static const CommandTable<ClutEditor> table{
        {"step", 0, -1, "keydisplay step [<value>]", [](ClutEditor& e, Words w) { return e.keySetting(w, e.keyStep, "%f", true); }},
        {"min", 0, -1, "keydisplay min [<value>]",
         [](ClutEditor& e, Words w) {
             if (w.count() >= 1) {
                 e.keyMin = number(w[1]);
                 e.midtics = -1;
                 // A minimum at or above the maximum moves the maximum along: setting 100 with a
                 // maximum of 50 and a step of 10 gives 100 to 110. The max setting does the same
                 // downwards.
                 if (!(e.keyMin < e.keyMax)) e.keyMax = e.keyMin + e.keyStep;
             }
             return e.keyAnswer(w, formatC("%f", e.keyMin));
         }},
        {"max", 0, -1, "keydisplay max [<value>]",
         [](ClutEditor& e, Words w) {
             if (w.count() >= 1) {
                 e.keyMax = number(w[1]);
                 e.midtics = -1;
                 if (!(e.keyMin < e.keyMax)) e.keyMin = e.keyMax - e.keyStep;
             }
             return e.keyAnswer(w, formatC("%f", e.keyMax));
         }},
        {"midtics", 0, -1, "keydisplay midtics [<value>]",
         [](ClutEditor& e, Words w) {
             // The word is read as a whole number; a negative one switches to the key's own range
             // and step.
             if (w.count() >= 1) e.midtics = static_cast<float>(integer(w[1]));
             return e.keyAnswer(w, formatC("%d", static_cast<int>(e.midtics)));
         }},
        {"align", 0, -1, "keydisplay align [<value>]",
         [](ClutEditor& e, Words w) {
             if (w.count() >= 1) e.align = integer(w[1]) != 0;
             return e.keyAnswer(w, formatC("%d", e.align ? 1 : 0));
         }},
        {"bg", 0, -1, "keydisplay bg [<value>]", [](ClutEditor& e, Words w) { return e.keySetting(w, e.bgGrey, "%f", false); }},
        {"fg", 0, -1, "keydisplay fg [<value>]", [](ClutEditor& e, Words w) { return e.keySetting(w, e.fgGrey, "%f", false); }},
        {"units", 0, -1, "keydisplay units [m | f | <value>]",
         [](ClutEditor& e, Words w) {
             if (w.count() >= 1) {
                 const char* value = w[1];
                 // Only the first letter counts for m and f; anything else is read as a number,
                 // and labelFormat adds a unit for 1 and 2 alone.
                 e.units = value[0] == 'm' ? 1 : value[0] == 'f' ? 2 : integer(value);
             }
             return e.keyAnswer(w, formatC("%d", e.units));
         }},
        {"buffer", 0, -1, "keydisplay buffer [<value>]",
         [](ClutEditor& e, Words w) { return e.keySetting(w, e.keyBuffer, "%f", false); }},
    };
    return table;
}

[[maybe_unused]] const bool keyWordsListed = enrolWords("ClutEditor keydisplay", &ClutEditor::keyWords);

int ClutEditor::keyDisplay(int argc, const char** argv)
{
    int code = TCL_OK;
    // The setting is argv[2]. When run does not take the words, the usage with all settings is the
    // answer.
    if (keyWords().run(*this, argc, argv, 2, widgetInterp(), code)) return code;
    appendResult(widgetInterp(), std::string("usage:\n") + argv[0] + " keydisplay {" + keyWords().joined(" | ") +
                                     "} [<value>]\n");
    return TCL_ERROR;
}

namespace {

// The usage of clutelement, for a form it does not take.
std::string elementUsage(Words w, const char*)
{
    // Serves the table below as well as clutElement, for calls too short to reach that table. It
    // needs only the widget's path from the words.
    return std::string("usage:\n") + w.argv[0] + " clutElement {<index> | @<height> | end} {" +
        ClutEditor::elementWords().joined(" | ") + "} [<value>]...\n";
}

} // namespace

const CommandTable<ClutEditor>& ClutEditor::elementWords()
{
    // The operations of clutelement (argv[3], after the element argv[2]);
    // counts are of the words after it.
    static const CommandTable<ClutEditor> table{
        elementUsage,
        {
            {"getHeight", 0, -1, "clutelement <element> getHeight",
             [](ClutEditor& e, Words w) {
                 clutnode* node = e.elementOf(w);
                 // elementOf has already put the reason into the result, so the handlers here only
                 // pass the error on.
                 if (!node) return TCL_ERROR;
                 answerWith(e.widgetInterp(), formatC("%f", node->value));
                 return TCL_OK;
             }},
            {"setHeight", 1, -1, "clutelement <element> setHeight <value>",
             [](ClutEditor& e, Words w) {
                 clutnode* node = e.elementOf(w);
                 if (!node) return TCL_ERROR;
                 // Update works on the selected node, so the named one is selected for the moment
                 // and the user's selection put back afterwards. If there was none, keepSelection
                 // takes the first node.
                 clutnode* previous = e.current;
                 const float value = number(w[1]);
                 e.select(node);
                 e.Update(e.widgetInterp(), value);
                 e.select(previous);
                 e.keepSelection();
                 answerWith(e.widgetInterp(), formatC("%f", value));
                 e.redisplay();
                 return TCL_OK;
             }},
            {"getColor", 0, -1, "clutelement <element> getColor",
             [](ClutEditor& e, Words w) {
                 clutnode* node = e.elementOf(w);
                 if (!node) return TCL_ERROR;
                 const unsigned char* c = node->color;
                 answerWith(e.widgetInterp(), formatC("%i %i %i %i", c[0], c[1], c[2], c[3]));
                 return TCL_OK;
             }},
            {"setColor", 1, -1, "clutelement <element> setColor <red> [<green> [<blue> [<alpha>]]]",
             [](ClutEditor& e, Words w) {
                 clutnode* node = e.elementOf(w);
                 if (!node) return TCL_ERROR;
                 unsigned char* c = node->color;
                 // Components that are not given keep their values. Only the low eight bits of a
                 // number count: 256 becomes 0 and -1 becomes 255.
                 for (int i = 0; i < 4 && i < w.count(); ++i) c[i] = static_cast<unsigned char>(integer(w[1 + i]) & 0xff);
                 answerWith(e.widgetInterp(), formatC("%d %d %d %d", c[0], c[1], c[2], c[3]));
                 e.redisplay();
                 return TCL_OK;
             }},
            {"delete", 0, -1, "clutelement <element> delete",
             [](ClutEditor& e, Words w) {
                 clutnode* node = e.elementOf(w);
                 if (!node) return TCL_ERROR;
                 // Deleting the selected node itself must not bring its pointer back, so null is
                 // remembered and the selection that DeleteElement made stays.
                 clutnode* previous = e.current == node ? nullptr : e.current;
                 e.select(node);
                 e.DeleteElement(e.widgetInterp());
                 if (previous) e.select(previous);
                 e.keepSelection();
                 e.redisplay();
                 return TCL_OK;
             }},
            {"index", 0, -1, "clutelement <element> index",
             [](ClutEditor& e, Words w) {
                 clutnode* node = e.elementOf(w);
                 if (!node) return TCL_ERROR;
                 answerWith(e.widgetInterp(), formatC("%d", e.clut->GetIndexOf(node)));
                 return TCL_OK;
             }},
        }};
    return table;
}

[[maybe_unused]] const bool elementWordsListed = enrolWords("ClutEditor clutelement", &ClutEditor::elementWords);

// Finds the node that the word before the operation names: "end" is the last one, "@12.5" the one
// the table gives for that height, and "2" the one at index 2.
clutnode* ClutEditor::elementOf(Words w)
{
    const std::string element = w.argv[w.first - 1];
    clutnode* node = nullptr;
    if (element == "end")
        node = clut->GetNodePtrAtIndex(clut->GetNumEntries() - 1);
    else if (!element.empty() && element[0] == '@')
        node = clut->GetNodePtr(number(element.c_str() + 1));
    else {
        // The index is checked against the number of entries before the table is asked, so one out
        // of range ends in the message below.
        const int index = integer(element.c_str());
        node = index >= 0 && index < clut->GetNumEntries() ? clut->GetNodePtrAtIndex(index) : nullptr;
    }
    if (!node) appendResult(widgetInterp(), "Could not find element " + element + "\n");
    return node;
}

int ClutEditor::clutElement(int argc, const char** argv)
{
    Tcl_Interp* in = widgetInterp();
    int code = TCL_OK;
    // Both the element and the operation must be there, since elementOf reads the word before the
    // operation.
    if (argc >= 4 && elementWords().run(*this, argc, argv, 3, in, code)) return code;
    appendResult(in, elementUsage(CommandWords{argc, argv, 1, in}, ""));
    return TCL_ERROR;
}
