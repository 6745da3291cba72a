#ifndef KYRX_UTILITIES_NMEASOURCE_H
#define KYRX_UTILITIES_NMEASOURCE_H

#include "engine/pose/RTSource.h"
#include "utilities/Addressable.h"
#include "utilities/Report.h"

#include "kyrx/StreamFileReader.h"
#include "kyrx/io/Socket.h"

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

/// A feed of NMEA-style text sentences from a UDP port, a TCP connection or
/// a replay file written by an earlier run. The owner registers watches:
/// for every sentence of a watched start character and type, the
/// comma-separated fields are converted and written straight into the
/// owner's variables, and process() answers the watch's id. Every sentence
/// handled can be logged with time stamps, and the log replays at the pace
/// of the scene clock.
///
/// Feeds stay open to any sender, so everything that arrives is checked
/// before use: datagrams and lines longer than maxTextLength are dropped
/// whole, a sentence whose "*hh" checksum does not match is dropped (a
/// tag block whose own checksum does not match is not used), a
/// stream's bytes are joined into lines (ended by LF, CR or both, as in
/// replay files) before they are read, and a peer that closes or refuses
/// a connection is retried with a growing pause; a replay file that ends
/// without a line in the form of a sentence says it feeds nothing.
/// A replay file may be a named pipe: it is read as its lines come, without
/// waiting for them, and read on while the source lives, whether its writer
/// pauses, has not come yet or has gone (another may come).
/// Each kind of fault is reported once per source.
///
/// Sentences are parsed in place (commas become NULs), so text targets
/// point into the text being handled and are valid only during process().
class NmeaSource : public RTSource, public Addressable {
public:
    enum NMEA_ValueType { NMEA_SKIP = 0,
                          NMEA_CHAR = 1,
                          NMEA_INT = 2,
                          /// A float reading; NaN (no reading) for an
                          /// empty field or one that is no number.
                          NMEA_FLOAT = 3,
                          NMEA_DOUBLE = 4,
                          NMEA_TEXT = 5,
                          /// A copy of the field into a std::string target.
                          NMEA_COPY = 6 };
    enum FilterType { FILTER_NONE = 0,
                      FILTER_EXCLUDE = 1,
                      FILTER_ONLY = 2 };

    /// One watched sentence: its start character ('$', '!' or '@'), its
    /// type of two or three characters after the talker (not copied), the
    /// id a match answers and the fields stored: field i is converted by
    /// valueTypes[i] into targets[i].
    struct WatchRecord {
        char startChar;
        const char* type;
        int id;
        int numFields;
        NMEA_ValueType* valueTypes;
        void** targets;
        std::vector<NMEA_ValueType> ownTypes;
        std::vector<void*> ownTargets;
        /// Called after each matching sentence's fields are stored (none
        /// when empty): the owner checks one sentence's values together,
        /// before the next sentence of the same poll overwrites them.
        std::function<void()> matched;
    };

    /// The longest datagram, stream line or replay line read (characters).
    static const std::size_t maxTextLength = 1024;
    /// The most receives of one poll: what is waiting is taken at once,
    /// up to this bound, so that a busy feed neither lags nor stalls a frame.
    static const int receivesPerPoll = 256;

    /// A network source: a UDP port bound on the address ("ANY" when
    /// empty), or a TCP connection to address:port (nothing without an
    /// address); logs into the file when one is named.
    NmeaSource(std::string address, int port, bool udp, const boost::filesystem::path& logfile);
    /// A network source that logs into shareWith's log (its own when null).
    NmeaSource(std::string address, int port, bool udp, NmeaSource* shareWith);
    /// A source replaying the file.
    explicit NmeaSource(const boost::filesystem::path& file);
    ~NmeaSource() override;

    /// One poll: the receives waiting (at most receivesPerPoll), then
    /// replay lines: one when paced is 0, else as many as the scene clock
    /// has reached.
    virtual void Idle(int paced);
    /// One receive from the socket (or, for a TCP source whose peer went
    /// away, an attempt to connect again when its pause is over); false when
    /// nothing was waiting.
    bool receive();
    /// The replay step of a poll.
    void replay(int paced);
    /// Matches one sentence (NUL-terminated, checksum removed): the watch's
    /// id, 0 for the "@KYTIM" and "@KYTOF" stamps, -1 when nothing matched.
    virtual int process(char* sentence);
    /// Forgets the replay time and offset; derived sources reset their own
    /// state first.
    virtual void resetStates();

    /// Watches the sentence and stores its field fieldIndex only (a
    /// negative index stores nothing; a match only answers the id).
    WatchRecord* watchFor(char startChar, const char* type, int id, int fieldIndex, NMEA_ValueType valueType,
                          void* target);
    /// Watches the sentence with the caller's arrays of numFields types and
    /// targets (kept, not copied).
    WatchRecord* watchFor(char startChar, const char* type, int id, int numFields, NMEA_ValueType* valueTypes,
                          void** targets);
    WatchRecord* addWatchRecord(char startChar, const char* type, int id, int numFields);

