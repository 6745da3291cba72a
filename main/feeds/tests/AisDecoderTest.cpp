// The AIS payload decoder: the armour, the field tables, and every message
// of a public sample against a reference decoder's decodes.
#include "feeds/Ais.h"

#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(AisDecoder, APositionReportDecodesItsFieldsAndCommunicationState)
{
    AIS_Packet p;
    ASSERT_EQ(1, Ais::convertAisVhf("177KQJ5000G?tO`K>RA1wUbN0TKH", &p));
    EXPECT_EQ(477553000u, p.number(2));
    EXPECT_NEAR(-122.345833, Ais::convertAisSigned(p.number(7), 28) / 600000.0, 1e-6);
    EXPECT_NEAR(47.582833, Ais::convertAisSigned(p.number(8), 27) / 600000.0, 1e-6);
    EXPECT_EQ(0u, p.number(5));
    EXPECT_EQ(510u, p.number(9));
    EXPECT_EQ(181u, p.number(10));

    // 15 fields, the selector, the synchronisation state, the slot time-out
    // and one sub-message; a time-out of 1 carries hour, minute and spare.
    std::string payload = "15RTgt0PAso;90TKcjM8h6g208CQ";
    ASSERT_EQ(1, Ais::convertAisVhf(payload.c_str(), &p));
    EXPECT_EQ(19, p.size());
    EXPECT_EQ(2u, p.number(17));
    EXPECT_EQ(1249u, p.number(18));
    // The time-out is bits 151 to 153: bits 4 to 2 of character 25.
    int v = Ais::convertBinaryByte(payload[25]);
    v = (v & ~0x1c) | (1 << 2);
    payload[25] = static_cast<char>(v < 40 ? v + 48 : v + 56);
    ASSERT_EQ(1, Ais::convertAisVhf(payload.c_str(), &p));
    EXPECT_EQ(1u, p.number(17));
    EXPECT_EQ(21, p.size());
}

TEST(AisDecoder, SignedFieldsAndTheArmour)
{
    EXPECT_EQ(-1, Ais::convertAisSigned(0xfffffff, 28));
    EXPECT_EQ(0x7ffffff, Ais::convertAisSigned(0x7ffffff, 28));
    EXPECT_EQ(-128, Ais::convertAisSigned(0x80, 8));
    EXPECT_EQ(0, Ais::convertBinaryByte('0'));
    EXPECT_EQ(39, Ais::convertBinaryByte('W'));
    EXPECT_EQ(40, Ais::convertBinaryByte('`'));
    EXPECT_EQ(63, Ais::convertBinaryByte('w'));
    for (char bad : {'x', 'X', '_', '/', ' '}) EXPECT_EQ(-1, Ais::convertBinaryByte(bad)) << bad;
}

TEST(AisDecoder, BadPayloadsAreRefusedWithTheirMessages)
{
    ReportCatcher messages;
    AIS_Packet p;
    EXPECT_EQ(-1, Ais::convertAisVhf("", &p));
    EXPECT_EQ(1, messages.count("Empty AIS packet!"));
    EXPECT_EQ(-1, Ais::convertAisVhf("x77KQJ5000G?tO`K>RA1wUbN0TKH", &p));
    EXPECT_EQ(1, messages.count("Invalid AIS byte 120"));
    // The characters between the two armour ranges are not armour.
    EXPECT_EQ(-1, Ais::convertAisVhf("177KQJ5000G?tO`K>RA1wUbN0TKX", &p));
    EXPECT_EQ(1, messages.count("Invalid AIS byte 88"));
    // Type 23 and beyond are not decoded; 'w' (63) is a valid first byte.
    EXPECT_EQ(-1, Ais::convertAisVhf("w77KQJ5000G?tO`K>RA1wUbN0TKH", &p));
    EXPECT_EQ(1, messages.count("Type 63 encountered"));
    EXPECT_EQ(-1, Ais::convertAisVhf("H42O55i18tMET00000000000000", &p));
    EXPECT_EQ(1, messages.count("Type 24 encountered"));
    // A payload cut short fails instead of reading what is not there; one
    // shortened by its fill bits too.
    EXPECT_EQ(-1, Ais::convertAisVhf("177KQJ5000G?tO`K>RA1wUb", &p));
    EXPECT_EQ(-1, Ais::convertAisVhf("177KQJ5000G?tO`K>RA1wUbN0TKH", &p, 2));
    EXPECT_EQ(-1, Ais::convertAisVhf("177KQJ5000G?tO`K>RA1wUbN0TKH", &p, 6));
    // A broadcast binary message of another area than DAC 1 is not decoded.
    EXPECT_EQ(-1, Ais::convertAisVhf("85Mwp`1Kf3aCnsNvBWLi=wQuNhA5t43N`5nCuI=p<IBfVqnMgPGs", &p));
    // The messages go once each through a receiver's reporter.
    ReportOnce once;
    ReportCatcher quiet;
    for (int i = 0; i < 5; ++i) Ais::convertAisVhf("x", &p, 0, &once);
    EXPECT_EQ(1, quiet.count("Invalid AIS byte"));
    // Each undecoded type is named once, not only the first one met.
    for (int i = 0; i < 3; ++i) {
        Ais::convertAisVhf("G42O55i18tMET00000000000000", &p, 0, &once);
        Ais::convertAisVhf("H42O55i18tMET00000000000000", &p, 0, &once);
    }
    EXPECT_EQ(1, quiet.count("Type 23 encountered"));
    EXPECT_EQ(1, quiet.count("Type 24 encountered"));
}

