/*
 * Holds one picture as RGBA, four bytes a pixel, and moves it between files, memory blocks and the
 * OpenGL frame buffer. A file load goes from detect, which reads the signature, through kindOf to
 * a reader in the kinds table; GetSize takes the same path to a size probe. Blocks, blank images
 * and copies get their storage from replaceImage, which lets the old picture go and checks the
 * size before it allocates. Methods here that answer with an int give 0 for success, and failures
 * are mostly explained through reportError.
 */
#include "utilities/Pk_Raster.h"

#include "utilities/Report.h"

#include "kyrx/RegularFile.h"
#include "kyrx/image/PictureSizeLimit.h"
#include "kyrx/image/Repack.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

std::size_t Pk_Raster::maxImageBytes()
{
    const std::uint64_t limit = kyrx::image::PictureSizeLimit::Get();
    // The limit is 64 bits wide, so it is clamped before the cast. With a 32-bit size_t a limit of
    // 2^33 would otherwise become 0 and refuse every picture.
    return static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::numeric_limits<std::size_t>::max()));
}

void Pk_Raster::setMaxImageBytes(std::size_t bytes)
{
    // Zero bytes brings back the default limit. The value is kept by PictureSizeLimit and not by a
    // raster, so it holds for whatever else asks there.
    kyrx::image::PictureSizeLimit::Set(bytes ? bytes : kyrx::image::PictureSizeLimit::Default());
}

Pk_Raster::Pk_Raster() {}

Pk_Raster::Pk_Raster(const char* path, PKR_FileType type)
{
    // A failed load does not throw: it leaves an empty raster, which the caller has to notice with
    // ImageLoaded.
    if (LoadFromFile(path, type) != 0) {
        reportError(std::string("Pk_Raster::Pk_Raster() - Error loading file: ") + (path ? path : ""));
        Destroy();
    }
}

Pk_Raster::Pk_Raster(void* block, int w, int h, PKR_DataType type)
{
    if (LoadFromMemory(block, w, h, type) != 0) {
        reportError("Pk_Raster::Pk_Raster() - Error loading from memory block!");
        Destroy();
    }
}

Pk_Raster::Pk_Raster(Pk_Raster& other)
{
    // The copy owns pixels of its own. It stays empty when the other raster is empty or when
    // replaceImage refuses the size.
    if (other.ImageLoaded() && replaceImage(other.GetWidth(), other.GetHeight()))
        other.SaveToMemory(GetImageDataPTR(), PKR_RGBA);
}

Pk_Raster::Pk_Raster(Pk_Raster* other)
{
    if (other && other->ImageLoaded() && replaceImage(other->GetWidth(), other->GetHeight()))
        other->SaveToMemory(GetImageDataPTR(), PKR_RGBA);
}

Pk_Raster::Pk_Raster(int w, int h, float* color, PKR_DataType type)
{
    BuildBlankImage(w, h, color, type);
}

Pk_Raster::~Pk_Raster()
{
    Destroy();
}

void Pk_Raster::Destroy()
{
    pixels = Pixels();
}

