#ifndef KYRX_ENGINE_VECTORANIMATOR_H
#define KYRX_ENGINE_VECTORANIMATOR_H

#include "engine/animation/Animator.h"

/// Moves its resultant at a constant velocity: every idle event shifts it
/// by a step along the direction of operand 0 ("direction": its position,
/// or its heading and pitch when the position is the origin) and turns it
/// to face that way. The step is the scale of operand 1 ("speed"), or 1.
class VectorAnimator : public Animator {
public:
    VectorAnimator(PosableStateBase* resultant, PosableStateBase* direction);
    VectorAnimator(std::string name, PosableStateBase* resultant, PosableStateBase* direction);

    static Animator* instantiate();
    AnimatorRegistrationEntry* getRegistrationEntry() override;
    static AnimatorRegistrationEntry* registrationEntry();

    int HandleInput(unsigned code, InputInfo* info) override;
    int animate() override;
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    /// The words of the vector animator beyond those of every animator.
    static const CommandTable<VectorAnimator>& vectorWords();
    int list(Tcl_Interp* interp) override;

private:
    /// direction and speed: the pose named by the word after it takes the slot.
    int operandWord(const CommandWords& words, int slot);
    void init(PosableStateBase* direction);
};

#endif
