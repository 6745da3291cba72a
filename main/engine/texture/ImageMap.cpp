#include "engine/texture/ImageMap.h"

#include "engine/clock/SceneClock.h"
#include "engine/texture/Cache.h"
#include "engine/texture/TextureScene.h"
#include "utilities/CLocale.h"
#include "utilities/FileExtension.h"
#include "utilities/RGBAPicture.h"
#include "utilities/WorldFile.h"
#include "utilities/Report.h"

#include "kyrx/Exception.h"
#include "kyrx/image/PictureSizeLimit.h"
#include "kyrx/image/ImageFile.h"
#include "kyrx/netcdf/Packing.h"
#include "kyrx/netcdf/TimeUnits.h"

#include <boost/filesystem/operations.hpp>

#include <GL/glew.h>
#include <GL/glx.h>

#include <sys/time.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// A picture file of at most this many bytes is decoded, and the smaller
// mipmap levels of a picture of at most this many pixels are reduced, on
// the loading thread itself: a thread of their own takes longer to start
// than that work, and a scene may hold thousands of such pictures.
const std::uintmax_t smallPictureBytes = 64 * 1024;
const long smallPicturePixels = 256 * 256;

bool smallPictureFile(const boost::filesystem::path& file)
{
    boost::system::error_code error;
    const std::uintmax_t bytes = boost::filesystem::file_size(file, error);
    return !error && bytes <= smallPictureBytes;
}

bool proxyAccepts(int w, int h, unsigned internalFormat, unsigned type)
{
    GLint pw = 0, ph = 0;
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, GL_RGBA, type, nullptr);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &pw);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &ph);
    return pw != 0 && ph != 0;
}

// Informational lines are left out when the interface wants none.
bool chatty()
{
    return TextureScene::installed().informational();
}

int powerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// The side of a power-of-two texture for a picture's side: the picture's
// own when it is a power of two, else one that leaves at least two texels
// beside it (see paddedLevel()).
int textureSideFor(int side)
{
    const int p = powerOfTwoAtLeast(side);
    return p == side ? p : powerOfTwoAtLeast(side + 2);
}

// The power-of-two texture of a picture, halved on both sides while OpenGL
// does not take it (down to 64 on the shorter side), at least 1 x 1.
void textureSizeOf(int width, int height, unsigned internalFormat, unsigned type, int& textureWidth,
                   int& textureHeight)
{
    textureHeight = textureSideFor(height);
    textureWidth = textureSideFor(width);
    for (;;) {
        if (ImageMap::textureFits(textureWidth, textureHeight, internalFormat, type))
            break;
        textureWidth /= 2;
        textureHeight /= 2;
        if (std::min(textureWidth, textureHeight) <= 64)
            break;
    }
    if (textureWidth < 1)
        textureWidth = 1;
    if (textureHeight < 1)
        textureHeight = 1;
}

// The lines of a picture that its decoder has made final so far, told
// from the decoder's thread (every 64 lines, so that those who wait on
// them are not woken for each, and the last), until it is finished. Those
// who read the lines hold them meanwhile: a decoder that fails lets its
// picture go only once none does, and no one gets them after that.
class DecodedLines {
public:
    void tell(const void* pixels, std::uint32_t lines, std::uint32_t height)
    {
        if (!pixels) {
            std::unique_lock<std::mutex> lock(mutex);
            finished = revoked = true;
            moved.notify_all();
            released.wait(lock, [&] { return users == 0; });
            return;
        }
        if (lines % 64 != 0 && lines != height)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            at = pixels;
            count = lines;
        }
        moved.notify_all();
    }
    void finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        moved.notify_all();
    }
    /// Waits until more than `taken` lines are final, and answers true with
    /// them, held until release(), or until the decoder is finished without
    /// more: false.
    bool wait(std::uint32_t taken, const void*& pixels, std::uint32_t& lines)
    {
        std::unique_lock<std::mutex> lock(mutex);
        moved.wait(lock, [&] { return finished || count > taken; });
        pixels = at;
        lines = count;
        if (revoked || count <= taken)
            return false;
        ++users;
        return true;
    }
    /// Holds the lines told so far, unless the decoder let them go.
    bool hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (revoked)
            return false;
        ++users;
        return true;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            --users;
        }
        released.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable moved, released;
    const void* at = nullptr;
    std::uint32_t count = 0;
    bool finished = false;
    bool revoked = false;
    int users = 0;
};

// Decodes the picture on a thread of its own and, as soon as the decoder
// knows the size, calls `layOut` with it on this thread: on a software
// renderer laying out a large texture takes about as long as decoding its
// picture. After the layout `follow` runs here too, with the lines as the
// decoder makes them final (where it tells them), and returns once it has
// done what it does with them. The decoder's warnings go out as they would
// (the report channel takes lines from any thread) and the load ends here,
// as a plain load does; `failed` runs when the decoding fails after the
// layout. A small file is decoded on this thread instead, and laid out and
// followed once it is whole.
RGBAPicture::Raster::Ptr decodeBeside(const boost::filesystem::path& file,
                                      const std::function<bool(int, int, DecodedLines&)>& layOut,
                                      const std::function<void()>& failed,
                                      const std::function<void(DecodedLines&)>& follow)
{
    typedef std::pair<std::uint32_t, std::uint32_t> Size;
    std::promise<Size> size;
    std::future<Size> sized = size.get_future();
    DecodedLines progress;
    if (smallPictureFile(file)) {
        // Decoded here, then laid out and followed as a whole.
        std::uint32_t width = 0, height = 0;
        auto tell = [&](std::uint32_t w, std::uint32_t h) {
            if (width == 0 && height == 0) {
                width = w;
                height = h;
            }
        };
        auto lines = [&](const void* pixels, std::uint32_t n) { progress.tell(pixels, n, height); };
        RGBAPicture::Raster::Ptr raster = RGBAPicture::load(file, tell, lines);
        progress.finish();
        if (width > 0 && height > 0 && width <= (1u << 30) && height <= (1u << 30) &&
            layOut(static_cast<int>(width), static_cast<int>(height), progress) && follow)
            follow(progress);
        return raster;
    }
    std::future<RGBAPicture::Raster::Ptr> decoded;
    try {
        decoded = std::async(std::launch::async, [&file, &size, &progress] {
            bool told = false;
            std::uint32_t height = 0;
            auto tell = [&](std::uint32_t w, std::uint32_t h) {
                if (!told) {
                    told = true;
                    height = h;
                    size.set_value(Size(w, h));
                }
            };
            auto lines = [&](const void* pixels, std::uint32_t n) { progress.tell(pixels, n, height); };
            try {
                RGBAPicture::Raster::Ptr raster = RGBAPicture::load(file, tell, lines);
                tell(0, 0);
                progress.finish();
                return raster;
            } catch (...) {
                tell(0, 0);
                progress.finish();
                throw;
            }
        });
    } catch (const std::system_error&) {
        return RGBAPicture::load(file);
    }
    const Size known = sized.get();
    const bool laidOut = known.first > 0 && known.second > 0 && known.first <= (1u << 30) &&
        known.second <= (1u << 30) && layOut(static_cast<int>(known.first), static_cast<int>(known.second), progress);
    if (laidOut && follow)
        follow(progress);
    try {
        return decoded.get();
    } catch (...) {
        if (laidOut)
            failed();
        throw;
    }
}

double systemSeconds()
{
    if (const SceneClock* clock = SceneClock::current())
        return clock->getSysTime();
    timeval now;
    gettimeofday(&now, nullptr);
    return now.tv_sec + now.tv_usec * 1e-6;
}

bool haveContext()
{
    return glXGetCurrentContext() != nullptr;
}

// The texture units of a picture laid by world coordinates: the picture,
// the mask of its extent, and the ground shown around it.
const GLenum pictureUnit = GL_TEXTURE0, maskUnit = GL_TEXTURE1, groundUnit = GL_TEXTURE2;

