#ifndef KYRX_ENGINE_WINDOWTEXTPAINTER_H
#define KYRX_ENGINE_WINDOWTEXTPAINTER_H

#include "engine/draw/TextPainter.h"

class ToglWindow;

/// The text of a window as the drawings it hands a context write it: its
/// printAt and printOver, batched as the window's bitmap text batches.
class WindowTextPainter : public TextPainter {
public:
    explicit WindowTextPainter(ToglWindow& window) : window_(window) {}

    bool printAt(double x, double y, double z, const char* text, int style, void* font, int xoff = 0, int yoff = 0,
                 bool use2D = false) const override;
    bool printAt(double x, double y, const char* text, int style, void* font) const override;
    bool printOver(double x, double y, double z, const char* text, int style, void* font, int xoff = 0,
                   int yoff = 0) const override;
    void beginBatch() const override;
    void endBatch() const override;

private:
    ToglWindow& window_;
};

#endif
