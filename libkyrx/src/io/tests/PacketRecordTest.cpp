/*
 * Checks the typed views that read navigation and sonar records straight out of a shared datagram.
 * Bytes builds each datagram at fixed offsets, a WrapperBase holds it, and each Wrapper offers it
 * as one record type. Validity is layered: the magic comes first, then class, subtype and kind,
 * and finally enough length for the record, so a datagram can be valid as a general packet and
 * invalid as a specific one. Getters are tested on invalid records too, where missing fields must
 * read as NaN, zero or an invalid value.
 */
#include "kyrx/io/BinaryWrapper.h"
#include "kyrx/io/NavigationPacket.h"
#include "kyrx/io/SonarPacket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace binary = kyrx::binary;
using binary::Navigation::Position6DOF::Geographic;
using binary::Sonar::Channel::BottomDetection;
using binary::Sonar::Channel::TargetDetection;

namespace {

// A null pointer is a legal value here and is tested as a datagram of its own.
typedef boost::shared_ptr<std::vector<char>> Datagram;

/// Builds datagrams byte by byte, little-endian, whatever the host's order.
class Bytes {
public:
    // Starts with zeros and puts the magic in front when there is room for it. Sizes below 4 get
    // no magic, which allows an empty datagram.
    explicit Bytes(std::size_t size) : bytes_(size, 0)
    {
        if (size >= 4)
            std::memcpy(bytes_.data(), "kyrx", 4);
    }
    // Sets the three bytes that select the record type. It needs at least 25 bytes, since at()
    // throws beyond the end; that is why the 24-byte case below does without it.
    Bytes& header(unsigned char recordClass, unsigned char subtype, unsigned char kind)
    {
        bytes_.at(22) = static_cast<char>(recordClass);
        bytes_.at(23) = static_cast<char>(subtype);
        bytes_.at(24) = static_cast<char>(kind);
        return *this;
    }
    // Overwrites a single byte. Called after the other setters, it can spoil a datagram that was
    // good until then, such as one letter of the magic.
    Bytes& byte(std::size_t offset, unsigned char value)
    {
        bytes_.at(offset) = static_cast<char>(value);
        return *this;
    }
    Bytes& u16(std::size_t offset, std::uint16_t value) { return put(offset, value, 2); }
    // The bit pattern is copied instead of converting the number, so NaN gets through as well.
    Bytes& f32(std::size_t offset, float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return put(offset, bits, 4);
    }
    Bytes& f64(std::size_t offset, double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return put(offset, bits, 8);
    }
    // Hands out a copy, so the result does not depend on this builder, which is often a temporary
    // at the end of a chain of calls.
    Datagram datagram() const { return Datagram(new std::vector<char>(bytes_)); }

private:
    // Writes the lowest byte first by shifting, which gives the same layout on every host. For
    // example, u16(76, 3) stores 3 in byte 76 and 0 in byte 77.
    Bytes& put(std::size_t offset, std::uint64_t bits, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            bytes_.at(offset + i) = static_cast<char>((bits >> (8 * i)) & 0xff);
        return *this;
    }

