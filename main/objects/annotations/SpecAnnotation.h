#ifndef KYRX_OBJECTS_ANNOTATIONS_SPECANNOTATION_H
#define KYRX_OBJECTS_ANNOTATIONS_SPECANNOTATION_H

#include "engine/model/Object.h"

/// The drawing passes of an annotation that shows one spec of a list
/// (captions by scene time, labels by view scale): the spec is chosen
/// afresh for each pass, its robustness decides the passes it shows in,
/// and in edit mode every spec is drawn, the chosen one as usual and the
/// others as ghosts.
class SpecAnnotation : public Object {
public:
    SpecAnnotation();

    void DrawLowRes(float detail, Window3D* window) override;
    int DrawHighRes(int pass, Window3D* window) override;

protected:
    /// Chooses the spec for the window; false when nothing shows.
    virtual bool chooseSpec(Window3D* window) = 0;
    /// The robustness of the chosen spec's mode (SpecStyle::Robustness).
    virtual int chosenRobustness() const = 0;
    /// Draws the chosen spec with the pass mask; a ghost without its text.
    virtual void DrawSpec(Window3D* window, unsigned passMask, bool ghost) = 0;
    /// Draws every spec, the chosen one as usual and the others as ghosts.
    virtual void DrawEditGhosts(Window3D* window, unsigned passMask) = 0;

private:
    bool skips(unsigned passMask) const;
};

#endif
