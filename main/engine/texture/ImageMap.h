#ifndef KYRX_ENGINE_IMAGEMAP_H
#define KYRX_ENGINE_IMAGEMAP_H

#include "engine/texture/Cacheable.h"
#include "engine/texture/TextureMap.h"
#include "utilities/PicturePlacement.h"
#include "utilities/Pk_Raster.h"

#include "kyrx/Budget.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"
#include "kyrx/netcdf/File.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// A geo-referenced image texture (kind 2): a picture with a place and a
/// scale on the scene's horizontal plane, from a world file (.tfw, .jgw,
/// .pgw) beside its image, a plain picture (one unit a pixel, lower-left
/// corner at the origin), or a netCDF image stack (.nc) whose frames follow
/// the scene clock. Texture coordinates follow world x and y. The image is
/// uploaded into a power-of-two texture with the picture in its lower-left
/// corner, with hand-made mipmaps. A probed image (InitDims) leaves its
/// loading and unloading to the scene's image cache.
class ImageMap : public TextureMap, public Cacheable {
public:
    typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGBA8>> RGBAImage;
    typedef kyrx::TypedImage<kyrx::Pixel<kyrx::RGBA5_5_5_1>> RGBA5551Image;

    ImageMap();
    ~ImageMap() override;

    int Load() override;
    void Init() override;
    /// Image textures have no description to save: 1.
    int Save(const boost::filesystem::path& path) override;
    bool Enable(const double* position) override;
    /// Where the picture is laid by world coordinates and does not repeat,
    /// the surface outside its extent shows the ground's colours, lit as
    /// the picture is; inside, the picture as Enable(position) shows it.
    bool EnableOverGround(const double* position, TextureMap* ground) override;
    bool Enable() override;
    void Disable() override;
    void Build() override;
    void Destroy() override;
    void CreateDefault() override;
    void Print() const override;
    void Draw(bool textured) override;
    void Display(Tcl_Interp*, float, float, char*) override {}
    int TextureIdle(double time) override;
    bool IsPlaying() override { return !frameTimes.empty(); }
    void Fuse(Tarn* grid, float value) override;
    void InitDims() override;
    /// The t coordinate of a vertical position from the top (0) to the
    /// bottom (1) of the picture; Enable() scales it onto the picture.
    float GetTexT(float t) override { return 1.0f - t; }

    /// Makes this texture one reduced image of the block of rows x columns
    /// textures (row 0 at the top), reduced by sx and sy (0: sy = sx).
    virtual void CombineTextures(ImageMap** maps, int columns, int rows, float sx, float sy);

    // The cache's side.
    float load(float share, float room, int policy) override;
    float unload(float share, int policy) override;
    float getCurrentSize() override;
    float getFullSize() override;
    double* getMeasures(int policy) override;

    /// Places the image: lower-left corner, pixel sizes (not normalised).
    void SetRef(double x, double y, float dx, float dy);
    void allowCacheing(bool on) { cacheable = on; }
    void boostCachePriority(int p) { priorityBoost = p * 0.0001; }
    void UseMipmaps(bool on) { useMipmaps = on ? 1 : 0; }
    void SetNoBorder() { noBorder = 1; }
    void Bind();
    int findTimeIndex(double time) const;
    /// The texture offset of a glyph, which moves the mask that keeps the
    /// picture inside its extent along with the picture.
    void beginTextureOffset(float x, float y, float z, float scale) override;
    void endTextureOffset() override;

    // What the image knows about itself.
    bool isCacheable() const { return cacheable; }
    bool isReferenced() const { return referenced; }
    bool repeats() const { return repeatTexture != 0; }
    int usesMipmaps() const { return useMipmaps; }
    double getOriginX() const { return originX; }
    double getOriginY() const { return originY; }
    float getPixelSizeX() const { return pixelSizeX; }
    float getPixelSizeY() const { return pixelSizeY; }
    float getExtentX() const { return extentX; }
    float getExtentY() const { return extentY; }
    float getRepeatX() const { return repeatX; }
    float getRepeatY() const { return repeatY; }
    int getTextureWidth() const { return textureWidth; }
    int getTextureHeight() const { return textureHeight; }
    int getFrameCount() const { return frameCount; }
    int getCurrentFrame() const { return currentFrame; }
    const std::vector<double>& getFrameTimes() const { return frameTimes; }
    const unsigned char* getPixels() const { return image; }
    double getCacheMeasure() const { return cacheMeasure; }

    /// Whether the file is a world file by its name: .tfw, .jgw, .pgw or
    /// .wld, in small letters or capitals.
    static bool isWorldFile(const boost::filesystem::path& file);
    /// The image file of a world file: .jgw gives .jpg, .tfw .tif, .pgw
    /// .png, and .wld the first of .tif, .tiff, .jpg, .jpeg and .png of its
    /// name that is there (.tif when none is), in capitals for a world file
    /// named in capitals (SITE.TFW gives SITE.TIF); any other file itself.
    static boost::filesystem::path imageFileOf(const boost::filesystem::path& file);
    /// Gives the texture what PicturePlacement::find found for its file, so
    /// that it does not look again when it loads it.
    void givePlacement(const PicturePlacement& place);

