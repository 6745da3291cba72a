/*
 * Connects Tcl subcommands to the terrain classes: install registers the handlers, which pass
 * their words on to Tarn and DynamicTides.
 */
#include "objects/terrain/TerrainCommands.h"

#include "engine/command/kyCommandInterface.h"
#include "objects/terrain/DynamicTides.h"
#include "objects/terrain/Tarn.h"
#include "utilities/DottedAddress.h"

#include <string>

namespace {

int tarnBaseColor(kyCommandInterface&, const CommandWords& w) { return Tarn::baseColorWord(w); }

int defaultTides(kyCommandInterface&, const CommandWords& w)
{
    if (w.count() >= 1) {
        DynamicTides* tides = nullptr;
        // A failed lookup returns its code before setDefault, so the previous default survives.
        int code = DynamicTides::named(w, 1, tides);
        if (code != TCL_OK) return code;
        DynamicTides::setDefault(tides);
    }
    // The default is read back after any change, so setting and querying answer alike; an empty
    // Tcl list means no default or no address.
    std::string answer = "{}";
    if (DynamicTides* tides = DynamicTides::getDefault())
        if (DottedAddress* node = tides->getAddress()) answer = node->getAddress();
    return w.answer(answer);
}

} // namespace

void TerrainCommands::install()
{
    kyCommandInterface::addSubcommand({"tarnBaseColor", 0, -1, kyCommandInterface::tarnBaseColorUsage, tarnBaseColor});
    kyCommandInterface::addSubcommand({"defaultTides", 0, -1, kyCommandInterface::defaultTidesUsage, defaultTides});
}