bool Pk_Raster::replaceImage(int w, int h)
{
    // Letting the old picture go first avoids holding two at once, but it also means that any
    // refusal below leaves the raster empty.
    Destroy();
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    // The order matters: w is known to be positive before it divides. Dividing back exposes a
    // product that wrapped: with a 32-bit size_t, 65536 x 65536 x 4 becomes 0, which gives 0 rows
    // instead of 65536.
    if (w <= 0 || h <= 0 || bytes / 4 / static_cast<std::size_t>(w) != static_cast<std::size_t>(h) ||
        bytes > maxImageBytes()) {
        reportError("Pk_Raster - image of " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels refused: it would not fit in memory");
        return false;
    }
    try {
        pixels.Allocate(static_cast<unsigned>(w), static_cast<unsigned>(h));
    } catch (const std::bad_alloc&) {
        reportError("Pk_Raster - OUT OF MEMORY!");
        Destroy();
        return false;
    }
    return true;
}

int Pk_Raster::adoptPicture(Pixels& picture)
{
    // Width and height are handed out as int, so larger counts cannot be kept. Cast to int they
    // turn negative, and LoadFromMemory refuses them, as it does 0, before it touches the present
    // picture.
    const unsigned most = static_cast<unsigned>(std::numeric_limits<int>::max());
    // A size that a memory block cannot have is refused as for one.
    if (picture.GetColumns() == 0 || picture.GetRows() == 0 || picture.GetColumns() > most ||
        picture.GetRows() > most)
        return LoadFromMemory(picture.raw(), static_cast<int>(picture.GetColumns()),
                              static_cast<int>(picture.GetRows()), PKR_RGBA);
    // The pixels are moved and not copied, so the caller must not count on picture holding them
    // afterwards.
    pixels = std::move(picture);
    return 0;
}

// ------------------------------------------------------------ detection

bool Pk_Raster::IsSupported(PKR_FileType type)
{
    // The test works on the enumerators' numbers, so renumbering PKR_FileType would change what
    // counts as supported.
    return (type >= 1 && type <= 7) || (type >= 9 && type <= 13);
}

PKR_FileType Pk_Raster::_FindFileType(std::FILE* file)
{
    // Up to 255 bytes, as many as the file has: a picture smaller than
    // that is still recognised by its signature.
    unsigned char b[PKR_HEADERSIZE] = {0};
    const std::size_t n = std::fread(b, 1, PKR_HEADERSIZE - 1, file);
    // Back to the start, so that whoever holds the file can read it from its first byte.
    std::rewind(file);
    // The digit is the type's number: "P6" gives 6. A 'P' followed by anything else is answered at
    // once as unrecognised, since no signature below starts with that letter.
    if (n >= 1 && b[0] == 'P')
        return n >= 2 && b[1] >= '1' && b[1] <= '6' ? static_cast<PKR_FileType>(b[1] - '0') : PKR_AUTODETECT;
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && (b[3] == 0xE0 || b[3] == 0xE1 || b[3] == 0xE2))
        return PKR_JPEG;
    if (n >= 3 && std::memcmp(b, "GIF", 3) == 0)
        return PKR_GIF;
    // MM and II name the byte order of a TIFF; the number 42 after them is stored in that same
    // order, hence 00 2A here and 2A 00 below.
    if (n >= 4 && b[0] == 0x4D && b[1] == 0x4D && b[2] == 0x00 && b[3] == 0x2A)
        return PKR_TIFF_MM;
    if (n >= 4 && b[0] == 0x49 && b[1] == 0x49 && b[2] == 0x2A && b[3] == 0x00)
        return PKR_TIFF_II;
    if (n >= 6 && std::memcmp(b, "RGBHCI", 6) == 0)
        return PKR_RGBHCI;
    if (n >= 2 && b[0] == 0x01 && b[1] == 0xDA)
        return PKR_IRISRGB;
    if (n >= 6 && std::memcmp(b, "%% TDR", 6) == 0)
        return PKR_TDRSCALAR;
    return PKR_AUTODETECT;
}

// False means only that the file was opened and its signature is unknown. A null path or a file
// that does not open answers true, and so does a recognised kind without a reader, such as GIF.
bool Pk_Raster::DetectsKind(const char* path)
{
    std::string refusal;
    std::FILE* file = path ? kyrx::RegularFile::Open(path, "rb", refusal) : nullptr;
    if (!file)
        return true;
    const PKR_FileType type = _FindFileType(file);
    std::fclose(file);
    return type != PKR_AUTODETECT;
}

bool Pk_Raster::IsBigTiff(const char* path)
{
    std::string refusal;
    std::FILE* file = path ? kyrx::RegularFile::Open(path, "rb", refusal) : nullptr;
    if (!file)
        return false;
    unsigned char b[4] = {0};
    const std::size_t n = std::fread(b, 1, 4, file);
    std::fclose(file);
    // BigTIFF has 43 where classic TIFF has 42, so _FindFileType does not recognise it. kindOf
    // asks here to give a more exact message.
    static const unsigned char little[4] = {0x49, 0x49, 0x2B, 0x00}, big[4] = {0x4D, 0x4D, 0x00, 0x2B};
    return n == 4 && (std::memcmp(b, little, 4) == 0 || std::memcmp(b, big, 4) == 0);
}

