/*
 * Checks that the Tcl variables made by linkBudgetSettings and the limits behind them stay in
 * step, for accepted and for refused values. The limits outlive the interpreter, so each one is
 * put back to its default after its round.
 */
#include "utilities/BudgetSettings.h"

#include "kyrx/Budget.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The budgets read as their limits, and a whole number written to one is
// the limit from then on; anything else is refused and the setting keeps
// its value.
TEST(BudgetSettings, ReadAsTheLimitsAndTakeWholeNumbersOnly)
{
    Tcl_Interp* in = Tcl_CreateInterp();
    linkBudgetSettings(in);
    struct {
        const char* name;
        kyrx::SizeLimit& limit;
    } settings[] = {{"dataBudget", kyrx::Budget::ProcessBytes()},
                    {"loadBudget", kyrx::Budget::LoadBytes()},
                    {"loadVertexBudget", kyrx::Budget::LoadVertices()}};
    for (auto& s : settings) {
        SCOPED_TRACE(s.name);
        // Holds only while the limits still have their defaults when the test starts.
        EXPECT_EQ(std::string(Tcl_GetVar(in, s.name, TCL_GLOBAL_ONLY)), std::to_string(s.limit.Default()));
        ASSERT_EQ(Tcl_Eval(in, (std::string("set ") + s.name + " 12345").c_str()), TCL_OK);
        EXPECT_EQ(s.limit.Get(), 12345u);
        // One value each for a negative number, a word and a fraction.
        for (const char* bad : {"-1", "many", "1.5"}) {
            EXPECT_EQ(Tcl_Eval(in, (std::string("set ") + s.name + " " + bad).c_str()), TCL_ERROR) << bad;
            // Searches for part of the message, since the unit that follows is left open.
            EXPECT_NE(std::string(Tcl_GetStringResult(in)).find(std::string(s.name) + " takes a whole number of "),
                      std::string::npos)
                << Tcl_GetStringResult(in);
            // A refused write must leave both sides at 12345, the variable's text and the limit
            // itself.
            EXPECT_EQ(std::string(Tcl_GetVar(in, s.name, TCL_GLOBAL_ONLY)), "12345") << bad;
            EXPECT_EQ(s.limit.Get(), 12345u);
        }
        // Without this, later tests in the same process would run with a limit of 12345.
        s.limit.Set(s.limit.Default());
    }
    EXPECT_NE(std::string(Tcl_GetVar(in, "globalVariables", TCL_GLOBAL_ONLY)).find("loadVertexBudget"),
              std::string::npos);
    Tcl_DeleteInterp(in);
}

} // namespace
