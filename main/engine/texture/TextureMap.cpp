/*
 * Gives the texture kinds their shared state and default behaviour, and picks the class for a file
 * from its extension. CreateTexture only constructs an object, so naming, loading and building it
 * come afterwards. Changes to the drawing state pass through two guards opened on first use, one
 * for an enabling and one for an offset; they are separate, so an offset can end while the texture
 * stays enabled. Playback, height and idle calls do nothing here, which lets a still texture be
 * driven like a moving one.
 */
#include "engine/texture/TextureMap.h"

#include "engine/texture/Clut.h"
#include "engine/texture/Grid.h"
#include "engine/texture/ImageMap.h"
#include "engine/texture/LatTexture.h"
#include "engine/texture/TextureScene.h"
#include "utilities/EngineContext.h"

#include <GL/glew.h>

// Bound to the engine context's own value, so a write through either name shows in the next
// seeThrough. Only the setter below also asks for a redraw.
float& TextureMap::transparentBlendThreshold = engineContext.transparentBlendThreshold;

TextureMap::TextureMap()
    : kind(0), built(0), textureName(0), loaded(0), envMode(GL_DECAL), image(nullptr),
      textureWidth(0), textureHeight(0), extentX(0), extentY(0), repeatX(0), repeatY(0), width(0),
      height(0), sScale(1.0f), tScale(1.0f), internalFormat(GL_RGBA16), colorFormat(0)
{
    setColorFormat(0);
}

TextureMap::~TextureMap()
{
    delete[] image;
    if (textureName) glDeleteTextures(1, &textureName);
}

void TextureMap::EnsureBuilt()
{
    if (!built) Build();
}

bool TextureMap::EnableOverGround(const double* position, TextureMap*) { return Enable(position); }

int TextureMap::TextureIdle(double) { return 0; }
void TextureMap::Fuse(Tarn*, float) {}
bool TextureMap::IsPlaying() { return false; }
void TextureMap::Play() {}
void TextureMap::Stop() {}
void TextureMap::Pause() {}
void TextureMap::Loop(unsigned char) {}

void TextureMap::SetDims(int w, int h)
{
    width = w;
    height = h;
}

float TextureMap::GetTexT(float t) { return t * tScale; }
void TextureMap::SetHeight(double) {}

void TextureMap::beginTextureOffset(float x, float y, float z, float scale)
{
    // OpenGL applies the last call first: coordinates are scaled, then shifted. Dividing by the
    // repeat turns world distance into tiles, so x = 50 with a repeat of 25 shifts by 2. The
    // constructor leaves both repeats at 0, so they must be set before this runs.
    offsetting().pushTextureMatrix([&] {
        glTranslatef(x / repeatX, y / repeatY, z);
        glScalef(scale, scale, scale);
    });
}

void TextureMap::endTextureOffset() { endOffsetting(); }

void TextureMap::seeThrough(DrawStateScope& state)
{
    state.enable(GL_ALPHA_TEST);
    state.alphaFunc(GL_GREATER, transparentBlendThreshold);
    state.enable(GL_BLEND);
    state.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

DrawStateScope& TextureMap::applying()
{
    // Later calls reuse the open guard, so the state to return to is the one before the first
    // change, not one already altered by this texture.
    if (!applied) applied.emplace(DrawState::current());
    return *applied;
}

void TextureMap::endApplying() { applied.reset(); }

DrawStateScope& TextureMap::offsetting()
{
    if (!offset) offset.emplace(DrawState::current());
    return *offset;
}

void TextureMap::endOffsetting() { offset.reset(); }

int TextureMap::Reload()
{
    Destroy();
    return Load();
}

void TextureMap::setColorFormat(int format)
{
    static const unsigned formats[] = {GL_RGBA16, GL_RGBA4, GL_RGB5_A1, GL_R3_G3_B2};
    // The number indexes the table below, so one outside it, such as 7, becomes 0 and selects
    // GL_RGBA16.
    if (format < 0 || format > 3) format = 0;
    colorFormat = format;
    internalFormat = formats[format];
}

void TextureMap::setTransparentBlendThreshold(float threshold)
{
    transparentBlendThreshold = threshold;
    TextureScene::installed().sceneChanged();
}

namespace {

// Makers that stand in for a kind's own class (tests); null: the kind itself.
TextureMaker makers[4] = {nullptr, nullptr, nullptr, nullptr};

TextureMap* makeKind(int kind)
{
    if (makers[kind]) return makers[kind]();
    switch (kind) {
    case 0:
        return new Clut();
    case 1:
        return new Grid();
    case 2:
        return new ImageMap();
    case 3:
        return new LatTexture();
    default:
        return nullptr;
    }
}

} // namespace

void setTextureMaker(int kind, TextureMaker maker)
{
    if (kind >= 0 && kind < 4) makers[kind] = maker;
}

boost::shared_ptr<TextureMap> CreateTexture(const boost::filesystem::path& file)
{
    // The extensions in the order they are tried, with the kind each makes
    // (-1: recognised, but no texture).
    static const struct {
        const char* extension;
        int kind;
    } table[] = {{"clut", 0}, {"grid", 1}, {"lat", 3}, {"tfw", 2}, {"jgw", 2}, {"jpg", 2}, {"jpeg", 2}, {"tif", 2}, {"tiff", 2}, {"mgw", -1}, {"mpg", -1}, {"mp3", -1}, {"nc", 2}, {"png", 2}, {"pgw", 2}, {"wld", 2}, {"", -1}};
    if (file.empty()) return boost::shared_ptr<TextureMap>();
    std::string extension = file.extension().string();
    for (int i = 0; table[i].extension[0]; ++i) {
        // Kinds of -1 must be skipped before makeKind, which uses the kind as an array index.
        // "a.mpg" therefore runs on to the empty end mark and yields an empty pointer, while
        // "a.tfw" makes kind 2.
        if (table[i].kind < 0 || extension != std::string(".") + table[i].extension) continue;
        return boost::shared_ptr<TextureMap>(makeKind(table[i].kind));
    }
    return boost::shared_ptr<TextureMap>();
}
