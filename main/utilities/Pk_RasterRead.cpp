// The readers and size probes of the raster class.
#include "utilities/Pk_Raster.h"

#include "utilities/RGBAPicture.h"
#include "utilities/Report.h"

#include "kyrx/Exception.h"
#include "kyrx/RegularFile.h"
#include "kyrx/image/JPEG.h"
#include "kyrx/image/Repack.h"
#include "kyrx/image/Tiff.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns PBM, PGM, PPM, SGI Iris RGB and RGBHCI files into RGBA pixels with its own parsers, and
// hands JPEG and TIFF files to the foundation library's codecs. The parsers share one order: open
// the file, check the header, compare the claimed size with the bytes left, call replaceImage, and
// only then decode into the buffer that GetImageDataPTR returns. Codec pictures come in through
// adoptPicture instead. Results are 0 or -1, with failures worded through reportError. Kinds
// without a reader just report and return -1, and only the JPEG and TIFF probes deliver a size.
struct CloseFile {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
// Owns an open stream, so every early return in a reader closes it without further code. An
// unnamed File, as in the functions that only test whether a path opens, is closed at the end of
// that condition.
typedef std::unique_ptr<std::FILE, CloseFile> File;

// Opens the path for binary reading, or reports the failure and returns an empty File, so a caller
// only has to return -1. A null path is not passed to Open and is reported with an empty name.
File openOrSay(const char* path)
{
    std::string refusal;
    File file(path ? kyrx::RegularFile::Open(path, "rb", refusal) : nullptr);
    // The refusal is appended only when there is one, so the message does not end in a bare colon.
    if (!file)
        reportError(std::string("Failed opening file: ") + (path ? path : "") + (refusal.empty() ? "" : ": " + refusal));
    return file;
}

// The bytes from the current position to the end.
long remaining(std::FILE* file)
{
    // The position is kept because measuring means seeking to the end, while the readers must go
    // on from where the header stopped.
    const long at = std::ftell(file);
    // A stream that cannot tell or seek counts as having nothing left, which makes the callers'
    // size checks refuse the file.
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(file);
    std::fseek(file, at, SEEK_SET);
    return end > at ? end - at : 0;
}

// The header of a PBM, PGM or PPM file: after the magic, white-space
// separated numbers, with comments from # to the line's end.
bool readHeaderNumber(std::FILE* file, long& value)
{
    int c = std::fgetc(file);
    // White space and comments may alternate, so the loop runs until it meets something else.
    // After a comment c holds the line end, which the next round skips as white space. At the end
    // of the file both inner loops stop and the break is taken.
    for (;;) {
        while (c != EOF && std::isspace(c))
            c = std::fgetc(file);
        if (c != '#')
            break;
        while (c != EOF && c != '\n' && c != '\r')
            c = std::fgetc(file);
    }
    // A sign is not a digit, so negative numbers are refused here too.
    if (c == EOF || !std::isdigit(c))
        return false;
    value = 0;
    while (c != EOF && std::isdigit(c)) {
        // The limit is tested before multiplying, so the product cannot overflow: 100000000 may
        // still take one digit and become at most 1000000009, which fits a 32-bit int. One digit
        // more is refused.
        if (value > 100000000)
            return false;
        value = value * 10 + (c - '0');
        c = std::fgetc(file);
    }
    // The one white-space character that ends the number is consumed, as
    // the binary kinds require before their samples.
    if (c != EOF && !std::isspace(c))
        std::ungetc(c, file);
    return true;
}

// A plain (text) sample: the next decimal number, or false at the end or on
// anything else. Comments are skipped as in the header.
bool readTextNumber(std::FILE* file, long& value)
{
    int c = std::fgetc(file);
    for (;;) {
        while (c != EOF && std::isspace(c))
            c = std::fgetc(file);
        if (c != '#')
            break;
        while (c != EOF && c != '\n')
            c = std::fgetc(file);
    }
    if (c == EOF || !std::isdigit(c))
        return false;
    value = 0;
    while (c != EOF && std::isdigit(c)) {
        // Digits past the limit are consumed but not added, so the value stays below 10000000 and
        // the next call does not start in the middle of this number. A value that large is above
        // any accepted maxval and scales to 255.
        if (value < 1000000)
            value = value * 10 + (c - '0');
        c = std::fgetc(file);
    }
    // The character goes back so that a # directly behind a sample still opens a comment on the
    // next call.
    if (c != EOF)
        std::ungetc(c, file);
    return true;
}

// Maps 0 to maxval onto 0 to 255, rounded to the nearest by adding half of maxval before the
// division. With maxval 100 a value of 50 gives (12750 + 50) / 100 = 128. Values above maxval are
// clamped to 255.
unsigned char scaled(long value, long maxval)
{
    if (value >= maxval)
        return 255;
    if (maxval == 255)
        return static_cast<unsigned char>(value);
    return static_cast<unsigned char>((value * 255 + maxval / 2) / maxval);
}

std::string readerName(int magic)
{
    return "Pk_Raster::_ReadPPM" + std::to_string(magic) + "()";
}

} // namespace

