/*
 * Common answers for command handlers. A get-or-set word stores its argument if there is one,
 * calls the hook and then formats the stored value, so reading and writing answer alike.
 */
#include "utilities/CommandTable.h"

#include "utilities/CLocale.h"

std::string usageAfterPath(const CommandWords& words, const char* usage)
{
    return std::string("usage: ") + words.argv[0] + " " + usage;
}

int answerInt(const CommandWords& words, const char* format, int value)
{
    return words.answer(formatC(format, value));
}

int getOrSetReal(const CommandWords& words, double& value, const char* format, const std::function<void()>& changed)
{
    if (words.count() >= 1) {
        value = words.real(1);
        if (changed) changed();
    }
    return words.answer(formatC(format, value));
}

int getOrSetFloat(const CommandWords& words, float& value, const char* format, const std::function<void()>& changed)
{
    if (words.count() >= 1) {
        // Narrowed before it is formatted, so the answer shows what was stored: 0.1 in "%.10f"
        // comes back as 0.1000000015.
        value = static_cast<float>(words.real(1));
        if (changed) changed();
    }
    return words.answer(formatC(format, static_cast<double>(value)));
}

int notAvailable(const CommandWords& words, const std::string& what)
{
    return words.error(std::string(words[0]) + ": " + what + " are not available.");
}