TEST(AisDecoder, TextsEndAtTheirFiller)
{
    // Type 14 broadcast: "@" filler at the end, and a text of filler only.
    AIS_Packet p;
    auto text = [](const std::string& s) {
        std::string bits;
        for (char c : s) {
            int v = static_cast<unsigned char>(c);
            v = v >= 64 ? v - 64 : v;
            for (int b = 5; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
        }
        return bits;
    };
    auto armour = [](std::string bits, int& fill) {
        fill = (6 - bits.size() % 6) % 6;
        bits.append(fill, '0');
        std::string out;
        for (std::size_t i = 0; i < bits.size(); i += 6) {
            int v = std::stoi(bits.substr(i, 6), nullptr, 2);
            out += static_cast<char>(v < 40 ? v + 48 : v + 56);
        }
        return out;
    };
    const std::string head = "001110"
                             "00"
                             "000000000000000000000000000001"
                             "00";
    int fill = 0;
    std::string payload = armour(head + text("HELLO@@@"), fill);
    ASSERT_EQ(14, Ais::convertAisVhf(payload.c_str(), &p, fill));
    EXPECT_STREQ("HELLO", p.text(4));
    payload = armour(head + text("@@@@"), fill);
    ASSERT_EQ(14, Ais::convertAisVhf(payload.c_str(), &p, fill));
    EXPECT_STREQ("", p.text(4));
    EXPECT_EQ(AIS_Packet::Text, p.kind(4));
    // What follows the first filler is padding, not text.
    payload = armour(head + text("BUOY@???"), fill);
    ASSERT_EQ(14, Ais::convertAisVhf(payload.c_str(), &p, fill));
    EXPECT_STREQ("BUOY", p.text(4));
}

// ---------------------------------------------------------------------------
// The public sample

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, '|')) out.push_back(part);
    if (!line.empty() && line.back() == '|') out.push_back("");
    return out;
}

std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Sentence by sentence into a receiver without a scene: each message that
// completes is decoded, or refused.
class Sampler : public Ais {
public:
    Sampler() : Ais(boost::filesystem::path()) {}
    void feed(std::string line) { handleText(&line[0], line.size()); }
};

// Bits of an armoured payload, most significant first.
unsigned long bitsAt(const std::string& payload, int start, int n)
{
    unsigned long v = 0;
    for (int b = start; b < start + n; ++b)
        v = (v << 1) | ((Ais::convertBinaryByte(payload[b / 6]) >> (5 - b % 6)) & 1);
    return v;
}

std::string number(const AIS_Packet& p, int i, int signedBits = 0)
{
    if (signedBits) return std::to_string(Ais::convertAisSigned(p.number(i), signedBits));
    return std::to_string(p.number(i));
}

// What our packet gives for the reference's columns of a message type:
// column, our field (or -1 when skipped), signed width.
struct Column {
    int column;
    int field;
    int signedBits;
    bool text;
};

