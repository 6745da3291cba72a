#ifndef KYRX_ENGINE_OBJECTFEED_H
#define KYRX_ENGINE_OBJECTFEED_H

#include "utilities/Report.h"

#include "kyrx/StreamFileReader.h"
#include "kyrx/io/SocketReceiver.h"
#include "kyrx/io/ThreadedQueue.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <vector>

class Object;

/// What brings an object its packets: a live receiver with the queue it
/// fills, and the replay files played a few records per idle. An object
/// makes one when it is first given a feed or a replay file. A replay file
/// may be a named pipe: its records are handed over as their bytes come,
/// and the program never waits for them.
class ObjectFeed {
public:
    typedef boost::shared_ptr<std::vector<char>> Packet;
    typedef kyrx::ThreadedQueue<Packet> PacketQueue;

    /// Bytes in a packet's header, its length field included.
    static constexpr std::size_t headerBytes = 26;
    /// The length field of a packet header (little-endian, bytes 6 to 9).
    static std::uint32_t lengthField(const unsigned char* header);

    /// Bytes of packets the queue holds at most while the owner has not
    /// taken them (each counted with what holding it costs besides): the
    /// oldest give way to newer ones.
    static constexpr std::size_t maxQueuedBytes = 64u << 20;
    /// What a queued packet costs besides its bytes: its vector and the
    /// shared handle's count, and the heap's own words for both.
    static constexpr std::size_t packetOverhead = 96;

    /// Records of at most this many bytes are accepted from feeds and files.
    static const std::size_t maxPacketSize = 65000;
    /// Records handed over from a replay file per idle.
    static const int replayRecordsPerIdle = 50;

    /// The feed of an object that was never given one: no receiver, no
    /// replay files.
    static const ObjectFeed& none();

    ObjectFeed() = default;
    ~ObjectFeed();
    ObjectFeed(const ObjectFeed&) = delete;
    ObjectFeed& operator=(const ObjectFeed&) = delete;

    /// Opens a receiver on a free UDP port, replacing the previous receiver
    /// and queue; answers the port, or -1 when no socket opened.
    int connect();
    /// Hands every packet waiting in the queue to the owner.
    void drain(Object& owner);
    /// Reports a fault of the feed's packets, once for each kind.
    void reportFault(const std::string& kind, Severity severity, const std::string& text);

    void queueReplayFile(const boost::filesystem::path& path) { replayFiles.push_back(path); }
    const std::list<boost::filesystem::path>& getReplayFiles() const { return replayFiles; }
    bool isReplaying() const { return replayStream != nullptr; }
    /// Whether the feed has work in every idle cycle: a live receiver, or
    /// replay files to play. The last file, read to its end, is followed as
    /// it grows: while the system watches it for the feed
    /// (FileGrowthWatch), the feed waits to be told it grew.
    bool wantsIdle() const { return receiver || !replayFiles.empty() || (replayStream && !waitingForGrowth()); }
    /// Hands the owner up to the given number of records of the replay
    /// files, opening the next file when none is open.
    void playReplay(Object& owner, int records, std::size_t maxRecordSize);

private:
    boost::shared_ptr<kyrx::SocketReceiver> receiver;
    boost::shared_ptr<PacketQueue> queue;
    std::list<boost::filesystem::path> replayFiles;
    boost::shared_ptr<kyrx::StreamFileReader> replayStream;
    /// The file the stream reads, whether the stream is at its end, and
    /// the system's watch of the file for it (-1: none).
    boost::filesystem::path replayName;
    bool replayAtEnd = false;
    int growthWatch = -1;
    bool waitingForGrowth() const { return replayAtEnd && growthWatch >= 0; }
    /// The stream goes (and the watch of its file).
    void closeReplay();
    /// At the end of the last file: the file is watched for the owner,
    /// unless it grew already or is no regular file.
    void awaitGrowth(Object& owner);
    ReportOnce faults;
};

#endif