// Handles the text kinds (1 to 3) and the binary ones (5 and 6) in one loop over the rows. Kinds 3
// and 6 have three samples a pixel; the others have one, which is copied to red, green and blue.
// The caller must pass the right magic: the two magic bytes in the file are skipped, not compared.
int Pk_Raster::readPNM(const char* path, int magic)
{
    File file = openOrSay(path);
    if (!file)
        return -1;
    const std::string name = readerName(magic);
    std::FILE* f = file.get();
    std::fgetc(f);
    std::fgetc(f); // the magic
    // maxval starts at 1 because a bitmap header has no such number and must still pass the range
    // check below.
    long w = 0, h = 0, maxval = 1;
    // The chain reads the numbers in file order and stops at the first that fails. The upper limit
    // of 65535 is what a two-byte sample can hold.
    if (!readHeaderNumber(f, w) || !readHeaderNumber(f, h) || (magic != 1 && !readHeaderNumber(f, maxval)) ||
        w <= 0 || h <= 0 || maxval <= 0 || maxval > 65535) {
        reportError(name + " - ERROR: bad header: no positive width, height and maximum value.");
        return -1;
    }
    const int channels = magic == 3 || magic == 6 ? 3 : 1;
    const int sampleBytes = maxval > 255 ? 2 : 1;
    // Computed as a double because the product of two accepted sizes can exceed a 32-bit long. For
    // a 2 x 1 picture of kind 3 there are 6 samples, so at least 11 bytes of text; for kind 6 with
    // maxval 65535 it is 12 bytes.
    const double samples = static_cast<double>(w) * static_cast<double>(h) * channels;
    // The least the data can take: binary samples in full, a text sample at
    // least a digit (and a separator, except in bitmaps).
    const double least = magic >= 5 ? samples * sampleBytes : (magic == 1 ? samples : samples * 2 - 1);
    const long left = remaining(f);
    if (least > static_cast<double>(left)) {
        reportError(name + " - ERROR: File seems too short!");
        reportError("cnt = " + std::to_string(left) + ", expected " + std::to_string(static_cast<long long>(least)) +
                    " for " + std::to_string(w) + " x " + std::to_string(h) + " pixels.");
        return -1;
    }
    // Stands after the header and length checks, so a file refused by them leaves the earlier
    // image in place and causes no large allocation.
    if (!replaceImage(static_cast<int>(w), static_cast<int>(h)))
        return -1;
    unsigned char* const data = GetImageDataPTR();
    std::vector<unsigned char> row;
    if (magic >= 5)
        row.resize(static_cast<std::size_t>(w) * channels * sampleBytes);
    for (long r = 0; r < h; ++r) {
        // The file starts with the top row while row 0 in memory is the bottom one, so rows are
        // filled from the end: with h = 3, file row 0 goes to row 2.
        unsigned char* out = data + static_cast<std::size_t>(h - 1 - r) * w * 4;
        if (magic >= 5) {
            const std::size_t got = std::fread(row.data(), 1, row.size(), f);
            if (got != row.size()) {
                reportError(name + " - ERROR: File seems too short!");
                reportError("cnt = " + std::to_string(got));
                return -1;
            }
            for (long x = 0; x < w; ++x) {
                unsigned char v[3];
                for (int k = 0; k < channels; ++k) {
                    // Samples are interleaved. For x = 2, k = 1 with 3 channels of 2 bytes the
                    // offset is (2 * 3 + 1) * 2 = 14.
                    const unsigned char* s = row.data() + (x * channels + k) * sampleBytes;
                    // Two-byte samples have their high byte first, so 0x01 0x02 is 258.
                    const long value = sampleBytes == 2 ? (s[0] << 8 | s[1]) : s[0];
                    v[k] = scaled(value, maxval);
                }
                unsigned char* p = out + x * 4;
                p[0] = v[0];
                p[1] = channels == 3 ? v[1] : v[0];
                p[2] = channels == 3 ? v[2] : v[0];
                p[3] = 255;
            }
            continue;
        }
        for (long x = 0; x < w; ++x) {
            unsigned char v[3];
            for (int k = 0; k < channels; ++k) {
                long value = 0;
                if (magic == 1) {
                    // Bitmap samples are single digits, separated or not.
                    int c = std::fgetc(f);
                    // A comment is skipped to its line end, and the read that follows steps past
                    // that character.
                    while (c != EOF && (std::isspace(c) || c == '#')) {
                        if (c == '#')
                            while (c != EOF && c != '\n')
                                c = std::fgetc(f);
                        c = std::fgetc(f);
                    }
                    // The end of the file and any stray character both end up here, so value can
                    // only be 0 or 1 below.
                    if (c != '0' && c != '1') {
                        reportError(name + " - Unexpected end of file.");
                        return -1;
                    }
                    value = c - '0';
                } else if (!readTextNumber(f, value)) {
                    reportError(name + " - Unexpected end of file.");
                    return -1;
                }
                // In a bitmap 1 is black.
                v[k] = magic == 1 ? (value ? 0 : 255) : scaled(value, maxval);
            }
            unsigned char* p = out + x * 4;
            p[0] = v[0];
            p[1] = channels == 3 ? v[1] : v[0];
            p[2] = channels == 3 ? v[2] : v[0];
            p[3] = 255;
        }
    }
    return 0;
}

