/*
 * Builds PNG, TIFF and JPEG files in memory as byte strings, some with headers that disagree with
 * their data. The PNG makers put a header and a deflated stream through PngChunk; the strip TIFFs
 * share RgbStripTiff, which lays out the directory from the finished strips. DeflatedRows feeds
 * both formats with large pictures of repeated rows while holding one row and the compressed
 * output. The two JPEG makers edit an existing file by finding its markers.
 */
#include "kyrx/testsupport/LyingPictures.h"

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace kyrx {
namespace test {

namespace {

std::string BigEndian32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string LittleEndian(std::uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += char(v >> (8 * i));
    return s;
}

std::string PngChunk(std::string const& type, std::string const& data)
{
    std::string body = type + data;
    // The CRC covers the type and the data but not the length, and the length counts the data
    // alone.
    const uLong crc = crc32(0, reinterpret_cast<Bytef const*>(body.data()), uInt(body.size()));
    return BigEndian32(std::uint32_t(data.size())) + body + BigEndian32(std::uint32_t(crc));
}

/// The rows deflated, one after another, without holding them all; runs
/// of one byte deflate fastest as runs alone (Z_RLE).
std::string DeflatedRows(std::string const& row, std::uint32_t count, int strategy)
{
    z_stream z{};
    // Window bits of 15, with nothing added, give a stream with the zlib header and checksum, as
    // PNG and TIFF's deflate coding expect.
    deflateInit2(&z, 9, Z_DEFLATED, 15, 9, strategy);
    std::string out;
    char buffer[1 << 16];
    // One pass more than there are rows: the last has no input and finishes the stream, so a count
    // of 0 still ends it properly.
    for (std::uint32_t i = 0; i <= count; ++i) {
        const bool last = i == count;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(last ? "" : row.data()));
        z.avail_in = last ? 0 : uInt(row.size());
        // A full buffer means deflate may hold more output, so the same input step repeats until
        // some room is left over.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

/// A little-endian TIFF of width x height RGB pixels of 8 bits a sample, in
/// the strips of rowsPerStrip rows coded by the compression, its directory
/// before them.
std::string RgbStripTiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression,
                         std::uint32_t rowsPerStrip, std::vector<std::string> const& strips)
{
    const std::uint32_t count = std::uint32_t(strips.size());
    // File offsets, each following from the one before: bits is 8 + 2 + 120 + 4 = 134 and offsets
    // is 140. With two strips, counts is 148 and the pixel data starts at 156. The writes below
    // must keep this order and these sizes.
    const std::uint32_t entries = 10, bits = 8 + 2 + entries * 12 + 4, offsets = bits + 6,
                        counts = offsets + 4 * count, data = counts + 4 * count;
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    // TIFF wants the entries in ascending tag order, so a new one goes in its sorted place and
    // `entries` grows with it.
    const Entry table[] = {
        {256, 4, 1, width},        {257, 4, 1, height}, {258, 3, 3, bits},
        {259, 3, 1, compression},  {262, 3, 1, 2},      {273, 4, count, offsets},
        {277, 3, 1, 3},            {278, 4, 1, rowsPerStrip}, {279, 4, count, counts},
        {284, 3, 1, 1},
    };
    std::string file = "II*" + std::string(1, '\0') + LittleEndian(8, 4) + LittleEndian(entries, 2);
    for (Entry const& e : table) {
        // A single 16-bit value sits in the first two bytes of the four-byte value field and is
        // padded behind; other entries fill the field. Either way an entry takes the 12 bytes
        // counted above.
        const bool inline16 = e.type == 3 && e.count == 1;
        file += LittleEndian(e.tag, 2) + LittleEndian(e.type, 2) + LittleEndian(e.count, 4) +
            LittleEndian(e.value, inline16 ? 2 : 4) + std::string(inline16 ? 2 : 0, '\0');
    }
    // A next-directory offset of 0 ends the chain; the three 16-bit sample sizes after it land at
    // `bits`.
    file += LittleEndian(0, 4) + LittleEndian(8, 2) + LittleEndian(8, 2) + LittleEndian(8, 2);
    std::uint32_t at = data;
    // Strip positions are running sums from `data`, so they hold only while the strips are
    // appended in this same order.
    for (std::string const& strip : strips) file += LittleEndian(at, 4), at += std::uint32_t(strip.size());
    for (std::string const& strip : strips) file += LittleEndian(std::uint32_t(strip.size()), 4);
    for (std::string const& strip : strips) file += strip;
    return file;
}

/// The offset of the first JPEG marker of one of the kinds, or npos.
std::size_t FindMarker(std::string const& jpeg, std::string const& kinds)
{
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == '\xFF' && kinds.find(jpeg[i + 1]) != std::string::npos)
            return i;
    return std::string::npos;
}

} // namespace

std::string LyingPictures::Deflated(std::string const& raw)
{
    // compressBound gives the worst case for the buffer; compress then sets size to the length
    // really used, and the string is trimmed to it.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<Bytef const*>(raw.data()), uLong(raw.size()));
    out.resize(size);
    return out;
}

std::string LyingPictures::Png(std::uint32_t width, std::uint32_t height, char colourType, std::string const& deflated)
{
    // After the size come 8 bits a sample and the colour type, then zeros for compression, filter
    // method and no interlacing.
    std::string header = BigEndian32(width) + BigEndian32(height) + std::string{8, colourType, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", deflated) +
        PngChunk("IEND", "");
}

std::string LyingPictures::PngClaimingChunk(std::string const& type, std::uint32_t length)
{
    std::string header = BigEndian32(1) + BigEndian32(1) + std::string{8, 0, 0, 0, 0};
    // The length is written directly, not through PngChunk, so it can differ from the eight zero
    // bytes that follow. The file ends there, with no IEND.
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + BigEndian32(length) + type +
        std::string(8, '\0');
}

std::string LyingPictures::Png(std::uint32_t width, std::uint32_t height)
{
    // Colour type 2 is RGB. A claim of 1000 x 1000 would need 1000 x (1 + 3000) = 3,001,000 raw
    // bytes; the stream inflates to one.
    return Png(width, height, 2, Deflated(std::string(1, '\0')));
}

std::string LyingPictures::DeflatedGreyPng(std::uint32_t width, std::uint32_t height, unsigned char value)
{
    // Each row: filter type 0, then the pixels.
    const std::string row = std::string(1, '\0') + std::string(width, char(value));
    return Png(width, height, 0, DeflatedRows(row, height, Z_RLE));
}

std::string LyingPictures::DeflatedRgbTiff(std::uint32_t width, std::uint32_t height, unsigned char red,
                                           unsigned char green, unsigned char blue)
{
    const std::uint32_t rowsPerStrip = 64;
    std::string pixel{char(red), char(green), char(blue)}, row;
    for (std::uint32_t x = 0; x < width; ++x) row += pixel;
    // Every whole strip is the same.
    const std::string whole = DeflatedRows(row, rowsPerStrip, Z_DEFAULT_STRATEGY);
    // 150 rows give 150 / 64 = 2 whole strips and a shorter one of 22 rows.
    std::vector<std::string> strips(height / rowsPerStrip, whole);
    if (height % rowsPerStrip)
        strips.push_back(DeflatedRows(row, height % rowsPerStrip, Z_DEFAULT_STRATEGY));
    return RgbStripTiff(width, height, 8, rowsPerStrip, strips);
}

std::string LyingPictures::Tiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression, std::size_t bytes)
{
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    // The directory and six spare bytes end at 140. `bytes` must be at least that, since the
    // strip's byte count below is an unsigned difference.
    const std::uint32_t dataStart = 8 + 2 + 10 * 12 + 4 + 6;
    const Entry entries[] = {
        {256, 4, width},
        {257, 4, height},
        {258, 3, 8}, // one value of three: libtiff accepts it for all samples
        {259, 3, compression},
        {262, 3, 2},
        {273, 4, dataStart},
        {277, 3, 3},
        {278, 4, height},
        {279, 4, std::uint32_t(bytes - dataStart)},
        {284, 3, 1},
    };
    std::string file = "II*" + std::string(1, '\0') + LittleEndian(8, 4) + LittleEndian(10, 2);
    for (Entry const& e : entries)
        file += LittleEndian(e.tag, 2) + LittleEndian(e.type, 2) + LittleEndian(1, 4) +
            LittleEndian(e.value, e.type == 3 ? 2 : 4) + std::string(e.type == 3 ? 2 : 0, '\0');
    file += LittleEndian(0, 4) + std::string(6, '\0');
    // The strip's length agrees with the file, but its content is filler and has no relation to
    // the claimed size.
    file.resize(bytes, '\x5a');
    return file;
}

std::string LyingPictures::CutPackBitsTiff(std::uint32_t width, std::uint32_t height, std::string const& rgb,
                                           std::size_t keep)
{
    // Each row a strip of literal runs of at most 128 bytes.
    std::vector<std::string> strips;
    const std::size_t row = std::size_t(width) * 3;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::string strip;
        for (std::size_t x = 0; x < row; x += 128) {
            // rgb must hold 3 x width x height bytes, as substr throws when a run starts past its
            // end.
            const std::string run = rgb.substr(y * row + x, std::min<std::size_t>(128, row - x));
            // A PackBits header n announces n + 1 literal bytes. A row of 50 pixels is 150 bytes:
            // a run of 128 with header 127, then one of 22 with header 21.
            strip += char(run.size() - 1) + run;
        }
        strips.push_back(strip);
    }
    // The cut comes after the layout, so the directory still describes the full strips. A `keep`
    // beyond the end leaves the file whole.
    return RgbStripTiff(width, height, 32773, 1, strips).substr(0, keep);
}

