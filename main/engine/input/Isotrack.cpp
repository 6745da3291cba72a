/*
 * Drives the tracker over a serial port and keeps the latest values of four stations in class-wide
 * tables. Initialize must open the port before LaunchPositionThread can start the reader. From
 * then on bytes go from readSome through feed, which cuts them into records, to storeRecord, which
 * parses them and fills the tables. GetPosition and PrintValues read those tables from other
 * threads, so the values are written and read under CriticalSection. The framing state lives
 * outside the object and survives between calls of feed.
 */
#include "engine/input/Isotrack.h"

#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"
#include "utilities/Report.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

float (&Isotrack::x)[4] = engineContext.trackerX;
float (&Isotrack::y)[4] = engineContext.trackerY;
float (&Isotrack::z)[4] = engineContext.trackerZ;
float (&Isotrack::q1)[4] = engineContext.trackerQ1;
float (&Isotrack::q2)[4] = engineContext.trackerQ2;
float (&Isotrack::q3)[4] = engineContext.trackerQ3;
float (&Isotrack::q4)[4] = engineContext.trackerQ4;
std::mutex& Isotrack::CriticalSection = engineContext.lasting.trackerLock;
std::atomic<bool>& Isotrack::running = engineContext.lasting.trackerRunning;
const std::size_t Isotrack::recordLength;

namespace {

// The record being framed by feed: bytes after the leading "0".
struct Framing {
    std::string pending;
    bool inRecord = false;