// The combiner of the active unit: colour and alpha alike, `function` of
// the sources (and operands: the colour's own, or its alpha).
void combine(DrawStateScope& state, GLenum function, std::initializer_list<std::pair<GLenum, GLenum>> sources)
{
    static const GLenum rgbSource[] = {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB};
    static const GLenum rgbOperand[] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static const GLenum alphaSource[] = {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA};
    static const GLenum alphaOperand[] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
    state.textureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    state.textureEnv(GL_COMBINE_RGB, static_cast<GLint>(function));
    state.textureEnv(GL_COMBINE_ALPHA, static_cast<GLint>(function));
    int i = 0;
    for (const auto& source : sources) {
        state.textureEnv(rgbSource[i], static_cast<GLint>(source.first));
        state.textureEnv(rgbOperand[i], static_cast<GLint>(source.second));
        state.textureEnv(alphaSource[i], static_cast<GLint>(source.first));
        state.textureEnv(alphaOperand[i], GL_SRC_ALPHA);
        ++i;
    }
}

// The first source row that row y of a resampling from fh rows to th reads:
// it reads up to the next one's, at least this one.
int firstSourceRow(int y, int fh, int th)
{
    return static_cast<int>(static_cast<long long>(y) * fh / th);
}

// Area-averaging reduction (or nearest enlargement) of RGBA bytes: rows
// `begin` to before `end` of the result.
void resampleRows(const unsigned char* from, int fw, int fh, unsigned char* to, int tw, int th, int begin, int end)
{
    if (fw == tw && fh == th) {
        std::memcpy(to + static_cast<std::size_t>(begin) * fw * 4, from + static_cast<std::size_t>(begin) * fw * 4,
                    static_cast<std::size_t>(fw) * (end - begin) * 4);
        return;
    }
    if (fw == 2 * tw && fh == 2 * th) {
        for (int y = begin; y < end; ++y) {
            const unsigned char* a = from + static_cast<std::size_t>(2 * y) * fw * 4;
            const unsigned char* b = a + static_cast<std::size_t>(fw) * 4;
            unsigned char* d = to + static_cast<std::size_t>(y) * tw * 4;
            int x = 0;
#ifdef __SSE2__
            // Four texels at a time from eight pixels of each row, in
            // 16-bit sums: the same rounded means as one texel at a time.
            const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
            for (; x + 4 <= tw; x += 4, a += 32, b += 32, d += 16) {
                const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
                const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16));
                const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
                const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16));
                // Pixels 0 and 1, 2 and 3 ... of both rows, summed by column.
                const __m128i p01 = _mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(b0, zero));
                const __m128i p23 = _mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(b0, zero));
                const __m128i p45 = _mm_add_epi16(_mm_unpacklo_epi8(a1, zero), _mm_unpacklo_epi8(b1, zero));
                const __m128i p67 = _mm_add_epi16(_mm_unpackhi_epi8(a1, zero), _mm_unpackhi_epi8(b1, zero));
                // Each pixel pair added: texels 0 and 1, then 2 and 3.
                const __m128i t01 = _mm_add_epi16(_mm_unpacklo_epi64(p01, p23), _mm_unpackhi_epi64(p01, p23));
                const __m128i t23 = _mm_add_epi16(_mm_unpacklo_epi64(p45, p67), _mm_unpackhi_epi64(p45, p67));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                                 _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(t01, two), 2),
                                                  _mm_srli_epi16(_mm_add_epi16(t23, two), 2)));
            }
#endif
            for (; x < tw; ++x, a += 8, b += 8, d += 4)
                for (int k = 0; k < 4; ++k)
                    d[k] = static_cast<unsigned char>((a[k] + a[k + 4] + b[k] + b[k + 4] + 2) >> 2);
        }
        return;
    }
    for (int y = begin; y < end; ++y) {
        int y0 = firstSourceRow(y, fh, th);
        int y1 = std::max(y0 + 1, firstSourceRow(y + 1, fh, th));
        for (int x = 0; x < tw; ++x) {
            int x0 = static_cast<int>(static_cast<long long>(x) * fw / tw);
            int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * fw / tw));
            unsigned sum[4] = {0, 0, 0, 0};
            for (int v = y0; v < y1; ++v) {
                const unsigned char* s = from + (static_cast<std::size_t>(v) * fw + x0) * 4;
                for (int u = x0; u < x1; ++u, s += 4)
                    for (int k = 0; k < 4; ++k)
                        sum[k] += s[k];
            }
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            unsigned char* d = to + (static_cast<std::size_t>(y) * tw + x) * 4;
            for (int k = 0; k < 4; ++k)
                d[k] = static_cast<unsigned char>((sum[k] + n / 2) / n);
        }
    }
}

void resample(const unsigned char* from, int fw, int fh, unsigned char* to, int tw, int th)
{
    resampleRows(from, fw, fh, to, tw, th, 0, th);
}

// A picture of 5-5-5-1 pixels (OpenGL's bit order: red in the top five
// bits, alpha the lowest) as RGBA bytes: five bits of colour widened to
// eight, alpha 0 or 255.
std::vector<unsigned char> unpacked5551(const unsigned char* from, int w, int h)
{
    const std::size_t count = static_cast<std::size_t>(w) * h;
    std::vector<unsigned char> to(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t v;
        std::memcpy(&v, from + 2 * i, 2);
        unsigned char* d = &to[4 * i];
        for (int k = 0; k < 3; ++k) {
            const unsigned five = (v >> (11 - 5 * k)) & 31u;
            d[k] = static_cast<unsigned char>(five << 3 | five >> 2);
        }
        d[3] = (v & 1u) ? 255 : 0;
    }
    return to;
}

// RGBA bytes packed into 5-5-5-1 as pictures are packed when read: each
// colour rounded to five bits, alpha set from one half up.
void pack5551(const unsigned char* from, std::size_t count, unsigned char* to)
{
    const kyrx::RGBA5_5_5_1 format;
    for (std::size_t i = 0; i < count; ++i, from += 4, to += 2) {
        kyrx::RGBA5_5_5_1::Components packed;
        format.SetColor(packed, kyrx::Color(from[0] / 255.0f, from[1] / 255.0f, from[2] / 255.0f, from[3] / 255.0f));
        std::memcpy(to, &packed[0], 2);
    }
}

// A picture of fw x fh pixels resampled to tw x th as resample() does it,
// in its own pixels: RGBA bytes, or 5-5-5-1 ones when `packed`.
void scalePicture(const unsigned char* from, int fw, int fh, unsigned char* to, int tw, int th, bool packed)
{
    if (!packed) {
        resample(from, fw, fh, to, tw, th);
        return;
    }
    const std::vector<unsigned char> wide = unpacked5551(from, fw, fh);
    std::vector<unsigned char> scaled(static_cast<std::size_t>(tw) * th * 4);
    resample(wide.data(), fw, fh, scaled.data(), tw, th);
    pack5551(scaled.data(), static_cast<std::size_t>(tw) * th, to);
}

// A texture level of w x h texels that holds a picture of pw x ph texels
// (rows of pw texels of 4 bytes, or of 2 in the 5-5-5-1 packing, whose
// alpha is the lowest bit) in its lower-left corner. Linear filtering
// reads past the picture's right and top edges: the column and the row
// next to it repeat its last column and row, so that the picture keeps its
// own colour up to those edges, and the texels past them repeat them
// fully transparent, so that the smaller levels keep the picture's colour.
// The level's last column and row, which a clamped texture repeats beyond
// its edge, are always transparent. Where the picture is laid by world
// coordinates, nothing of it shows past its edges: Enable(position) masks
// what lies outside.
std::vector<unsigned char> paddedLevel(const unsigned char* picture, int pw, int ph, int w, int h, bool packed)
{
    const std::size_t texel = packed ? 2 : 4, row = static_cast<std::size_t>(w) * texel;
    std::vector<unsigned char> level(row * h);
    auto clear = [&](unsigned char* t) {
        if (!packed) {
            t[3] = 0;
            return;
        }
        std::uint16_t v;
        std::memcpy(&v, t, 2);
        v = static_cast<std::uint16_t>(v & ~1u);
        std::memcpy(t, &v, 2);
    };
    for (int y = 0; y < ph; ++y) {
        unsigned char* to = level.data() + row * y;
        std::memcpy(to, picture + static_cast<std::size_t>(y) * pw * texel, pw * texel);
        for (int x = pw; x < w; ++x) {
            unsigned char* t = to + x * texel;
            std::memcpy(t, to + (pw - 1) * texel, texel);
            if (x > pw || x == w - 1)
                clear(t);
        }
    }
    for (int y = ph; y < h; ++y) {
        unsigned char* to = level.data() + row * y;
        std::memcpy(to, to - row, row);
        if (y == ph + 1 || (y == ph && y == h - 1))
            for (int x = 0; x < w; ++x)
                clear(to + x * texel);
    }
    return level;
}