    /// The first two characters name the talker kept (or, after
    /// setFilterType(FILTER_EXCLUDE), dropped); empty removes the filter.
    /// Time stamps of a replay are never filtered.
    void setFilterPrefix(const std::string& prefix);
    void setFilterType(FilterType type) { filterType = type; }
    FilterType getFilterType() const { return filterType; }
    std::string getFilterPrefix() const { return std::string(filterPrefix, filterPrefix[0] ? 2 : 0); }

    /// Opens a log for appending (none for an empty path) that this source
    /// owns from now on.
    void changeLogfile(const boost::filesystem::path& path);
    /// Replays the file from its start (nothing for an empty name).
    void changeInputFile(const std::string& name);
    /// Lets go of the port or connection and of the replayed file at once:
    /// the source reads nothing more and connects no more. Its log stays
    /// open while the source lives.
    void close();
    /// Logs into other's log (this source's own when null).
    void shareLogfileWith(NmeaSource* other);

    bool isConnected() const { return connected; }
    /// The part of the replay file read; 1.0 without one, and for a pipe.
    double getFileProgress() const;
    /// Whether the replay reads a pipe or a device that had nothing more to
    /// give at the last poll (its writer is slow, pauses, has not come or
    /// has gone).
    bool awaitsInput() const { return replayAwaits; }

    /// Handles one received text of the given length (a datagram, a
    /// stream line or a replay line; NUL-terminated and modifiable): the
    /// sentences in it, each checked, matched and logged in turn. Tag
    /// blocks, and a stamp before the first sentence, are no sentences.
    void handleText(char* text, std::size_t length);

    int getNumFieldsParsed() const { return numFieldsParsed; }
    /// Whether field i of the last match was empty (i below 64).
    bool wasFieldEmpty(int i) const { return i < 64 && (emptyFields >> i) & 1u; }
    /// Sentences dropped for a bad checksum, and texts dropped whole (too
    /// long, empty or unreadable), since the source was made.
    long getBadChecksums() const { return badChecksums; }
    /// Tag blocks not used because their checksum does not match.
    long getBadTagBlocks() const { return badTagBlocks; }
    long getDroppedTexts() const { return droppedTexts; }
    double getReplayTime() const { return replayTime; }
    double getTimeOffset() const { return timeOffset; }
    bool hasLog() const { return logFile != nullptr; }

protected:
    void init();
    int numFieldsParsed;
    double replayTime;
    double timeOffset;
    int writeTimeStamps;
    /// Set while the text handled is a line of the replay file: text from
    /// the port or connection is live.
    bool replayingText = false;
    /// The one report of each kind of fault of this source.
    ReportOnce faults;
    /// What the source reads from, for messages ("UDP port 5000", a file).
    std::string describe() const;
    /// The tag block before the sentence being processed (its text between
    /// the backslashes, "s:station,g:1-2-17*hh"); empty when it has none.
    std::string tagBlock;

private:
    void openPort(std::string address, int port, bool udp);
    bool receiveDatagram();
    bool receiveStream();
    void streamFailed(const std::string& why);
    bool connectionReady();
    void reconnect();
    /// The replayed file has ended: says so when it held no sentence.
    void replayEnded();
    void closeInput();
    void handleSentence(char* sentence, std::size_t length);
    int lookup(char* sentence);
    void log(const char* text, std::size_t length);
    void dropText(const std::string& key, const std::string& message);
    bool isType(const char* sentence, const char* type) const;

    std::deque<WatchRecord> watchRecords;
    kyrx::Socket socket;
    bool isUdp;
    std::string peerHost;
    int peerPort;
    bool connecting;
    std::chrono::steady_clock::time_point retryAt;
    double retryPause;
    std::string streamLine;
    bool discardingLine;
    std::string received;
    /// The tag block before the sentence being processed as it came, with
    /// its backslashes (whether it was used or not), for the log.
    std::string receivedTagBlock;
    /// The replayed file, read a line at a time as its lines come.
    kyrx::StreamFileReader replayFile{maxTextLength - 1};
    bool replayAwaits = false;
    std::string inputName;
    std::FILE* logFile;
    bool connected;
    /// The lines of the replayed file that have the form of a sentence.
    long sentencesReplayed = 0;
    /// A paced replay reads at most this many lines an idle cycle (and a
    /// read of a line a bounded amount), so that an input that never ends
    /// (a device) is read a bounded amount a cycle.
    static const int replayLinesPerIdle = 2000;
    char* cursor;
    std::uint64_t emptyFields;
    NmeaSource* logOwner;
    std::vector<NmeaSource*> sharers;
    FilterType filterType;
    char filterPrefix[3];
    long badChecksums;
    long badTagBlocks;
    long droppedTexts;
};

#endif
