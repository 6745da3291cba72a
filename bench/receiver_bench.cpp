// Delivery of UDP datagrams on loopback: the socket receiver thread (which
// hands every datagram, as a buffer of its own, to a queue drained by a
// consumer thread) beside a plain receive loop, on sockets of the same kind
// with the system's default buffer, in the same run. A sender thread sends
// a fixed number of datagrams at each rate (0 sends as fast as it can); the
// share each side receives is printed as a Markdown table, with the median
// of the repeats.
//
//     receiver_bench [--count n] [--size bytes] [--rates 50000,170000,0] [--repeat n] [--small]
//
// --small: 2,000 datagrams at 50,000 a second and unpaced, once, to check
// that it runs.

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "kyrx/io/SocketReceiver.h"
#include "kyrx/io/ThreadedQueue.h"
#include "kyrx/io/UDPSocket.h"

#include <boost/make_shared.hpp>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kyrx::IPSocket;
using kyrx::Socket;
using kyrx::UDPSocket;
using Clock = std::chrono::steady_clock;
using Datagram = boost::shared_ptr<std::vector<char>>;

struct Settings {
    long count = 200000;
    std::size_t size = 100;
    std::vector<long> rates = {50000, 100000, 170000, 250000, 0};
    int repeat = 5;
};

/// A socket bound as the viewer binds its feeds (any address, a port of the
/// system's choice), and its port.
struct Feed {
    UDPSocket socket;
    int port = 0;

    Feed()
    {
        socket.Bind(IPSocket::Address("ANY", 0));
        Socket::Address local;
        socket.GetLocalAddress(local);
        port = local.GetPort();
    }
};

/// Sends `count` datagrams of `size` bytes to the port, at `rate` a second
/// (as fast as possible for 0); returns the rate reached.
double SendAll(int port, const Settings& settings, long rate)
{
    UDPSocket sender;
    const IPSocket::Address to("LOOPBACK", port);
    std::vector<char> datagram(settings.size, 'x');
    const auto start = Clock::now();
    for (long i = 0; i < settings.count; ++i) {
        if (rate > 0) {
            const auto due = start + std::chrono::nanoseconds(static_cast<long long>(1e9 * i / rate));
            while (Clock::now() < due) {
            }
        }
        std::memcpy(datagram.data(), &i, std::min(sizeof i, datagram.size()));
        sender.SendTo(datagram, to);
    }
    return settings.count / std::chrono::duration<double>(Clock::now() - start).count();
}

/// Waits until the count has not grown for a while after the last send.
void AwaitQuiet(const std::atomic<long>& received)
{
    long seen = -1;
    while (received.load() != seen) {
        seen = received.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

/// The plain loop: one receive after the other into one buffer.
long PlainLoop(const Settings& settings, long rate, double& sent)
{
    Feed feed;
    std::atomic<long> received{0};
    std::atomic<bool> stop{false};
    const int descriptor = feed.socket;
    timeval wait = {0, 100000};
    setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::thread loop([&] {
        std::vector<char> buffer(kyrx::SocketReceiver::BufferSize);
        while (!stop.load()) {
            if (recv(descriptor, buffer.data(), buffer.size(), 0) > 0)
                received.fetch_add(1);
        }
    });
    sent = SendAll(feed.port, settings, rate);
    AwaitQuiet(received);
    stop.store(true);
    loop.join();
    return received.load();
}

/// The socket receiver with one registered queue and a consumer thread that
/// takes each datagram from it, as a feed's owner does.
long Receiver(const Settings& settings, long rate, double& sent)
{
    Feed feed;
    std::atomic<long> received{0};
    std::atomic<bool> stop{false};
    auto queue = boost::make_shared<kyrx::ThreadedQueue<Datagram>>();
    std::thread consumer([&] {
        while (!stop.load()) {
            if (!queue->wait_not_empty(1.0))
                continue;
            while (!queue->empty()) {
                Datagram datagram = queue->pop();
                if (datagram && datagram->size() == settings.size)
                    received.fetch_add(1);
            }
        }
    });
    {
        kyrx::SocketReceiver receiver(feed.socket);
        receiver.AddOutQueue(queue);
        sent = SendAll(feed.port, settings, rate);
        AwaitQuiet(received);
    }
    stop.store(true);
    queue->push(Datagram()); // wakes the consumer
    consumer.join();
    return received.load();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    Settings settings;
    if (bench::smallSize(argc, argv)) {
        settings.count = 2000;
        settings.rates = {50000, 0};
        settings.repeat = 1;
    }
    bench::Options()
        .value("--count", "n", "datagrams a run", [&](const char* v) { settings.count = std::atol(v); })
        .value("--size", "bytes", "bytes of each datagram", [&](const char* v) { settings.size = std::size_t(std::atol(v)); })
        .value("--rates", "n,...", "rates sent, datagrams a second (0 unpaced)",
               [&](const char* v) { settings.rates = bench::numbers<long>(v); })
        .value("--repeat", "n", "runs of each rate", [&](const char* v) { settings.repeat = std::atoi(v); })
        .take(argc, argv);
    if (settings.count <= 0 || settings.size < sizeof(long) || settings.size > std::size_t(kyrx::SocketReceiver::BufferSize) ||
        settings.repeat <= 0 || settings.rates.empty()) {
        std::fprintf(stderr, "receiver_bench: a count above 0, a size of 8 to 65000 bytes and at least one rate\n");
        return 2;
    }

    std::printf("%ld datagrams of %zu bytes per run, loopback, median of %d runs\n\n", settings.count,
                settings.size, settings.repeat);
    std::printf("| rate asked (datagrams/s) | rate sent | plain loop | socket receiver | receiver / loop |\n");
    std::printf("|---|---|---|---|---|\n");
    for (long rate : settings.rates) {
        // Each repeat runs both sides back to back, in turns of order, so
        // that a busy moment of the machine weighs on both alike.
        std::vector<double> loop, receiver, ratio, sentRates;
        for (int r = 0; r < settings.repeat; ++r) {
            double sentLoop = 0, sentReceiver = 0;
            long byLoop = 0, byReceiver = 0;
            if (r % 2 == 0) {
                byLoop = PlainLoop(settings, rate, sentLoop);
                byReceiver = Receiver(settings, rate, sentReceiver);
            } else {
                byReceiver = Receiver(settings, rate, sentReceiver);
                byLoop = PlainLoop(settings, rate, sentLoop);
            }
            loop.push_back(100.0 * byLoop / settings.count);
            receiver.push_back(100.0 * byReceiver / settings.count);
            ratio.push_back(byLoop > 0 ? 100.0 * byReceiver / byLoop : 0.0);
            sentRates.push_back(sentLoop);
            sentRates.push_back(sentReceiver);
        }
        const std::string asked = rate > 0 ? std::to_string(rate) : std::string("unpaced");
        std::printf("| %s | %.0f | %.1f %% | %.1f %% | %.0f %% |\n", asked.c_str(), Median(sentRates), Median(loop),
                    Median(receiver), Median(ratio));
        std::fflush(stdout);
        if (Median(loop) <= 0 || Median(receiver) <= 0)
            bench::sideFailed("receiver_bench: a side received nothing at the rate " + asked);
    }
    return bench::exitStatus();
}
