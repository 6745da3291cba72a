/*
 * Paints an arrow pointer straight into the front buffer and passes mouse positions to the linkage
 * cursor while tracking is on. HandleInput notes the position and window of a pointer event,
 * erases the old arrow and draws the new one. DrawCursor saves the pixels under the arrow before
 * painting it, and RemoveCursor puts them back at the position last drawn, since the mouse has
 * moved on by then. The GL work runs inside nested Set2DMode pairs.
 */
#include "engine/input/QPN_Cursor.h"

#include "engine/event/InputInfo.h"
#include "engine/model/Object.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/window/LinkageCursor.h"
#include "engine/window/ToglWindow.h"
#include "engine/window/Window3D.h"

#include <GL/gl.h>

#include <cstring>

// Rows top first, the most significant bit the leftmost pixel.
const unsigned short QPN_Cursor::fillRows[24] = {
    0x0000, 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7c00, 0x7e00, 0x7f00, 0x7f80, 0x7fc0, 0x7fe0,
    0x7ff0, 0x7ff8, 0x7fe0, 0x7f80, 0x79c0, 0x61c0, 0x00e0, 0x00e0, 0x0070, 0x0070, 0x0020, 0x0000};
const unsigned short QPN_Cursor::outlineRows[24] = {
    0xc000, 0xe000, 0xb000, 0x9800, 0x8c00, 0x8600, 0x8300, 0x8180, 0x80c0, 0x8060, 0x8030, 0x8018,
    0x800c, 0x8006, 0x8018, 0x8060, 0x8620, 0x9a20, 0xe110, 0x8110, 0x0088, 0x0088, 0x0058, 0x0060};

QPN_Cursor::QPN_Cursor(int* stereo)
    : WindowCursor("oneEyedCursor", 1), mouseX(0), mouseY(0), drawnX(0), drawnY(0), windowWidth(0),
      windowHeight(0), stereoFlag(stereo), window(nullptr), outline{}, fill{}, saved{}, oneEyedFlag(nullptr),
      savedReadBuffer(0), savedDrawBuffer(0), depth2D(0)
{
    // OpenGL bitmaps run from the bottom row up.
    for (int row = 0; row < 24; ++row) {
        // The rows are flipped: row 0, the top, lands in bytes 46 and 47, row 23 in bytes 0 and 1.
        // The high byte goes first because it holds the left eight pixels.
        const int at = 2 * (23 - row);
        fill[at] = static_cast<unsigned char>(fillRows[row] >> 8);
        fill[at + 1] = static_cast<unsigned char>(fillRows[row] & 0xff);
        outline[at] = static_cast<unsigned char>(outlineRows[row] >> 8);
        outline[at + 1] = static_cast<unsigned char>(outlineRows[row] & 0xff);
    }
}

QPN_Cursor::~QPN_Cursor()
{
    if (ToglWindow::qpncursor == this)
        ToglWindow::qpncursor = nullptr;
}

void QPN_Cursor::SetDominantEye(int eye)
{
    ToglWindow::dominantEye = eye;
}

int QPN_Cursor::GetDominantEye()
{
    return ToglWindow::dominantEye;
}

int QPN_Cursor::HandleInput(unsigned code, InputInfo* info)
{
    const bool oneEyed = oneEyedFlag && *oneEyedFlag == 1;
    const bool tracking = ToglWindow::getMouseTracking() != 0;
    if (!oneEyed && !tracking)
        return 0;
    if (code & EventCode::Custom) {
        // A selection ends tracking: the 3-D cursor is updated with no input record, then coupled
        // to the pose the event carries, or to null if it carries none.
        if (tracking && code == Object::objectSelectedEvent()) {
            ToglWindow::toggleMouseTracking();
            if (Window3D::linkageCursor) {
                Window3D::linkageCursor->updateUsing(nullptr);
                PosableStateBase* pose =
                    info ? dynamic_cast<PosableStateBase*>(info->value1.address) : nullptr;
                Window3D::linkageCursor->coupleTo(pose);
            }
        }
        return 0;
    }
    if (!(code & (EventCode::Motion | EventCode::Enter | EventCode::Leave)) || !info)
        return 0;
    mouseX = info->x.intValue;
    mouseY = info->y.intValue;
    if (!info->window)
        return 0;
    window = info->window;
    if (oneEyed) {
        windowWidth = window->getWidth();
        windowHeight = window->getHeight();
        if (window->GetTogl())
            ToglWindow::SetTogl(window->GetTogl());
        // On entry the saved pixels may belong to another window or an older picture, so nothing
        // is put back. On leaving, the arrow is erased and not drawn again.
        if (!(code & EventCode::Enter))
            RemoveCursor(window);
        if (!(code & EventCode::Leave))
            DrawCursor(window);
    }
    if (tracking && Window3D::linkageCursor)
        Window3D::linkageCursor->updateUsing(info);
    return 0;
}

