#include "feeds/NmeaSource.h"

#include "engine/clock/SceneClock.h"
#include "utilities/CLocale.h"

#include "kyrx/io/IPSocket.h"
#include "kyrx/io/TCPSocket.h"
#include "kyrx/io/UDPSocket.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>

namespace {

const double noReplayTime = -1e50;
// The pause before the first reconnection, and the longest one.
const double firstRetryPause = 1.0;
const double longestRetryPause = 30.0;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A float reading; NaN (no reading) for an empty field or one that is no
// number (blanks after it allowed).
float readingOf(const char* field)
{
    const char* end = nullptr;
    const double value = parseDouble(field, &end);
    if (end == field) return NAN;
    while (*end == ' ') ++end;
    return *end == '\0' ? static_cast<float>(value) : NAN;
}

// The integer at the start of a field as parseLong reads it; a run of up
// to nine digits (most fields) is read here.
int intOf(const char* field)
{
    auto digit = [field](int i) { return field[i] >= '0' && field[i] <= '9'; };
    int value = 0, digits = 0;
    for (; digits < 9 && digit(digits); ++digits) value = value * 10 + (field[digits] - '0');
    if (digits > 0 && !digit(digits)) return value;
    return static_cast<int>(parseLong(field));
}

// The characters that end a sentence's text: those that start a sentence
// or tag block, and those that end a line.
enum : unsigned char { startsText = 1,
                       endsLine = 2 };
struct TextBreaks {
    unsigned char kind[256];
    constexpr TextBreaks() : kind()
    {
        kind[static_cast<unsigned char>('$')] = kind[static_cast<unsigned char>('!')] = startsText;
        kind[static_cast<unsigned char>('\\')] = startsText;
        kind[static_cast<unsigned char>('\r')] = kind[static_cast<unsigned char>('\n')] = endsLine;
    }
};
constexpr TextBreaks textBreaks;

// The first character from p on (before end) of one of the kinds, or end.
char* nextOf(char* p, char* end, unsigned char kinds)
{
    while (p < end && !(textBreaks.kind[static_cast<unsigned char>(*p)] & kinds)) ++p;
    return p;
}

// Whether the text has the form of an NMEA sentence: '$' or '!', a talker
// and type of letters and digits (at least three), then a field, the
// checksum or the end.
bool isSentenceForm(const char* text, std::size_t length)
{
    if (length == 0 || (text[0] != '$' && text[0] != '!')) return false;
    std::size_t i = 1;
    while (i < length && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= '0' && text[i] <= '9'))) ++i;
    return i >= 4 && (i == length || text[i] == ',' || text[i] == '*');
}

// Whether the two hex digits after the star (before end) are the XOR of
// the characters from `from` up to the star.
bool sumMatches(const char* from, const char* star, const char* end)
{
    const int high = star + 1 < end ? hexDigit(star[1]) : -1;
    const int low = star + 2 < end ? hexDigit(star[2]) : -1;
    unsigned char sum = 0;
    for (const char* c = from; c < star; ++c) sum ^= static_cast<unsigned char>(*c);
    return high >= 0 && low >= 0 && sum == static_cast<unsigned char>(high * 16 + low);
}

// Whether a tag block's text (between its backslashes) has no "*hh"
// checksum or one that matches the characters before it.
bool checksumMatches(const char* text, std::size_t length)
{
    const char* star = static_cast<const char*>(std::memchr(text, '*', length));
    if (!star) return true;
    const char* end = text + length;
    return end - star == 3 && sumMatches(text, star, end);
}

} // namespace

NmeaSource::NmeaSource(std::string address, int port, bool udp, const boost::filesystem::path& logfile)
{
    init();
    openPort(address, port, udp);
    if (!logfile.empty()) changeLogfile(logfile);
}

NmeaSource::NmeaSource(std::string address, int port, bool udp, NmeaSource* shareWith)
{
    init();
    openPort(address, port, udp);
    if (shareWith) shareLogfileWith(shareWith);
}

NmeaSource::NmeaSource(const boost::filesystem::path& file)
{
    init();
    changeInputFile(file.string());
}

void NmeaSource::init()
{
    numFieldsParsed = 0;
    replayTime = noReplayTime;
    timeOffset = 0.0;
    writeTimeStamps = 1;
    isUdp = false;
    peerPort = 0;
    connecting = false;
    retryPause = firstRetryPause;
    discardingLine = false;
    logFile = nullptr;
    connected = false;
    cursor = nullptr;
    emptyFields = 0;
    logOwner = this;
    filterType = FILTER_NONE;
    filterPrefix[0] = filterPrefix[1] = filterPrefix[2] = '\0';
    badChecksums = 0;
    badTagBlocks = 0;
    droppedTexts = 0;
    resetStates();
    watchFor('@', "TIM", 1, 0, NMEA_DOUBLE, &replayTime);
    watchFor('@', "TOF", 2, 0, NMEA_DOUBLE, &timeOffset);
}

