// The AIS payload decoder: the six-bit armour and the tables of field
// widths that describe each message type (ITU-R M.1371, messages 0 to 22)
// and the binary messages of the international application identifiers.
// Decoding is one pass over the payload's bits; it never reads beyond the
// payload's last data bit.
#include "feeds/Ais.h"

#include <algorithm>
#include <cstring>

namespace {

// Width codes: n < 1000 a field of n bits; +1000 optional (when it cannot
// be read the message ends before it); +2000 its value selects the table
// of the rest; +4000 a binary message decoded into sub-fields; +8000 a
// field read by the special decoder of the next entry, which gets n;
// +16000 a text of n characters. A table ends at 0.
const unsigned optionalCode = 1000, selectsCode = 2000, binaryMessageCode = 4000, specialCode = 8000,
               textCode = 16000;

enum Special : unsigned { Comstate = 1,
                          Waypoint = 2,
                          TargetVTS = 3 };

#define AIS_COMMON 2006, 2, 30
#define AIS_COMSTATE(n) specialCode + (n), Comstate
#define T(n) textCode + (n)

const unsigned AIS_CommonSizes[] = {AIS_COMMON, 0};
const unsigned AIS_PositionReportSizes[] = {AIS_COMMON, 4, 8, 10, 1, 28, 27, 12, 9, 6, 4, 1, 1, AIS_COMSTATE(0), 0};
const unsigned AIS_PositionReport3Sizes[] = {AIS_COMMON, 4, 8, 10, 1, 28, 27, 12, 9, 6, 4, 1, 1, AIS_COMSTATE(1), 0};
const unsigned AIS_TimeDateReportSizes[] = {AIS_COMMON, 14, 4, 5, 5, 6, 6, 1, 28, 27, 4, 10, 1, AIS_COMSTATE(0), 0};
const unsigned AIS_ShipReportSizes[] = {AIS_COMMON, 2, 30, T(7), T(20), 8, 9, 9, 6, 6, 4, 4, 5, 5, 6, 8, T(20), 1, 1, 0};
const unsigned AIS_AddressedBinarySizes[] = {AIS_COMMON, 2, 30, 1, 1, 4936, 0};
const unsigned AIS_AcknowledgeSizes[] = {AIS_COMMON, 2, 30, 2, 1030, 2, 1030, 2, 1030, 2, 0};
const unsigned AIS_BroadcastBinarySizes[] = {AIS_COMMON, 2, 4968, 0};
const unsigned AIS_SARAircraftReportSizes[] = {AIS_COMMON, 12, 10, 1, 28, 27, 12, 6, 8, 1, 5, 1, AIS_COMSTATE(0), 0};
const unsigned AIS_UTCInquirySizes[] = {AIS_COMMON, 2, 30, 2, 0};
const unsigned AIS_SafetyMessageSizes[] = {AIS_COMMON, 2, 30, 1, 1, T(156), 0};
const unsigned AIS_SafetyBroadcastSizes[] = {AIS_COMMON, 2, T(161), 0};
const unsigned AIS_InterrogationSizes[] = {AIS_COMMON, 2, 30, 6, 12, 1002, 1006, 12, 1002, 1030, 6, 12, 2, 0};
const unsigned AIS_AssignedModeSizes[] = {AIS_COMMON, 2, 30, 12, 10, 1030, 12, 10, 0};
const unsigned AIS_GNSSBroadcastSizes[] = {AIS_COMMON, 2, 18, 17, 5, 1006, 10, 13, 3, 5, 3,
                                           1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024,
                                           1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024,
                                           1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 0};
const unsigned AIS_CLassBPositionReportSizes[] = {AIS_COMMON, 8, 10, 1, 28, 27, 12, 9, 6, 4, 4, 1, AIS_COMSTATE(2), 0};
const unsigned AIS_CLassBExtendedReportSizes[] = {AIS_COMMON, 8, 10, 1, 28, 27, 12, 9, 6, 4, T(20),
                                                  8, 9, 9, 6, 6, 4, 1, 1, 5, 0};
const unsigned AIS_DataLinkSizes[] = {AIS_COMMON, 2, 12, 4, 3, 11, 1012, 4, 3, 11, 1012, 4, 3, 11, 1012, 4, 3, 11, 0};
const unsigned AIS_ATNReportSizes[] = {AIS_COMMON, 5, T(20), 1, 28, 27, 9, 9, 6, 6, 4, 6, 1, 8, 1, 3, 0};
const unsigned AIS_ChannelManagementSizes[] = {AIS_COMMON, 2, 12, 12, 4, 1, 18, 17, 18, 17, 1, 1, 1, 3, 23, 0};

const unsigned* const AIS_PacketSpecs[] = {
    AIS_CommonSizes, AIS_PositionReportSizes, AIS_PositionReportSizes, AIS_PositionReport3Sizes,
    AIS_TimeDateReportSizes, AIS_ShipReportSizes, AIS_AddressedBinarySizes, AIS_AcknowledgeSizes,
    AIS_BroadcastBinarySizes, AIS_SARAircraftReportSizes, AIS_UTCInquirySizes, AIS_TimeDateReportSizes,
    AIS_SafetyMessageSizes, AIS_AcknowledgeSizes, AIS_SafetyBroadcastSizes, AIS_InterrogationSizes,
    AIS_AssignedModeSizes, AIS_GNSSBroadcastSizes, AIS_CLassBPositionReportSizes,
    AIS_CLassBExtendedReportSizes, AIS_DataLinkSizes, AIS_ATNReportSizes, AIS_ChannelManagementSizes};
const int lastType = 22;

#define AIS_IFM_COMMON 2010, 2006
const unsigned AIS_IFM_CommonSizes[] = {AIS_IFM_COMMON, 0};
const unsigned AIS_IAItextSizes[] = {AIS_IFM_COMMON, 1, 11, T(163), 0};
const unsigned AIS_IAIappAcknowledgeSizes[] = {AIS_IFM_COMMON, 10, 11, 3, 0};
const unsigned AIS_IAIintIFMSizes[] = {AIS_IFM_COMMON, 10, 6, 0};
const unsigned AIS_IAIintDACreplySizes[] = {AIS_IFM_COMMON, 10,
                                            2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                            2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                            2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                            2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 6, 0};
const unsigned AIS_IAItargetsVTSSizes[] = {AIS_IFM_COMMON, specialCode, TargetVTS,
                                           specialCode + optionalCode, TargetVTS,
                                           specialCode + optionalCode, TargetVTS,
                                           specialCode + optionalCode, TargetVTS,
                                           specialCode + optionalCode, TargetVTS,
                                           specialCode + optionalCode, TargetVTS,
                                           specialCode + optionalCode, TargetVTS, 0};
const unsigned AIS_IAIwaypointsSizes[] = {AIS_IFM_COMMON, specialCode + 17, Waypoint, 20, 0};
const unsigned AIS_IAIwaypointsVTSSizes[] = {AIS_IFM_COMMON, specialCode + 18, Waypoint, 20, 0};
const unsigned AIS_IAIheightSizes[] = {AIS_IFM_COMMON, 11, 5, 0};
const unsigned AIS_IAIpersonsSizes[] = {AIS_IFM_COMMON, 13, 3, 0};

const unsigned* const AIS_BinaryPacketSpecs[] = {
    AIS_IAItextSizes, AIS_IAIappAcknowledgeSizes, AIS_IAIintIFMSizes, AIS_IAIintIFMSizes,
    AIS_IAIintDACreplySizes, AIS_IAItargetsVTSSizes, AIS_IAIwaypointsSizes, AIS_IAIwaypointsVTSSizes,
    AIS_IAIheightSizes, AIS_IAIpersonsSizes, AIS_IFM_CommonSizes};

#undef T
#undef AIS_COMSTATE
#undef AIS_COMMON
#undef AIS_IFM_COMMON

// The longest payload decoded (characters): five slots of data with room.
const std::size_t maxPayload = 512;

/// The six-bit value of each armour character, -1 outside the armour.
struct Armour {
    signed char value[256];
    constexpr Armour() : value()
    {
        for (int c = 0; c < 256; ++c) value[c] = -1;
        // '0' to 'W', then '`' to 'w'.
        for (int c = 48; c <= 87; ++c) value[c] = static_cast<signed char>(c - 48);
        for (int c = 96; c <= 119; ++c) value[c] = static_cast<signed char>(c - 56);
    }
};
constexpr Armour armour;

/// Where decoding stands: the payload's bits packed eight to a byte, the
/// first bit the highest of the first byte, followed by zeros so that the
/// eight bytes that hold any field can be read at once; and the next bit.
struct Cursor {
    unsigned char bytes[maxPayload * 6 / 8 + 8];
    int bitLength;
    int position;
    int lastDAC;
};

/// The eight bytes from p, the first the highest.
std::uint64_t bigEndian64(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#elif !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_BIG_ENDIAN__
    word = 0;
    for (int i = 0; i < 8; ++i) word = (word << 8) | p[i];
#endif
    return word;
}

enum Outcome { Failed,
               Done,
               Ended };

bool readBits(Cursor& c, int n, std::uint32_t& value)
{
    if (n < 0 || n > 32 || c.position + n > c.bitLength) return false;
    if (n == 0) {
        value = 0;
        return true;
    }
    // The field's bits start within the first of the eight bytes read and
    // end within them (at most 7 + 32 bits).
    const std::uint64_t word = bigEndian64(c.bytes + (c.position >> 3)) << (c.position & 7);
    c.position += n;
    value = static_cast<std::uint32_t>(word >> (64 - n));
    return true;
}

/// Packs the payload's six-bit values into the cursor: false, with the
/// first character outside the armour, when there is one.
bool unarmour(const char* payload, std::size_t length, Cursor& c, unsigned char& bad)
{
    const unsigned char* in = reinterpret_cast<const unsigned char*>(payload);
    unsigned char* out = c.bytes;
    std::size_t i = 0;
    // Four characters make three bytes.
    for (; i + 4 <= length; i += 4) {
        const int a = armour.value[in[i]], b = armour.value[in[i + 1]], d = armour.value[in[i + 2]],
                  e = armour.value[in[i + 3]];
        if ((a | b | d | e) < 0) break;
        const std::uint32_t bits = static_cast<std::uint32_t>(a << 18 | b << 12 | d << 6 | e);
        out[0] = static_cast<unsigned char>(bits >> 16);
        out[1] = static_cast<unsigned char>(bits >> 8);
        out[2] = static_cast<unsigned char>(bits);
        out += 3;
    }
    std::uint32_t bits = 0;
    int held = 0;
    for (; i < length; ++i) {
        const int v = armour.value[in[i]];
        if (v < 0) {
            bad = in[i];
            return false;
        }
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            *out++ = static_cast<unsigned char>(bits >> held);
        }
    }
    if (held > 0) *out++ = static_cast<unsigned char>(bits << (8 - held));
    std::memset(out, 0, 8);
    return true;
}