std::vector<Column> columnsOf(int type)
{
    std::vector<Column> c = {{0, 0, 0, false}, {1, 1, 0, false}, {2, 2, 0, false}};
    auto add = [&c](std::initializer_list<Column> more) { c.insert(c.end(), more); };
    switch (type) {
    case 1:
    case 2:
    case 3:
        add({{3, 3, 0, false}, {4, 4, 8, false}, {5, 5, 0, false}, {6, 6, 0, false}, {7, 7, 28, false}, {8, 8, 27, false}, {9, 9, 0, false}, {10, 10, 0, false}, {11, 11, 0, false}});
        break;
    case 4:
    case 11:
        add({{4, 9, 0, false}, {5, 10, 28, false}, {6, 11, 27, false}, {7, 12, 0, false}});
        break;
    case 5:
        add({{3, 4, 0, false}, {4, 3, 0, false}, {5, 5, 0, true}, {6, 6, 0, true}, {7, 7, 0, false}, {8, 8, 0, false}, {9, 9, 0, false}, {10, 10, 0, false}, {11, 11, 0, false}, {12, 12, 0, false}, {14, 17, 0, false}, {15, 18, 0, true}});
        break;
    case 7:
    case 13:
        add({{3, 4, 0, false}});
        break;
    case 9:
        add({{3, 3, 0, false}, {4, 4, 0, false}, {5, 5, 0, false}, {6, 6, 28, false}, {7, 7, 27, false}, {8, 8, 0, false}, {9, 9, 0, false}});
        break;
    case 10:
        add({{3, 4, 0, false}});
        break;
    case 12:
        add({{3, 3, 0, false}, {4, 4, 0, false}, {5, 5, 0, false}, {6, 7, 0, true}});
        break;
    case 14:
        add({{3, 4, 0, true}});
        break;
    case 18:
    case 19:
        add({{4, 4, 0, false}, {5, 5, 0, false}, {6, 6, 28, false}, {7, 7, 27, false}, {8, 8, 0, false}, {9, 9, 0, false}, {10, 10, 0, false}});
        if (type == 19)
            add({{12, 12, 0, true}, {13, 13, 0, false}, {14, 14, 0, false}, {15, 15, 0, false}, {16, 16, 0, false}, {17, 17, 0, false}, {18, 18, 0, false}});
        break;
    case 21:
        add({{3, 3, 0, false}, {5, 5, 0, false}, {6, 6, 28, false}, {7, 7, 27, false}, {8, 8, 0, false}, {9, 9, 0, false}, {10, 10, 0, false}, {11, 11, 0, false}, {12, 12, 0, false}, {13, 13, 0, false}});
        break;
    default:
        break;
    }
    return c;
}