NmeaSource::~NmeaSource()
{
    // Sources that log into this one's file write nothing more; this
    // source leaves the one it logs into.
    for (NmeaSource* sharer : sharers)
        if (sharer->logOwner == this) sharer->logOwner = sharer;
    shareLogfileWith(nullptr);
    if (logFile) std::fclose(logFile);
}

void NmeaSource::resetStates()
{
    replayTime = noReplayTime;
    timeOffset = 0.0;
}

std::string NmeaSource::describe() const
{
    if (isUdp) return "NMEA source on UDP port " + std::to_string(peerPort);
    if (!peerHost.empty()) return "NMEA source " + peerHost + ":" + std::to_string(peerPort);
    if (!inputName.empty()) return "NMEA file " + inputName;
    return "NMEA source";
}

// ---------------------------------------------------------------------------
// Watches and filters

NmeaSource::WatchRecord* NmeaSource::addWatchRecord(char startChar, const char* type, int id, int numFields)
{
    watchRecords.emplace_back();
    WatchRecord& record = watchRecords.back();
    record.startChar = startChar;
    record.type = type;
    record.id = id;
    record.numFields = numFields;
    record.valueTypes = nullptr;
    record.targets = nullptr;
    return &record;
}

NmeaSource::WatchRecord* NmeaSource::watchFor(char startChar, const char* type, int id, int fieldIndex,
                                              NMEA_ValueType valueType, void* target)
{
    WatchRecord* record = addWatchRecord(startChar, type, id, fieldIndex < 0 ? 0 : fieldIndex + 1);
    if (fieldIndex >= 0) {
        record->ownTypes.assign(fieldIndex + 1, NMEA_SKIP);
        record->ownTargets.assign(fieldIndex + 1, nullptr);
        record->ownTypes[fieldIndex] = valueType;
        record->ownTargets[fieldIndex] = target;
        record->valueTypes = record->ownTypes.data();
        record->targets = record->ownTargets.data();
    }
    return record;
}

NmeaSource::WatchRecord* NmeaSource::watchFor(char startChar, const char* type, int id, int numFields,
                                              NMEA_ValueType* valueTypes, void** targets)
{
    WatchRecord* record = addWatchRecord(startChar, type, id, valueTypes && targets ? numFields : 0);
    record->valueTypes = valueTypes;
    record->targets = targets;
    return record;
}

void NmeaSource::setFilterPrefix(const std::string& prefix)
{
    if (prefix.empty()) {
        filterType = FILTER_NONE;
        filterPrefix[0] = filterPrefix[1] = '\0';
        return;
    }
    filterPrefix[0] = prefix[0];
    filterPrefix[1] = prefix.size() > 1 ? prefix[1] : '\0';
    if (filterType == FILTER_NONE) filterType = FILTER_ONLY;
}

// ---------------------------------------------------------------------------
// Inputs

void NmeaSource::openPort(std::string address, int port, bool udp)
{
    if (udp && address.empty()) address = "ANY";
    if (address.empty()) return;
    peerHost = address;
    peerPort = port;
    isUdp = udp;
    if (port <= 0 || port > 65535) {
        faults.report("port", Severity::Error,
                      "NMEA source: port " + std::to_string(port) + " of " + address + " is not a port number");
        return;
    }
    try {
        kyrx::IPSocket::Address where(address, port);
        if (udp) {
            kyrx::UDPSocket datagrams;
            datagrams.SetNonBlocking();
            datagrams.Bind(where);
            socket = datagrams;
        } else {
            kyrx::TCPSocket stream;
            stream.SetNonBlocking();
            socket = stream;
            connecting = true;
            try {
                socket.Connect(where);
                connecting = false;
            } catch (const kyrx::Socket::WouldBlockException&) {
                // The connection completes in the background.
            }
        }
        connected = true;
    } catch (const kyrx::Exception& e) {
        socket = kyrx::Socket();
        connecting = false;
        if (udp) {
            faults.report("open", Severity::Error,
                          "NMEA source: cannot open UDP port " + std::to_string(port) + ": " + e.what());
        } else {
            streamFailed(e.what());
        }
    }
}

void NmeaSource::Idle(int paced)
{
    for (int i = 0; i < receivesPerPoll && receive(); ++i) {
    }
    if (replayFile.IsOpen()) replay(paced);
}

