#include "objects/terrain/TerrainCommands.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputMediator.h"
#include "engine/scene/Scene3D.h"
#include "objects/terrain/DynamicTides.h"
#include "objects/terrain/Tarn.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"

#include <cstring>
#include <string>

namespace {

int tarnBaseColor(kyCommandInterface&, const CommandWords& w)
{
    for (int i = 1; i <= w.count() && i <= 4; ++i) Tarn::surfaceColor[i - 1] = static_cast<float>(w.real(i));
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
    const float* c = Tarn::surfaceColor;
    return w.answer(formatC("%f %f %f %f", c[0], c[1], c[2], c[3]));
}

int defaultTides(kyCommandInterface&, const CommandWords& w)
{
    if (w.count() >= 1) {
        const char* word = w[1];
        if (word[0] == '\0' || std::strncmp(word, "{}", 2) == 0) {
            DynamicTides::setDefault(nullptr);
        } else {
            Addressable* found = nullptr;
            Object* object = nullptr;
            int code = kyCommandInterface::findObject(word, found, object, 1);
            if (code != TCL_OK) return code;
            DynamicTides* tides = dynamic_cast<DynamicTides*>(object);
            if (!tides) return w.error(std::string(word) + " is not of type DynamicTides.  Discarding.");
            DynamicTides::setDefault(tides);
        }
    }
    std::string answer = "{}";
    if (DynamicTides* tides = DynamicTides::getDefault())
        if (DottedAddress* node = tides->getAddress()) answer = node->getAddress();
    return w.answer(answer);
}

} // namespace

void TerrainCommands::install()
{
    kyCommandInterface::addSubcommand({"tarnBaseColor", 0, -1, nullptr, tarnBaseColor});
    kyCommandInterface::addSubcommand({"defaultTides", 0, -1, nullptr, defaultTides});
}