// A text of up to k characters: the whole characters the payload still
// holds, up to the first '@' (the filler that ends a shorter text; what
// follows it is padding). Ended when the payload ran out before the text's
// end.
Outcome readText(Cursor& c, int k, AIS_Packet& out)
{
    char text[256];
    int available = (c.bitLength - c.position) / 6;
    int n = std::min(std::min(k, available), static_cast<int>(sizeof text));
    for (int i = 0; i < n; ++i) {
        std::uint32_t v = 0;
        readBits(c, 6, v);
        text[i] = static_cast<char>(v < 32 ? v + 64 : v);
    }
    n = static_cast<int>(std::find(text, text + n, '@') - text);
    if (!out.addText(text, static_cast<std::size_t>(n))) return Failed;
    if (available < k) {
        c.position = c.bitLength;
        return Ended;
    }
    return Done;
}

bool store(Cursor& c, int bits, AIS_Packet& out, std::uint32_t* value = nullptr)
{
    std::uint32_t v = 0;
    if (!readBits(c, bits, v) || !out.addNumber(v)) return false;
    if (value) *value = v;
    return true;
}

bool unpackComstateSubfields(int selector, Cursor& c, AIS_Packet& out)
{
    std::uint32_t kind = static_cast<std::uint32_t>(selector);
    if (selector == 2) {
        if (!store(c, 1, out, &kind)) return false;
    } else if (!out.addNumber(kind)) {
        return false;
    }
    if (!store(c, 2, out)) return false;
    if (kind == 1) return store(c, 13, out) && store(c, 3, out) && store(c, 1, out);
    std::uint32_t timeout = 0;
    if (!store(c, 3, out, &timeout)) return false;
    if (timeout == 1) return store(c, 5, out) && store(c, 7, out) && store(c, 2, out);
    return store(c, 14, out);
}