bool NmeaSource::receive()
{
    if (!socket) {
        if (!isUdp && !peerHost.empty() && std::chrono::steady_clock::now() >= retryAt) reconnect();
        return false;
    }
    return isUdp ? receiveDatagram() : receiveStream();
}

void NmeaSource::dropText(const std::string& key, const std::string& message)
{
    ++droppedTexts;
    faults.report(key, Severity::Warning, describe() + ": " + message);
}

bool NmeaSource::receiveDatagram()
{
    received.resize(maxTextLength);
    try {
        kyrx::Socket::Address from;
        socket.RecvFrom(received, from);
    } catch (const kyrx::Socket::WouldBlockException&) {
        return false;
    } catch (const kyrx::Socket::DatagramTooLargeException&) {
        dropText("long", "datagrams longer than " + std::to_string(maxTextLength) + " bytes are dropped");
        return true;
    } catch (const kyrx::Socket::ConnectionClosedException&) {
        dropText("empty", "empty datagrams are ignored");
        return true;
    } catch (const kyrx::Socket::Interrupted&) {
        return false;
    } catch (const kyrx::Exception& e) {
        dropText("receive", std::string("receive failed: ") + e.what());
        return false;
    }
    // The text ends at its first NUL.
    std::size_t n = std::strlen(received.c_str());
    received.resize(n);
    handleText(&received[0], n);
    return true;
}

bool NmeaSource::connectionReady()
{
    if (!connecting) return true;
    pollfd p{static_cast<int>(socket), POLLOUT, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) {
        streamFailed(std::strerror(error));
        return false;
    }
    connecting = false;
    retryPause = firstRetryPause;
    faults.report("connected", Severity::Notice, "NMEA source connected to " + peerHost + ":" + std::to_string(peerPort));
    return true;
}

bool NmeaSource::receiveStream()
{
    if (!connectionReady()) return false;
    received.resize(maxTextLength);
    try {
        socket.Recv(received);
    } catch (const kyrx::Socket::WouldBlockException&) {
        return false;
    } catch (const kyrx::Socket::Interrupted&) {
        return false;
    } catch (const kyrx::Socket::ConnectionClosedException&) {
        streamFailed("the peer closed the connection");
        return false;
    } catch (const kyrx::Exception& e) {
        streamFailed(e.what());
        return false;
    }
    // Whole lines only, ended by LF, CR or both: a sentence split over two
    // receives is joined, and a line that outgrows the longest text is
    // dropped whole.
    for (char c : received) {
        if (c == '\n' || c == '\r') {
            if (!discardingLine) {
                std::size_t n = std::strlen(streamLine.c_str());
                streamLine.resize(n);
                handleText(&streamLine[0], n);
            }
            streamLine.clear();
            discardingLine = false;
        } else if (!discardingLine) {
            if (streamLine.size() >= maxTextLength) {
                dropText("line", "lines longer than " + std::to_string(maxTextLength) + " characters are dropped");
                streamLine.clear();
                discardingLine = true;
            } else {
                streamLine += c;
            }
        }
    }
    return true;
}

void NmeaSource::streamFailed(const std::string& why)
{
    socket = kyrx::Socket();
    connecting = false;
    connected = false;
    streamLine.clear();
    discardingLine = false;
    faults.report("stream", Severity::Warning, describe() + ": " + why + "; connecting again while the program runs");
    retryAt = std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(retryPause));
    retryPause = std::min(retryPause * 2.0, longestRetryPause);
}

void NmeaSource::reconnect()
{
    openPort(peerHost, peerPort, false);
}

// ---------------------------------------------------------------------------
// Replay

void NmeaSource::changeInputFile(const std::string& name)
{
    closeInput();
    if (name.empty()) return;
    // A named pipe is opened without waiting for its writer.
    if (!replayFile.Open(name)) {
        reportError("Error opening NMEA source file: " + name);
        return;
    }
    inputName = name;
    connected = true;
    sentencesReplayed = 0;
    resetStates();
}

void NmeaSource::close()
{
    socket = kyrx::Socket();
    peerHost.clear();
    connecting = false;
    streamLine.clear();
    discardingLine = false;
    closeInput();
    connected = false;
}

void NmeaSource::closeInput()
{
    if (!replayFile.IsOpen()) return;
    replayFile.Close();
    replayAwaits = false;
    // A source that also has a socket stays connected through it.
    connected = static_cast<bool>(socket);
}

double NmeaSource::getFileProgress() const
{
    const long long size = replayFile.Size();
    if (!replayFile.IsOpen() || size <= 0) return 1.0;
    return static_cast<double>(replayFile.Consumed()) / static_cast<double>(size);
}

