#ifndef KYRX_UTILITIES_PK_RASTER_H
#define KYRX_UTILITIES_PK_RASTER_H

#include "kyrx/image/Pixel.h"
#include "kyrx/image/Raster.h"

#include <cstddef>
#include <cstdio>

/// The kinds of raster file, as detected from a file's first bytes.
enum PKR_FileType {
    PKR_AUTODETECT = 0,
    PKR_PPM1 = 1,
    PKR_PPM2 = 2,
    PKR_PPM3 = 3,
    PKR_PPM4 = 4,
    PKR_PPM5 = 5,
    PKR_PPM6 = 6,
    PKR_JPEG = 7,
    PKR_GIF = 8,
    PKR_IRISRGB = 9,
    PKR_RAWRGB = 10,
    PKR_TIFF_MM = 11,
    PKR_TIFF_II = 12,
    PKR_RGBHCI = 13,
    PKR_TDRSCALAR = 14,
    PKR_EPS = 15
};

/// Byte layouts of memory blocks.
enum PKR_DataType {
    PKR_RGB = 0,
    PKR_RGBA = 1,
    PKR_BGR = 2,
    PKR_ABGR = 3
};

const int PKR_HEADERSIZE = 256;

/// One RGBA image in memory, a raster of the foundation library (4 bytes a
/// pixel, row 0 the bottom row of the picture, as OpenGL reads and draws
/// pixels), with readers for the PBM, PGM and PPM family, JPEG, TIFF, SGI
/// Iris RGB and the grey RGBHCI form, writers for binary PPM, JPEG (quality
/// 80), TIFF (LZW with predictor, bottom-up rows) and Encapsulated
/// PostScript, conversions to and from memory blocks, transfers to and from
/// the OpenGL frame buffer and a few pixel operations. File kinds are
/// detected by content. JPEG and TIFF are read and written by the library's
/// codecs, and the memory-block layouts are its repacking.
///
/// Sizes read from files are checked against what the file can hold and
/// against maxImageBytes() before anything is allocated; a file that is
/// short or lies about its size is refused with a message, never read past
/// its end. Every failure is written to the error stream and answered -1.
class Pk_Raster {
public:
    Pk_Raster();
    Pk_Raster(const char* path, PKR_FileType type);
    Pk_Raster(void* block, int w, int h, PKR_DataType type);
    Pk_Raster(Pk_Raster& other);
    explicit Pk_Raster(Pk_Raster* other);
    Pk_Raster(int w, int h, float* color, PKR_DataType type);
    virtual ~Pk_Raster();
    Pk_Raster& operator=(const Pk_Raster&) = delete;

    void Destroy();
    int GetWidth() const { return static_cast<int>(pixels.GetColumns()); }
    int GetHeight() const { return static_cast<int>(pixels.GetRows()); }
    /// The pixels' bytes, row after row; null when there is no image.
    unsigned char* GetImageDataPTR() const { return static_cast<unsigned char*>(const_cast<void*>(pixels.raw())); }
    bool ImageLoaded() const { return GetWidth() && GetHeight() && GetImageDataPTR(); }
    unsigned char GetPixelValue(int row, int column, int channel) const
    {
        return GetImageDataPTR()[(static_cast<std::size_t>(row) * GetWidth() + column) * 4 + channel];
    }

    /// The detected kind of the file when supported, else 0.
    static PKR_FileType FindRasterType(const char* path);
    static bool IsSupported(PKR_FileType type);
    /// Detection from the file's current position, which is rewound to the
    /// start afterwards.
    static PKR_FileType _FindFileType(std::FILE* file);
    /// Whether the detection finds a kind for the file (any kind, read here
    /// or not); true as well when the file cannot be opened, which the
    /// readers report themselves.
    static bool DetectsKind(const char* path);
    /// Whether the file begins as a BigTIFF file ("II+" or "MM" 0 "+"),
    /// which the detection does not take for a TIFF file; false when it
    /// cannot be read.
    static bool IsBigTiff(const char* path);

