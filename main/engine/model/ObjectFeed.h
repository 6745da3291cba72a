#ifndef KYRX_ENGINE_OBJECTFEED_H
#define KYRX_ENGINE_OBJECTFEED_H

#include "kyrx/io/SocketReceiver.h"
#include "kyrx/io/ThreadedQueue.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <list>
#include <vector>

class Object;

/// What brings an object its packets: a live receiver with the queue it
/// fills, and the replay files played a few records per idle. An object
/// makes one when it is first given a feed or a replay file.
class ObjectFeed {
public:
    typedef boost::shared_ptr<std::vector<char>> Packet;
    typedef kyrx::ThreadedQueue<Packet> PacketQueue;

    /// Bytes in a packet's header, its length field included.
    static constexpr std::size_t headerBytes = 26;
    /// The length field of a packet header (little-endian, bytes 6 to 9).
    static std::uint32_t lengthField(const unsigned char* header);

    /// Opens a receiver on a free UDP port, replacing the previous receiver
    /// and queue; answers the port, or -1 when no socket opened.
    int connect();
    /// Hands every packet waiting in the queue to the owner.
    void drain(Object& owner);

    void queueReplayFile(const boost::filesystem::path& path) { replayFiles.push_back(path); }
    const std::list<boost::filesystem::path>& getReplayFiles() const { return replayFiles; }
    bool isReplaying() const { return replayStream != nullptr; }
    /// Hands the owner up to the given number of records of the replay
    /// files, opening the next file when none is open.
    void playReplay(Object& owner, int records, std::size_t maxRecordSize);

private:
    boost::shared_ptr<kyrx::SocketReceiver> receiver;
    boost::shared_ptr<PacketQueue> queue;
    std::list<boost::filesystem::path> replayFiles;
    boost::shared_ptr<std::ifstream> replayStream;
};

#endif
