// Tests that pass and skip, for the check of skips: SkipProbe.Expected is
// named in tests/expected-skips.txt, SkipProbe.Unexpected is not. Built
// for that check alone, never run as tests of their own.
#include <gtest/gtest.h>

TEST(SkipProbe, Passes) { SUCCEED(); }

TEST(SkipProbe, Expected) { GTEST_SKIP() << "a reason given"; }

TEST(SkipProbe, Unexpected) { GTEST_SKIP() << "another reason"; }

TEST(SkipProbe, UnexpectedWithoutAReason) { GTEST_SKIP(); }
