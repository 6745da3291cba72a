// The AIS payload decoder: the first byte gives the fill bits (0 to 5), the
// rest is the armoured payload of one message.
#include "FuzzSupport.h"

#include "feeds/Ais.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::quiet();
    if (size < 1) return 0;
    const int fillBits = data[0] % 6;
    const std::string payload = fuzz::text(data + 1, size - 1);
    AIS_Packet packet;
    if (Ais::convertAisVhf(payload.c_str(), &packet, fillBits) < 0) return 0;
    // Every field that was decoded can be read back.
    unsigned long sum = 0;
    for (int i = 0; i < packet.size(); ++i) {
        sum += packet.number(i);
        sum += std::string(packet.text(i)).size();
        if (const AIS_Packet* sub = packet.fields(i))
            for (int j = 0; j < sub->size(); ++j) sum += sub->number(j) + std::string(sub->text(j)).size();
    }
    return sum == 1 ? 0 : 0;
}