    std::vector<char> bytes_;
};

/// A detection of the kind with the given samples, sized for them.
Bytes detection(unsigned char kind, const std::vector<float>& samples)
{
    // The fixed part takes 78 bytes and each sample 4 more, so 3 samples make 90 bytes. The sample
    // count sits in the last two bytes of the fixed part and so cannot exceed 65535.
    Bytes bytes(78 + 4 * samples.size());
    bytes.header(3, 1, kind).u16(76, static_cast<std::uint16_t>(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        bytes.f32(78 + 4 * i, samples[i]);
    return bytes;
}

// One flag for each record type. The order of the members matters, because validity() and the
// expected rows fill them by position.
struct Validity {
    bool packet, navigation, position, geographic, sonar, channel, bottom, target;
    bool operator==(const Validity& o) const
    {
        return packet == o.packet && navigation == o.navigation && position == o.position && geographic == o.geographic && sonar == o.sonar && channel == o.channel && bottom == o.bottom && target == o.target;
    }
};

// Lets a failed comparison print the flags as two groups of digits, navigation side first: a
// geographic position shows as 1111 0000, a target detection as 1000 1101.
std::ostream& operator<<(std::ostream& os, const Validity& v)
{
    return os << v.packet << v.navigation << v.position << v.geographic << ' ' << v.sonar << v.channel
              << v.bottom << v.target;
}

// Looks at the same datagram through all eight record types, whether or not it claims to be that
// type, so a view that accepts too much is noticed as well.
Validity validity(const Datagram& datagram)
{
    const binary::WrapperBase base(datagram);
    return {binary::Wrapper<binary::Packet>(base)->IsValid(),
            binary::Wrapper<binary::Navigation::Packet>(base)->IsValid(),
            binary::Wrapper<binary::Navigation::Position6DOF::Packet>(base)->IsValid(),
            binary::Wrapper<Geographic>(base)->IsValid(),
            binary::Wrapper<binary::Sonar::Packet>(base)->IsValid(),
            binary::Wrapper<binary::Sonar::Channel::Packet>(base)->IsValid(),
            binary::Wrapper<BottomDetection>(base)->IsValid(),
            binary::Wrapper<TargetDetection>(base)->IsValid()};
}

} // namespace

TEST(PacketRecords, EachDatagramIsRecognisedAsExactlyItsRecords)
{
    const Validity none = {false, false, false, false, false, false, false, false};
    const Validity geographic = {true, true, true, true, false, false, false, false};
    const Validity target = {true, false, false, false, true, true, false, true};
    const Validity bottom = {true, false, false, false, true, true, true, false};
    // The short rows sit just below a limit. A geographic position ends with a float at byte 58
    // and so needs 62 bytes; with 61 it loses its most specific flag and keeps the three general
    // ones. A detection of 86 bytes has room for (86 - 78) / 4 = 2 samples, so a claim of 3 makes
    // it invalid. 65535 samples would need 262218 bytes, far more than the 200 given.
    struct Case {
        const char* what;
        Datagram datagram;
        Validity expected;
    } cases[] = {
        {"geographic position", Bytes(62).header(2, 5, 1).datagram(), geographic},
        {"longer geographic position", Bytes(100).header(2, 5, 1).datagram(), geographic},
        {"target detection without samples", detection(2, {}).datagram(), target},
        {"bottom detection with samples", detection(1, {1, 2, 3}).datagram(), bottom},
        {"other navigation kind", Bytes(62).header(2, 5, 2).datagram(), {true, true, true, false, false, false, false, false}},
        {"other navigation subtype", Bytes(62).header(2, 4, 1).datagram(), {true, true, false, false, false, false, false, false}},
        {"other sonar kind", Bytes(78).header(3, 1, 3).datagram(), {true, false, false, false, true, true, false, false}},
        {"other class", Bytes(78).header(4, 1, 1).datagram(), {true, false, false, false, false, false, false, false}},
        // Too short for the record each claims to be.
        {"geographic position of 61 bytes", Bytes(61).header(2, 5, 1).datagram(), {true, true, true, false, false, false, false, false}},
        {"detection of 77 bytes", Bytes(77).header(3, 1, 2).datagram(), {true, false, false, false, true, true, false, false}},
        {"detection claiming 3 samples with 2", Bytes(86).header(3, 1, 1).u16(76, 3).datagram(), {true, false, false, false, true, true, false, false}},
        {"detection claiming 65535 samples", Bytes(200).header(3, 1, 2).u16(76, 65535).datagram(), {true, false, false, false, true, true, false, false}},
        {"header of 24 bytes", Bytes(24).datagram(), none},
        {"magic only", Bytes(4).datagram(), none},
        {"no bytes", Bytes(0).datagram(), none},
        {"no datagram", Datagram(), none},
        // A wrong magic byte makes every record invalid.
        {"magic byte 0", Bytes(62).header(2, 5, 1).byte(0, 'K').datagram(), none},
        {"magic byte 1", detection(2, {}).byte(1, 'Y').datagram(), none},
        {"magic byte 2", detection(1, {1}).byte(2, 0).datagram(), none},
        {"magic byte 3", Bytes(62).header(2, 5, 1).byte(3, 'y').datagram(), none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, validity(c.datagram)) << c.what;
}

TEST(PacketRecords, GeographicPositionFieldsAtTheirUnalignedOffsets)
{
    // None of these offsets is a multiple of the field's size, so a getter cannot rely on aligned
    // access. The values all differ, which exposes swapped fields; note that pitch, at byte 50,
    // comes before yaw, at byte 54.
    const Datagram datagram = Bytes(62)
                                  .header(2, 5, 1)
                                  .f64(14, 1281448507.25)
                                  .f64(30, 63.4305)
                                  .f64(38, -10.3951)
                                  .f32(46, std::numeric_limits<float>::quiet_NaN())
                                  .f32(50, 0.25f)
                                  .f32(54, 1.5f)
                                  .f32(58, -0.125f)
                                  .datagram();
    // The braces matter: with parentheses this line would declare a function instead of a
    // variable.
    const binary::Wrapper<Geographic> position{binary::WrapperBase(datagram)};
    ASSERT_TRUE(position->IsValid());
    EXPECT_DOUBLE_EQ(1281448507.25, position->GetTime());
    EXPECT_DOUBLE_EQ(63.4305, position->GetLatitude());
    EXPECT_DOUBLE_EQ(-10.3951, position->GetLongitude());
    // NaN is unequal even to itself, so an ordinary comparison could not confirm it.
    EXPECT_TRUE(std::isnan(position->GetHeight()));
    EXPECT_FLOAT_EQ(1.5f, position->GetYaw());
    EXPECT_FLOAT_EQ(0.25f, position->GetPitch());
    EXPECT_FLOAT_EQ(-0.125f, position->GetRoll());
}

TEST(PacketRecords, DetectionFieldsAndStrength)
{
    // Four samples give 78 + 16 = 94 bytes, with the samples at bytes 78, 82, 86 and 90. One is
    // NaN, to show that the search for the maximum steps over it.
    const Datagram datagram = detection(1, {0.5f, std::numeric_limits<float>::quiet_NaN(), 2.5f, -1})
                                  .f64(32, 59.9)
                                  .f64(40, 10.7)
                                  .f32(52, 1.0f)
                                  .f32(56, -2.0f)
                                  .f32(60, 35.5f)
                                  .f32(64, 0.01f)
                                  .f32(68, 0.04f)
                                  .f32(72, 0.09f)
                                  .datagram();
    const binary::Wrapper<BottomDetection> bottom{binary::WrapperBase(datagram)};
    ASSERT_TRUE(bottom->IsValid());
    EXPECT_DOUBLE_EQ(59.9, bottom->GetLatitude());
    EXPECT_DOUBLE_EQ(10.7, bottom->GetLongitude());
    const kyrx::Vector<float, 3> offset = bottom->GetOffset();
    EXPECT_FLOAT_EQ(1.0f, offset[0]);
    EXPECT_FLOAT_EQ(-2.0f, offset[1]);
    EXPECT_FLOAT_EQ(35.5f, offset[2]);
    const binary::Variance3D variance = bottom->GetVariance();
    EXPECT_TRUE(variance.IsValid());
    EXPECT_FLOAT_EQ(0.01f, variance.GetX());
    EXPECT_FLOAT_EQ(0.04f, variance.GetY());
    EXPECT_FLOAT_EQ(0.09f, variance.GetZ());
    EXPECT_EQ(4, bottom->GetNumSamples());
    EXPECT_FLOAT_EQ(-1.0f, bottom->GetSample(3));
    // Index 4 is one past the last sample and gives NaN instead of reading beyond the datagram.
    EXPECT_TRUE(std::isnan(bottom->GetSample(4)));
    // The greatest sample; samples that are not numbers do not count.
    EXPECT_FLOAT_EQ(2.5f, bottom->GetStrength());

    // With only negative samples the result must be -2.5; a search that started from 0 would
    // wrongly return 0.
    const Datagram negative = detection(2, {-3, -2.5f}).datagram();
    EXPECT_FLOAT_EQ(-2.5f, binary::Wrapper<TargetDetection>(binary::WrapperBase(negative))->GetStrength());
    // No samples: strength 0, and nothing past byte 77 is read.
    const Datagram empty = detection(2, {}).datagram();
    const binary::Wrapper<TargetDetection> target{binary::WrapperBase(empty)};
    EXPECT_TRUE(target->IsValid());
    EXPECT_EQ(0, target->GetNumSamples());
    EXPECT_EQ(0.0f, target->GetStrength());
}

TEST(PacketRecords, FieldsBeyondTheEndOfAShortDatagramAreNeverRead)
{
    // 40 bytes: the sonar latitude is there, the longitude only in part.
    const Datagram datagram = Bytes(40).header(3, 1, 1).f64(32, 12.0).datagram();
    // Wrapping does not require a valid record, so each getter has to check the length for itself.
    // Latitude fills bytes 32 to 39, the last of the 40, and can still be read.
    const binary::Wrapper<BottomDetection> bottom{binary::WrapperBase(datagram)};
    EXPECT_FALSE(bottom->IsValid());
    EXPECT_DOUBLE_EQ(12.0, bottom->GetLatitude());
    EXPECT_TRUE(std::isnan(bottom->GetLongitude()));
    EXPECT_TRUE(std::isnan(bottom->GetOffset()[0]));
    EXPECT_FALSE(bottom->GetVariance().IsValid());
    // The count would be at byte 76, beyond the end, so it reads as 0, and the strength then
    // follows the rule for no samples.
    EXPECT_EQ(0, bottom->GetNumSamples());
    EXPECT_EQ(0.0f, bottom->GetStrength());

    // Samples the count claims but the datagram lacks read as no number.
    const Datagram claimed = Bytes(82).header(3, 1, 1).u16(76, 5).f32(78, 4.0f).datagram();
    // The 82 bytes end right after sample 0, which fills bytes 78 to 81. Sample 1 lies within the
    // claimed count of 5 but starts at byte 82, so the count alone is not enough to allow a read.
    const binary::Wrapper<BottomDetection> partial{binary::WrapperBase(claimed)};
    EXPECT_FALSE(partial->IsValid());
    EXPECT_FLOAT_EQ(4.0f, partial->GetSample(0));
    EXPECT_TRUE(std::isnan(partial->GetSample(1)));

    // With no datagram at all the getters must still answer, without touching the null pointer.
    const binary::Wrapper<Geographic> nothing{binary::WrapperBase(Datagram())};
    EXPECT_FALSE(nothing->IsValid());
    EXPECT_TRUE(std::isnan(nothing->GetLatitude()));
    EXPECT_FALSE(nothing->GetTime().IsValid());
}

TEST(PacketRecords, WrappersShareTheDatagramAndKeepItAlive)
{
    Datagram datagram = Bytes(62).header(2, 5, 1).f64(30, 1.0).datagram();
    const binary::WrapperBase base(datagram);
    binary::Wrapper<Geographic> position(base);
    const binary::Wrapper<Geographic> copy(position);
    // The four owners are datagram, base, position and copy; wrapping shares the bytes and does
    // not duplicate them.
    EXPECT_EQ(4, datagram.use_count());
    const std::vector<char>* bytes = datagram.get();
    // Gives up the test's own handle. The raw pointer kept above is used to compare addresses, and
    // the wrappers now keep the bytes alive.
    datagram.reset();
    EXPECT_EQ(bytes, copy.GetDatagram().get());
    EXPECT_EQ(static_cast<const void*>(bytes->data()), static_cast<const void*>(copy->GetData()));
    EXPECT_DOUBLE_EQ(1.0, copy->GetLatitude());
    // Assignment makes position refer to the empty datagram and leaves copy with the old one, so
    // the two share bytes but not their state.
    position = binary::Wrapper<Geographic>(binary::WrapperBase(Datagram()));
    EXPECT_FALSE(position->IsValid());
    EXPECT_TRUE(copy->IsValid());
}