// One level of a mipmap chain: its size, and its picture part, which lies
// in the lower-left corner; the rest of the level is padded as
// paddedLevel() pads it.
struct MipLevel {
    int width, height;
    int pictureWidth, pictureHeight;
    std::unique_ptr<unsigned char[]> pixels; // null: the image itself
};

// The levels from the texture's size down to 1 x 1, the picture part of
// each scaled by the image's share of the texture.
std::vector<MipLevel> mipLevels(int textureWidth, int textureHeight, float sScale, float tScale)
{
    std::vector<MipLevel> levels;
    for (int w = textureWidth, h = textureHeight;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        MipLevel level;
        level.width = w;
        level.height = h;
        level.pictureWidth = std::max(1, std::min(w, static_cast<int>(w * sScale)));
        level.pictureHeight = std::max(1, std::min(h, static_cast<int>(h * tScale)));
        levels.push_back(std::move(level));
        if (w == 1 && h == 1)
            return levels;
    }
}

// Reduces the pictures of the levels from `first` to before `end`, each
// from the level before (level 0 from the image), unless it is the image
// itself. Level buffers are not cleared first: every byte is written.
void reduceLevels(std::vector<MipLevel>& levels, std::size_t first, std::size_t end, const unsigned char* image,
                  int width, int height)
{
    for (std::size_t i = first; i < end; ++i) {
        MipLevel& level = levels[i];
        const MipLevel* before = i ? &levels[i - 1] : nullptr;
        const unsigned char* from = before && before->pixels ? before->pixels.get() : image;
        const int fw = before ? before->pictureWidth : width, fh = before ? before->pictureHeight : height;
        if (i == 0 && level.pictureWidth == width && level.pictureHeight == height)
            continue; // the image itself
        const std::size_t bytes = static_cast<std::size_t>(level.pictureWidth) * level.pictureHeight * 4;
        level.pixels.reset(new unsigned char[bytes]);
        resample(from, fw, fh, level.pixels.get(), level.pictureWidth, level.pictureHeight);
    }
}

// Fills a laid-out mipmap chain whose every level the picture covers
// whole, band by band, while the picture is decoded from its top line down:
// a thread of its own reduces each level's rows as soon as the rows of the
// level before that they read are final, from the start of the decoding
// on, and the thread of the texture's context puts every band into the
// texture once its storage is laid out, so that the chain is complete soon
// after the last line. The pixels are those of the build's reduction,
// which works on the whole picture at once.
class ChainFill {
public:
    ChainFill(int width, int height, DecodedLines& lines)
        : source(lines), levels(mipLevels(width, height, 1.0f, 1.0f))
    {
        for (std::size_t i = 0; i < levels.size(); ++i) {
            MipLevel& level = levels[i];
            ready.push_back(level.height);
            uploaded.push_back(level.height);
            if (i == 0)
                continue; // the picture itself
            const std::size_t bytes = static_cast<std::size_t>(level.width) * level.height * 4;
            level.pixels.reset(new unsigned char[bytes]);
        }
        reducer = std::thread(&ChainFill::reduce, this);
    }
    ~ChainFill()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        // The reducer ends with the decoder at the latest.
        if (reducer.joinable())
            reducer.join();
    }
    ChainFill(const ChainFill&) = delete;
    ChainFill& operator=(const ChainFill&) = delete;

    /// On the context's thread, into the laid-out texture `name`: puts the
    /// bands into it as they are reduced, until the decoder and the reducer
    /// are done.
    void upload(unsigned name)
    {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        for (;;) {
            std::vector<int> now;
            const unsigned char* picture = nullptr;
            bool last = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                reduced.wait(lock, [&] { return done || ready != uploaded; });
                now = ready;
                picture = image;
                last = done;
            }
            for (std::size_t i = 0; i < levels.size(); ++i) {
                if (now[i] >= uploaded[i])
                    continue;
                // The picture's own lines only while the decoder keeps them.
                const bool picturesLines = i == 0;
                if (picturesLines && !source.hold())
                    continue;
                const MipLevel& level = levels[i];
                const unsigned char* pixels = i == 0 ? picture : level.pixels.get();
                glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), 0, now[i], level.width, uploaded[i] - now[i],
                                GL_RGBA, GL_UNSIGNED_BYTE, pixels + static_cast<std::size_t>(now[i]) * level.width * 4);
                uploaded[i] = now[i];
                if (picturesLines)
                    source.release();
            }
            if (last)
                break;
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }

    /// Whether every level is in the texture.
    bool complete() const { return std::all_of(uploaded.begin(), uploaded.end(), [](int l) { return l == 0; }); }

private:
    void reduce()
    {
        std::vector<int> low = ready;
        const void* pixels = nullptr;
        std::uint32_t lines = 0;
        while (source.wait(lines, pixels, lines)) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stop) {
                    source.release();
                    break;
                }
            }
            const unsigned char* picture = static_cast<const unsigned char*>(pixels);
            low[0] = std::max(0, levels[0].height - static_cast<int>(lines));
            for (std::size_t i = 1; i < levels.size(); ++i) {
                const MipLevel &level = levels[i], &before = levels[i - 1];
                int from = low[i];
                while (from > 0 && firstSourceRow(from - 1, before.height, level.height) >= low[i - 1])
                    --from;
                resampleRows(i == 1 ? picture : before.pixels.get(), before.width, before.height, level.pixels.get(),
                             level.width, level.height, from, low[i]);
                low[i] = from;
            }
            source.release();
            {
                std::lock_guard<std::mutex> lock(mutex);
                image = picture;
                ready = low;
            }
            reduced.notify_one();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        reduced.notify_one();
    }

    DecodedLines& source;
    std::vector<MipLevel> levels;
    std::mutex mutex;
    std::condition_variable reduced;
    const unsigned char* image = nullptr;
    std::vector<int> ready;    // of each level, the rows from here up are reduced
    std::vector<int> uploaded; // of each level, the rows from here up are in the texture
    bool done = false;         // the reducer is done
    bool stop = false;
    std::thread reducer;
};

} // namespace

std::function<bool(int, int, unsigned, unsigned)> ImageMap::textureFits = proxyAccepts;
std::function<bool(Tarn*, double, double, double, double)> ImageMap::gridCovers;

ImageMap::ImageMap()
    : repeatTexture(0), noBorder(1), originX(0), originY(0), pixelSizeX(1), pixelSizeY(1), allocateStorage(true),
      useMipmaps(1), needsRemake(false), loadingForCache(false), enabled(false), referenced(false), frameCount(0),
      currentFrame(0), cacheMeasure(0), cacheable(false), priorityBoost(0), keepPixels(false), loadFailed(false)
{
    kind = 2;
    envMode = GL_MODULATE;
    SetTypeAndVersion("", 1, 0);
}

ImageMap::~ImageMap()
{
    Destroy();
    if (edgeMask)
        glDeleteTextures(1, &edgeMask);
    // The base deletes the texture name; the buffer was released above.
    image = nullptr;
}

int ImageMap::Save(const boost::filesystem::path&)
{
    return 1;
}

bool ImageMap::hasExtension(const char* extension) const
{
    return GetFilename().extension().string() == extension;
}

unsigned ImageMap::pixelType() const
{
    return colorFormat == 2 ? GL_UNSIGNED_SHORT_5_5_5_1 : GL_UNSIGNED_BYTE;
}

bool ImageMap::isWorldFile(const boost::filesystem::path& file)
{
    const std::string e = lowerExtension(file);
    return e == ".jgw" || e == ".tfw" || e == ".pgw" || e == ".wld";
}

boost::filesystem::path ImageMap::imageFileOf(const boost::filesystem::path& file)
{
    const std::string e = lowerExtension(file);
    const char* replacement = e == ".jgw" ? ".jpg" : e == ".tfw" ? ".tif"
        : e == ".pgw"                                            ? ".png"
                                                                 : nullptr;
    const std::string name = file.string();
    if (e == ".wld") {
        // GIS tools write .wld beside a picture of any format: the first
        // picture of the name that is there (else the TIFF).
        const std::string stem = name.substr(0, name.size() - 4);
        for (const char* extension : {".tif", ".tiff", ".jpg", ".jpeg", ".png"}) {
            const std::string picture = stem + extensionInLettersOf(file, extension);
            boost::system::error_code failed;
            if (boost::filesystem::is_regular_file(picture, failed))
                return boost::filesystem::path(picture);
        }
        return boost::filesystem::path(stem + extensionInLettersOf(file, ".tif"));
    }
    if (!replacement)
        return file;
    return boost::filesystem::path(name.substr(0, name.size() - 4) + extensionInLettersOf(file, replacement));
}

