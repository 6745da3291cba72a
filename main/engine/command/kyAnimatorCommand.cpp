// The ky subcommand animator: making, listing and deleting animators and
// listing the animator classes.
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorRegistrationEntry.h"
#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Neighborhood.h"
#include "engine/pose/PosableStateBase.h"
#include "utilities/DottedAddress.h"

#include <tcl.h>

#include <string>

namespace {

const char* const animatorUsage = "Incorrect use of animator subcommand.  Usage options:\n"
                                  "ky animator types\n"
                                  "ky animator create <parent> <newname> <type> [<target> <operand>*]\n"
                                  "ky animator delete <name>\n"
                                  "ky animator list [<name>]\n";

std::string typeNames()
{
    std::string names;
    AnimatorRegistrationEntry** entries = Animator::getRegistry();
    for (int i = 0; i < Animator::getRegistrySize(); ++i) names += std::string(i ? " " : "") + entries[i]->className;
    return names;
}

} // namespace

int kyCommandInterface::AnimatorCommand(int argc, const char** argv)
{
    const std::string word = argc >= 3 ? argv[2] : "";
    if (argc == 3) {
        if (word == "types") return answer(typeNames(), TCL_OK);
        if (word == "list") return listChildrenOf(animatorNeighborhood(), 1);
        return answer(animatorUsage, TCL_ERROR);
    }
    if (argc < 4 || (word != "create" && word != "list" && word != "types" && word != "delete"))
        return answer(animatorUsage, TCL_ERROR);
    if ((word == "create" && (argc < 6 || !*argv[4])) || (word == "delete" && argc != 4))
        return answer(animatorUsage, TCL_ERROR);

    Addressable* found = nullptr;
    if (findAddressIn(argv[3], animatorNeighborhood(), found, nullptr) != TCL_OK) return TCL_ERROR;
    if (word == "types" || word == "delete") {
        Animator* animator = dynamic_cast<Animator*>(found);
        if (!animator) return answer(std::string("Invalid animator: ") + argv[3], TCL_ERROR);
        if (word == "delete") {
            // Its destructor takes it out of every chain.
            delete animator;
            return answer("", TCL_OK);
        }
        return answer(typeNames(), TCL_OK);
    }
    if (word == "list") return listChildrenOf(found->getAddress(), 1);

    // create <parent> <newname> <type> [<target> <operand>*]
    AnimatorRegistrationEntry* entry = Animator::getRegistryEntry(argv[5]);
    if (!entry)
        return answer(std::string("Invalid animator type ") + argv[5] +
                          ".  Use \"ky animator types\" to list valid types.\n",
                      TCL_ERROR);
    DottedAddress* parent = found->getAddress();
    if (!parent) return answer(std::string("Invalid address: ") + argv[3], TCL_ERROR);
    Animator* animator = entry->instantiate();
    animator->publishName(argv[4]);
    if (animator->getAddress()) parent->addChild(animator->getAddress());
    Tcl_ResetResult(interp);
    for (int i = 6; i < argc; ++i) {
        Addressable* item = nullptr;
        PosableStateBase* pose = nullptr;
        if (findPosable(argv[i], item, pose, 1, PosableStateBase::posableNeighborhood()) != TCL_OK) {
            // What was made stays in the tree but does not act.
            animator->activate(false);
            return TCL_ERROR;
        }
        if (i == 6)
            animator->replaceResultant(pose);
        else
            animator->addOperand(pose);
    }
    if (globalInputMediator) globalInputMediator->PushInteractor(animator, -1);
    return answer("", TCL_OK);
}