PKR_FileType Pk_Raster::FindRasterType(const char* path)
{
    std::string refusal;
    std::FILE* file = path ? kyrx::RegularFile::Open(path, "rb", refusal) : nullptr;
    if (!file) {
        reportError(std::string("Pk_Raster::FindRasterType() - Error opening file: ") + (path ? path : "") +
                    (refusal.empty() ? "" : ": " + refusal));
        return PKR_AUTODETECT;
    }
    PKR_FileType type = _FindFileType(file);
    std::fclose(file);
    // A kind that is recognised but not supported is answered like an unknown one, so the caller
    // cannot tell the two apart.
    return IsSupported(type) ? type : PKR_AUTODETECT;
}

// ------------------------------------------------------------ files

namespace {

// Opens and detects; false (the file closed) when the file does not open or
// is not of the requested kind.
bool detect(const char* path, PKR_FileType requested, PKR_FileType& found)
{
    std::string refusal;
    std::FILE* file = path ? kyrx::RegularFile::Open(path, "rb", refusal) : nullptr;
    if (!file)
        return false;
    // An unrecognised file asked for with PKR_AUTODETECT still passes, with found set to
    // PKR_AUTODETECT; kindOf then reports it. A requested type is only compared with the signature
    // and never overrides it.
    found = Pk_Raster::_FindFileType(file);
    std::fclose(file);
    if (requested != PKR_AUTODETECT && requested != found) {
        reportError(std::string("Pk_Raster::LoadFromFile() - Error file ") + path + " is not of the requested type.");
        return false;
    }
    return true;
}

} // namespace

namespace {

// The reader and the size probe of each kind that has them.
struct Kind {
    PKR_FileType type;
    // Both members answer 0 for success, which GetSize and the loading constructor rely on.
    int (Pk_Raster::*read)(const char*);
    int (Pk_Raster::*size)(const char*, int&, int&);
};

// GetSize and LoadFromFile both dispatch through this table, so a new kind needs a row here
// besides its signature in _FindFileType. The two TIFF byte orders share one reader and one probe.
const Kind kinds[] = {{PKR_PPM1, &Pk_Raster::_ReadPPM1, &Pk_Raster::_sizePPM1},
                      {PKR_PPM2, &Pk_Raster::_ReadPPM2, &Pk_Raster::_sizePPM2},
                      {PKR_PPM3, &Pk_Raster::_ReadPPM3, &Pk_Raster::_sizePPM3},
                      {PKR_PPM4, &Pk_Raster::_ReadPPM4, &Pk_Raster::_sizePPM4},
                      {PKR_PPM5, &Pk_Raster::_ReadPPM5, &Pk_Raster::_sizePPM5},
                      {PKR_PPM6, &Pk_Raster::_ReadPPM6, &Pk_Raster::_sizePPM6},
                      {PKR_JPEG, &Pk_Raster::_ReadJPEG, &Pk_Raster::_sizeJPEG},
                      {PKR_IRISRGB, &Pk_Raster::_ReadIrisRGB, &Pk_Raster::_sizeIrisRGB},
                      {PKR_RAWRGB, &Pk_Raster::_ReadRawRGB, &Pk_Raster::_sizeRawRGB},
                      {PKR_TIFF_MM, &Pk_Raster::_ReadTIFF, &Pk_Raster::_sizeTIFF},
                      {PKR_TIFF_II, &Pk_Raster::_ReadTIFF, &Pk_Raster::_sizeTIFF},
                      {PKR_RGBHCI, &Pk_Raster::_ReadRGBHCI, &Pk_Raster::_sizeRGBHCI}};

// The kind's entry, or null after the message for a kind without one.
const Kind* kindOf(PKR_FileType type, const char* operation, const char* path)
{
    // path is not null here, because detect has already turned a null path away; the messages
    // below append it directly.
    for (const Kind& kind : kinds)
        if (kind.type == type)
            return &kind;
    const std::string prefix = std::string("Pk_Raster::") + operation + "() - ";
    if (type == PKR_GIF)
        reportError(prefix + "GIF support compiled out.");
    else if (type == PKR_TDRSCALAR)
        reportError(prefix + "TDR Scalar support compiled out.");
    else if (Pk_Raster::IsBigTiff(path))
        reportError(prefix + path + " is a BigTIFF file, which is not read here.");
    else
        reportError(prefix + "Unknown file type for " + path);
    return nullptr;
}

} // namespace

