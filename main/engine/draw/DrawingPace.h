#ifndef KYRX_ENGINE_DRAWINGPACE_H
#define KYRX_ENGINE_DRAWINGPACE_H

#include <GL/glew.h>

/// The pace of a long drawing handed to the renderer in pieces. The
/// software renderer keeps what it took to bin a drawing until that
/// drawing is finished, so a drawing of many primitives goes out in pieces;
/// finishing each piece before the next would leave the renderer's threads
/// idle while the next one is prepared. Instead each piece is handed on to
/// be drawn while the next is prepared, and the one before it must be drawn
/// first: the renderer holds at most two pieces' worth at a time.
///
/// Where the context has no sync objects, each piece is finished.
class DrawingPace {
public:
    DrawingPace() = default;
    /// Forgets the piece still being drawn (it is drawn all the same).
    ~DrawingPace();
    DrawingPace(const DrawingPace&) = delete;
    DrawingPace& operator=(const DrawingPace&) = delete;

    /// Hands what the renderer was given so far on to be drawn, after
    /// waiting until what was handed on before it is drawn.
    void handOn();

private:
    GLsync drawing_ = nullptr;
};

#endif
