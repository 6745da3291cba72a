// Live packet feeds and packet-replay files: the packets an object is given,
// handed to it once per idle cycle.
#include "engine/model/ObjectFeed.h"

#include "engine/model/FileGrowthWatch.h"
#include "engine/model/Object.h"
#include "utilities/Report.h"

#include "kyrx/io/UDPSocket.h"

#include <sys/stat.h>

std::uint32_t ObjectFeed::lengthField(const unsigned char* header)
{
    return static_cast<std::uint32_t>(header[6]) | (static_cast<std::uint32_t>(header[7]) << 8) |
        (static_cast<std::uint32_t>(header[8]) << 16) | (static_cast<std::uint32_t>(header[9]) << 24);
}

ObjectFeed::~ObjectFeed()
{
    FileGrowthWatch::forget(growthWatch);
}

const ObjectFeed& ObjectFeed::none()
{
    static const ObjectFeed nothing;
    return nothing;
}

int ObjectFeed::connect()
{
    try {
        kyrx::UDPSocket socket;
        socket.Bind(kyrx::UDPSocket::Address("ANY", 0));
        kyrx::Socket::Address local;
        socket.GetLocalAddress(local);
        // The old receiver stops before its queue goes.
        receiver.reset();
        queue.reset(new PacketQueue());
        queue->bound(maxQueuedBytes, [](const Packet& packet) {
            return (packet ? packet->size() : 0) + packetOverhead;
        });
        receiver.reset(new kyrx::SocketReceiver(socket));
        receiver->AddOutQueue(queue);
        return local.GetPort();
    } catch (const kyrx::Exception&) {
        return -1;
    }
}

void ObjectFeed::drain(Object& owner)
{
    if (!queue) return;
    if (queue->takeDropped() > 0)
        owner.reportPacketFault("queue", "packets came faster than they were taken; the oldest are dropped",
                                Severity::Warning);
    while (!queue->empty()) {
        Packet packet = queue->pop();
        owner.HandlePacket(packet);
    }
}

void ObjectFeed::reportFault(const std::string& kind, Severity severity, const std::string& text)
{
    faults.report(kind, severity, text);
}

void ObjectFeed::playReplay(Object& owner, int records, std::size_t maxRecordSize)
{
    if (!replayFiles.empty() && !replayStream) {
        const boost::filesystem::path next = replayFiles.front();
        replayFiles.pop_front();
        ReportLine(Severity::Info) << next.string();
        // A named pipe is opened without waiting for its writer; a file
        // that does not open delivers nothing, and the next one follows.
        boost::shared_ptr<kyrx::StreamFileReader> opened(new kyrx::StreamFileReader(maxRecordSize));
        if (opened->Open(next)) {
            replayStream = opened;
            replayName = next;
            replayAtEnd = false;
        }
    }
    if (!replayStream) return;
    kyrx::StreamFileReader& in = *replayStream;
    using Supply = kyrx::StreamFileReader::Supply;
    Supply supply = Supply::Enough;
    for (int played = 0; played < records; ++played) {
        supply = in.Hold(headerBytes);
        if (supply != Supply::Enough) break;
        const std::uint32_t length = lengthField(reinterpret_cast<const unsigned char*>(in.Held()));
        if (length < headerBytes || length > maxRecordSize) {
            ReportLine(Severity::Error) << "Bad record length " << length << " in replay file; the rest of the file is skipped";
            closeReplay();
            return;
        }
        supply = in.Hold(length);
        if (supply != Supply::Enough) break;
        Packet packet(new std::vector<char>(in.Held(), in.Held() + length));
        in.Take(length);
        owner.HandlePacket(packet);
        replayAtEnd = false;
    }
    // A record still being written stays until the rest of it comes. One
    // that the writer of a pipe left unfinished when it went is no record.
    if (supply == Supply::NoWriter && in.HeldBytes() > 0) {
        faults.report("cut record", Severity::Warning,
                      "Replay file " + replayName.string() + ": a record that its writer left unfinished is dropped");
        in.Take(in.HeldBytes());
    }
    // The next file follows the end of a file, and of a pipe whose writer
    // has written and gone; a pipe whose writer has not come is waited for.
    const bool ended = supply == Supply::FileEnd || (supply == Supply::NoWriter && in.Consumed() > 0);
    if (ended && !replayFiles.empty())
        closeReplay();
    else if (ended)
        awaitGrowth(owner);
}

void ObjectFeed::closeReplay()
{
    replayStream.reset();
    replayAtEnd = false;
    FileGrowthWatch::forget(growthWatch);
    growthWatch = -1;
}

void ObjectFeed::awaitGrowth(Object& owner)
{
    // A stream of another kind than a regular file is read at every cycle.
    replayAtEnd = false;
    if (!replayStream->IsRegular()) return;
    if (growthWatch < 0) growthWatch = FileGrowthWatch::watch(replayName, owner);
    // What was written before the watch began is read at the next cycle.
    struct stat file {};
    if (::fstat(replayStream->Descriptor(), &file) == 0 &&
        file.st_size <= static_cast<off_t>(replayStream->Consumed() + replayStream->HeldBytes()))
        replayAtEnd = true;
}
