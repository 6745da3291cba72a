// The NMEA sentence source: watches, filters, checksums, the three inputs
// (UDP, TCP and replay files, all over loopback or temporary files) and the
// time-stamped log.
#include "feeds/NmeaSource.h"

#include "engine/clock/SceneClock.h"

#include "kyrx/testsupport/TempFolder.h"
#include "kyrx/io/IPSocket.h"
#include "kyrx/io/TCPSocket.h"
#include "kyrx/io/UDPSocket.h"

#include "testsupport/NmeaSentence.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Catches the messages of the one reporting channel.
// A source that records what its watches matched.
class Recording : public NmeaSource {
public:
    explicit Recording(const boost::filesystem::path& file = boost::filesystem::path()) : NmeaSource(file) {}
    Recording(const std::string& address, int port, bool udp) : NmeaSource(address, port, udp, boost::filesystem::path()) {}
    int process(char* sentence) override
    {
        int r = NmeaSource::process(sentence);
        results.push_back(r);
        return r;
    }
    std::vector<int> results;
};

int handle(NmeaSource& source, std::string text)
{
    source.handleText(&text[0], text.size());
    return 0;
}

// Widens the receive buffer of this process's UDP socket bound to the port
// to `bytes` (as far as the system allows); false when no such socket is
// open.
bool widenReceiveBuffer(int port, int bytes)
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool widened = false;
    while (dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        int type = 0;
        socklen_t typeLength = sizeof type;
        if (entry->d_name[0] != '.' && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == port &&
            ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_DGRAM)
            widened = ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
    }
    ::closedir(fds);
    return widened;
}

void sendTo(int port, const std::string& datagram)
{
    kyrx::UDPSocket out;
    out.SendTo(datagram, kyrx::IPSocket::Address("LOOPBACK", port));
}

TEST(NmeaSource, WatchesStoreTheirFieldsAndAnswerTheirIds)
{
    Recording source;
    double heading = 0;
    source.watchFor('$', "HDT", 11, 0, NmeaSource::NMEA_DOUBLE, &heading);
    char hdt[] = "$HEHDT,123.4,T";
    EXPECT_EQ(11, source.process(hdt));
    EXPECT_DOUBLE_EQ(123.4, heading);
    EXPECT_EQ(1, source.getNumFieldsParsed());

    // Every value type, fewer fields than asked, and an empty field.
    char c = 0;
    int i = 0;
    float f = 0;
    double d = 0;
    char* text = nullptr;
    std::string copy;
    NmeaSource::NMEA_ValueType types[7] = {NmeaSource::NMEA_CHAR, NmeaSource::NMEA_INT, NmeaSource::NMEA_FLOAT,
                                           NmeaSource::NMEA_DOUBLE, NmeaSource::NMEA_TEXT, NmeaSource::NMEA_COPY,
                                           NmeaSource::NMEA_INT};
    int untouched = 77;
    void* targets[7] = {&c, &i, &f, &d, &text, &copy, &untouched};
    source.watchFor('!', "XYZ", 20, 7, types, targets);
    char all[] = "!AAXYZ,Q,42,2.5,-7.25,,word";
    EXPECT_EQ(20, source.process(all));
    EXPECT_EQ('Q', c);
    EXPECT_EQ(42, i);
    EXPECT_FLOAT_EQ(2.5f, f);
    EXPECT_DOUBLE_EQ(-7.25, d);
    EXPECT_STREQ("", text);
    EXPECT_TRUE(source.wasFieldEmpty(4));
    EXPECT_FALSE(source.wasFieldEmpty(3));
    EXPECT_EQ("word", copy);
    EXPECT_EQ(77, untouched);
    EXPECT_EQ(6, source.getNumFieldsParsed());

    // A float reading (a sounder's depth, a rudder's angle) that comes
    // empty, as a sounder that lost the bottom sends it, or is no number,
    // is no reading: NaN, not 0.
    float depth = 0;
    source.watchFor('$', "DBS", 3, 2, NmeaSource::NMEA_FLOAT, &depth);
    for (const char* sentence : {"$SDDBS,,f,,M,,F", "$SDDBS,,f,deep,M,,F", "$SDDBS,1,f,2.5.1,M,,F"}) {
        depth = 0;
        std::string text = sentence;
        EXPECT_EQ(3, source.process(&text[0]));
        EXPECT_TRUE(std::isnan(depth)) << sentence << ": " << depth;
    }
    char dbs[] = "$SDDBS,65.6,f,20.0,M,10.9,F";
    EXPECT_EQ(3, source.process(dbs));
    EXPECT_FLOAT_EQ(20.0f, depth);

    // A two-character type matches whatever follows it; unknown sentences
    // answer -1; a record without fields only answers its id.
    int tt = 0;
    source.watchFor('$', "TT", 16, 1, NmeaSource::NMEA_INT, &tt);
    char ttx[] = "$GPTTX,1,99";
    EXPECT_EQ(16, source.process(ttx));
    EXPECT_EQ(99, tt);
    source.watchFor('$', "ALR", 12, -1, NmeaSource::NMEA_SKIP, nullptr);
    char alr[] = "$AIALR,1,2,3";
    EXPECT_EQ(12, source.process(alr));
    EXPECT_EQ(0, source.getNumFieldsParsed());
    char unknown[] = "$GPGSV,1,2";
    EXPECT_EQ(-1, source.process(unknown));
    char shortOne[] = "$G";
    EXPECT_EQ(-1, source.process(shortOne));
}

