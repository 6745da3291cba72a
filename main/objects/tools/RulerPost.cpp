/*
 * Stands a measuring line on a point, with ticks at whole heights and a coordinate label. The
 * constructor fixes the point, the text and the position once, and both drawing methods work from
 * these in the post's own frame. DrawLowRes picks a few ticks to suit the view and resets
 * highResDone; DrawHighRes then draws each whole height and the label until the flag is set again.
 * Both hand their tick heights to drawLines, and both draw nothing for a post without a point.
 */
#include "objects/tools/RulerPost.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/TextPainter.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectRegistrationEntry.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/Window3D.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"


#include <GL/freeglut.h>
#include <GL/gl.h>

RulerPost::RulerPost() : Object(1, 0x201), point{0, 0, 0}, pointKept(false) {}

RulerPost::RulerPost(ObjectCollection* parent, double x, double y, double z)
    : Object(1, 0x201), point{x, y, z}, pointKept(true)
{
    // A missing parent counts as standing at the origin. Under a parent at (100, 200, -10), the
    // point (1, 2, -1500) gives the text 101, 202, -1510, while the post itself stands at (101,
    // 202, -10). point[2] therefore stays relative to the post's origin, which is what the drawing
    // code expects.
    Object* base = parent;
    const float ax = static_cast<float>((base ? base->GetPosition(0) : 0) + x);
    const float ay = static_cast<float>((base ? base->GetPosition(1) : 0) + y);
    const double az = base ? base->GetPosition(2) : 0;
    text = formatC(" (%8.2f, %8.2f, %8.2f)", ax, ay, az + z);
    SetPosition(ax, ay, az);
    SetLabel("ruler " + text);
    // The object model makes the label address-safe; the message gives
    // the text as written.
    reportNotice("Position ruler " + text);
}

RulerPost::~RulerPost() = default;

void RulerPost::registerType() { ObjectType<RulerPost>::registerAs("RulerPost", "ruler", defaultContextMenu); }

ObjectRegistrationEntry* RulerPost::getRegistrationEntry() { return ObjectType<RulerPost>::entry(); }

int RulerPost::readFrom(std::FILE*)
{
    // The file is not touched, and the 1 returned marks the load as failed.
    reportError("RulerPost::Load not implemented yet!");
    return 1;
}

std::string RulerPost::SaveXMLrefusal() const
{
    return "a ruler post read from a scene file would have no point to stand on";
}

double RulerPost::getTop() const
{
    // The two cases meet without a jump: at -1000 the sum is 0 as well. A point at -35.5 ends at
    // 964.5, one at -1500 ends at 0.
    return point[2] < -1000 ? 0 : point[2] + 1000;
}

double RulerPost::tickHalfLength(int g)
{
    // The coarsest multiple is tested first, because 50 is also a multiple of 10 and 5. Negative
    // heights work too: -35 % 5 is 0, so its half-length is 1.
    if (g % 50 == 0)
        return 10;
    if (g % 10 == 0)
        return 5;
    if (g % 5 == 0)
        return 1;
    return 0.5;
}

// Adds two crossing lines at height g. Call it only between glBegin(GL_LINES) and glEnd.
void RulerPost::drawTick(int g)
{
    const double h = tickHalfLength(g);
    glVertex3d(-h, 0, g);
    glVertex3d(h, 0, g);
    glVertex3d(0, -h, g);
    glVertex3d(0, h, g);
}

void RulerPost::drawGeometry() const
{
    const double z = point[2], top = getTop();
    // GL_LINES takes the vertices in pairs, so their order matters: first the upright, then four
    // diagonals through the point, each reaching 4 units sideways and up or down.
    glNormal3f(0, 0, 1);
    glVertex3d(0, 0, z);
    glVertex3d(0, 0, top);
    glVertex3d(4, 0, z + 4);
    glVertex3d(-4, 0, z - 4);
    glVertex3d(4, 0, z - 4);
    glVertex3d(-4, 0, z + 4);
    glVertex3d(0, 4, z + 4);
    glVertex3d(0, -4, z - 4);
    glVertex3d(0, 4, z - 4);
    glVertex3d(0, -4, z + 4);
}

