#ifndef KYRX_OBJECTS_ANNOTATIONS_TEXTANNOTATION_H
#define KYRX_OBJECTS_ANNOTATIONS_TEXTANNOTATION_H

#include "engine/model/Object.h"

/// The drawing passes of an annotation that shows one entry of a list
/// (captions by scene time, labels by view scale): the entry is chosen
/// afresh for each pass, its robustness decides the passes it shows in,
/// and in edit mode every entry is drawn, the chosen one as usual and the
/// others as ghosts.
class TextAnnotation : public Object {
public:
    TextAnnotation();

    void DrawLowRes(float detail, Window3D* window) override;
    int DrawHighRes(int pass, Window3D* window) override;

protected:
    /// Chooses the entry for the window; false when nothing shows.
    virtual bool chooseSpec(Window3D* window) = 0;
    /// The robustness of the chosen entry's mode (AnnotationStyle::Robustness).
    virtual int chosenRobustness() const = 0;
    /// Draws the chosen entry with the pass mask; a ghost without its text.
    virtual void DrawSpec(Window3D* window, unsigned passMask, bool ghost) = 0;
    /// Draws every entry, the chosen one as usual and the others as ghosts.
    virtual void DrawEditGhosts(Window3D* window, unsigned passMask) = 0;

private:
    bool skips(unsigned passMask) const;
};

#endif