// An integer field reads as strtol reads its start, however long it is.
TEST(NmeaSource, IntegerFieldsReadAsTheirLeadingNumber)
{
    Recording source;
    int value = -1;
    source.watchFor('$', "INT", 30, 0, NmeaSource::NMEA_INT, &value);
    const struct {
        const char* field;
        int expected;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"12abc", 12},
        {"", 0},
        {"x9", 0},
        {"-7", -7},
        {"+3", 3},
        {" 5", 5},
        {"999999999", 999999999},
        {"1234567890", 1234567890},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        value = -1;
        std::string sentence = std::string("$XXINT,") + c.field + ",end";
        EXPECT_EQ(30, source.process(&sentence[0]));
        EXPECT_EQ(c.expected, value) << '"' << c.field << '"';
    }
}

TEST(NmeaSource, TalkerFiltersKeepOrDropATalkerButNeverTheTimeStamps)
{
    Recording source;
    double t = 0;
    int gga = 0, dbs = 0;
    source.watchFor('$', "GGA", 10, 0, NmeaSource::NMEA_DOUBLE, &t);
    source.watchFor('$', "DBS", 3, 0, NmeaSource::NMEA_INT, &dbs);
    struct Case {
        NmeaSource::FilterType type;
        int gga;
        int dbs;
    } cases[] = {{NmeaSource::FILTER_ONLY, 10, -1}, {NmeaSource::FILTER_EXCLUDE, -1, 3}};
    for (const Case& k : cases) {
        source.setFilterPrefix("GP");
        source.setFilterType(k.type);
        char a[] = "$GPGGA,1";
        char b[] = "$IIDBS,2";
        EXPECT_EQ(k.gga, source.process(a)) << k.type;
        EXPECT_EQ(k.dbs, source.process(b)) << k.type;
        char stamp[] = "@KYTIM,5.5";
        EXPECT_EQ(0, source.process(stamp)) << "replay stamps pass every filter";
    }
    (void)gga;
    source.setFilterPrefix("");
    EXPECT_EQ(NmeaSource::FILTER_NONE, source.getFilterType());
    char b[] = "$IIDBS,2";
    EXPECT_EQ(3, source.process(b));
    // A prefix set while no filter is on keeps only that talker.
    source.setFilterPrefix("II");
    EXPECT_EQ(NmeaSource::FILTER_ONLY, source.getFilterType());
}