bool Pk_Raster::GetSize(const char* path, int& w, int& h, PKR_FileType type)
{
    PKR_FileType found = PKR_AUTODETECT;
    if (!detect(path, type, found))
        return false;
    const Kind* kind = kindOf(found, "GetSize", path);
    // A kind without an entry stops at the null test, before a member pointer is taken from it.
    return kind && (this->*kind->size)(path, w, h) == 0;
}

int Pk_Raster::LoadFromFile(const char* path, PKR_FileType type)
{
    PKR_FileType found = PKR_AUTODETECT;
    if (!detect(path, type, found))
        return -1;
    const Kind* kind = kindOf(found, "LoadFromFile", path);
    // When detect or kindOf fails, no reader has run and the picture held before is still there.
    return kind ? (this->*kind->read)(path) : -1;
}

// ------------------------------------------------------------ memory blocks

int Pk_Raster::LoadFromMemory(void* block, int w, int h, PKR_DataType type)
{
    if (!block || w <= 0 || h <= 0) {
        reportError("Pk_Raster::LoadFromMemory() - Illegal function parameter values.");
        return -1;
    }
    // The switch below has no default, so this range test is what keeps an unknown format from
    // leaving the new pixels unfilled.
    if (type < PKR_RGB || type > PKR_ABGR) {
        reportError("Pk_Raster::LoadFromMemory() - Unknown data format.");
        return -1;
    }
    // The old pixels are gone after this call, so block must not point into this raster's own
    // picture.
    if (!replaceImage(w, h))
        return -1;
    using kyrx::image::kOpaque;
    using kyrx::image::Repack;
    const unsigned char* from = static_cast<const unsigned char*>(block);
    const std::size_t n = static_cast<std::size_t>(w) * h;
    unsigned char* to = GetImageDataPTR();
    // Repack's first number is the source bytes per pixel, and the rest say which source byte goes
    // to each place. For PKR_BGR, the bytes 10, 20, 30 become 30, 20, 10 and an opaque alpha.
    switch (type) {
    case PKR_RGBA:
        std::memcpy(to, from, n * 4);
        break;
    case PKR_RGB:
        Repack<3, 0, 1, 2, kOpaque>(from, to, n);
        break;
    case PKR_BGR:
        Repack<3, 2, 1, 0, kOpaque>(from, to, n);
        break;
    case PKR_ABGR:
        Repack<4, 3, 2, 1, 0>(from, to, n);
        break;
    }
    return 0;
}

int Pk_Raster::SaveToMemory(void* block, PKR_DataType type)
{
    if (!ImageLoaded()) {
        reportError("Pk_Raster::SaveToMemory() - No image to save!");
        return -1;
    }
    if (type < PKR_RGB || type > PKR_ABGR || !block) {
        reportError("Pk_Raster::SaveToMemory() - Unknown data format.");
        return -1;
    }
    using kyrx::image::Repack;
    unsigned char* to = static_cast<unsigned char*>(block);
    const unsigned char* from = GetImageDataPTR();
    // The size of block is not checked: it must hold n * 4 bytes for PKR_RGBA and PKR_ABGR, and n
    // * 3 for PKR_RGB and PKR_BGR, which drop the alpha.
    const std::size_t n = static_cast<std::size_t>(GetWidth()) * GetHeight();
    switch (type) {
    case PKR_RGBA:
        // memmove allows block to overlap the picture or be the picture itself.
        std::memmove(to, from, n * 4);
        break;
    case PKR_RGB:
        Repack<4, 0, 1, 2>(from, to, n);
        break;
    case PKR_BGR:
        Repack<4, 2, 1, 0>(from, to, n);
        break;
    case PKR_ABGR:
        Repack<4, 3, 2, 1, 0>(from, to, n);
        break;
    }
    return 0;
}