std::string LyingPictures::ClaimingJpeg(std::string jpeg, std::uint16_t width, std::uint16_t height)
{
    // Baseline, extended, progressive and arithmetic-coded frames.
    const std::size_t frame = FindMarker(jpeg, "\xC0\xC1\xC2\xC9\xCA");
    if (frame == std::string::npos)
        return std::string();
    // Behind the two marker bytes stand a two-byte length and one byte of precision, so the height
    // starts at +5 and the width at +7, high byte first. A height of 1000 is written as 0x03 0xE8.
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width);
    return jpeg;
}

std::string LyingPictures::RepeatingLastScan(std::string const& jpeg, unsigned copies)
{
    // No marker code can stand in coded data (a 0xFF there is followed by
    // 0 or a restart code): the last start of scan is the last scan's, and
    // the end of the picture follows its data.
    const std::size_t scan = jpeg.rfind("\xFF\xDA");
    const std::size_t end = jpeg.rfind("\xFF\xD9");
    if (scan == std::string::npos || end == std::string::npos || end < scan)
        return std::string();
    const std::string last = jpeg.substr(scan, end - scan);
    // This part already holds the last scan once: 0 copies give the input back, and 3 copies make
    // it appear four times in a row.
    std::string out = jpeg.substr(0, end);
    for (unsigned i = 0; i < copies; ++i)
        out += last;
    return out + jpeg.substr(end);
}

} // namespace test
} // namespace kyrx