bool AIS_decodeWaypoint(int kind, Cursor& c, AIS_Packet& out)
{
    std::uint32_t count = 0;
    if (!store(c, 4, out, &count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!store(c, 28, out) || !store(c, 27, out)) return false;
        if (kind == 18 && !store(c, 12, out)) return false;
    }
    return true;
}

bool AIS_decodeTargetVTS(int, Cursor& c, AIS_Packet& out)
{
    std::uint32_t idType = 0;
    if (!store(c, 2, out, &idType)) return false;
    if (idType == 2) {
        if (readText(c, 7, out) != Done || !store(c, 4, out)) return false;
    } else if (!store(c, 30, out) || !store(c, 16, out)) {
        return false;
    }
    return store(c, 24, out) && store(c, 25, out) && store(c, 9, out) && store(c, 6, out) && store(c, 8, out);
}

bool special(unsigned decoder, int n, Cursor& c, AIS_Packet& out)
{
    switch (decoder) {
    case Comstate:
        return unpackComstateSubfields(n, c, out);
    case Waypoint:
        return AIS_decodeWaypoint(n, c, out);
    case TargetVTS:
        return AIS_decodeTargetVTS(n, c, out);
    default:
        return false;
    }
}

// The binary-message table for a selecting value: the DAC (index 0) is
// remembered, the function identifier (index 1) of DAC 1 picks a table.
const unsigned* getSizeArrayFor(int index, std::uint32_t value, Cursor& c)
{
    if (index == 0) {
        c.lastDAC = static_cast<int>(value);
        return AIS_IFM_CommonSizes;
    }
    if (index != 1 || c.lastDAC != 1) return nullptr;
    int fi = static_cast<int>(value), k = -1;
    if (fi < 16)
        k = fi;
    else if (fi < 40)
        k = fi - 9;
    else if (fi < 64)
        k = fi - 31;
    return k >= 0 && k <= 10 ? AIS_BinaryPacketSpecs[k] : nullptr;
}