bool QPN_Cursor::takesEvent(unsigned code)
{
    return EventCode::sameEvent(code, Object::objectSelectedEvent());
}

unsigned QPN_Cursor::frontBuffer() const
{
    GLboolean stereo = GL_FALSE;
    glGetBooleanv(GL_STEREO, &stereo);
    // The flag alone is not enough: without a stereo context there is no right front buffer to
    // select.
    if (!stereoFlag || *stereoFlag != 1 || !stereo)
        return GL_FRONT;
    return GetDominantEye() == 0 ? GL_FRONT_LEFT : GL_FRONT_RIGHT;
}

void QPN_Cursor::lowerLeft(int& x, int& y) const
{
    x = drawnX;
    // With height 500, drawnY 100 gives 376. With drawnY 490 the result would be negative and
    // becomes 0, because glDrawPixels draws nothing from a raster position outside the window.
    y = windowHeight < drawnY + 24 ? 0 : windowHeight - drawnY - 24;
}

void QPN_Cursor::Set2DMode(bool on)
{
    if (on) {
        // Only the outermost entry saves and sets the state and only its matching exit restores
        // it, so Resample can run inside DrawCursor. Surplus exits are ignored.
        if (depth2D++ != 0)
            return;
        glGetIntegerv(GL_READ_BUFFER, &savedReadBuffer);
        glGetIntegerv(GL_DRAW_BUFFER, &savedDrawBuffer);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, windowWidth, 0, windowHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDrawBuffer(frontBuffer());
        return;
    }
    if (depth2D == 0 || --depth2D != 0)
        return;
    glFlush();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glReadBuffer(static_cast<GLenum>(savedReadBuffer));
    glDrawBuffer(static_cast<GLenum>(savedDrawBuffer));
}

void QPN_Cursor::DrawCursor(ToglWindow* w)
{
    if (!ownWindow(w))
        return;
    drawnX = mouseX;
    drawnY = mouseY;
    Set2DMode(true);
    // This must come before the bitmaps, or RemoveCursor would paint the arrow back instead of the
    // scene.
    Resample(w);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The colour is set before the raster position because glRasterPos latches the current colour,
    // and glBitmap uses the latched one.
    glColor3f(1, 1, 1);
    glRasterPos2i(drawnX, windowHeight - drawnY);
    glBitmap(16, 24, 0, 24, 0, 0, fill);
    glColor3f(0, 0, 0);
    glRasterPos2i(drawnX, windowHeight - drawnY);
    glBitmap(16, 24, 0, 24, 0, 0, outline);
    Set2DMode(false);
}

void QPN_Cursor::Resample(ToglWindow* w)
{
    if (!ownWindow(w))
        return;
    Set2DMode(true);
    glReadBuffer(frontBuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    int x, y;
    lowerLeft(x, y);
    glReadPixels(x, y, 16, 24, GL_RGBA, GL_UNSIGNED_BYTE, saved);
    Set2DMode(false);
}

void QPN_Cursor::RemoveCursor(ToglWindow* w)
{
    if (!ownWindow(w))
        return;
    Set2DMode(true);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    int x, y;
    lowerLeft(x, y);
    glRasterPos2i(x, y);
    glDrawPixels(16, 24, GL_RGBA, GL_UNSIGNED_BYTE, saved);
    Set2DMode(false);
}
