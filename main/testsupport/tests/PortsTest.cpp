#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace {

int ephemeralStart()
{
    int first = 32768;
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    range >> first;
    return first;
}

// Test processes run side by side, each starting programs on the ports it
// was handed: two of them must never be handed one port, or one program
// receives the datagrams meant for the other.
TEST(TestPorts, ProcessesSideBySideAreNeverHandedOnePort)
{
    int pipes[2], done[2];
    ASSERT_EQ(0, ::pipe(pipes));
    ASSERT_EQ(0, ::pipe(done));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipes[0]);
        ::close(done[1]);
        const std::vector<int> ports = freeLoopbackUdpPorts(40);
        const ssize_t written = ::write(pipes[1], ports.data(), ports.size() * sizeof(int));
        // Lives on, holding its ports, until the parent has taken its
        // own (it closes the pipe then).
        char end;
        while (::read(done[0], &end, 1) > 0) {
        }
        ::_exit(written > 0 ? 0 : 1);
    }
    ::close(pipes[1]);
    ::close(done[0]);
    std::vector<int> theirs(40);
    std::size_t got = 0;
    while (got < theirs.size() * sizeof(int)) {
        const ssize_t n = ::read(pipes[0], reinterpret_cast<char*>(theirs.data()) + got,
                                 theirs.size() * sizeof(int) - got);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    std::vector<int> ours = freeLoopbackUdpPorts(40);
    ours.push_back(freeLoopbackPort());
    ::close(done[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipes[0]);

    std::set<int> all(theirs.begin(), theirs.end());
    EXPECT_EQ(theirs.size(), all.size()) << "one process was handed a port twice";
    for (int port : ours) {
        EXPECT_TRUE(all.insert(port).second) << "port " << port << " was handed to both processes";
        EXPECT_GT(port, 1024);
        EXPECT_LT(port, ephemeralStart()) << "bind(0) anywhere on the machine may take it";
    }
}

} // namespace