void ImageMap::Init()
{
    Destroy();
    if (GetFilename().empty())
        SetFilename("default.tfw");
    if (Load() != 0) {
        reportWarning("Creating default image");
        CreateDefault();
    }
}

void ImageMap::InitDims()
{
    if (hasExtension(".nc")) {
        stackFile = kyrx::netcdf::File(GetFilename());
        if (!stackFile) {
            reportError("Error opening netcdf file " + GetFilename().string());
            return;
        }
        kyrx::netcdf::Dim rows = stackFile.GetDim("row"), columns = stackFile.GetDim("column");
        if (rows && columns) {
            width = static_cast<int>(columns.Size());
            height = static_cast<int>(rows.Size());
        } else {
            reportError("Error finding row or column dimension in netcdf file " + GetFilename().string() + ".");
        }
        return;
    }
    cacheable = true;
    const boost::filesystem::path file = imageFileOf(GetFilename());
    // The raster probe knows pictures by their first bytes: classic TIFF
    // only, and JPEG files that begin with an APP0, APP1 or APP2 marker. A
    // picture it does not know (a BigTIFF, a JPEG that begins with Adobe's
    // marker as cjpeg -rgb and CMYK writers make it) is measured by the
    // reader that reads its pixels.
    if (file.extension() == ".png" || !Pk_Raster::DetectsKind(file.c_str())) {
        try {
            kyrx::image::Info info = RGBAImage().GetInfo(file);
            width = static_cast<int>(info.width);
            height = static_cast<int>(info.height);
        } catch (const std::exception& e) {
            reportError("Cannot tell the size of " + file.string() + ": " + e.what());
        }
        return;
    }
    raster.GetSize(file.c_str(), width, height, PKR_AUTODETECT);
}

bool ImageMap::readWorldFile()
{
    if (Open(boost::filesystem::path()) != 0)
        return false;
    const WorldFile world = WorldFile::read(GetReadFile());
    Close();
    const std::string fault = world.fault();
    if (!fault.empty()) {
        reportError("World file " + GetFilename().string() + " " + fault + "; the picture is not placed");
        return false;
    }
    pixelSizeX = static_cast<float>(world.pixelSizeX());
    pixelSizeY = static_cast<float>(world.pixelSizeY());
    // The file gives the upper-left pixel's centre; the image is placed by
    // its outer corner, where GDAL puts it.
    originX = world.cornerX();
    originY = world.cornerY();
    rowsNorthward = pixelSizeY > 0.0f;
    columnsWestward = pixelSizeX < 0.0f;
    if (world.word.compare(0, 6, "REPEAT") == 0)
        repeatTexture = noBorder = 1;
    referenced = true;
    return true;
}

void ImageMap::givePlacement(const PicturePlacement& place)
{
    givenPlacement = place;
}

void ImageMap::placeByOwnTags()
{
    PicturePlacement place = givenPlacement;
    if (place.picture.empty() || place.picture != GetFilename())
        PicturePlacement::find(GetFilename(), place);
    if (!place.tagged)
        return;
    // A world file beside the picture places it, as it would when named;
    // one that cannot leaves it to the tags.
    place.takeWorldFile();
    if (place.turns()) {
        reportError("GeoTIFF " + GetFilename().string() +
                    " turns its picture (its placement has rotation terms); it lies as a plain picture");
        return;
    }
    pixelSizeX = static_cast<float>(place.pixelSizeX());
    pixelSizeY = static_cast<float>(place.pixelSizeY());
    originX = place.cornerX();
    originY = place.cornerY();
    rowsNorthward = pixelSizeY > 0.0f;
    columnsWestward = pixelSizeX < 0.0f;
}

bool ImageMap::readImageFile(const boost::filesystem::path& file, bool layOut)
{
    if (chatty())
        report(Severity::Info, "Loading " + file.string());
    if (!rgbaImage && !rgba5551Image) {
        try {
            // The header tells whether the picture can become a texture at
            // all, before anything of its size is allocated.
            const kyrx::image::Info info = RGBAImage().GetInfo(file);
            const std::string refusal = pictureRefusal(info.width, info.height);
            if (!refusal.empty())
                throw kyrx::Exception(refusal);
            // Its pixels and their texture.
            pictureShare.Release();
            pictureShare = kyrx::Budget::Take(2 * std::uint64_t(bytesPerPixel()) * info.width * info.height,
                                              "the picture " + file.filename().string() + " of " +
                                                  std::to_string(info.width) + " x " + std::to_string(info.height) +
                                                  " pixels");
            if (colorFormat == 2) {
                boost::shared_ptr<RGBA5551Image> held(new RGBA5551Image);
                held->Load(file);
                rgba5551Image = held;
            } else {
                // A picture the cache takes in is built only when drawn, and
                // the cache counts a texture as held: it gets no storage yet.
                // A chain that the picture covers whole is filled as the
                // picture comes, where its reader tells its lines (JPEG).
                if (layOut && useMipmaps && !loadingForCache && haveContext()) {
                    const bool toldLines = kyrx::image::filetype(file) == "jpeg";
                    std::unique_ptr<ChainFill> fill;
                    chainFilled = false;
                    rgbaImage.reset(new RGBAImage(decodeBeside(
                        file,
                        [this, &fill, toldLines](int w, int h, DecodedLines& lines) {
                            int size[2] = {0, 0};
                            if (toldLines)
                                textureSizeOf(w, h, internalFormat, pixelType(), size[0], size[1]);
                            if (toldLines && size[0] == w && size[1] == h) {
                                try {
                                    fill.reset(new ChainFill(w, h, lines));
                                } catch (const std::bad_alloc&) {
                                    // The build fills it from the whole picture.
                                } catch (const std::system_error&) {
                                }
                            }
                            const bool laidOut = layOutStorage(w, h, size);
                            if (!laidOut || size[0] != w || size[1] != h)
                                fill.reset();
                            return laidOut;
                        },
                        [this] {
                            glDeleteTextures(1, &textureName);
                            textureName = 0;
                        },
                        [this, &fill](DecodedLines&) {
                            if (fill)
                                fill->upload(textureName);
                        })));
                    chainFilled = fill && fill->complete();
                } else
                    rgbaImage.reset(new RGBAImage(RGBAPicture::load(file)));
            }
        } catch (const std::exception& e) {
            reportError("Error loading image " + file.string() + ": " + e.what());
            return false;
        }
        if (rgbaImage) {
            width = static_cast<int>(rgbaImage->GetRaster().GetColumns());
            height = static_cast<int>(rgbaImage->GetRaster().GetRows());
            image = static_cast<unsigned char*>(rgbaImage->GetRaster().raw());
        } else {
            width = static_cast<int>(rgba5551Image->GetRaster().GetColumns());
            height = static_cast<int>(rgba5551Image->GetRaster().GetRows());
            image = static_cast<unsigned char*>(rgba5551Image->GetRaster().raw());
        }
    }
    if (chatty())
        ReportLine(Severity::Info) << width << "x" << height;
    return true;
}

bool ImageMap::allocateImage()
{
    deleteImage();
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel();
    if (width <= 0 || height <= 0 || bytes > Pk_Raster::maxImageBytes()) {
        reportError("An image of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels does not fit in memory");
        return false;
    }
    try {
        // The pixels and their texture.
        pictureShare.Release();
        pictureShare = kyrx::Budget::Take(2 * std::uint64_t(bytes), "an image of " + std::to_string(width) + " x " +
                                                                       std::to_string(height) + " pixels");
        ownPixels.assign(bytes, 0);
    } catch (const kyrx::BudgetRefusal& refusal) {
        reportError(refusal.what());
        return false;
    } catch (const std::bad_alloc&) {
        reportError("Out of memory allocating space for image texture!");
        return false;
    }
    image = ownPixels.data();
    return true;
}

bool ImageMap::contextToAsk()
{
    return haveContext() || TextureScene::installed().mainWindowContext();
}

