/*
 * Checks how Isotrack turns the byte stream of a tracking device into seven numbers per station,
 * and how it talks to that device over a serial port. The first test hands bytes straight to feed
 * and storeRecord; the others open a pseudo-terminal, pass its name to Initialize and play the
 * device at the other end. The station values are static and shared by the tests, so a test that
 * compares them calls clear first. Threads that play the device are joined before its descriptor
 * is closed.
 */
#include "engine/input/Isotrack.h"
#include "testsupport/ReportCatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// A record of 53 bytes: "0", the station digit, then the status and values.
std::string record(char station, const char* values)
{
    std::string r = std::string("0") + station + values;
    // Pads with spaces so that the line end falls on the last two bytes. The 31 characters of "
    // 12.5 -3.25 40 0.5 0.5 -0.5 0.5" and the two digits make 33, so 18 spaces follow.
    r.resize(Isotrack::recordLength - 2, ' ');
    return r + "\r\n";
}

struct Values {
    double v[7];
};

// The index counts from 0 while the digit in a record counts from 1, so station(1) reads what
// record('2', ...) stored. A refused index fails the test but still returns zeros.
Values station(int index)
{
    Values out{};
    EXPECT_TRUE(Isotrack::GetPosition(index, &out.v[0], &out.v[1], &out.v[2], &out.v[3], &out.v[4], &out.v[5],
                                      &out.v[6]));
    return out;
}

TEST(Isotrack, RecordsAreFramedParsedAndKeptPerStation)
{
    Isotrack::clear();
    const std::string two = record('2', " 12.5 -3.25 40 0.5 0.5 -0.5 0.5");
    ASSERT_EQ(two.size(), Isotrack::recordLength);
    // Noise, a record of station 5 and one of station 0 are skipped; the
    // record split over two reads still arrives whole.
    std::string stream = "xx" + record('5', " 1 1 1 1 1 1 1") + record('0', " 2 2 2 2 2 2 2") + two.substr(0, 20);
    // feed returns the number of records it stored. The stream holds two complete records, but
    // their stations are refused, so the result is 0, and the first 20 bytes of the third are kept
    // for the next call.
    EXPECT_EQ(0, Isotrack::feed(stream.data(), stream.size()));
    EXPECT_EQ(1, Isotrack::feed(two.data() + 20, two.size() - 20));
    const Values v = station(1);
    const double expected[7] = {12.5, -3.25, 40, 0.5, 0.5, -0.5, 0.5};
    for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(v.v[i], expected[i]) << i;
    EXPECT_DOUBLE_EQ(station(0).v[0], 0) << "station 1 got nothing";

    double dummy[7];
    // The indices just outside the four stations, 4 and -1, are refused.
    EXPECT_FALSE(Isotrack::GetPosition(4, &dummy[0], &dummy[1], &dummy[2], &dummy[3], &dummy[4], &dummy[5], &dummy[6]));
    EXPECT_FALSE(Isotrack::GetPosition(-1, &dummy[0], &dummy[1], &dummy[2], &dummy[3], &dummy[4], &dummy[5], &dummy[6]));

    // Short and garbled records are refused and change nothing.
    const std::string refused[] = {
        two.substr(0, 30),
        record('2', " 1 2 3 4 5 6"),
        record('2', " 1 2 x 4 5 6 7"),
        record('2', " 1 2 3 4 5 6 7 junk"),
        record('7', " 1 2 3 4 5 6 7"),
    };
    // In order: too short, six values, a value that is no number, text after the seventh value,
    // and a station out of range. The check after the loop shows that the stored 12.5 survived
    // them.
    for (const std::string& r : refused) EXPECT_FALSE(Isotrack::storeRecord(r.data(), r.size())) << r;
    EXPECT_DOUBLE_EQ(station(1).v[0], 12.5);

    ReportCatcher caught;
    Isotrack::PrintValues();
    const std::string printed = caught.output;
    EXPECT_NE(std::string::npos,
              printed.find("2: 12.500000, -3.250000, 40.000000, 0.500000, 0.500000, -0.500000, 0.500000\n"))
        << printed;
    // Found at position 0, so the output starts with the first station, whose values are still the
    // zeros that clear left.
    EXPECT_EQ(0u, printed.find("1: 0.000000")) << printed;
}

