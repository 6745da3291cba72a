// Live packet feeds and packet-replay files: the packets an object is given,
// handed to it once per idle cycle.
#include "engine/model/ObjectFeed.h"

#include "engine/model/Object.h"
#include "utilities/Report.h"

#include "kyrx/StreamFile.h"
#include "kyrx/io/UDPSocket.h"

std::uint32_t ObjectFeed::lengthField(const unsigned char* header)
{
    return static_cast<std::uint32_t>(header[6]) | (static_cast<std::uint32_t>(header[7]) << 8) |
        (static_cast<std::uint32_t>(header[8]) << 16) | (static_cast<std::uint32_t>(header[9]) << 24);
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
        if (std::FILE* opened = kyrx::StreamFile::Open(next, "rb")) replayStream.reset(opened, std::fclose);
    }
    if (!replayStream) return;
    std::FILE* in = replayStream.get();
    std::clearerr(in);
    bool ended = false;
    // A record still being written is read again from its start.
    const auto cut = [in, &ended](long start) {
        std::clearerr(in);
        if (start != -1) std::fseek(in, start, SEEK_SET);
        ended = true;
    };
    for (int played = 0; played < records && !ended; ++played) {
        const long start = std::ftell(in);
        Packet packet(new std::vector<char>(headerBytes, 0));
        if (std::fread(packet->data(), 1, headerBytes, in) != headerBytes) {
            cut(start);
            break;
        }
        std::uint32_t length = lengthField(reinterpret_cast<const unsigned char*>(packet->data()));
        if (length < headerBytes || length > maxRecordSize) {
            ReportLine(Severity::Error) << "Bad record length " << length << " in replay file; the rest of the file is skipped";
            replayStream.reset();
            return;
        }
        packet->resize(length);
        if (std::fread(packet->data() + headerBytes, 1, length - headerBytes, in) != length - headerBytes) {
            cut(start);
            break;
        }
        owner.HandlePacket(packet);
    }
    if (ended && !replayFiles.empty()) replayStream.reset();
}