int ImageMap::largestTextureSide(unsigned internalFormat, unsigned pixelType)
{
    if (!contextToAsk() || !textureFits(1, 1, internalFormat, pixelType))
        return 0;
    // The longest row of one texel's height that OpenGL takes: doubled
    // while it fits, then narrowed down between the last that fitted and
    // the first that did not.
    const std::int64_t cap = std::int64_t(1) << 30;
    std::int64_t fits = 1;
    while (fits < cap && textureFits(static_cast<int>(fits * 2), 1, internalFormat, pixelType))
        fits *= 2;
    if (fits >= cap)
        return static_cast<int>(cap);
    std::int64_t refused = fits * 2;
    while (refused - fits > 1) {
        const std::int64_t middle = (fits + refused) / 2;
        if (textureFits(static_cast<int>(middle), 1, internalFormat, pixelType))
            fits = middle;
        else
            refused = middle;
    }
    return static_cast<int>(fits);
}

std::string ImageMap::textureMemoryRefusal(std::uint64_t width, std::uint64_t height, unsigned bytesPerPixel)
{
    const std::uint64_t limit = kyrx::image::PictureSizeLimit::Get();
    const double bytes = 2.0 * static_cast<double>(width) * static_cast<double>(height) * bytesPerPixel;
    if (bytes <= static_cast<double>(limit))
        return std::string();
    return "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels takes " +
        std::to_string(static_cast<std::uint64_t>(bytes)) + " bytes as a texture, more than the limit of " +
        std::to_string(limit) + " bytes for a picture";
}

std::string ImageMap::pictureRefusal(std::uint64_t pictureWidth, std::uint64_t pictureHeight) const
{
    // A side is asked as the texture's size is, through textureFits; the
    // longest side a texture can have is looked for only when the
    // picture's is refused.
    const std::uint64_t longest = std::max(pictureWidth, pictureHeight);
    const unsigned type = pixelType();
    if (contextToAsk() &&
        (longest > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
         !textureFits(static_cast<int>(longest), 1, internalFormat, type))) {
        const int side = largestTextureSide(internalFormat, type);
        if (side > 0 && longest > static_cast<std::uint64_t>(side))
            return "a picture of " + std::to_string(pictureWidth) + " x " + std::to_string(pictureHeight) +
                " pixels is larger than a texture can be here (" + std::to_string(side) + " pixels a side)";
    }
    return textureMemoryRefusal(pictureWidth, pictureHeight, static_cast<unsigned>(bytesPerPixel()));
}

void ImageMap::readFrame(int f)
{
    imagesVar.SetCur(f, 0, 0, 0);
    imagesVar.Get(reinterpret_cast<signed char*>(image), 1, height, width, 4);
}

int ImageMap::Load()
{
    Cache* cache = TextureScene::installed().imageCache();
    if (cacheable && !loadingForCache && cache) {
        cache->requestLoad(this, 1.0f, 1.0f);
        return 0;
    }
    const bool stack = hasExtension(".nc");
    if (stack) {
        if (!stackFile)
            InitDims();
        if (!stackFile)
            return 1;
        try {
            imagesVar = stackFile.GetVar("images");
            // The variable must hold frames of the size the dimensions give.
            if (!imagesVar || imagesVar.NumDims() != 4 || imagesVar.GetDim(1).Size() != height ||
                imagesVar.GetDim(2).Size() != width || imagesVar.GetDim(3).Size() != 4 ||
                imagesVar.GetDim(0).Size() < 1)
                throw kyrx::Exception("the variable images is missing or not of frames x row x column x 4");
            const std::string refusal = pictureRefusal(static_cast<std::uint64_t>(std::max(width, 0)),
                                                       static_cast<std::uint64_t>(std::max(height, 0)));
            if (!refusal.empty())
                throw kyrx::Exception(refusal);
            if (allocateImage()) {
                try {
                    readFrame(0);
                    currentFrame = 0;
                } catch (const std::exception& e) {
                    reportError(std::string("Error reading the first frame: ") + e.what());
                    deleteImage();
                }
            }
            frameTimes.clear();
            if (kyrx::netcdf::Dim time = stackFile.GetDim("time")) {
                const long n = time.Size();
                if (n > imagesVar.GetDim(0).Size())
                    throw kyrx::Exception("more times than frames");
                try {
                    frameTimes.assign(static_cast<std::size_t>(n), 0.0);
                    kyrx::netcdf::Var times = stackFile.GetVar("time");
                    times.SetCur(0);
                    times.Get(frameTimes.data(), n);
                    // Times packed as netCDF writers pack them unpack; a
                    // frame whose time is a fill leaves the stack without
                    // times, a still picture of its first frame.
                    const std::size_t empty = kyrx::netcdf::TimeUnits::Convert(times, frameTimes);
                    if (empty < frameTimes.size()) {
                        reportError("Image stack " + GetFilename().string() + ": frame " + std::to_string(empty) +
                                    " has no time; the stack shows its first frame");
                        frameTimes.clear();
                    }
                } catch (const std::exception& e) {
                    reportError("Image stack " + GetFilename().string() + ": the frame times cannot be read (" +
                                e.what() + "); the stack shows its first frame");
                    frameTimes.clear();
                }
                frameCount = static_cast<int>(frameTimes.size());
                if (!frameTimes.empty()) {
                    // The scene's time span takes in the stack's.
                    TextureScene::installed().takeInTimes(frameTimes.front(), frameTimes.back());
                    useMipmaps = 0;
                    keepPixels = true;
                }
            }
        } catch (const std::exception& e) {
            reportError("Error loading image stack " + GetFilename().string() + ": " + e.what());
            deleteImage();
            frameTimes.clear();
            frameCount = 0;
            return 1;
        }
    }
    if (isWorldFile(GetFilename())) {
        if (!readWorldFile())
            return 1;
    } else if (!referenced) {
        originX = originY = 0.0;
        pixelSizeX = pixelSizeY = 1.0f;
        rowsNorthward = columnsWestward = false;
        placeByOwnTags();
    }
    if (!stack && !readImageFile(imageFileOf(GetFilename()), true))
        deleteImage();
    extentX = width * std::fabs(pixelSizeX);
    extentY = height * std::fabs(pixelSizeY);
    repeatX = textureWidth < width ? extentX : extentX * textureWidth / width;
    repeatY = textureHeight < height ? extentY : extentY * textureHeight / height;
    if (pixelSizeY < 0) {
        originY -= extentY;
        pixelSizeY = -pixelSizeY;
    }
    if (pixelSizeX < 0) {
        originX -= extentX;
        pixelSizeX = -pixelSizeX;
    }
    if (!image) {
        reportError("Error loading image");
        raster.Destroy();
        return 1;
    }
    loaded = 1;
    return 0;
}

void ImageMap::SetRef(double x, double y, float dx, float dy)
{
    originX = x;
    originY = y;
    pixelSizeX = dx;
    pixelSizeY = dy;
    extentX = std::fabs(dx) * width;
    extentY = std::fabs(dy) * height;
    referenced = true;
    rowsNorthward = columnsWestward = false;
}

// ------------------------------------------------------------ the cache's side

float ImageMap::load(float, float, int)
{
    if (!cacheable)
        return -1.0f;
    if (loadFailed)
        return -1.0f;
    if (!loaded) {
        loadingForCache = true;
        int result = 1;
        try {
            result = Load();
        } catch (const std::exception& e) {
            reportError("Error loading image " + GetFilename().string() + ": " + e.what());
        }
        loadingForCache = false;
        TextureScene::installed().objectChanged();
        if (result != 0) {
            loadFailed = true;
            return -1.0f;
        }
    }
    return 1.0f;
}

float ImageMap::unload(float, int)
{
    if (!cacheable)
        return -1.0f;
    if (!built)
        return 0.0f;
    if (image && !GetFilename().empty())
        deleteImage();
    report(Severity::Info, "Unloading " + GetFilename().string());
    loaded = 0;
    built = 0;
    needsRemake = true;
    allocateStorage = true;
    if (textureName && haveContext())
        glDeleteTextures(1, &textureName);
    textureName = 0;
    if (edgeMask && haveContext())
        glDeleteTextures(1, &edgeMask);
    edgeMask = 0;
    chainFilled = false;
    return 0.0f;
}

float ImageMap::getFullSize()
{
    return static_cast<float>(width) * height * bytesPerPixel();
}

float ImageMap::getCurrentSize()
{
    if (!image && !textureName)
        return 0.0f;
    float size = 0;
    if (image)
        size += getFullSize();
    if (textureName)
        size += getFullSize();
    return size;
}