TEST(NmeaSource, TextsSplitIntoSentencesAndBadChecksumsAreDropped)
{
    ReportCatcher messages;
    Recording source;
    int a = 0;
    source.watchFor('$', "AAA", 5, 0, NmeaSource::NMEA_INT, &a);
    source.watchFor('!', "BBB", 6, 0, NmeaSource::NMEA_INT, &a);
    handle(source, "$GPAAA,1\r\n$GPAAA,2\r\n");
    EXPECT_EQ((std::vector<int>{5, 5}), source.results);
    EXPECT_EQ(2, a);
    source.results.clear();
    handle(source, nmeaSentence("!AIBBB,3") + nmeaSentence("!AIBBB,4"));
    EXPECT_EQ((std::vector<int>{6, 6}), source.results);
    EXPECT_EQ(4, a) << "the checksum is not part of the field";
    source.results.clear();
    // A wrong checksum, or one that is not hexadecimal, drops the sentence.
    for (const char* bad : {"$GPAAA,9*00", "$GPAAA,9*ZZ", "$GPAAA,9*4"}) handle(source, bad);
    EXPECT_TRUE(source.results.empty());
    EXPECT_EQ(4, a);
    EXPECT_EQ(3, source.getBadChecksums());
    EXPECT_EQ(1, messages.count("checksum does not match")) << "one message for the kind of fault";
    // What follows a checksum on the line is not part of the sentence.
    handle(source, nmeaSentence("$GPAAA,8", false) + "   ");
    EXPECT_EQ(8, a);
}

TEST(NmeaSource, ReplayFilesArePacedByTheSceneClock)
{
    kyrx::test::TempFolder folder("kyrx-nmea");
    boost::filesystem::path file =
        folder.write("log.nmea", "@KYTOF,1000.000000\n@KYTIM,0.500\n$GPAAA,7\r\n@KYTIM,2.000\n$GPAAA,8\n");
    SceneClock::currentKYTime = 0;
    Recording source(file);
    int a = 0;
    source.watchFor('$', "AAA", 5, 0, NmeaSource::NMEA_INT, &a);
    EXPECT_TRUE(source.isConnected());
    EXPECT_DOUBLE_EQ(0.0, source.getFileProgress());
    // Stamps are read one a call until a replay time is known.
    source.Idle(1);
    EXPECT_DOUBLE_EQ(1000.0, source.getTimeOffset());
    source.Idle(1);
    EXPECT_DOUBLE_EQ(1000.5, source.getReplayTime());
    source.Idle(1);
    EXPECT_EQ(0, a) << "the scene clock has not reached the sentence";
    SceneClock::currentKYTime = 1000.5;
    source.Idle(1);
    EXPECT_EQ(7, a);
    EXPECT_DOUBLE_EQ(1002.0, source.getReplayTime());
    SceneClock::currentKYTime = 1003;
    source.Idle(1);
    EXPECT_EQ(8, a);
    EXPECT_FALSE(source.isConnected()) << "the file has ended";
    EXPECT_DOUBLE_EQ(1.0, source.getFileProgress());

    // Unpaced, one line a call.
    Recording again(file);
    again.watchFor('$', "AAA", 5, 0, NmeaSource::NMEA_INT, &a);
    a = 0;
    for (int i = 0; i < 3; ++i) again.Idle(0);
    EXPECT_EQ(7, a);

    ReportCatcher messages;
    Recording missing(folder / "nothing.nmea");
    EXPECT_FALSE(missing.isConnected());
    EXPECT_EQ(1, messages.count("Error opening NMEA source file: "));
    SceneClock::currentKYTime = 0;
}

TEST(NmeaSource, LongReplayLinesAreSkippedWhole)
{
    kyrx::test::TempFolder folder("kyrx-nmea");
    boost::filesystem::path file =
        folder.write("long.nmea", "$GPAAA," + std::string(3000, '1') + "\n$GPAAA,5\n");
    ReportCatcher messages;
    Recording source(file);
    int a = 0;
    source.watchFor('$', "AAA", 5, 0, NmeaSource::NMEA_INT, &a);
    source.Idle(0);
    EXPECT_EQ(0, a);
    source.Idle(0);
    EXPECT_EQ(5, a);
    EXPECT_EQ(1, messages.count("lines longer than"));
}

