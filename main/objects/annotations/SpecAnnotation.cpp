/*
 * Draws the chosen spec in a low-resolution pass and in high-resolution passes until highResDone
 * is set. Both choose the spec before asking skips, which judges the robustness of that choice.
 */
#include "objects/annotations/SpecAnnotation.h"

#include "engine/window/ToglWindow.h"
#include "objects/annotations/SpecStyle.h"

SpecAnnotation::SpecAnnotation() : Object(1, 513) {}

bool SpecAnnotation::skips(unsigned passMask) const
{
    const int r = chosenRobustness();
    if (r == SpecStyle::Off) return true;
    // Fragile is left out of the low-resolution pass, Transient out of the high-resolution one;
    // other modes, Off aside, show in both.
    return r == (passMask == SpecStyle::LowResPass ? SpecStyle::Fragile : SpecStyle::Transient);
}

void SpecAnnotation::DrawLowRes(float, Window3D* window)
{
    if (!chooseSpec(window)) return;
    if (!skips(SpecStyle::LowResPass)) {
        if (isEditable())
            DrawEditGhosts(window, SpecStyle::LowResPass);
        else
            DrawSpec(window, SpecStyle::LowResPass, false);
    }
    ResetHighRes();
}

int SpecAnnotation::DrawHighRes(int pass, Window3D* window)
{
    if (highResDone) return highResDone;
    if (!chooseSpec(window)) {
        highResDone = 1;
        return highResDone;
    }
    if (skips(SpecStyle::HighResPass)) {
        // In edit mode the ghosts show even where the spec does not.
        if (isEditable()) DrawEditGhosts(window, SpecStyle::HighResPass);
        highResDone = 1;
        return highResDone;
    }
    if (isEditable())
        DrawEditGhosts(window, SpecStyle::HighResPass);
    else
        DrawSpec(window, SpecStyle::HighResPass, false);
    // After a pass for the other eye the flag stays unset, so the next call draws again.
    if (pass == ToglWindow::dominantEye || pass == 2) highResDone = 1;
    return highResDone;
}
