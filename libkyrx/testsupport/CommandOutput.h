#ifndef KYRX_TESTSUPPORT_COMMANDOUTPUT_H
#define KYRX_TESTSUPPORT_COMMANDOUTPUT_H

#include <string>

namespace kyrx {
namespace test {

/// Runs a shell command line (an outside tool that checks what a test
/// wrote, or writes what it reads) and returns its standard output. When
/// status is given it receives the command's exit status, or -1 when the
/// command could not be started.
std::string commandOutput(const std::string& command, int* status = nullptr);

} // namespace test
} // namespace kyrx

#endif