int Pk_Raster::_ReadPPM1(const char* path) { return readPNM(path, 1); }
int Pk_Raster::_ReadPPM2(const char* path) { return readPNM(path, 2); }
int Pk_Raster::_ReadPPM3(const char* path) { return readPNM(path, 3); }
int Pk_Raster::_ReadPPM5(const char* path) { return readPNM(path, 5); }
int Pk_Raster::_ReadPPM6(const char* path) { return readPNM(path, 6); }

// Opens the file only to tell a path that cannot be opened from a kind that is not read; the
// result is -1 in both cases.
int Pk_Raster::_ReadPPM4(const char* path)
{
    if (!openOrSay(path))
        return -1;
    reportError("Pk_Raster::_ReadPPM4() - Reading PPM4 files is currently unimplemented.");
    return -1;
}

int Pk_Raster::_ReadRawRGB(const char* path)
{
    if (!openOrSay(path))
        return -1;
    reportError("Pk_Raster::_ReadRawRGB() - Raw RGB File reading is not implemented.");
    return -1;
}

int Pk_Raster::_ReadGIF(const char* path)
{
    reportError(std::string("Unable to load: `") + (path ? path : "") + "' as GIF file.\n"
                                                                        "GIF support has been compiled out of the Pk_Raster library.");
    return -1;
}

int Pk_Raster::_ReadGIFLZW(std::FILE*, int, int, int)
{
    reportError("Unable to decode GIF file.\nGIF support has been compiled out of the Pk_Raster library.");
    return -1;
}

int Pk_Raster::_ReadTDRScalar(const char* path)
{
    reportError(std::string("Unable to load: ") + (path ? path : "") + " as TDRScalar file.\n"
                                                                       "TDRScalar support has been compiled out of the Pk_Raster library.");
    return -1;
}

// ------------------------------------------------------------ JPEG and TIFF

namespace {

// Reads through the foundation library; the message names the reader.
template <class Adopt>
int readCodec(const char* path, const char* codec, const char* reader, Adopt adopt)
{
    // Tests the path first so that an unopenable file gets the same message as in the other
    // readers. This stream is closed again before load opens the path by itself.
    if (!openOrSay(path))
        return -1;
    try {
        RGBAPicture::Raster::Ptr picture = RGBAPicture::load(path, codec);
        // The picture is passed by reference while the pointer still holds it, so adopt can take
        // over its pixels. Any non-zero answer becomes -1.
        return adopt(*picture) == 0 ? 0 : -1;
    } catch (const std::exception& e) {
        // Codec failures arrive as exceptions and are turned into a message and -1 here, as
        // callers check only the return value.
        reportError(std::string(reader) + " - " + e.what());
        return -1;
    }
}

} // namespace