std::vector<RulerPost::Tick> RulerPost::lowResTicks(double z, double top, double pixelSize, int viewportHeight,
                                                    double referenceZ)
{
    std::vector<Tick> ticks;
    double half = viewportHeight * pixelSize / 2;
    // The step is 10, then 1, then the division gives 0 and ends the loop. Pixels larger than the
    // step end it sooner, so a pixel size of 2 leaves only the tens.
    for (int step = 10; step > 0 && !(pixelSize > step); step /= 10) {
        // With reference height -20, pixel size 0.5 and 100 pixels, half is 25 and the first pass
        // starts at -45, rounded to -40. For a point at -35.5 the start then moves up to -35,
        // giving -35, -25, -15, -5 and 5. The second pass has half at 12.5 and runs from -32 to
        // -9, since high itself is left out.
        int low = static_cast<int>(referenceZ) - static_cast<int>(half);
        int high = static_cast<int>(referenceZ) + static_cast<int>(half);
        low -= low % step;
        high += step - step % 10;
        if (z > low)
            low = static_cast<int>(z);
        if (high > top)
            high = static_cast<int>(top);
        for (int g = low; g < high; g += step)
            ticks.push_back({g, step});
        half /= 2;
    }
    return ticks;
}

void RulerPost::DrawLowRes(float, const DrawContext& context)
{
    // Lets DrawHighRes draw again after this low-resolution image.
    highResDone = 0;
    if (!pointKept)
        return;
    // The ticks are found and the shading set before the lines begin: GL
    // takes no state change between glBegin and glEnd.
    std::vector<int> ticks;
    // Without a view or a valid reference point the list stays empty, and the line and its cross
    // are drawn without ticks.
    if (context.hasView()) {
        const float pixel = static_cast<float>(context.pixelSize());
        const kyrx::Point<double> reference = context.referencePoint();
        if (reference.IsValid())
            for (const Tick& tick : lowResTicks(point[2], getTop(), pixel, context.viewport()[3], reference[2]))
                ticks.push_back(tick.height);
    }
    DrawStateScope state(context);
    state.keepColour();
    drawLines(state, 1, ticks);
}

void RulerPost::drawLines(DrawStateScope& state, float grey, const std::vector<int>& tickHeights) const
{
    state.disable(GL_LIGHTING);
    state.shadeModel(GL_FLAT);
    glColor3f(grey, grey, grey);
    glBegin(GL_LINES);
    drawGeometry();
    for (int g : tickHeights)
        drawTick(g);
    glEnd();
}

int RulerPost::DrawHighRes(int pass, const DrawContext& context)
{
    if (!pointKept)
        return 1;
    if (!highResDone) {
        DrawStateScope state(context);
        state.keepColour();
        std::vector<int> ticks;
        // Here the pixel size plays no part: a point at -35.5 gets ticks from -35 to 963.
        for (int g = static_cast<int>(point[2]); g < static_cast<int>(getTop()); ++g)
            ticks.push_back(g);
        drawLines(state, 10, ticks);
        if (const TextPainter* painter = context.textPainter()) {
            glColor3f(10, 10, 10);
            // If the text cannot be printed at the top of the line, it is tried again a little
            // above the point, at a distance that grows with the view scale.
            if (!painter->printAt(0, 0, getTop(), text.c_str(), 1, GLUT_BITMAP_HELVETICA_10))
                painter->printAt(0, 0, point[2] + 10 * context.viewScale(), text.c_str(), 1, GLUT_BITMAP_HELVETICA_10);
        }
    }
    if (pass == context.dominantEye() || pass == 2)
        highResDone = 1;
    return highResDone;
}

void RulerPost::ShowInfo(unsigned*, int)
{
    Window3D* main = Window3D::cast(mainWindow);
    Scene3D* scene = main ? main->getScene3D() : nullptr;
    if (!scene)
        return;
    ObjectRegistrationEntry* entry = getRegistrationEntry();
    scene->appendInfo(formatC("Type:\t%s\n", entry ? entry->className.c_str() : "RulerPost"), false);
    scene->appendInfo(formatC("GeoRef:\t%f, %f, %f\n", GetPosition(0), GetPosition(1), GetPosition(2)), false);
    scene->appendInfo("--------------------\n", false);
}
