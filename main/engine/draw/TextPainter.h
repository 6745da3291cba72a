#ifndef KYRX_ENGINE_TEXTPAINTER_H
#define KYRX_ENGINE_TEXTPAINTER_H

/// Writes bitmap text into the picture being drawn, in a GLUT bitmap font
/// (the font's handle), as the windows write their text; the window that
/// draws provides it, and a drawing without a window has none. The style
/// is 0 plain, 1 outlined in black, 2 on a translucent black box; xoff and
/// yoff move the text by whole pixels.
/// - printAt at a point of the current transformation; with use2D the
///   text is written at the point's place on the screen in front of
///   everything (the depth there does not hide it);
/// - printAt at a point of the unit device square (2-D, x and y in -1..1);
/// - printOver: printAt with use2D.
/// Each answers false when nothing was written (no text, or a point off
/// the screen).
/// - beginBatch/endBatch: the texts written between them go out together
///   (only texts are written in between), the same pixels as one by one.
/// - width: how many pixels wide the text is written in the font.
class TextPainter {
public:
    virtual ~TextPainter() = default;

    virtual bool printAt(double x, double y, double z, const char* text, int style, void* font, int xoff = 0,
                         int yoff = 0, bool use2D = false) const = 0;
    virtual bool printAt(double x, double y, const char* text, int style, void* font) const = 0;
    virtual bool printOver(double x, double y, double z, const char* text, int style, void* font, int xoff = 0,
                           int yoff = 0) const = 0;
    virtual void beginBatch() const = 0;
    virtual void endBatch() const = 0;

    static int width(const char* text, void* font);
};

#endif