TEST(AisDecoder, EveryCoveredMessageOfThePublicSampleMatchesTheReference)
{
    const boost::filesystem::path data = boost::filesystem::path(KYRX_TESTDATA) / "ais";
    std::vector<std::string> reference;
    {
        std::ifstream in((data / "sample.aivdm.chk").string());
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) reference.push_back(line);
        }
    }
    ReportCatcher quiet;
    Sampler ais;
    std::ifstream in((data / "sample.aivdm").string());
    std::string line;
    std::size_t message = 0;
    unsigned long partA = 0;
    int compared = 0;
    std::vector<int> typesCompared(23, 0);
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '!') continue;
        const long decodedBefore = ais.getMessagesDecoded(), refusedBefore = ais.getMessagesRefused();
        ais.feed(line);
        const bool decoded = ais.getMessagesDecoded() > decodedBefore;
        if (!decoded && ais.getMessagesRefused() == refusedBefore) continue; // a part of a message
        // The reference joins the two parts of a type 24 report into one,
        // given when a part B follows the last part A, of the same ship.
        const std::size_t at = line.find(',', line.find(',', line.find(',', line.find(',', line.find(',') + 1) + 1) + 1) + 1);
        const std::string payload = line.substr(at + 1, line.find(',', at + 1) - at - 1);
        if (!payload.empty() && payload[0] == 'H') {
            const unsigned long mmsi = bitsAt(payload, 8, 30);
            const bool partB = bitsAt(payload, 38, 2) == 1;
            const bool joined = partB && mmsi == partA;
            if (!partB || joined) partA = partB ? 0 : mmsi;
            if (!joined) continue;
        }
        ASSERT_LT(message, reference.size());
        const std::vector<std::string> expected = split(reference[message++]);
        const int type = std::stoi(expected[0]);
        // Types beyond 22 are not decoded, nor binary messages of other
        // areas than the international one.
        if (type > 22 || ((type == 6 || type == 8 || type == 17) && !decoded)) continue;
        // A position report whose fill bits leave fewer than its 168 bits is
        // refused, where the reference reads on.
        const int fill = line[line.rfind('*') - 1] - '0';
        if (type <= 3 && static_cast<int>(payload.size()) * 6 - fill < 168) {
            EXPECT_FALSE(decoded) << line;
            continue;
        }
        ASSERT_TRUE(decoded) << line << "\n"
                             << (quiet.lines.empty() ? "" : quiet.lines.back());
        ASSERT_EQ(type, ais.getLastType()) << line;
        const AIS_Packet& p = ais.getLastPacket();
        for (const Column& c : columnsOf(type)) {
            if (c.column >= static_cast<int>(expected.size())) continue;
            std::string ours = c.text ? trimmed(p.text(c.field)) : number(p, c.field, c.signedBits);
            std::string theirs = c.text ? trimmed(expected[c.column]) : std::to_string(std::stol(expected[c.column]));
            EXPECT_EQ(theirs, ours) << "type " << type << " column " << c.column << ": " << line;
        }
        if (type == 4 || type == 11) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT%02u:%02u:%02uZ", p.number(3), p.number(4), p.number(5),
                          p.number(6), p.number(7), p.number(8));
            EXPECT_EQ(expected[3], stamp) << line;
        }
        if (type == 21) {
            EXPECT_EQ(0u, expected[4].find(trimmed(p.text(4)))) << "the name before its extension";
        }
        ++typesCompared[type];
        ++compared;
    }
    EXPECT_EQ(reference.size(), message) << "every message of the sample completed";
    EXPECT_GE(compared, 59);
    for (int type : {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22})
        EXPECT_GT(typesCompared[type], 0) << "type " << type;
    EXPECT_EQ(0, ais.getBadChecksums());
}

} // namespace

namespace {

TEST(AisDecoder, RandomPayloadsDecodeOrFailWithinTheirBits)
{
    // Armour characters of every message type and length, fill bits 0 to
    // 5: each decodes or fails, never reading beyond its bits.
    ReportCatcher quiet;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    AIS_Packet p;
    int decoded = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string payload(1 + next() % 200, '0');
        for (char& c : payload) {
            int v = next() % 64;
            c = static_cast<char>(v < 40 ? v + 48 : v + 56);
        }
        const int type = Ais::convertAisVhf(payload.c_str(), &p, next() % 6);
        if (type >= 0) {
            ++decoded;
            EXPECT_LE(p.size(), AIS_Packet::maxFields);
        }
    }
    EXPECT_GT(decoded, 100);
}

// The fields of a position report fall on every bit of a byte and are up
// to 30 bits wide: each is the run of the payload's bits at its place, and
// the first character outside the armour is the one named, wherever it is.
TEST(AisDecoder, FieldsAreThePayloadsBitsWhereverTheyFall)
{
    const int widths[] = {6, 2, 30, 4, 8, 10, 1, 28, 27, 12, 9, 6, 4, 1, 1};
    unsigned seed = 61;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    AIS_Packet p;
    for (int i = 0; i < 2000; ++i) {
        std::string payload(28, '1');
        for (std::size_t k = 1; k < payload.size(); ++k) {
            const int v = next() % 64;
            payload[k] = static_cast<char>(v < 40 ? v + 48 : v + 56);
        }
        ASSERT_EQ(1, Ais::convertAisVhf(payload.c_str(), &p)) << payload;
        int at = 0;
        for (int f = 0; f < 15; ++f) {
            ASSERT_EQ(bitsAt(payload, at, widths[f]), p.number(f)) << payload << " field " << f;
            at += widths[f];
        }
    }
    ReportCatcher messages;
    for (std::size_t bad = 0; bad < 11; ++bad) {
        std::string payload = "177KQJ5000G";
        payload[bad] = 'X';
        if (bad + 1 < payload.size()) payload[bad + 1] = 'x';
        EXPECT_EQ(-1, Ais::convertAisVhf(payload.c_str(), &p)) << payload;
        EXPECT_EQ(static_cast<int>(bad) + 1, messages.count("Invalid AIS byte 88")) << payload;
    }
    EXPECT_EQ(0, messages.count("Invalid AIS byte 120"));
}

} // namespace