    bool isFresh() const { return pending.empty() && !inRecord; }
};

EngineContextValues<Framing> framing;

std::string& pending = framing.values.pending;
bool& inRecord = framing.values.inRecord;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

Isotrack::Isotrack() : port(-1), stopReader(false) {}

Isotrack::~Isotrack()
{
    // The order matters: the thread uses port until it has seen the flag and ended, so it is
    // joined before the descriptor is closed.
    stopReader = true;
    if (reader.joinable())
        reader.join();
    if (port >= 0)
        ::close(port);
}

void Isotrack::write(const char* text, std::size_t length)
{
    if (port < 0)
        return;
    // A serial port may accept part of the text, so the loop sends the remainder. An interrupted
    // call is repeated; any other failure drops what is left.
    while (length > 0) {
        const ssize_t n = ::write(port, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

std::size_t Isotrack::readSome(char* buffer, std::size_t size)
{
    if (port < 0)
        return 0;
    // The port does not block, so 0 stands both for nothing received yet and for a read error.
    const ssize_t n = ::read(port, buffer, size);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

int Isotrack::Initialize(int verbose, const std::string& device, int maxWaitMs)
{
    port = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    // The current settings must be fetched first, because the calls below change single fields of
    // them. A failure at any of these steps ends with port at -1, which turns later reads and
    // writes into no-ops.
    if (port < 0 || ::ioctl(port, TIOCEXCL) != 0 || tcgetattr(port, &settings) != 0) {
        ReportLine(Severity::Notice) << "Error opening port";
        if (port >= 0)
            ::close(port);
        port = -1;
        return 1;
    }
    // Raw 115200 8N1, no flow control; reads answer at once with what has come.
    cfmakeraw(&settings);
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    // CSIZE is a field of several bits, so it is cleared before CS8 is set; otherwise old size
    // bits could remain.
    settings.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(port, TCSANOW, &settings) != 0) {
        ReportLine(Severity::Notice) << "Error opening port";
        ::close(port);
        port = -1;
        return 1;
    }
    write("\r\x19", 2);
    if (verbose)
        reportPiece(Severity::Notice, "Resetting");
    sleepMs(250);
    // The count starts at 250 for the sleep just done. With maxWaitMs 1000 three more sleeps
    // follow, at 250, 500 and 750. Running out of time is not treated as an error: the output list
    // is still sent and 0 returned.
    for (int waited = 250; GetStatus() != 0 && waited < maxWaitMs; waited += 250) {
        if (verbose)
            reportPiece(Severity::Notice, ".");
        sleepMs(250);
    }
    if (verbose)
        reportPiece(Severity::Notice, "Done\n");
    SetQuaternionIsotrack();
    write("u", 1);
    return 0;
}

void Isotrack::SetQuaternionIsotrack()
{
    write("O2,11,1\r", 8);
}

void Isotrack::SetQuaternionFastrack()
{
    // Sends four commands, from "O1,2,11,1\r" to "O4,2,11,1\r".
    for (int station = 1; station <= 4; ++station) {
        const std::string list = "O" + std::to_string(station) + ",2,11,1\r";
        write(list.data(), list.size());
    }
}

// Reads its answer from the same port as the reader thread, so it needs the port to itself: a
// running reader could take the reply. A silent device gives n = 0 and so 1.
int Isotrack::GetStatus()
{
    char reply[101];
    write("S", 1);
    sleepMs(20);
    std::size_t n = readSome(reply, 100);
    // "21*": the device is still working on the request; ask again.
    for (int tries = 0; n >= 3 && std::memcmp(reply, "21*", 3) == 0 && tries < 50; ++tries) {
        write("\rS", 2);
        sleepMs(20);
        n = readSome(reply, 100);
    }
    return n >= 3 && std::memcmp(reply, "21S", 3) == 0 ? 0 : 1;
}

void Isotrack::Calibrate(int maxWaitMs)
{
    reportNotice("Calibrating...");
    write("R1\r", 3);
    // The status is asked at least once, even with maxWaitMs 0; a device that is ready at once
    // causes no sleep here.
    for (int waited = 0; GetStatus() != 0 && waited < maxWaitMs; waited += 250)
        sleepMs(250);
    reportNotice("Done.");
}

void Isotrack::LaunchPositionThread()
{
    // Assigning to a std::thread that is still joinable ends the program, so a second launch
    // returns early.
    if (reader.joinable() || port < 0)
        return;
    // Cleared before the thread starts, or its loop could end at once.
    stopReader = false;
    reader = std::thread([this] { PositionThread(); });
}

void Isotrack::PositionThread()
{
    // Set by the thread itself, so isRunning can still be false for a moment after the launch.
    running = true;
    write("C", 1);
    char buffer[256];
    while (!stopReader) {
        const std::size_t n = readSome(buffer, sizeof buffer);
        if (n == 0) {
            // An empty read returns immediately; the pause keeps the loop from using a whole
            // processor core.
            sleepMs(2);
            continue;
        }
        feed(buffer, n);
    }
    running = false;
}

bool Isotrack::storeRecord(const char* record, std::size_t length)
{
    if (!record || length < recordLength || record[0] != '0' || record[1] < '1' || record[1] > '4')
        return false;
    const int station = record[1] - '1';
    // Holds the 51 bytes after the "0" and the station digit, plus the closing null that sscanf
    // needs.
    char text[recordLength - 1];
    std::memcpy(text, record + 2, recordLength - 2);
    text[recordLength - 2] = '\0';
    char status;
    float v[7];
    int used = 0;
    // sscanf takes its decimal point from the locale; where that is a comma, "1.5" would stop
    // after the 1.
    CLocaleScope c;
    // Eight conversions are the status character and seven numbers; %n is not counted. Parsing
    // into locals first means a bad record leaves the tables untouched.
    if (std::sscanf(text, "%c %f%f%f%f%f%f%f%n", &status, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                    &used) != 8)
        return false;
    // What follows the numbers may only be blanks and the line end.
    for (const char* rest = text + used; *rest; ++rest)
        if (*rest != ' ' && *rest != '\r' && *rest != '\n')
            return false;
    // One lock covers the seven values, so a reader never gets a position from one record with an
    // orientation from another.
    std::lock_guard<std::mutex> lock(CriticalSection);
    x[station] = v[0];
    y[station] = v[1];
    z[station] = v[2];
    q1[station] = v[3];
    q2[station] = v[4];
    q3[station] = v[5];
    q4[station] = v[6];
    return true;
}

int Isotrack::feed(const char* bytes, std::size_t length)
{
    int stored = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        // A record split over two reads is joined, because pending and inRecord keep their state
        // between calls.
        if (!inRecord) {
            if (c == '0') {
                inRecord = true;
                pending.assign(1, c);
            }
            continue;
        }
        pending += c;
        // For the bytes "0", "0", "2" the second "0" is no station digit but may begin a record
        // itself, so it is kept and the "2" then completes a valid start.
        if (pending.size() == 2 && (c < '1' || c > '4')) {
            // Not a station: look for the next "0" (this byte may be one).
            inRecord = c == '0';
            pending.assign(inRecord ? 1 : 0, '0');
            continue;
        }
        // Stored or refused, the 53 bytes are used up and the search for a "0" starts again with
        // the next byte.
        if (pending.size() == recordLength) {
            stored += storeRecord(pending.data(), pending.size()) ? 1 : 0;
            inRecord = false;
            pending.clear();
        }
    }
    return stored;
}

void Isotrack::clear()
{
    std::lock_guard<std::mutex> lock(CriticalSection);
    for (float* table : {x, y, z, q1, q2, q3, q4})
        for (int i = 0; i < 4; ++i)
            table[i] = 0;
    pending.clear();
    inRecord = false;
}

bool Isotrack::GetPosition(int station, double* px, double* py, double* pz, double* pq1, double* pq2,
                           double* pq3, double* pq4)
{
    // Indexes count from 0 while the records' digits count from 1: index 1 gives the station sent
    // as "2".
    if (station < 0 || station > 3)
        return false;
    std::lock_guard<std::mutex> lock(CriticalSection);
    *px = x[station];
    *py = y[station];
    *pz = z[station];
    *pq1 = q1[station];
    *pq2 = q2[station];
    *pq3 = q3[station];
    *pq4 = q4[station];
    return true;
}

void Isotrack::PrintValues()
{
    std::lock_guard<std::mutex> lock(CriticalSection);
    for (int i = 0; i < 4; ++i)
        reportNotice(formatC("%d: %f, %f, %f, %f, %f, %f, %f", i + 1, x[i], y[i], z[i], q1[i], q2[i], q3[i], q4[i]));
}
