#ifndef KYRX_ENGINE_POSABLECOMMAND_H
#define KYRX_ENGINE_POSABLECOMMAND_H

#include "engine/pose/PosableStateLock.h"
#include "utilities/CommandWords.h"

#include <string>

class PosableStateBase;

/// The ky subcommand "posable": lists poses, tells their kind, reads, sets,
/// offsets and unsets their values, creates, deletes and converts poses,
/// and couples and decouples two poses. Values are named by a value
/// descriptor (x y z p h r s S, with the class letters C m M P H), couplings
/// by a coupling type (T t H h P p R r S s l d + <). Names are addresses
/// relative to the posable neighbourhood, or full ones beginning with ".".
class PosableCommand {
public:
    /// words[0] is "posable", words[1] the form; its table dispatches the
    /// form.
    static int run(const CommandWords& words);

    /// The lock mask of a coupling type, or -1 after appending the
    /// coupling-type usage text to the command interpreter's result.
    static long parseCouplingType(const std::string& type);

    /// The answer to a wrong form of the subcommand, and to a bad coupling type.
    static const char* const usageText;
    static constexpr const char* couplingTypeText = PosableStateLock::couplingTypeText;
};

#endif
