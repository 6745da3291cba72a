#include "utilities/HugePageHeap.h"

#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(HugePageHeap, TheTunableIsAddedUnlessTheHeapIsDecided)
{
    const struct {
        const char* given;
        bool decided;
        const char* with;
    } cases[] = {
        {nullptr, false, "glibc.malloc.hugetlb=1"},
        {"", false, "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", false, "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", true, nullptr},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", true, nullptr},
        // Another tunable whose name ends the same is not this one.
        {"glibc.xmalloc.hugetlb=1", false, "glibc.xmalloc.hugetlb=1:glibc.malloc.hugetlb=1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HugePageHeap::decided(c.given), c.decided) << (c.given ? c.given : "(none)");
        if (c.with) {
            EXPECT_EQ(HugePageHeap::with(c.given), c.with);
        }
    }
}

// The program restarted with the tunable keeps its arguments (the grid of
// its command line is loaded), and a heap its user decided is left alone.
// (Where the kernel gives huge pages to every heap, or to none, the program
// is not restarted and its heap is not marked.)
TEST(HugePageHeapProgram, TheProgramRunsWithItsHeapOnHugePagesUnlessToldOtherwise)
{
    REQUIRE_PROGRAM();
    if (std::getenv("GLIBC_TUNABLES")) GTEST_SKIP() << "the tests' own environment sets GLIBC_TUNABLES";
    const std::string script = whenReadyScript(200) + R"(
whenReady {
    puts "tunables=[expr {[info exists ::env(GLIBC_TUNABLES)] ? $::env(GLIBC_TUNABLES) : {}}]"
    puts "objects=[ky posable list Object]"
    # Whether the heap is marked for huge pages.
    set f [open /proc/self/smaps]
    set maps [read $f]
    close $f
    set marked 0
    foreach block [regexp -all -inline {[^\n]*\[heap\][^\[]*?VmFlags:[^\n]*} $maps] {
        if {[regexp {VmFlags:.* hg} $block]} { set marked 1 }
    }
    puts "marked=$marked"
    ky exit
}
)";
    const struct {
        const char* given;
        std::string expected;
        bool marked;
    } cases[] = {
        {nullptr, HugePageHeap::onlyWhenAsked() ? "glibc.malloc.hugetlb=1" : "", HugePageHeap::onlyWhenAsked()},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0", false},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        writeGrid(run);
        if (c.given) run.env["GLIBC_TUNABLES"] = c.given;
        run.write("kyronax/KyronaX.conf", script);
        ASSERT_EQ(run.run({"g.tarn"}), 0) << run.out << run.err;
        const auto lines = namedLines(run.out, '=');
        EXPECT_EQ(lines.count("tunables") ? lines.at("tunables") : "?", c.expected) << run.out;
        EXPECT_NE(lines.count("objects") ? lines.at("objects").find("g_tarn") : std::string::npos,
                  std::string::npos)
            << run.out;
        EXPECT_EQ(lines.count("marked") ? lines.at("marked") : "?", c.marked ? "1" : "0") << run.out;
    }
}

} // namespace