TEST(NmeaSource, ReplayLinesArriveWholeAndInOrderHoweverTheFileIsRead)
{
    // More than the file is read in at once, lines of all lengths ending in
    // CRLF, LF or CR alone (as old loggers write), the last one without its
    // line end; the progress is the part read.
    kyrx::test::TempFolder folder("kyrx-nmea");
    std::string text;
    std::vector<int> sent;
    for (int i = 0; text.size() < 200000; ++i) {
        sent.push_back(i);
        static const char* const ends[] = {"\r\n", "\r", "\n"};
        text += "$GPAAA," + std::to_string(i) + (i % 7 == 0 ? std::string(i % 500, ' ') : std::string()) + ends[i / 1000 % 3];
    }
    text += "$GPAAA,-1";
    sent.push_back(-1);
    boost::filesystem::path file = folder.write("many.nmea", text);
    Recording source(file);
    int a = 0;
    source.watchFor('$', "AAA", 5, 0, NmeaSource::NMEA_INT, &a);
    std::vector<int> seen;
    double halfway = 0;
    while (source.isConnected()) {
        source.Idle(0);
        seen.push_back(a);
        if (seen.size() == sent.size() / 2) halfway = source.getFileProgress();
    }
    EXPECT_EQ(sent, seen);
    EXPECT_NEAR(0.5, halfway, 0.05);
    EXPECT_DOUBLE_EQ(1.0, source.getFileProgress());
}

TEST(NmeaSource, LogsStampEverySentenceAndReplayAsTheyWereReceived)
{
    kyrx::test::TempFolder folder("kyrx-nmea");
    SceneClock::currentKYTime = 500;
    Recording source;
    source.changeLogfile(folder / "out.nmea");
    ASSERT_TRUE(source.hasLog());
    SceneClock::currentKYTime = 501.25;
    handle(source, "$GPAAA,1\r\n!AIBBB,2*00\r\n");
    NmeaSource sharer(std::string(), 0, false, &source);
    handle(sharer, "$GPCCC,3\n");
    std::ifstream in((folder / "out.nmea").string());
    std::stringstream text;
    text << in.rdbuf();
    // Each sentence on its own line, up to the next sentence; a sentence
    // with a bad checksum is logged as it came.
    EXPECT_EQ("@KYTOF,500.000000\n@KYTIM,1.250\n$GPAAA,1\n@KYTIM,1.250\n!AIBBB,2*00\n@KYTIM,1.250\n$GPCCC,3\n",
              text.str());
    source.changeLogfile("");
    EXPECT_FALSE(source.hasLog());
    handle(sharer, "$GPCCC,4\n");
    SceneClock::currentKYTime = 0;
}