void NmeaSource::replayEnded()
{
    if (sentencesReplayed == 0)
        faults.report("no sentences", Severity::Warning, describe() + " holds no NMEA sentences: it feeds nothing");
    closeInput();
}

void NmeaSource::replay(int paced)
{
    if (replayTime == noReplayTime) paced = 0;
    for (int lines = 0; replayFile.IsOpen() && lines < replayLinesPerIdle; ++lines) {
        if (paced && SceneClock::getKYTime() < replayTime) return;
        char* line = nullptr;
        std::size_t length = 0;
        // A file that ends without a line end ends its last line.
        const kyrx::StreamFileReader::Result got = replayFile.NextOrLast(line, length);
        // A pipe or a device that has no whole line now is read on at the
        // next poll: its replay ends only with the source.
        replayAwaits = got == kyrx::StreamFileReader::Waiting || got == kyrx::StreamFileReader::Passing;
        if (replayAwaits) return;
        if (got == kyrx::StreamFileReader::LongLine)
            dropText("replay line", "lines longer than " + std::to_string(maxTextLength - 1) + " characters are skipped");
        if (got == kyrx::StreamFileReader::Line) {
            // The text ends at its first NUL.
            const std::size_t n = std::strlen(line);
            if (n > 0) {
                replayingText = true;
                handleText(line, n);
                replayingText = false;
            }
        }
        if (got == kyrx::StreamFileReader::End || replayFile.AtEnd()) {
            replayEnded();
            return;
        }
        if (!paced) return;
    }
}

// ---------------------------------------------------------------------------
// Sentences

void NmeaSource::handleText(char* text, std::size_t length)
{
    char* end = text + length;
    char* p = text;
    // A stamp a logger or forwarder wrote before the line's first sentence
    // or tag block (1700000000.123 !AIVDM,...) is no sentence. A line of
    // no sentence at all is handled as it is.
    if (p < end && *p != '$' && *p != '!' && *p != '@' && *p != '\\') {
        char* q = nextOf(p, end, startsText | endsLine);
        if (q < end && *q != '\r' && *q != '\n') p = q;
    }
    while (p < end) {
        // A tag block (\s:station,c:1700000000*hh\ before a sentence, as
        // NMEA 4 receivers and their logs write it) is no sentence: the
        // sentence after it is read on its own.
        // Its text is kept for the sentence after it.
        if (*p == '\\') {
            char* close = static_cast<char*>(std::memchr(p + 1, '\\', static_cast<std::size_t>(end - p - 1)));
            if (close) {
                const std::size_t n = static_cast<std::size_t>(close - p - 1);
                // The log keeps the block as it came, before its sentence.
                receivedTagBlock.assign(p, n + 2);
                // A tag block whose own checksum does not match is not
                // used: its sentence is read as one without a tag block.
                if (checksumMatches(p + 1, n)) {
                    tagBlock.assign(p + 1, n);
                } else {
                    tagBlock.clear();
                    ++badTagBlocks;
                    faults.report("tag checksum", Severity::Warning,
                                  describe() + ": tag blocks whose checksum does not match are not used");
                }
                p = close + 1;
                continue;
            }
        }
        // A sentence runs to the next start character, tag block or line
        // end.
        char* q = nextOf(p + 1, end, startsText | endsLine);
        char saved = (q < end) ? *q : '\0';
        if (q < end) *q = '\0';
        handleSentence(p, static_cast<std::size_t>(q - p));
        tagBlock.clear();
        receivedTagBlock.clear();
        if (q < end) *q = saved;
        p = nextOf(q, end, startsText);
    }
    tagBlock.clear();
    receivedTagBlock.clear();
}

void NmeaSource::handleSentence(char* sentence, std::size_t length)
{
    if (length == 0 || sentence[0] == '\r' || sentence[0] == '\n') return;
    if (replayingText && isSentenceForm(sentence, length)) ++sentencesReplayed;
    // What arrived is logged as it arrived, before parsing cuts it up,
    // with the tag block before it, so that a replay joins its parts as
    // they were joined when they came.
    NmeaSource* owner = logOwner ? logOwner : this;
    std::string original;
    if (owner->logFile) original.assign(receivedTagBlock).append(sentence, length);

    char* star = static_cast<char*>(std::memchr(sentence, '*', length));
    bool good = true;
    if (star && sentence[0] != '@') {
        if (!sumMatches(sentence + 1, star, sentence + length)) {
            good = false;
            ++badChecksums;
            faults.report("checksum", Severity::Warning,
                          describe() + ": sentences whose checksum does not match are dropped");
        }
        *star = '\0';
    }
    if (good) process(sentence);
    if (owner->logFile) log(original.data(), original.size());
}