double* ImageMap::getMeasures(int)
{
    return cacheable ? &cacheMeasure : nullptr;
}

void ImageMap::useCacheMeasure()
{
    if (cacheable)
        cacheMeasure = -systemSeconds() - priorityBoost;
}

// ------------------------------------------------------------ building

bool ImageMap::imageIsReady(bool)
{
    if (image || built)
        return true;
    Cache* cache = TextureScene::installed().imageCache();
    if (cacheable && cache && !loadFailed) {
        cache->requestLoad(this, 1.0f, 1.0f);
        useCacheMeasure();
    }
    return false;
}

void ImageMap::deleteImage()
{
    if (rgbaImage)
        rgbaImage.reset();
    else if (rgba5551Image)
        rgba5551Image.reset();
    std::vector<unsigned char>().swap(ownPixels);
    image = nullptr;
}

void ImageMap::Build()
{
    if (chatty())
        report(Severity::Info, "Build");
    textureSizeOf(width, height, internalFormat, pixelType(), textureWidth, textureHeight);
    if (chatty())
        ReportLine(Severity::Info) << "Texture size:" << textureWidth << "x" << textureHeight;
    // The repeats cover the whole texture once its size is known; a
    // repeating picture fills its texture.
    if (width > 0 && height > 0) {
        repeatX = textureWidth < width || repeatTexture ? extentX : extentX * textureWidth / width;
        repeatY = textureHeight < height || repeatTexture ? extentY : extentY * textureHeight / height;
    }
    if (!textureName)
        glGenTextures(1, &textureName);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    // A chain filled while the picture was decoded is the one the build
    // would make: the picture covers its every level.
    if (chainFilled && useMipmaps && image && colorFormat != 2 && textureWidth == width && textureHeight == height)
        sScale = tScale = 1.0f;
    else
        upload();
    chainFilled = false;
    if (image) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, useMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        const GLint wrap = repeatTexture ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    } else {
        reportError("Null Image!");
    }
    built = 1;
    needsRemake = false;
    if (!keepPixels)
        deleteImage();
    if (chatty())
        report(Severity::Info, "Done Build");
}

void ImageMap::upload()
{
    std::vector<unsigned char> scaled;
    unsigned char* const own = image;
    const int ownWidth = width, ownHeight = height;
    if (repeatTexture && image && (width != textureWidth || height != textureHeight)) {
        try {
            scaled.resize(static_cast<std::size_t>(textureWidth) * textureHeight * bytesPerPixel());
        } catch (const std::bad_alloc&) {
            reportError("Out of memory allocating space for image texture!");
            return;
        }
        scalePicture(image, width, height, scaled.data(), textureWidth, textureHeight, colorFormat == 2);
        image = scaled.data();
        width = textureWidth;
        height = textureHeight;
    }
    if (useMipmaps)
        makemipmap();
    else
        maketexture();
    // The picture's own size and pixels again, unless the upload let the
    // pixels go.
    if (!scaled.empty()) {
        if (image == scaled.data())
            image = own;
        width = ownWidth;
        height = ownHeight;
    }
}

void ImageMap::maketexture()
{
    if (!image)
        return;
    if (allocateStorage) {
        sScale = width < textureWidth ? static_cast<float>(width) / textureWidth : 1.0f;
        tScale = height < textureHeight ? static_cast<float>(height) / textureHeight : 1.0f;
    }
    // A picture larger than its texture is reduced to it, as the first
    // level of a mipmap chain is; the picture lies in the lower-left
    // corner, padded beside it.
    const int pw = std::min(width, textureWidth), ph = std::min(height, textureHeight);
    std::vector<unsigned char> reduced, padded;
    const unsigned char* pixels = image;
    if (pw != width || ph != height) {
        reduced.resize(static_cast<std::size_t>(pw) * ph * bytesPerPixel());
        scalePicture(image, width, height, reduced.data(), pw, ph, colorFormat == 2);
        pixels = reduced.data();
    }
    // Once the texture is laid out, a new picture of the same size changes
    // only its own texels and the two beside it that filtering reads; the
    // texels past them stay transparent.
    const int w = allocateStorage ? textureWidth : std::min(pw + 2, textureWidth);
    const int h = allocateStorage ? textureHeight : std::min(ph + 2, textureHeight);
    if (pw != w || ph != h) {
        padded = paddedLevel(pixels, pw, ph, w, h, colorFormat == 2);
        pixels = padded.data();
    }
    if (allocateStorage) {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), textureWidth, textureHeight, 0, GL_RGBA,
                     pixelType(), pixels);
        allocateStorage = false;
        return;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, pixelType(), pixels);
}

void ImageMap::makemipmap()
{
    if (!image)
        return;
    sScale = width < textureWidth ? static_cast<float>(width) / textureWidth : 1.0f;
    tScale = height < textureHeight ? static_cast<float>(height) / textureHeight : 1.0f;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Said before the first level, so that the implementation lays out the
    // whole chain at once rather than copying it at the first draw.
    int maxLevel = 0;
    for (int n = std::max(textureWidth, textureHeight); n > 1; n /= 2)
        ++maxLevel;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Every level holds the picture in the same lower-left part, padded
    // beside it. Levels go down to 1 x 1, each at its own size, so that the
    // chain is complete.
    const bool packed = colorFormat == 2;
    auto uploadLevel = [&](int index, const MipLevel& level, const unsigned char* pixels) {
        std::vector<unsigned char> padded;
        if (level.pictureWidth != level.width || level.pictureHeight != level.height) {
            padded = paddedLevel(pixels, level.pictureWidth, level.pictureHeight, level.width, level.height, false);
            pixels = padded.data();
        }
        glTexImage2D(GL_TEXTURE_2D, index, static_cast<GLint>(internalFormat), level.width, level.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels);
    };
    try {
        std::vector<MipLevel> levels = mipLevels(textureWidth, textureHeight, sScale, tScale);
        // The levels are of RGBA bytes: 16-bit pixels are widened first.
        std::vector<unsigned char> wide;
        if (packed)
            wide = unpacked5551(image, width, height);
        const unsigned char* const picture = packed ? wide.data() : image;
        // The smaller levels are reduced on a thread of their own while the
        // first goes to OpenGL, which takes longer than reducing them all.
        reduceLevels(levels, 0, 1, picture, width, height);
        std::future<void> reduced;
        if (levels.size() > 1 && static_cast<long>(width) * height <= smallPicturePixels) {
            reduceLevels(levels, 1, levels.size(), picture, width, height);
        } else if (levels.size() > 1) {
            try {
                reduced = std::async(std::launch::async, reduceLevels, std::ref(levels), 1, levels.size(), picture,
                                     width, height);
            } catch (const std::system_error&) {
                reduceLevels(levels, 1, levels.size(), picture, width, height);
            }
        }
        uploadLevel(0, levels[0], levels[0].pixels ? levels[0].pixels.get() : picture);
        if (reduced.valid())
            reduced.get();
        for (std::size_t i = 1; i < levels.size(); ++i)
            uploadLevel(static_cast<int>(i), levels[i], levels[i].pixels.get());
    } catch (const std::bad_alloc&) {
        reportError("Out of memory allocating space for image texture!");
        deleteImage();
    }
}

bool ImageMap::layOutStorage(int pictureWidth, int pictureHeight, int* laidOut)
{
    if (!useMipmaps || !haveContext())
        return false;
    // With a pixel buffer bound, a null pointer would be an offset into it.
    GLint unpackBuffer = 0, bound = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    if (unpackBuffer != 0)
        return false;
    int w = 0, h = 0;
    textureSizeOf(pictureWidth, pictureHeight, internalFormat, pixelType(), w, h);
    if (laidOut) {
        laidOut[0] = w;
        laidOut[1] = h;
    }
    const std::vector<MipLevel> levels = mipLevels(w, h, 1.0f, 1.0f);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (!textureName)
        glGenTextures(1, &textureName);
    glBindTexture(GL_TEXTURE_2D, textureName);
    // The chain as the build gives it, so that its levels go into this
    // storage instead of a new one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()) - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    for (std::size_t i = 0; i < levels.size(); ++i)
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(internalFormat), levels[i].width,
                     levels[i].height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return true;
}

void ImageMap::checkMake()
{
    if (needsRemake)
        upload();
    needsRemake = false;
}