TEST(NmeaSource, UdpDatagramsWaitingAreReadAndBadOnesDropped)
{
    int port = freeLoopbackUdpPorts(1)[0];
    ReportCatcher messages;
    Recording source("LOOPBACK", port, true);
    ASSERT_TRUE(source.isConnected());
    int a = 0;
    source.watchFor('$', "AAA", 5, 0, NmeaSource::NMEA_INT, &a);
    sendTo(port, "$GPAAA,1\r\n$GPAAA,2\r\n");
    sendTo(port, std::string(1100, 'x'));
    sendTo(port, "");
    sendTo(port, std::string("$GPAAA,3\0$GPAAA,99", 18));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    source.Idle(0);
    EXPECT_EQ((std::vector<int>{5, 5, 5}), source.results) << "every datagram waiting, two sentences in the first";
    EXPECT_EQ(3, a) << "a datagram's text ends at its first NUL";
    EXPECT_EQ(2, source.getDroppedTexts());
    EXPECT_EQ(1, messages.count("longer than 1024"));
    EXPECT_EQ(1, messages.count("empty datagrams"));
    source.Idle(0);
    EXPECT_EQ(3u, source.results.size()) << "nothing waiting";
    // A burst larger than one poll takes is left for the next polls. The
    // system's default buffer may keep fewer datagrams than a poll takes
    // (here it keeps 256 of them): the source's is widened for the burst.
    ASSERT_TRUE(widenReceiveBuffer(port, 400000));
    const int burst = NmeaSource::receivesPerPoll + 10;
    for (int i = 0; i < burst; ++i) sendTo(port, "$GPAAA," + std::to_string(i));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    source.Idle(0);
    EXPECT_EQ(NmeaSource::receivesPerPoll - 1, a);
    source.Idle(0);
    EXPECT_EQ(burst - 1, a) << "the rest in the next poll";

    // A second source cannot take the same port: a message, no end.
    Recording second("LOOPBACK", port, true);
    EXPECT_FALSE(second.isConnected());
    EXPECT_EQ(1, messages.count("cannot open UDP port"));
    second.Idle(0);

    // Without an address the port is bound on every interface; a TCP source
    // without an address opens nothing.
    int any = freeLoopbackUdpPorts(1)[0];
    Recording everywhere("", any, true);
    EXPECT_TRUE(everywhere.isConnected());
    Recording nothing("", 5, false);
    EXPECT_FALSE(nothing.isConnected());
    nothing.Idle(0);
}

TEST(NmeaSource, TcpStreamsAreReadAsWholeLinesAndReconnect)
{
    kyrx::TCPSocket listener;
    listener.Bind(kyrx::IPSocket::Address("LOOPBACK", 0));
    listener.Listen(4, true);
    kyrx::Socket::Address local;
    listener.GetLocalAddress(local);
    ReportCatcher messages;
    Recording source("127.0.0.1", local.GetPort(), false);
    EXPECT_TRUE(source.isConnected());
    int a = 0;
    source.watchFor('$', "AAA", 5, 0, NmeaSource::NMEA_INT, &a);
    kyrx::Socket::Address peer;
    kyrx::Socket server = listener.Accept(peer);
    auto poll = [&source](int times) {
        for (int i = 0; i < times; ++i) {
            source.Idle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // A sentence split over two sends is read once, whole.
    server.Send(std::string("$GPAAA,12"));
    poll(5);
    EXPECT_EQ(0, a);
    EXPECT_TRUE(source.results.empty());
    server.Send(std::string("34\r\n$GPAAA,5"));
    poll(5);
    EXPECT_EQ(1234, a);
    // A line ended by CR alone is a line.
    server.Send(std::string("\r$GPAAA,55\r"));
    poll(5);
    EXPECT_EQ(55, a);
    server.Send(std::string(2000, 'z') + "\n$GPAAA,6\n");
    poll(10);
    EXPECT_EQ(6, a) << "an overlong line is dropped, the next line read";
    EXPECT_EQ(1, messages.count("lines longer than"));
    // The peer goes away: the source says so once and connects again.
    server.Close();
    poll(5);
    EXPECT_FALSE(source.isConnected());
    EXPECT_EQ(1, messages.count("connecting again"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    source.Idle(0);
    kyrx::Socket again = listener.Accept(peer);
    again.Send(std::string("$GPAAA,7\n"));
    poll(10);
    EXPECT_EQ(7, a);
    EXPECT_TRUE(source.isConnected());
}

TEST(NmeaSource, AConnectionRefusedIsRetriedQuietly)
{
    // A port nobody listens on.
    int port;
    {
        kyrx::TCPSocket probe;
        probe.Bind(kyrx::IPSocket::Address("LOOPBACK", 0));
        kyrx::Socket::Address local;
        probe.GetLocalAddress(local);
        port = local.GetPort();
    }
    ReportCatcher messages;
    Recording source("127.0.0.1", port, false);
    for (int i = 0; i < 20; ++i) {
        source.Idle(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(source.isConnected());
    EXPECT_EQ(1, messages.count("connecting again"));
}

} // namespace