    /// Makes an OpenGL context current to ask what a texture can be: the
    /// current one, else the main window's; false when there is none.
    static bool contextToAsk();
    /// The longest side a texture of the format can have here, asked of
    /// contextToAsk() through textureFits (a row of that many texels);
    /// 0 when there is no context to ask or no texture fits at all.
    static int largestTextureSide(unsigned internalFormat, unsigned pixelType);
    /// Why a picture of width x height pixels cannot be held as a texture:
    /// its pixels in memory, bytesPerPixel each, and the texture made of
    /// them (which the image cache counts as large again) would together
    /// pass the picture size limit. Empty when they fit.
    static std::string textureMemoryRefusal(std::uint64_t width, std::uint64_t height, unsigned bytesPerPixel);

    /// Whether OpenGL accepts a texture of the size (the proxy texture by
    /// default; tests stand in for other implementations' limits).
    static std::function<bool(int width, int height, unsigned internalFormat, unsigned pixelType)> textureFits;
    /// Whether a terrain grid has data in the rectangle (x1, y1)-(x2, y2);
    /// the terrain family installs it, the engine knows no grid.
    static std::function<bool(Tarn* grid, double x1, double y1, double x2, double y2)> gridCovers;

protected:
    bool imageIsReady(bool ask);
    void deleteImage();
    void checkMake();
    /// Uploads the pixels: makemipmap() with mipmaps, else maketexture().
    /// A repeating picture is scaled to fill its texture whole first, so
    /// that its copies meet.
    void upload();
    void makemipmap();
    void maketexture();
    /// Lays out the texture's whole mipmap chain for a picture of the size
    /// (nothing without a current context or mipmaps), so that the build
    /// only fills it; answers whether it did, and tells `laidOut` (if set)
    /// the width and height of its first level.
    bool layOutStorage(int pictureWidth, int pictureHeight, int* laidOut = nullptr);
    /// Lets nothing of the picture show outside its extent, where the
    /// clamped texture would repeat its edges: a mask on the second texture
    /// unit, following world x and y as the picture does for an object at
    /// (x, y), takes the alpha of every fragment outside the extent to 0,
    /// which the alpha test drops. unmask() undoes it.
    void maskOutsidePicture(double x, double y);
    void unmask();
    /// With the mask on, enables the ground on the third texture unit and
    /// lets the mask choose between the picture and the ground; changes
    /// nothing where the texture units cannot do that here.
    void showGround(const double* position, TextureMap& ground);
    /// Reads the six numbers (and REPEAT) of the world file; false on a
    /// failure.
    bool readWorldFile();
    /// Places a GeoTIFF named by itself: by a world file beside it when
    /// there is one that places it, else by the picture's own tags; a
    /// picture that has no placement of its own is left as it is.
    void placeByOwnTags();
    /// The pixels of the image file, into rgbaImage or rgba5551Image; with
    /// `layOut`, the texture's storage is laid out while they are decoded.
    bool readImageFile(const boost::filesystem::path& file, bool layOut = false);
    /// Reads frame f of the stack into the pixel buffer.
    void readFrame(int f);
    /// A pixel buffer that the image owns itself, of width x height pixels.
    bool allocateImage();
    /// Why a picture of width x height pixels cannot become this texture,
    /// told before it is decoded: a side longer than a texture can have
    /// here, or more memory than textureMemoryRefusal() allows for its
    /// pixels. Empty when it can.
    std::string pictureRefusal(std::uint64_t pictureWidth, std::uint64_t pictureHeight) const;
    void useCacheMeasure();
    bool hasExtension(const char* extension) const;
    unsigned pixelType() const;
    int bytesPerPixel() const { return colorFormat == 2 ? 2 : 4; }
    void determineContributions(int index, float scale, float& position, float& first, float& second);
    void addToPixel(float* sum, unsigned char* pixel, float weight);
    void copyToPixel(unsigned char* pixel, float* sum);
    void copyToPixel(float* to, float* from);

    int repeatTexture;
    int noBorder;
    Pk_Raster raster;
    boost::shared_ptr<RGBAImage> rgbaImage;
    boost::shared_ptr<RGBA5551Image> rgba5551Image;
    /// The lower-left corner of the picture, in scene coordinates.
    double originX;
    double originY;
    float pixelSizeX;
    float pixelSizeY;
    bool allocateStorage;
    int useMipmaps;
    bool needsRemake;
    bool loadingForCache;
    bool enabled;
    bool referenced;
    /// The world file's rows run northward (a positive y size) or its
    /// columns westward (a negative x size): the picture's first row lies
    /// at the south, or its first column at the east.
    bool rowsNorthward = false;
    bool columnsWestward = false;
    kyrx::netcdf::File stackFile;
    kyrx::netcdf::Var imagesVar;
    std::vector<double> frameTimes;
    int frameCount;
    int currentFrame;
    double cacheMeasure;
    bool cacheable;
    double priorityBoost;
    /// The pixel buffer stays after a build (fused images and stacks that
    /// write into it later).
    bool keepPixels;
    /// A failed load, remembered so that the cache does not read the file
    /// again every cycle.
    bool loadFailed;
    /// The laid-out chain was filled while the picture was decoded: the
    /// next build only sets its parameters.
    bool chainFilled = false;
    /// The pixel buffer when the image owns it (stacks, defaults, combined).
    std::vector<unsigned char> ownPixels;
    /// What the picture read and its texture hold of the budgets of loaded
    /// data.
    kyrx::Budget::Share pictureShare;
    /// The own placement given by givePlacement (for the file it names).
    PicturePlacement givenPlacement;
    /// The texture of maskOutsidePicture(), made at its first use; whether
    /// the mask is on.
    unsigned edgeMask = 0;
    bool masked = false;
    /// The texture shown outside the picture while it is enabled, or null.
    TextureMap* groundShown = nullptr;
};

#endif