int Pk_Raster::_ReadJPEG(const char* path)
{
    // The lambda is made inside a member function, which lets the free template readCodec reach
    // the protected adoptPicture.
    return readCodec(path, "jpeg", "Pk_Raster::_ReadJPEG()", [this](Pixels& p) { return adoptPicture(p); });
}

int Pk_Raster::_ReadTIFF(const char* path)
{
    return readCodec(path, "tiff", "Pk_Raster::_ReadTIFF()", [this](Pixels& p) { return adoptPicture(p); });
}

int Pk_Raster::_sizeJPEG(const char* path, int& w, int& h)
{
    if (!openOrSay(path))
        return -1;
    try {
        // The sizes are assigned only once GetInfo has returned, so a failure leaves the caller's
        // w and h unchanged.
        kyrx::image::Info info = kyrx::image::JPEG(path).GetInfo();
        w = static_cast<int>(info.width);
        h = static_cast<int>(info.height);
        return 0;
    } catch (const std::exception& e) {
        reportError(std::string("Pk_Raster::_sizeJPEG() - ") + e.what());
        return -1;
    }
}

int Pk_Raster::_sizeTIFF(const char* path, int& w, int& h)
{
    try {
        kyrx::image::Info info = kyrx::image::Tiff(path).GetInfo();
        // Thrown only to reach the handler below, so an empty size is reported like an unreadable
        // file and w and h stay as they were.
        if (info.width == 0 || info.height == 0)
            throw kyrx::Exception("no size");
        w = static_cast<int>(info.width);
        h = static_cast<int>(info.height);
        return 0;
    } catch (const std::exception&) {
        reportError("Pk_Raster::_sizeTIFF() - Error reading TIFF file.");
        return -1;
    }
}

namespace {
// Shared answer of the probes that do not look at their file: w and h are left untouched, so a
// caller must check for -1 before using them.
int notYet(const char* name)
{
    reportError(std::string("Pk_Raster::") + name + " not yet implemented!");
    return -1;
}
} // namespace

int Pk_Raster::_sizePPM1(const char*, int&, int&) { return notYet("_sizePPM1"); }
int Pk_Raster::_sizePPM2(const char*, int&, int&) { return notYet("_sizePPM2"); }
int Pk_Raster::_sizePPM3(const char*, int&, int&) { return notYet("_sizePPM3"); }
int Pk_Raster::_sizePPM4(const char*, int&, int&) { return notYet("_sizePPM4"); }
int Pk_Raster::_sizePPM5(const char*, int&, int&) { return notYet("_sizePPM5"); }
int Pk_Raster::_sizePPM6(const char*, int&, int&) { return notYet("_sizePPM6"); }
int Pk_Raster::_sizeIrisRGB(const char*, int&, int&) { return notYet("_sizeIrisRGB"); }
int Pk_Raster::_sizeRGBHCI(const char*, int&, int&) { return notYet("_sizeRGBHCI"); }
int Pk_Raster::_sizeRawRGB(const char*, int&, int&) { return notYet("_sizeRawRGB"); }

// ------------------------------------------------------------ SGI Iris RGB

namespace {

// Puts the number together byte by byte, so the result depends on neither the host's byte order
// nor the alignment of p.
unsigned be16(const unsigned char* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }
unsigned long be32(const unsigned char* p)
{
    // Each byte is widened before its shift: as a plain int, a first byte of 128 or more shifted
    // by 24 would not fit in 32 bits.
    return static_cast<unsigned long>(p[0]) << 24 | static_cast<unsigned long>(p[1]) << 16 |
        static_cast<unsigned long>(p[2]) << 8 | p[3];
}

const char* const iris = "Pk_Raster::_ReadIrisRGB()";

} // namespace