TEST(Isotrack, TheReaderKeepsTheLatestRecordFromTheSerialPort)
{
    Isotrack::clear();
    // A pseudo-terminal stands in for the serial line; the test plays the device.
    int device = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(device, 0);
    ASSERT_EQ(0, grantpt(device));
    ASSERT_EQ(0, unlockpt(device));
    const std::string line = ptsname(device);
    // listen reads until nothing is left; on a blocking descriptor its last read would wait
    // instead of returning.
    fcntl(device, F_SETFL, O_NONBLOCK);
    std::string heard;
    auto listen = [&] {
        char b[256];
        ssize_t n;
        while ((n = read(device, b, sizeof b)) > 0) heard.append(b, n);
    };
    // The device answers the status requests: busy once, then ready.
    std::thread deviceSide([&] {
        // Waits at most 200 times 5 ms, about a second, for a status request. Initialize runs
        // meanwhile on the main thread, which touches heard only after the join, so the string
        // needs no lock.
        for (int i = 0; i < 200 && heard.find("S") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            listen();
        }
        (void)!write(device, "21S", 3);
    });
    {
        Isotrack tracker;
        ReportCatcher caught;
        ASSERT_EQ(0, tracker.Initialize(1, line, 3000));
        deviceSide.join();
        // A dot for each status request the device answered late.
        EXPECT_THAT(caught.output, testing::MatchesRegex("Resetting\\.*Done\n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        listen();
        EXPECT_EQ(0u, heard.find("\r\x19")) << "the reset comes first";
        EXPECT_NE(std::string::npos, heard.find("O2,11,1\ru")) << heard;

        tracker.LaunchPositionThread();
        for (int i = 0; i < 200 && !Isotrack::isRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(Isotrack::isRunning());
        // Both records are for the same station. The wait below ends when the 7 of the second one
        // shows up, and the 1 at index 4 confirms that the orientation came from it too, as the
        // first has its 1 at index 3.
        const std::string records = record('2', " 1 2 3 1 0 0 0") + record('2', " 7 8 9 0 1 0 0");
        ASSERT_EQ((ssize_t)records.size(), write(device, records.data(), records.size()));
        for (int i = 0; i < 400 && station(1).v[0] != 7; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Values v = station(1);
        EXPECT_DOUBLE_EQ(v.v[0], 7);
        EXPECT_DOUBLE_EQ(v.v[2], 9);
        EXPECT_DOUBLE_EQ(v.v[4], 1);
        listen();
        EXPECT_NE(std::string::npos, heard.find("C")) << "continuous output asked for";
    }
    // The tracker went out of scope at the brace above, with the device end still open, so the
    // reader ended through the destructor and not because the line was closed.
    EXPECT_FALSE(Isotrack::isRunning()) << "the reader ends with its tracker";
    close(device);

    // A port that does not exist.
    Isotrack none;
    ReportCatcher caught;
    // A port that cannot be opened gives 1 and a single message; the reset is never announced.
    EXPECT_EQ(1, none.Initialize(0, "/nonexistent/tty", 100));
    EXPECT_EQ(caught.output, "Error opening port\n");
}

// A pseudo-terminal playing a device that answers every status request
// ready, and keeps what it was told.
class ReadyDevice {
public:
    ReadyDevice()
    {
        device = posix_openpt(O_RDWR | O_NOCTTY);
        // On failure line stays empty and no thread is started. The test checks line before using
        // the device, and the destructor checks for the thread.
        if (device < 0 || grantpt(device) != 0 || unlockpt(device) != 0) return;
        line = ptsname(device);
        fcntl(device, F_SETFL, O_NONBLOCK);
        answering = std::thread([this] {
            // The position just after the last request answered. The search resumes there, so a
            // request gets one answer even though heardSoFar keeps the whole conversation.
            std::size_t answered = 0;
            while (!stop) {
                char b[256];
                ssize_t n;
                std::lock_guard<std::mutex> hold(lock);
                while ((n = read(device, b, sizeof b)) > 0) heardSoFar.append(b, n);
                for (std::size_t at = heardSoFar.find('S', answered); at != std::string::npos;
                     at = heardSoFar.find('S', answered)) {
                    (void)!write(device, "21S", 3);
                    answered = at + 1;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~ReadyDevice()
    {
        // The thread reads and writes the descriptor, so it is told to stop and joined before the
        // descriptor is closed.
        stop = true;
        if (answering.joinable()) answering.join();
        if (device >= 0) close(device);
    }
    std::string heard()
    {
        // Gives the answering thread time to collect what the tracker has just written; the copy
        // is then taken under the lock that the thread holds while it appends.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> hold(lock);
        return heardSoFar;
    }

    int device = -1;
    std::string line;

private:
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::string heardSoFar;
    std::thread answering;
};

TEST(Isotrack, AFastrackAsksForEveryStationAndCalibratesItsFirst)
{
    ReadyDevice device;
    ASSERT_FALSE(device.line.empty());
    Isotrack tracker;
    ASSERT_EQ(0, tracker.Initialize(0, device.line, 3000));
    tracker.SetQuaternionFastrack();
    std::string told = device.heard();
    for (const char* list : {"O1,2,11,1\r", "O2,2,11,1\r", "O3,2,11,1\r", "O4,2,11,1\r"})
        EXPECT_NE(std::string::npos, told.find(list)) << list << " in " << told;

    ReportCatcher caught;
    tracker.Calibrate(3000);
    EXPECT_THAT(caught.output, testing::HasSubstr("Calibrating..."));
    EXPECT_THAT(caught.output, testing::HasSubstr("Done."));
    told = device.heard();
    // Searching from the reset onwards leaves out the status requests that Initialize sent
    // earlier.
    const std::size_t reset = told.find("R1\r");
    ASSERT_NE(std::string::npos, reset) << told;
    EXPECT_NE(std::string::npos, told.find('S', reset)) << "the status asked after the reset";
}

} // namespace
