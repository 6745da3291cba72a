/*
 * Runs a command through popen and drains its output to end of file before pclose collects the
 * status.
 */
#include "kyrx/testsupport/CommandOutput.h"

#include <sys/wait.h>

#include <cstdio>

namespace kyrx {
namespace test {

std::string commandOutput(const std::string& command, int* status)
{
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr)
            *status = -1;
        return output;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int result = pclose(pipe);
    // A command ended by a signal has no exit status, so it gives -1 too.
    if (status != nullptr)
        *status = (result != -1 && WIFEXITED(result)) ? WEXITSTATUS(result) : -1;
    return output;
}

} // namespace test
} // namespace kyrx
