// The ky subcommand animator: making, listing and deleting animators and
// listing the animator classes.
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorRegistrationEntry.h"
#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Neighborhood.h"
#include "engine/pose/PosableStateBase.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"

#include <tcl.h>

#include <string>

namespace {

// Declared ahead of its body because the two need each other: createAnimator answers with the
// table's usage text, and the table holds createAnimator.
const CommandTable<kyCommandInterface>& animatorForms();

std::string typeNames()
{
    std::string names;
    AnimatorRegistrationEntry** entries = Animator::getRegistry();
    // The blank goes before each name but the first, so classes A and B give "A B", and an empty
    // registry gives an empty string.
    for (int i = 0; i < Animator::getRegistrySize(); ++i) names += std::string(i ? " " : "") + entries[i]->className;
    return names;
}

using Words = const CommandWords&;

// The item that names the animator form's first address, under the
// animator neighbourhood; null with the message in the result.
Addressable* named(Words w)
{
    Addressable* found = nullptr;
    if (kyCommandInterface::findAddressIn(w[1], animatorNeighborhood(), found, nullptr) != TCL_OK) return nullptr;
    return found;
}

// types (also after the name of an animator) and delete <name>.
template <bool erase>
int animatorWord(kyCommandInterface&, Words w)
{
    // types without a name answers at once; with a name it goes on to check that the name is an
    // animator before giving the same list.
    if (!erase && w.count() == 0) return kyCommandInterface::answer(typeNames(), TCL_OK);
    Addressable* found = named(w);
    if (!found) return TCL_ERROR;
    // An address may resolve to an item that is no Animator. The cast then gives null, and the
    // command ends before anything is deleted.
    Animator* animator = dynamic_cast<Animator*>(found);
    if (!animator) return kyCommandInterface::answer(std::string("Invalid animator: ") + w[1], TCL_ERROR);
    if (!erase) return kyCommandInterface::answer(typeNames(), TCL_OK);
    // Its destructor takes it out of every chain.
    delete animator;
    return kyCommandInterface::answer("", TCL_OK);
}

int listAnimators(kyCommandInterface&, Words w)
{
    if (w.count() == 0) return kyCommandInterface::listChildrenOf(animatorNeighborhood(), 1);
    Addressable* found = named(w);
    if (!found) return TCL_ERROR;
    return kyCommandInterface::listChildrenOf(found->getAddress(), 1);
}

// create <parent> <newname> <type> [<target> <operand>*]
int createAnimator(kyCommandInterface&, Words w)
{
    // An empty word still counts towards the table's minimum of three, so an empty new name has to
    // be refused here.
    if (!*w[2]) return kyCommandInterface::answer(animatorForms().usage(), TCL_ERROR);
    Addressable* found = named(w);
    if (!found) return TCL_ERROR;
    AnimatorRegistrationEntry* entry = Animator::getRegistryEntry(w[3]);
    if (!entry)
        return kyCommandInterface::answer(std::string("Invalid animator type ") + w[3] +
                                              ".  Use \"ky animator types\" to list valid types.\n",
                                          TCL_ERROR);
    // Name, type and parent address are all checked before instantiate(), so a refusal up to this
    // point leaves no half-made animator behind.
    DottedAddress* parent = found->getAddress();
    if (!parent) return kyCommandInterface::answer(std::string("Invalid address: ") + w[1], TCL_ERROR);
    Animator* animator = entry->instantiate();
    animator->publishName(w[2]);
    if (animator->getAddress()) parent->addChild(animator->getAddress());
    Tcl_ResetResult(kyCommandInterface::interp);
    // With create p a T t x y the count is 6: word 4, t, becomes the resultant, and words 5 and 6,
    // x and y, are added as operands in that order.
    for (int i = 4; i <= w.count(); ++i) {
        Addressable* item = nullptr;
        PosableStateBase* pose = nullptr;
        if (kyCommandInterface::findPosable(w[i], item, pose, 1, PosableStateBase::posableNeighborhood()) != TCL_OK) {
            // What was made stays in the tree but does not act.
            animator->activate(false);
            return TCL_ERROR;
        }
        if (i == 4)
            animator->replaceResultant(pose);
        else
            animator->addOperand(pose);
    }
    // Reached only when the target and operands, if any were given, have resolved; one bad word
    // above returns before the mediator hears of the animator.
    if (globalInputMediator) globalInputMediator->PushInteractor(animator, -1);
    return kyCommandInterface::answer("", TCL_OK);
}

const CommandTable<kyCommandInterface>& animatorForms()
{
    static const CommandTable<kyCommandInterface> table{
        "Incorrect use of animator subcommand.  Usage options:\n",
        {
            {"types", 0, -1, "ky animator types", animatorWord<false>},
            {"create", 3, -1, "ky animator create <parent> <newname> <type> [<target> <operand>*]", createAnimator},
            {"delete", 1, 1, "ky animator delete <name>", animatorWord<true>},
            {"list", 0, -1, "ky animator list [<name>]", listAnimators},
        }};
    return table;
}

[[maybe_unused]] const bool animatorFormsListed = enrolWords("ky animator", &animatorForms);

} // namespace

int kyCommandInterface::AnimatorCommand(int argc, const char** argv)
{
    int code = TCL_OK;
    // The 2 is the place of the form word, after ky and animator. When run() returns false, code
    // was not decided by a form and the usage is the answer.
    if (animatorForms().run(*this, argc, argv, 2, interp, code)) return code;
    return answer(animatorForms().usage(), TCL_ERROR);
}