    /// The largest image, in bytes of RGBA pixels, that a file may make:
    /// the picture size limit of the foundation library's readers, which
    /// the JPEG and TIFF readers here go through (by default a quarter of
    /// the machine's memory). Setting 0 restores that default.
    static std::size_t maxImageBytes();
    static void setMaxImageBytes(std::size_t bytes);

    bool GetSize(const char* path, int& w, int& h, PKR_FileType type);
    int LoadFromFile(const char* path, PKR_FileType type);
    int SaveToFile(const char* path, PKR_FileType type);

    int LoadFromMemory(void* block, int w, int h, PKR_DataType type);
    int SaveToMemory(void* block, PKR_DataType type);
    int BuildBlankImage(int w, int h, float* color, PKR_DataType type);
    int _WriteToImageBuffer(int x, int y, unsigned char* block, int w, int h, PKR_DataType type);
    int LoadFromViewport(int x, int y, int w, int h, int destX, int destY);
    int SaveToViewport(int x, int y);

    void Scale(int w, int h);
    void ReverseChannels();
    void AntiAlias(Pk_Raster* target);
    void SetTransparent(unsigned char r, unsigned char g, unsigned char b, unsigned char a);

    // Readers, size probes and writers of the single kinds.
    int _ReadPPM1(const char* path);
    int _ReadPPM2(const char* path);
    int _ReadPPM3(const char* path);
    int _ReadPPM4(const char* path);
    int _ReadPPM5(const char* path);
    int _ReadPPM6(const char* path);
    int _ReadJPEG(const char* path);
    int _ReadTIFF(const char* path);
    int _ReadIrisRGB(const char* path);
    int _ReadRGBHCI(const char* path);
    int _ReadRawRGB(const char* path);
    int _ReadGIF(const char* path);
    int _ReadGIFLZW(std::FILE* file, int codeSize, int width, int height);
    int _ReadTDRScalar(const char* path);
    int _sizePPM1(const char* path, int& w, int& h);
    int _sizePPM2(const char* path, int& w, int& h);
    int _sizePPM3(const char* path, int& w, int& h);
    int _sizePPM4(const char* path, int& w, int& h);
    int _sizePPM5(const char* path, int& w, int& h);
    int _sizePPM6(const char* path, int& w, int& h);
    int _sizeJPEG(const char* path, int& w, int& h);
    int _sizeTIFF(const char* path, int& w, int& h);
    int _sizeIrisRGB(const char* path, int& w, int& h);
    int _sizeRGBHCI(const char* path, int& w, int& h);
    int _sizeRawRGB(const char* path, int& w, int& h);
    int _WritePPM1(std::FILE* file);
    int _WritePPM2(std::FILE* file);
    int _WritePPM3(std::FILE* file);
    int _WritePPM4(std::FILE* file);
    int _WritePPM5(std::FILE* file);
    int _WritePPM6(std::FILE* file);
    int _WriteJPEG(std::FILE* file);
    int _WriteGIF(std::FILE* file);
    int _WriteIrisRGB(std::FILE* file);
    int _WriteRawRGB(std::FILE* file);
    int _WriteEPS(std::FILE* file);
    int _WriteTIFF(const char* path);
    int _WriteTDRScalar(const char* path);

protected:
    typedef kyrx::Raster<kyrx::Pixel<kyrx::RGBA8>> Pixels;

    /// Replaces the image by a new one of the size, its pixels not yet set;
    /// false (with a message) when it cannot be had: then there is no image.
    bool replaceImage(int w, int h);
    /// Makes a decoded picture the image without copying its pixels.
    int adoptPicture(Pixels& picture);
    /// The PBM/PGM/PPM readers; magic is the digit of the kind.
    int readPNM(const char* path, int magic);

    Pixels pixels;
};

#endif