int Pk_Raster::BuildBlankImage(int w, int h, float* color, PKR_DataType type)
{
    if (type != PKR_RGB && type != PKR_RGBA) {
        reportError("Pk_Raster::BuildBlankImage() - Warning: Pre-creating a buffer only supports RGB or RGBA "
                    "format.\n\tassuming PKR_RGB.");
        type = PKR_RGB;
    }
    if (!replaceImage(w, h))
        return -1;
    unsigned char c[4] = {0, 0, 0, 0};
    // All four floats are read even for PKR_RGB, so color must point to four, each from 0 to 1.
    // Fractions are cut off: 0.5 becomes 127. Without a color the image is black, opaque for
    // PKR_RGB and fully transparent for PKR_RGBA.
    if (color)
        for (int i = 0; i < 4; ++i)
            c[i] = static_cast<unsigned char>(color[i] * 255);
    // Without an alpha of their own, the pixels are opaque, as read pixels are.
    if (type == PKR_RGB)
        c[3] = 255;
    unsigned char* const data = GetImageDataPTR();
    const std::size_t n = static_cast<std::size_t>(w) * h;
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(data + i * 4, c, 4);
    return 0;
}

int Pk_Raster::_WriteToImageBuffer(int x, int y, unsigned char* block, int w, int h, PKR_DataType type)
{
    if (x < 0 || y < 0 || !block) {
        reportError("Pk_Raster::_WriteToImageBuffer() - ERROR: Illegal destination origin values or no source "
                    "buffer.\n\tNo data copied.");
        return 1;
    }
    if (!ImageLoaded()) {
        reportError("Pk_Raster::_WriteToImageBuffer() - ERROR: Tried to write to a non-existant buffer.\n"
                    "\tInitialize an empty buffer with BuildBlankImage(), or load with the LoadFromXXXX() methods.");
        return 1;
    }
    if (type != PKR_RGB && type != PKR_RGBA) {
        reportError("Pk_Raster::_WriteToImageBuffer() - ERROR: source data type must be PKR_RGB or PKR_RGBA.");
        return 1;
    }
    const int width = GetWidth(), height = GetHeight();
    int cw = w, ch = h;
    // At a width of 100, a block 20 wide placed at x = 90 has cw = 10. The overhang is dropped
    // with a warning, and the call still answers 0.
    if (x + w > width) {
        cw = width - x;
        reportError("Pk_Raster::_WriteToImageBuffer() - WARNING: Source data width (" + std::to_string(w) +
                    ") exceeds available dest data width (" + std::to_string(cw) + ").  Truncating.");
    }
    if (y + h > height) {
        ch = height - y;
        reportError("Pk_Raster::_WriteToImageBuffer() - WARNING: Source data height (" + std::to_string(h) +
                    ") exceeds available dest data height (" + std::to_string(ch) + ").  Truncating.");
    }
    // Both kinds come as four bytes a pixel; without alpha the pixels are
    // opaque.
    const std::size_t n = static_cast<std::size_t>(std::max(cw, 0));
    for (int j = 0; j < ch; ++j) {
        // Source rows are stepped by the full w and not by cw, since a truncated block still has
        // its rows w pixels apart.
        const unsigned char* from = block + static_cast<std::size_t>(j) * w * 4;
        unsigned char* to = GetImageDataPTR() + (static_cast<std::size_t>(y + j) * width + x) * 4;
        if (type == PKR_RGBA)
            std::memcpy(to, from, n * 4);
        else
            kyrx::image::Repack<4, 0, 1, 2, kyrx::image::kOpaque>(from, to, n);
    }
    return 0;
}

// ------------------------------------------------------------ frame buffer

int Pk_Raster::LoadFromViewport(int x, int y, int w, int h, int destX, int destY)
{
    if (w <= 0 || h <= 0) {
        reportError("Pk_Raster::LoadFromViewport() - Illegal function parameter values.");
        return -1;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A negative destination asks for a new picture of w x h; otherwise the pixels are written
    // into the picture already held, which must exist.
    if (destX < 0 || destY < 0) {
        if (!replaceImage(w, h))
            return -1;
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, GetImageDataPTR());
        return 0;
    }
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(static_cast<std::size_t>(w) * h * 4);
    } catch (const std::bad_alloc&) {
        reportError("Pk_Raster - OUT OF MEMORY!");
        return -1;
    }
    // OpenGL delivers the lowest row first. A separate buffer is needed because the block may be
    // wider than the room left in the picture.
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
    // This can answer 1 where the failures above answer -1, so callers should test for a result
    // other than 0.
    return _WriteToImageBuffer(destX, destY, buffer.data(), w, h, PKR_RGBA);
}