void ImageMap::Bind()
{
    if (!textureName)
        glGenTextures(1, &textureName);
    glBindTexture(GL_TEXTURE_2D, textureName);
}

bool ImageMap::Enable(const double* position)
{
    if (!imageIsReady(true))
        return false;
    DrawStateScope& state = applying();
    seeThrough(state);
    state.enable(GL_TEXTURE_2D);
    state.keepTexture(GL_TEXTURE_2D);
    Bind();
    state.enable(GL_TEXTURE_GEN_S);
    state.enable(GL_TEXTURE_GEN_T);
    checkMake();
    if (!built)
        Build();
    const GLdouble s[4] = {1.0 / repeatX, 0, 0, 0}, t[4] = {0, 1.0 / repeatY, 0, 0};
    state.textureGen(GL_S, GL_OBJECT_LINEAR, s);
    state.textureGen(GL_T, GL_OBJECT_LINEAR, t);
    state.textureEnvMode(static_cast<GLint>(envMode));
    const double x = position ? position[0] : 0, y = position ? position[1] : 0;
    state.pushTextureMatrix([&] {
        glLoadIdentity();
        // The picture's rows lie bottom row first from the south edge; a
        // world file whose rows run northward, or whose columns run
        // westward, lays them the other way across the picture's own extent.
        if (rowsNorthward) {
            glTranslated(0, extentY / repeatY, 0);
            glScaled(1, -1, 1);
        }
        if (columnsWestward) {
            glTranslated(extentX / repeatX, 0, 0);
            glScaled(-1, 1, 1);
        }
        glTranslated((x - originX) / repeatX, (y - originY) / repeatY, 0);
    });
    if (!repeatTexture)
        maskOutsidePicture(x, y);
    enabled = true;
    return true;
}