int Pk_Raster::_ReadIrisRGB(const char* path)
{
    File file = openOrSay(path);
    if (!file)
        return -1;
    std::FILE* f = file.get();
    unsigned char header[512];
    // The header has a fixed size and is read whole, which leaves the stream at the row tables of
    // a packed file or at the first row of a plain one.
    if (std::fread(header, 1, sizeof header, f) != sizeof header) {
        reportError(std::string(iris) + " - Error reading header: Unexpected EOF.");
        return -1;
    }
    // A storage of 0 means plain rows and 1 means run-length packed rows; the two take separate
    // paths below.
    const unsigned storage = header[2], bpc = header[3], dimension = be16(header + 4);
    // A single row (dimension 1) and a single channel (2) leave the later
    // sizes out.
    const unsigned xsize = be16(header + 6), ysize = dimension >= 2 ? be16(header + 8) : 1,
                   zsize = dimension >= 3 ? be16(header + 10) : 1;
    if (storage != 0 && storage != 1) {
        reportError(std::string(iris) + " - Error parsing header: Unknown file compression type: " +
                    static_cast<char>(storage));
        return -1;
    }
    if (bpc != 1) {
        reportError(std::string(iris) + " - Error parsing header: Illegal number of bytes/colour: " +
                    std::to_string(bpc) +
                    "\nOnly values of 1 and 2 are legal.  This class does not (currently) support\n2 Bytes/colour.");
        return -1;
    }
    if (dimension < 1 || dimension > 3) {
        reportError(std::string(iris) + " - This doesn't appear to be a straight RGB/RGBA Image file.");
        return -1;
    }
    if (be32(header + 104) != 0) {
        reportError(std::string(iris) + " - Error: unknown or obsolete Iris RGB file.");
        return -1;
    }
    // At most 4 channels are accepted because channel k is stored in byte k of a 4-byte pixel.
    if (xsize == 0 || ysize == 0 || zsize < 1 || zsize > 4) {
        reportError(std::string(iris) + " - Error parsing header: " + std::to_string(xsize) + " x " +
                    std::to_string(ysize) + " pixels of " + std::to_string(zsize) +
                    " channels; 1 to 4 channels of at least one pixel are readable.");
        return -1;
    }
    // The stream stands behind the header, so adding 512 gives the size of the whole file. Row
    // starts are counted from the beginning of the file and are checked against this total.
    const long fileBytes = remaining(f) + 512;
    // Channels are stored as separate planes, so each row of each channel counts: 100 rows of 3
    // channels make 300.
    const std::size_t rows = static_cast<std::size_t>(ysize) * zsize;
    std::vector<unsigned long> starts, lengths;
    if (storage == 1) {
        // Checked before the tables are allocated; they take 8 bytes a row, 4 for the start and 4
        // for the length.
        if (static_cast<double>(rows) * 8 > static_cast<double>(fileBytes - 512)) {
            reportError(std::string(iris) + " - Unexpected EOF.");
            return -1;
        }
        std::vector<unsigned char> table(rows * 8);
        if (std::fread(table.data(), 1, table.size(), f) != table.size()) {
            reportError(std::string(iris) + " - Unexpected EOF.");
            return -1;
        }
        starts.resize(rows);
        lengths.resize(rows);
        for (std::size_t i = 0; i < rows; ++i) {
            // All starts come first, then all lengths. With 6 rows, row 4 has its start at byte 16
            // and its length at byte 40 of the table.
            starts[i] = be32(table.data() + i * 4);
            lengths[i] = be32(table.data() + (rows + i) * 4);
            // The start is tested first, so the subtraction cannot wrap, and no sum of start and
            // length is formed that could overflow.
            if (starts[i] > static_cast<unsigned long>(fileBytes) ||
                lengths[i] > static_cast<unsigned long>(fileBytes) - starts[i]) {
                reportError(std::string(iris) + " - Unexpected EOF: row " + std::to_string(i) +
                            " lies beyond the end of the file.");
                return -1;
            }
        }
    } else if (static_cast<double>(rows) * xsize > static_cast<double>(fileBytes - 512)) {
        reportError(std::string(iris) + " - Unexpected EOF.");
        return -1;
    }
    if (!replaceImage(static_cast<int>(xsize), static_cast<int>(ysize)))
        return -1;
    unsigned char* const data = GetImageDataPTR();
    // Cleared because the planes fill one byte of each pixel at a time: with two channels nothing
    // writes byte 2, and it must read as 0.
    std::memset(data, 0, static_cast<std::size_t>(xsize) * ysize * 4);
    std::vector<unsigned char> packed, line(xsize);
    // The channel loop is the outer one because plain files are read straight on without seeking,
    // and their planes follow one another.
    for (unsigned k = 0; k < zsize; ++k)
        for (unsigned r = 0; r < ysize; ++r) {
            if (storage == 1) {
                // Table entries run plane by plane: with 100 rows, row 5 of channel 2 is entry
                // 205.
                const std::size_t i = static_cast<std::size_t>(k) * ysize + r;
                packed.resize(lengths[i]);
                if (std::fseek(f, static_cast<long>(starts[i]), SEEK_SET) != 0 ||
                    std::fread(packed.data(), 1, packed.size(), f) != packed.size()) {
                    reportError("_ReadIrisRGB() - Unexpected EOF.");
                    return -1;
                }
                // Runs: a count with the high bit copies that many bytes,
                // without it repeats the next byte; a count of 0 ends.
                std::size_t at = 0, x = 0;
                // For example 03 ff 82 10 20 00 gives ff ff ff 10 20 and stops at the zero count.
                // Running out of packed bytes ends the row as well.
                while (at < packed.size()) {
                    const unsigned char control = packed[at++];
                    const unsigned n = control & 0x7f;
                    if (n == 0)
                        break;
                    const bool copy = (control & 0x80) != 0;
                    // Both limits are tested before anything is copied: the run must fit in the
                    // rest of the line, and its source bytes, n for a copy or one for a repeat,
                    // must lie within the packed data.
                    if (x + n > xsize || (copy ? at + n : at + 1) > packed.size()) {
                        reportError(std::string(iris) + " - Error: row " + std::to_string(r) + " of channel " +
                                    std::to_string(k) + " runs past its data or the image's width.");
                        return -1;
                    }
                    if (copy) {
                        std::memcpy(line.data() + x, packed.data() + at, n);
                        at += n;
                    } else {
                        std::memset(line.data() + x, packed[at++], n);
                    }
                    x += n;
                }
                // The line buffer is reused, so a row that ends early is padded with 0; otherwise
                // it would show the bytes of the row before.
                if (x < xsize)
                    std::memset(line.data() + x, 0, xsize - x);
            } else if (std::fread(line.data(), 1, xsize, f) != xsize) {
                reportError(std::string(iris) + " - Unexpected EOF.");
                return -1;
            }
            // Row r of the file goes to row r in memory without a flip, unlike in readPNM.
            unsigned char* out = data + static_cast<std::size_t>(r) * xsize * 4;
            for (unsigned x = 0; x < xsize; ++x) {
                unsigned char* p = out + x * 4;
                if (zsize == 1) {
                    p[0] = p[1] = p[2] = line[x];
                    p[3] = 255;
                } else {
                    // Alpha is made opaque with the first channel, so a fourth channel, decoded
                    // later, can still overwrite it.
                    if (k == 0)
                        p[3] = 255;
                    p[k] = line[x];
                }
            }
        }
    return 0;
}

