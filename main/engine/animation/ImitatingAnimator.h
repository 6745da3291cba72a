#ifndef KYRX_ENGINE_IMITATINGANIMATOR_H
#define KYRX_ENGINE_IMITATINGANIMATOR_H

#include "engine/animation/Animator.h"

class EventType;

/// Makes its resultant glide after a goal pose: every idle event moves it
/// towards the goal by at most `speed` in position, in orientation and (as
/// the factor e^(speed/100)) in scale. The goal is operand 1 ("offset"),
/// added to operand 0 ("base") when that is set. Once a step changes
/// nothing, "imitationStabilized" is triggered on "user", once per settling.
class ImitatingAnimator : public Animator {
public:
    ImitatingAnimator(PosableStateBase* resultant, PosableStateBase* source);
    ImitatingAnimator(std::string name, PosableStateBase* resultant, PosableStateBase* source);

    static Animator* instantiate();
    AnimatorRegistrationEntry* getRegistrationEntry() override;
    static AnimatorRegistrationEntry* registrationEntry();

    void setSpeed(float value) { speed = value; }
    float getSpeed() const { return speed; }
    bool isMoving() const { return moving; }

    int HandleInput(unsigned code, InputInfo* info) override;
    int animate() override;
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    /// The words of the imitating animator beyond those of every animator.
    static const CommandTable<ImitatingAnimator>& imitatingWords();
    int list(Tcl_Interp* interp) override;

    /// The event "imitationStabilized" (value type address: the animator,
    /// then the resultant).
    static EventType*& imitationStabilizedInputType;
    static unsigned imitationStabilizedEvent();

private:
    /// base and offset: the pose named by the word after it takes the slot.
    int operandWord(const CommandWords& words, int slot);
    void init(PosableStateBase* source);

    float speed;
    bool moving;
    bool scaleSpeed;
};

#endif
