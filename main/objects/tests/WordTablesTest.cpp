// Every Tcl word of the program is dispatched from a table whose row says
// how many arguments the word takes and what its usage is.
#include "objects/ObjectTypes.h"
#include "engine/model/Object.h"
#include "engine/model/ObjectRegistrationEntry.h"
#include "utilities/CommandTables.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(WordTables, EveryRowHasACountRuleAndAUsage)
{
    installObjectTypes();
    const auto owners = CommandTables::all();
    // The top-level commands, the windows and a few families stand for all
    // of them: each must have enrolled its table.
    for (const char* owner : {"ky", "ky address", "ky event", "ky posable", "kytime", "kynotes", "ToglWindow",
                              "Window3D", "SubWindow", "ClutEditor", "QPN_Light", "Object", "ObjectCollection",
                              "Animator", "PathAnimator", "PosableStateBase", "InputMediator", "TextureScreen",
                              "Vessel", "BasicVessel", "Tarn", "DataPoints"})
        EXPECT_TRUE(owners.count(owner)) << owner << " has no table";
    for (const auto& owner : owners) {
        std::set<std::string> seen;
        for (const CommandRow& row : owner.second) {
            const std::string where = owner.first + " " + row.word;
            EXPECT_FALSE(row.word.empty()) << owner.first;
            EXPECT_TRUE(seen.insert(row.word).second) << where << " has two rows";
            EXPECT_FALSE(row.usage.empty()) << where << " has no usage";
            EXPECT_GE(row.least, 0) << where;
            EXPECT_TRUE(row.most < 0 || row.most >= row.least) << where << ": " << row.least << ".." << row.most;
        }
    }
}

// The words an object type lists are the words it answers: each has a row
// in one of the tables.
TEST(WordTables, EveryListedObjectWordHasARow)
{
    installObjectTypes();
    std::set<std::string> rows;
    for (const auto& owner : CommandTables::all())
        for (const CommandRow& row : owner.second) rows.insert(row.word);

    std::unique_ptr<Tcl_Interp, void (*)(Tcl_Interp*)> interp(Tcl_CreateInterp(), Tcl_DeleteInterp);
    ObjectRegistrationEntry** registry = Object::getObjectRegistry();
    const int count = Object::getObjectRegistrySize();
    ASSERT_GT(count, 0);
    int types = 0;
    for (int i = 0; i < count; ++i) {
        const ObjectRegistrationEntry* entry = registry[i];
        if (!entry->instantiate || !entry->aliasTarget.empty()) continue;
        Object* object = entry->instantiate();
        if (!object) continue;
        ++types;
        Tcl_ResetResult(interp.get());
        object->list(interp.get());
        std::istringstream listed(Tcl_GetStringResult(interp.get()));
        std::string word;
        int words = 0;
        while (listed >> word) {
            ++words;
            // The batch word is listed with its form, ":<cmd>&<cmd>...".
            if (word[0] == ':') word = ":";
            EXPECT_TRUE(rows.count(word)) << entry->className << " lists " << word << " but no table has it";
        }
        EXPECT_GT(words, 0) << entry->className << " lists no words";
        delete object;
    }
    EXPECT_GT(types, 10);
}

} // namespace