// ------------------------------------------------------------ RGBHCI

int Pk_Raster::_ReadRGBHCI(const char* path)
{
    File file = openOrSay(path);
    if (!file)
        return -1;
    std::FILE* f = file.get();
    char line[1024];
    int w = 0, h = 0;
    // Each test relies on the one before: the first line must begin with the kind's name, and the
    // sizes are then taken from the second line.
    if (!std::fgets(line, sizeof line, f) || std::strncmp(line, "RGBHCI", 6) != 0 || !std::fgets(line, sizeof line, f) ||
        std::sscanf(line, "%d %d", &w, &h) != 2 || w <= 0 || h <= 0) {
        reportError("Pk_Raster::_ReadRGBHCI() - ERROR: bad header: no positive width and height.");
        return -1;
    }
    const long left = remaining(f);
    // One byte a pixel is expected. The product is taken as a double because w * h can overflow an
    // int, as with 65536 x 65536.
    if (static_cast<double>(w) * h > static_cast<double>(left)) {
        reportError("Pk_Raster::_ReadRGBHCI() - ERROR: File seems too short!");
        reportError("cnt = " + std::to_string(left) + ", expected " + std::to_string(static_cast<long long>(w) * h) +
                    " for " + std::to_string(w) + " x " + std::to_string(h) + " pixels.");
        return -1;
    }
    if (!replaceImage(w, h))
        return -1;
    // The samples are read in one go and keep their order, so the first row in the file becomes
    // row 0, the bottom one.
    std::vector<unsigned char> grey(static_cast<std::size_t>(w) * h);
    if (std::fread(grey.data(), 1, grey.size(), f) != grey.size()) {
        reportError("Pk_Raster::_ReadRGBHCI() - ERROR: File seems too short!");
        return -1;
    }
    // Source byte 0 is used for red, green and blue, and alpha is set opaque.
    kyrx::image::Repack<1, 0, 0, 0, kyrx::image::kOpaque>(grey.data(), GetImageDataPTR(), grey.size());
    return 0;
}
