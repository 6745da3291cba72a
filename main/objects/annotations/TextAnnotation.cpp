#include "objects/annotations/TextAnnotation.h"

#include "engine/window/ToglWindow.h"
#include "objects/annotations/AnnotationStyle.h"

TextAnnotation::TextAnnotation() : Object(1, 513) {}

bool TextAnnotation::skips(unsigned passMask) const
{
    const int r = chosenRobustness();
    if (r == AnnotationStyle::Off) return true;
    return r == (passMask == AnnotationStyle::LowResPass ? AnnotationStyle::Fragile : AnnotationStyle::Transient);
}

void TextAnnotation::DrawLowRes(float, Window3D* window)
{
    if (!chooseSpec(window)) return;
    if (!skips(AnnotationStyle::LowResPass)) {
        if (isEditable())
            DrawEditGhosts(window, AnnotationStyle::LowResPass);
        else
            DrawSpec(window, AnnotationStyle::LowResPass, false);
    }
    ResetHighRes();
}

int TextAnnotation::DrawHighRes(int pass, Window3D* window)
{
    if (highResDone) return highResDone;
    if (!chooseSpec(window)) {
        highResDone = 1;
        return highResDone;
    }
    if (skips(AnnotationStyle::HighResPass)) {
        // In edit mode the ghosts show even where the entry does not.
        if (isEditable()) DrawEditGhosts(window, AnnotationStyle::HighResPass);
        highResDone = 1;
        return highResDone;
    }
    if (isEditable())
        DrawEditGhosts(window, AnnotationStyle::HighResPass);
    else
        DrawSpec(window, AnnotationStyle::HighResPass, false);
    if (pass == ToglWindow::dominantEye || pass == 2) highResDone = 1;
    return highResDone;
}