struct Reporter {
    ReportOnce* once;
    void operator()(const std::string& key, const std::string& text) const
    {
        if (once)
            once->report(key, Severity::Error, text);
        else
            reportError(text);
    }
};

// Runs a table from its first entry; the main message's type selects the
// rest of the table, a binary message's DAC and FI select the sub-table.
Outcome runTable(const unsigned* table, bool subFields, Cursor& c, AIS_Packet& out, int& type, const Reporter& say)
{
    for (int i = 0; table[i] != 0; ++i) {
        unsigned code = table[i];
        // Most entries are plain fields.
        if (code < optionalCode) {
            std::uint32_t value = 0;
            if (!readBits(c, static_cast<int>(code), value) || !out.addNumber(value)) return Failed;
            continue;
        }
        bool optional = false, selects = false;
        if (code >= textCode) {
            Outcome o = readText(c, static_cast<int>(code - textCode), out);
            if (o != Done) return o;
            continue;
        }
        if (code >= specialCode) {
            code -= specialCode;
            if (code >= optionalCode) {
                optional = true;
                code -= optionalCode;
            }
            const unsigned decoder = table[++i];
            const int before = out.size();
            if (!special(decoder, static_cast<int>(code), c, out)) {
                if (!optional) return Failed;
                out.truncate(before);
                return Ended;
            }
            continue;
        }
        if (code >= binaryMessageCode) {
            AIS_Packet* sub = out.addFields();
            if (!sub) return Failed;
            int ignored = 0;
            Outcome o = runTable(AIS_IFM_CommonSizes, true, c, *sub, ignored, say);
            if (o == Failed) return Failed;
            continue;
        }
        if (code >= selectsCode) {
            selects = true;
            code -= selectsCode;
        }
        if (code >= optionalCode) {
            optional = true;
            code -= optionalCode;
        }
        std::uint32_t value = 0;
        if (!readBits(c, static_cast<int>(code), value)) return optional ? Ended : Failed;
        if (!out.addNumber(value)) return Failed;
        if (!selects) continue;
        if (subFields) {
            const unsigned* next = getSizeArrayFor(i, value, c);
            if (!next) return Failed;
            table = next;
        } else {
            if (value > static_cast<std::uint32_t>(lastType)) {
                // Once for each type a feed brings, so that every kind left
                // undecoded is named.
                say("type " + std::to_string(value), "Type " + std::to_string(value) + " encountered");
                return Failed;
            }
            type = static_cast<int>(value);
            table = AIS_PacketSpecs[type];
        }
    }
    return Done;
}

} // namespace

int Ais::convertBinaryByte(char ch)
{
    return armour.value[static_cast<unsigned char>(ch)];
}

long Ais::convertAisSigned(unsigned long value, int bits)
{
    if (bits <= 0 || bits > 63) return static_cast<long>(value);
    const unsigned long mask = (1ul << bits) - 1;
    value &= mask;
    if (value & (1ul << (bits - 1))) return static_cast<long>(value | ~mask);
    return static_cast<long>(value);
}

int Ais::convertAisVhf(const char* payload, AIS_Packet* packet, int fillBits, ReportOnce* faults)
{
    Reporter say{faults};
    if (!packet) return -1;
    packet->clear();
    const std::size_t length = payload ? std::strlen(payload) : 0;
    if (length == 0) {
        say("empty", "Empty AIS packet!");
        return -1;
    }
    if (length > maxPayload || fillBits < 0 || fillBits > 5) {
        say("size", "AIS payload of " + std::to_string(length) + " characters and " + std::to_string(fillBits) + " fill bits refused");
        return -1;
    }
    Cursor c;
    unsigned char bad = 0;
    if (!unarmour(payload, length, c, bad)) {
        say("byte", "Invalid AIS byte " + std::to_string(bad));
        return -1;
    }
    c.bitLength = static_cast<int>(length) * 6 - fillBits;
    c.position = 0;
    c.lastDAC = -1;
    int type = 0;
    if (runTable(AIS_CommonSizes, false, c, *packet, type, say) == Failed) return -1;
    return type;
}
