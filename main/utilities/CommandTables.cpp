/*
 * Stores a row-making function per owner name and runs it only when rows are asked for.
 */
#include "utilities/CommandTables.h"

#include <utility>

std::map<std::string, CommandTables::Rows>& CommandTables::owners()
{
    // Built on first use, so flags initialised in other files can enrol in whatever order.
    static std::map<std::string, Rows> enrolled;
    return enrolled;
}

bool CommandTables::enrol(const std::string& owner, Rows rows)
{
    // A repeated owner replaces the earlier table.
    owners()[owner] = std::move(rows);
    return true;
}

std::map<std::string, std::vector<CommandRow>> CommandTables::all()
{
    std::map<std::string, std::vector<CommandRow>> listed;
    for (const auto& owner : owners()) listed[owner.first] = owner.second();
    return listed;
}

std::vector<CommandRow> CommandTables::of(const std::string& owner)
{
    auto found = owners().find(owner);
    return found == owners().end() ? std::vector<CommandRow>() : found->second();
}
