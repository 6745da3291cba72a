#include "utilities/HugePageHeap.h"

#include <cstdlib>
#include <fstream>

#include <unistd.h>

const char* const HugePageHeap::tunable = "glibc.malloc.hugetlb=1";

bool HugePageHeap::decided(const char* tunables)
{
    if (!tunables) return false;
    // Tunables are name=value pairs separated by colons.
    const std::string all = std::string(":") + tunables;
    return all.find(":glibc.malloc.hugetlb=") != std::string::npos;
}

std::string HugePageHeap::with(const char* tunables)
{
    if (!tunables || !*tunables) return tunable;
    return std::string(tunables) + ":" + tunable;
}

bool HugePageHeap::onlyWhenAsked()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    if (!std::getline(setting, text)) return false;
    return text.find("[madvise]") != std::string::npos;
}

void HugePageHeap::restartWithHugePages(char** argv)
{
    const char* given = std::getenv("GLIBC_TUNABLES");
    if (!argv || !argv[0] || decided(given) || !onlyWhenAsked()) return;
    // Kept apart: setting the variable may free the text getenv gave.
    const bool hadTunables = given != nullptr;
    const std::string before = given ? given : "";
    if (::setenv("GLIBC_TUNABLES", with(given).c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // Not restarted: the environment goes back to what it was, so that the
    // programs this one starts see what they would have seen.
    if (hadTunables)
        ::setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}