void ImageMap::maskOutsidePicture(double x, double y)
{
    if (!GLEW_VERSION_1_3 || !(extentX > 0) || !(extentY > 0))
        return;
    DrawStateScope& state = applying();
    state.activeTexture(maskUnit);
    if (!edgeMask) {
        // Three by three texels, opaque only in the middle.
        unsigned char texels[9][4];
        for (int i = 0; i < 9; ++i) {
            texels[i][0] = texels[i][1] = texels[i][2] = 255;
            texels[i][3] = i == 4 ? 255 : 0;
        }
        glGenTextures(1, &edgeMask);
        state.bindTexture(GL_TEXTURE_2D, edgeMask);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 3, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
        state.bindTexture(GL_TEXTURE_2D, edgeMask);
    }
    state.enable(GL_TEXTURE_2D);
    // The picture's extent is the middle texel, a third of the mask. As
    // for the picture, the place of the object is a translation of the
    // texture matrix, so that a glyph's offset moves the mask along.
    const GLdouble s[4] = {1.0 / (3 * extentX), 0, 0, 0};
    const GLdouble t[4] = {0, 1.0 / (3 * extentY), 0, 0};
    state.textureGen(GL_S, GL_OBJECT_LINEAR, s);
    state.textureGen(GL_T, GL_OBJECT_LINEAR, t);
    state.enable(GL_TEXTURE_GEN_S);
    state.enable(GL_TEXTURE_GEN_T);
    // The colour as the picture makes it; its alpha times the mask's.
    state.textureEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    state.textureEnv(GL_COMBINE_RGB, GL_REPLACE);
    state.textureEnv(GL_SOURCE0_RGB, GL_PREVIOUS);
    state.textureEnv(GL_OPERAND0_RGB, GL_SRC_COLOR);
    state.textureEnv(GL_COMBINE_ALPHA, GL_MODULATE);
    state.textureEnv(GL_SOURCE0_ALPHA, GL_PREVIOUS);
    state.textureEnv(GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    state.textureEnv(GL_SOURCE1_ALPHA, GL_TEXTURE);
    state.textureEnv(GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    state.pushTextureMatrix([&] {
        glLoadIdentity();
        glTranslated(((x - originX) / extentX + 1) / 3, ((y - originY) / extentY + 1) / 3, 0);
    });
    state.activeTexture(pictureUnit);
    masked = true;
}

bool ImageMap::EnableOverGround(const double* position, TextureMap* ground)
{
    if (!Enable(position))
        return false;
    if (masked && ground && ground->Type() != Type())
        showGround(position, *ground);
    return true;
}

void ImageMap::showGround(const double* position, TextureMap& ground)
{
    // The choice reads the ground's unit from the mask's (a crossbar of
    // texture units), and both colours are lit as their own kinds light
    // them: the fragment's colour times the texture's.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (!(GLEW_VERSION_1_4 || GLEW_ARB_texture_env_crossbar) || units < 3 || envMode != GL_MODULATE ||
        ground.getEnvMode() != GL_MODULATE)
        return;
    DrawStateScope& state = applying();
    // The ground may set the current colour of its own; the picture's
    // surface keeps the one it was given.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    state.activeTexture(groundUnit);
    // Enabled within this texture's guard, the ground is disabled before
    // it ends (unmask).
    const bool on = ground.Enable(position);
    glColor4fv(colour);
    if (!on) {
        ground.Disable();
        state.activeTexture(pictureUnit);
        return;
    }
    groundShown = &ground;
    // The picture's unit gives its texel as it is; the mask's takes that
    // inside the extent and the ground's texel outside; the ground's unit
    // multiplies what was taken by the fragment's colour. (Changed through
    // this texture's guard while the ground's is open, they come back as
    // the ground's guard ends.)
    combine(state, GL_MODULATE, {{GL_PREVIOUS, GL_SRC_COLOR}, {GL_PRIMARY_COLOR, GL_SRC_COLOR}});
    state.activeTexture(maskUnit);
    combine(state, GL_INTERPOLATE, {{GL_PREVIOUS, GL_SRC_COLOR}, {groundUnit, GL_SRC_COLOR}, {GL_TEXTURE, GL_SRC_ALPHA}});
    state.activeTexture(pictureUnit);
    state.textureEnvMode(GL_REPLACE);
}

void ImageMap::beginTextureOffset(float x, float y, float z, float scale)
{
    TextureMap::beginTextureOffset(x, y, z, scale);
    DrawStateScope& state = offsetting();
    if (masked) {
        state.activeTexture(maskUnit);
        state.pushTextureMatrix([&] {
            glTranslated(x / (3.0 * extentX), y / (3.0 * extentY), 0);
            glScalef(scale, scale, scale);
        });
        state.activeTexture(pictureUnit);
    }
    if (groundShown) {
        // The ground's own offset guard opens inside this one and ends
        // before it (endTextureOffset).
        state.activeTexture(groundUnit);
        groundShown->beginTextureOffset(x, y, z, scale);
        state.activeTexture(pictureUnit);
    }
}

void ImageMap::endTextureOffset()
{
    if (groundShown)
        groundShown->endTextureOffset();
    TextureMap::endTextureOffset();
}

void ImageMap::unmask()
{
    if (!masked)
        return;
    if (groundShown) {
        // The ground's guard puts its unit back; the surface keeps its
        // colour.
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        groundShown->Disable();
        glColor4fv(colour);
        groundShown = nullptr;
    }
    masked = false;
}

bool ImageMap::Enable()
{
    if (!imageIsReady(true))
        return false;
    DrawStateScope& state = applying();
    seeThrough(state);
    state.enable(GL_TEXTURE_2D);
    state.disable(GL_TEXTURE_GEN_S);
    state.disable(GL_TEXTURE_GEN_T);
    state.keepTexture(GL_TEXTURE_2D);
    Bind();
    if (!built)
        Build();
    checkMake();
    state.textureEnvMode(static_cast<GLint>(envMode));
    state.pushTextureMatrix([&] {
        glLoadIdentity();
        glScalef(sScale, tScale, 1);
    });
    enabled = true;
    return true;
}

void ImageMap::Disable()
{
    if (!enabled)
        return;
    unmask();
    endApplying();
    useCacheMeasure();
    enabled = false;
}

void ImageMap::Draw(bool textured)
{
    if (!imageIsReady(true))
        return;
    DrawStateScope state(DrawState::current());
    if (textured) {
        float sx = 1, sy = 1;
        if (width > height)
            sy = static_cast<float>(height) / width;
        else if (height > width)
            sx = static_cast<float>(width) / height;
        state.colour(1, 1, 1, 1);
        if (!Enable())
            return;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(sx, 0);
        glTexCoord2f(1, 1);
        glVertex2f(sx, sy);
        glTexCoord2f(0, 1);
        glVertex2f(0, sy);
        glEnd();
        Disable();
        return;
    }
    seeThrough(state);
    if (image)
        glDrawPixels(width, height, GL_RGBA, pixelType(), image);
    useCacheMeasure();
}

void ImageMap::Print() const
{
    ReportLine(Severity::Notice, LineEnd::Open) << "image dimensions: [" << height << ", " << width << "] "
                                                << "texture dimensions: [" << textureHeight << ", " << textureWidth << "] ";
}

void ImageMap::Destroy()
{
    deleteImage();
    raster.Destroy();
    image = nullptr;
    textureWidth = textureHeight = width = height = 0;
    chainFilled = false;
    built = 0;
    loaded = 0;
    if (Cache* cache = TextureScene::installed().imageCache())
        cache->itemUnloaded(this);
}

void ImageMap::CreateDefault()
{
    reportWarning("CreateDefault");
    width = height = 510;
    extentX = extentY = 1000.0f;
    repeatX = repeatY = 1000.0f;
    originX = originY = 0.0;
    if (!allocateImage()) {
        built = 1;
        return;
    }
    std::memset(image, 127, ownPixels.size());
    loaded = 1;
    // Without a current context the first enable builds it.
    if (haveContext() && Enable())
        Disable();
}

// ------------------------------------------------------------ frames and fusion

int ImageMap::findTimeIndex(double time) const
{
    const int n = static_cast<int>(frameTimes.size());
    // A time that is not a number shows the first frame.
    if (n == 0 || !(time > frameTimes[0]))
        return 0;
    if (time >= frameTimes[n - 1])
        return n - 1;
    const double span = frameTimes[n - 1] - frameTimes[0];
    int i = span > 0 ? static_cast<int>((time - frameTimes[0]) / span * (n - 1)) : 0;
    i = std::max(0, std::min(i, n - 1));
    while (i < n - 2 && !(frameTimes[i + 1] > time))
        ++i;
    while (i > 0 && frameTimes[i] > time)
        --i;
    return i;
}

int ImageMap::TextureIdle(double time)
{
    if (frameTimes.empty() || !built)
        return 0;
    const int n = frameCount;
    if (currentFrame < n - 1 && !(frameTimes[currentFrame] > time) && frameTimes[currentFrame + 1] > time)
        return 0;
    const int next = findTimeIndex(time);
    if (next == currentFrame && image)
        return 0;
    try {
        if (!image && !allocateImage())
            return 0;
        readFrame(next);
    } catch (const std::exception& e) {
        // The stack stops where it is; the frame shown stays.
        reportError("Error reading frame " + std::to_string(next) + " of " + GetFilename().string() + ": " +
                    e.what() + "; the stack stops playing");
        frameTimes.clear();
        return 0;
    }
    currentFrame = next;
    needsRemake = true;
    return 1;
}

void ImageMap::Fuse(Tarn* grid, float value)
{
    if (!grid || !gridCovers)
        return;
    // The pixels are written again after the build let them go.
    if (!image && loaded) {
        if (hasExtension(".nc")) {
            if (!allocateImage())
                return;
            try {
                readFrame(currentFrame);
            } catch (const std::exception& e) {
                reportError(std::string("Error reading the frame to fuse: ") + e.what());
                return;
            }
        } else if (!readImageFile(imageFileOf(GetFilename()))) {
            return;
        }
    }
    if (!image || colorFormat == 2)
        return;
    keepPixels = true;
    // 1.0 gives 255 (held at the top), not 0.
    const int alpha = std::max(0, std::min(255, static_cast<int>(value * 256)));
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            if (gridCovers(grid, originX + i * pixelSizeX, originY + j * pixelSizeY, originX + (i + 1) * pixelSizeX,
                           originY + (j + 1) * pixelSizeY))
                image[(static_cast<std::size_t>(j) * width + i) * 4 + 3] = static_cast<unsigned char>(alpha);
    needsRemake = true;
}

// ------------------------------------------------------------ combining

void ImageMap::determineContributions(int k, float s, float& position, float& first, float& second)
{
    position = k * s;
    const float end = (k + 1) * s;
    if (static_cast<int>(position) == static_cast<int>(end)) {
        first = s;
        second = 0;
    } else {
        second = end - static_cast<int>(end);
        first = s - second;
    }
}

void ImageMap::addToPixel(float* sum, unsigned char* pixel, float weight)
{
    if (colorFormat == 2) {
        unsigned short v;
        std::memcpy(&v, pixel, 2);
        sum[0] += weight * (v >> 11);
        sum[1] += weight * ((v >> 6) & 31);
        sum[2] += weight * ((v >> 1) & 31);
        sum[3] += weight * (v & 1);
        return;
    }
    for (int k = 0; k < 4; ++k)
        sum[k] += weight * pixel[k];
}

void ImageMap::copyToPixel(unsigned char* pixel, float* sum)
{
    if (colorFormat == 2) {
        unsigned short v = static_cast<unsigned short>(static_cast<int>(sum[0] + 0.5f) << 11 |
                                                       static_cast<int>(sum[1] + 0.5f) << 6 |
                                                       static_cast<int>(sum[2] + 0.5f) << 1 | (sum[3] >= 0.5f ? 1 : 0));
        std::memcpy(pixel, &v, 2);
        return;
    }
    for (int k = 0; k < 4; ++k)
        pixel[k] = static_cast<unsigned char>(static_cast<int>(sum[k]) & 0xff);
}

void ImageMap::copyToPixel(float* to, float* from)
{
    std::memcpy(to, from, 4 * sizeof(float));
}

void ImageMap::CombineTextures(ImageMap** maps, int columns, int rows, float sx, float sy)
{
    if (!maps || columns <= 0 || rows <= 0)
        return;
    if (sy == 0)
        sy = sx;
    int sumW = 0, sumH = 0;
    for (int q = 0; q < columns; ++q)
        sumW += maps[q]->width;
    for (int r = 0; r < rows; ++r)
        sumH += maps[r * columns]->height;
    width = static_cast<int>(std::ceil(sumW * sx));
    height = static_cast<int>(std::ceil(sumH * sy));
    if (!allocateImage())
        return;
    const int b = bytesPerPixel();
    std::vector<float> current(static_cast<std::size_t>(width) * 4, 0.0f), next(current.size(), 0.0f);
    int Y = 0, T = 0;
    float py = 0, fy1 = 0, fy2 = 0;
    auto writeRow = [&](int row) {
        if (row < 0 || row >= height)
            return;
        for (int x = 0; x < width; ++x)
            copyToPixel(image + (static_cast<std::size_t>(row) * width + x) * b, &current[x * 4]);
    };
    for (int r = rows - 1; r >= 0; --r) {
        const int rowHeight = maps[r * columns]->height;
        for (int j = 0; j < rowHeight; ++j) {
            determineContributions(Y, sy, py, fy1, fy2);
            int X = 0;
            for (int q = 0; q < columns; ++q) {
                ImageMap* m = maps[r * columns + q];
                if (!m->image || j >= m->height) {
                    X += m->width;
                    continue;
                }
                for (int i = 0; i < m->width; ++i, ++X) {
                    float px, fx1, fx2;
                    determineContributions(X, sx, px, fx1, fx2);
                    const int d = static_cast<int>(px);
                    if (d >= width)
                        continue;
                    unsigned char* pixel = m->image + (static_cast<std::size_t>(j) * m->width + i) * b;
                    addToPixel(&current[d * 4], pixel, fx1 * fy1);
                    if (fx2 > 0 && d + 1 < width)
                        addToPixel(&current[(d + 1) * 4], pixel, fx2 * fy1);
                    if (fy2 > 0) {
                        addToPixel(&next[d * 4], pixel, fx1 * fy2);
                        if (fx2 > 0 && d + 1 < width)
                            addToPixel(&next[(d + 1) * 4], pixel, fx2 * fy2);
                    }
                }
            }
            if (T < static_cast<int>(py + sy)) {
                writeRow(T);
                current.swap(next);
                std::fill(next.begin(), next.end(), 0.0f);
                T = static_cast<int>(py + sy);
            }
            ++Y;
        }
    }
    // A last row that the rounding left partial gets what it gathered.
    if (T < height)
        writeRow(T);
    loaded = 1;
    cacheable = false;
}