int Pk_Raster::SaveToViewport(int x, int y)
{
    if (!ImageLoaded()) {
        reportError("Pk_Raster::SaveToViewport() - Nothing to draw!");
        return -1;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The position goes through the current modelview and projection matrices, and OpenGL draws
    // nothing if it ends up clipped.
    glRasterPos2i(x, y);
    glDrawPixels(GetWidth(), GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, GetImageDataPTR());
    return 0;
}

// ------------------------------------------------------------ pixel operations

void Pk_Raster::Scale(int w, int h)
{
    if (w <= 0 || h <= 0) {
        reportError("Pk_Raster::Scale() - Illegal parameter values.");
        return;
    }
    if (!ImageLoaded())
        return;
    // The scaled pixels need storage of their own while the old picture is still the source. If it
    // cannot be had, the old picture stays.
    std::vector<unsigned char> scaled;
    try {
        scaled.resize(static_cast<std::size_t>(w) * h * 4);
    } catch (const std::bad_alloc&) {
        reportError("Pk_Raster - OUT OF MEMORY!");
        return;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluScaleImage(GL_RGBA, GetWidth(), GetHeight(), GL_UNSIGNED_BYTE, GetImageDataPTR(), w, h, GL_UNSIGNED_BYTE,
                  scaled.data());
    // Only now is the old picture replaced. The size limit is applied here as well, and a refusal
    // leaves the raster empty.
    LoadFromMemory(scaled.data(), w, h, PKR_RGBA);
}

// Turns RGBA into ABGR in place: 1, 2, 3, 4 becomes 4, 3, 2, 1, and a second call restores it. No
// note of the order is kept, so the other methods go on reading the bytes as RGBA.
void Pk_Raster::ReverseChannels()
{
    unsigned char* const data = GetImageDataPTR();
    if (!data)
        return;
    const std::size_t n = static_cast<std::size_t>(GetWidth()) * GetHeight();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char* p = data + i * 4;
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

// Shrinks this picture to half size into target, which must already hold an image. Pixels of
// target beyond the covered part keep their old values.
void Pk_Raster::AntiAlias(Pk_Raster* target)
{
    unsigned char* const to = target ? target->GetImageDataPTR() : nullptr;
    if (!to || !GetImageDataPTR())
        return;
    // Only the part of the target that this image covers twice over.
    const int rows = std::min(target->GetHeight(), GetHeight() / 2);
    // Halving rounds down, so the last column of an odd width is left out, and likewise the last
    // row of an odd height.
    const int columns = std::min(target->GetWidth(), GetWidth() / 2);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            for (int k = 0; k < 4; ++k) {
                // Each target pixel takes a 2 x 2 block, channel by channel: target row 1, column
                // 2 averages rows 2 and 3 of columns 4 and 5.
                float sum = GetPixelValue(2 * i, 2 * j, k) + GetPixelValue(2 * i, 2 * j + 1, k) +
                    GetPixelValue(2 * i + 1, 2 * j, k) + GetPixelValue(2 * i + 1, 2 * j + 1, k);
                // The mean is cut down and not rounded: 255, 255, 255 and 254 add up to 1019 and
                // give 254. Alpha is averaged like the colours.
                to[(static_cast<std::size_t>(i) * target->GetWidth() + j) * 4 + k] =
                    static_cast<unsigned char>(sum / 4.0f);
            }
}

void Pk_Raster::SetTransparent(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    unsigned char* const data = GetImageDataPTR();
    if (!data) {
        reportError("Pk_Raster::SetTransparent() - ERROR: No image to operate on!");
        return;
    }
    const std::size_t n = static_cast<std::size_t>(GetWidth()) * GetHeight();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char* p = data + i * 4;
        // Only an exact match of all three colours counts, whatever alpha the pixel had. Just the
        // alpha changes, so the colour stays and a later call can find the same pixels again.
        if (p[0] == r && p[1] == g && p[2] == b)
            p[3] = a;
    }
}