bool NmeaSource::isType(const char* sentence, const char* type) const
{
    if (sentence[1] == '\0' || sentence[2] == '\0') return false;
    return sentence[3] == type[0] && sentence[3] != '\0' && sentence[4] == type[1] && sentence[4] != '\0' &&
        (type[2] == '\0' || sentence[5] == type[2]);
}

int NmeaSource::lookup(char* sentence)
{
    cursor = nullptr;
    numFieldsParsed = 0;
    emptyFields = 0;
    if (filterType != FILTER_NONE && sentence[0] != '@') {
        bool same = sentence[1] == filterPrefix[0] && sentence[1] != '\0' && sentence[2] == filterPrefix[1];
        if ((filterType == FILTER_ONLY && !same) || (filterType == FILTER_EXCLUDE && same)) {
            cursor = sentence + 1;
            return -1;
        }
    }
    const WatchRecord* match = nullptr;
    for (const WatchRecord& record : watchRecords)
        if (record.startChar == sentence[0] && isType(sentence, record.type)) {
            match = &record;
            break;
        }
    if (!match) {
        cursor = sentence[0] ? sentence + 1 : sentence;
        return -1;
    }
    // Fields are short: each is scanned to its comma or the end in one
    // pass.
    auto fieldEnd = [](char* c) {
        while (*c != ',' && *c != '\0') ++c;
        return c;
    };
    char* last = fieldEnd(sentence);
    char* p = *last == ',' ? last : nullptr;
    for (int i = 0; p && i < match->numFields; ++i) {
        char* field = p + 1;
        if (*field == '\0') break;
        char* comma = fieldEnd(field);
        if (*comma == ',') {
            *comma = '\0';
            last = comma + 1;
        } else {
            last = comma;
            comma = nullptr;
        }
        p = comma;
        if (*field == '\0' && i < 64) emptyFields |= std::uint64_t(1) << i;
        void* target = match->targets[i];
        if (target) switch (match->valueTypes[i]) {
            case NMEA_CHAR:
                *static_cast<char*>(target) = field[0];
                break;
            case NMEA_INT:
                *static_cast<int*>(target) = intOf(field);
                break;
            case NMEA_FLOAT:
                *static_cast<float*>(target) = readingOf(field);
                break;
            case NMEA_DOUBLE:
                *static_cast<double*>(target) = parseDouble(field);
                break;
            case NMEA_TEXT:
                *static_cast<char**>(target) = field;
                break;
            case NMEA_COPY:
                static_cast<std::string*>(target)->assign(field);
                break;
            default:
                break;
            }
        ++numFieldsParsed;
    }
    cursor = last;
    if (match->matched) match->matched();
    return match->id;
}

int NmeaSource::process(char* sentence)
{
    int r = lookup(sentence);
    if (r == 1) {
        if (numFieldsParsed > 0) replayTime += timeOffset;
        return 0;
    }
    if (r == 2) return 0;
    return r;
}

// ---------------------------------------------------------------------------
// Logs

void NmeaSource::changeLogfile(const boost::filesystem::path& path)
{
    if (logFile) {
        std::fclose(logFile);
        logFile = nullptr;
    }
    shareLogfileWith(nullptr);
    if (path.empty()) return;
    logFile = std::fopen(path.string().c_str(), "ab");
    if (!logFile) {
        reportError("Cannot open NMEA log file " + path.string() + ": " + std::strerror(errno));
        return;
    }
    timeOffset = SceneClock::getKYTime();
    std::string line = formatC("@KYTOF,%f\n", timeOffset);
    std::fwrite(line.data(), 1, line.size(), logFile);
    std::fflush(logFile);
}

void NmeaSource::shareLogfileWith(NmeaSource* other)
{
    if (logOwner && logOwner != this) {
        std::vector<NmeaSource*>& list = logOwner->sharers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    logOwner = other && other != this ? other : this;
    if (logOwner != this) logOwner->sharers.push_back(this);
}

void NmeaSource::log(const char* text, std::size_t length)
{
    NmeaSource* owner = logOwner ? logOwner : this;
    std::FILE* file = owner->logFile;
    if (!file) return;
    std::string line;
    if (owner->writeTimeStamps) line = formatC("@KYTIM,%.3f\n", SceneClock::getKYTime() - owner->timeOffset);
    line.append(text, length);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
        owner->faults.report("log", Severity::Error, "Writing the NMEA log failed: " + std::string(std::strerror(errno)));
    std::fflush(file);
}
