#ifndef KYRX_ENGINE_TEXTUREMAP_H
#define KYRX_ENGINE_TEXTUREMAP_H

#include "engine/draw/DrawStateScope.h"
#include "utilities/Persistence.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <optional>
#include <string>

class Tarn;
struct Tcl_Interp;

/// The base of every texture a scene object can carry: colour table (kind
/// 0), grid (1), geo-referenced image or image stack (2) and lattice (3).
/// A texture is named and loaded through its Persistence part, built into an
/// OpenGL texture on first use (Enable or EnsureBuilt) and bracketed by
/// Enable and Disable around the geometry that uses it. What an enabling
/// changes of the drawing state goes through a guard of the texture's own,
/// opened on the state of the innermost guard of the drawing (the object's),
/// and Disable puts it all back as the enabling found it; so does
/// endTextureOffset for beginTextureOffset.
class TextureMap : public virtual Persistence {
public:
    enum ColorFormat { RGBA16 = 0,
                       RGBA4 = 1,
                       RGB5_A1 = 2,
                       R3_G3_B2 = 3 };

    TextureMap();
    ~TextureMap() override;

    /// 0 on success; after a failure the caller discards the texture.
    virtual int Load() = 0;
    /// Makes the texture usable whether or not its file exists.
    virtual void Init() = 0;
    /// 0 on success, 1 on failure.
    virtual int Save(const boost::filesystem::path& path) = 0;
    /// Enables drawing with coordinates generated from the vertices of an
    /// object whose origin is at position (x, y, z); true when enabled.
    virtual bool Enable(const double* position) = 0;
    /// As Enable(position), for a surface whose own colours are those of
    /// `ground` (a texture of another kind, enabled as Enable(position)
    /// enables it): where this texture lays no picture of its own, the
    /// surface shows them. Disable undoes both; the ground must last until
    /// then. Kinds that cover the whole surface take no ground.
    virtual bool EnableOverGround(const double* position, TextureMap* ground);
    /// Enables drawing with coordinates the geometry gives itself.
    virtual bool Enable() = 0;
    virtual void EnsureBuilt();
    virtual void Disable() = 0;
    /// (Re)makes the OpenGL texture from the data; needs a current context.
    virtual void Build() = 0;
    /// Releases the data; the texture name stays for the next Build.
    virtual void Destroy() = 0;
    virtual void CreateDefault() = 0;
    virtual void Print() const = 0;
    virtual void Draw(bool textured) = 0;
    virtual void Display(Tcl_Interp* interp, float low, float high, char* name) = 0;
    /// Advances a time-dependent texture; non-zero when the picture changed.
    virtual int TextureIdle(double time);
    virtual void Fuse(Tarn* grid, float value);
    virtual bool IsPlaying();
    virtual void Play();
    virtual void Stop();
    virtual void Pause();
    virtual void Loop(unsigned char on);
    virtual void InitDims() = 0;
    virtual void SetDims(int w, int h);
    virtual float GetTexT(float t);
    /// The value by which the next vertex is coloured.
    virtual void SetHeight(double height);
    /// Makes the pattern follow a glyph drawn at world (x, y, z) with a
    /// uniform scale; pair with endTextureOffset.
    virtual void beginTextureOffset(float x, float y, float z, float scale);

    int Type() const { return kind; }
    /// Destroy, then Load; the result of Load.
    int Reload();
    void setColorFormat(int format);
    virtual void endTextureOffset();
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int isLoaded() const { return loaded; }
    int isBuilt() const { return built; }
    unsigned getTextureName() const { return textureName; }
    int getColorFormat() const { return colorFormat; }
    unsigned getEnvMode() const { return envMode; }
    unsigned getInternalFormat() const { return internalFormat; }
    float getSScale() const { return sScale; }
    float getTScale() const { return tScale; }

    /// Stores the alpha-test reference of every texture and fires
    /// sceneChanged so that every window redraws.
    static void setTransparentBlendThreshold(float threshold);
    static float& transparentBlendThreshold;
    /// How a texture with see-through texels is drawn: those at or below
    /// the threshold not at all, the others blended by their alpha.
    static void seeThrough(DrawStateScope& state);

protected:
    /// The guard of the texture's changes from its enabling to its
    /// disabling, opened by the first call after the last endApplying.
    DrawStateScope& applying();
    /// Puts back what the texture changed through applying().
    void endApplying();
    /// The same for an offset, from beginTextureOffset to endTextureOffset.
    DrawStateScope& offsetting();
    void endOffsetting();

    int kind;
    int built;
    unsigned textureName;
    int loaded;
    unsigned envMode;
    unsigned char* image;
    int textureWidth;
    int textureHeight;
    float extentX;
    float extentY;
    float repeatX;
    float repeatY;
    int width;
    int height;
    float sScale;
    float tScale;
    unsigned internalFormat;
    int colorFormat;

private:
    std::optional<DrawStateScope> applied;
    std::optional<DrawStateScope> offset;
};

/// A new, empty texture of the kind named by the file's extension (compared
/// with its case), or an empty pointer. Reads nothing and stores no name.
boost::shared_ptr<TextureMap> CreateTexture(const boost::filesystem::path& file);

/// A maker that stands in for the class of a texture kind (by kind code);
/// null gives the kind's own class back.
typedef TextureMap* (*TextureMaker)();
void setTextureMaker(int kind, TextureMaker maker);

#endif
