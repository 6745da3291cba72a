#ifndef KYRX_OBJECTS_ANNOTATIONS_CHART_H
#define KYRX_OBJECTS_ANNOTATIONS_CHART_H

#include "engine/model/Object.h"
#include "utilities/RGBAPicture.h"

#include "kyrx/Budget.h"
#include "kyrx/glo/Texture.h"

#include <cstdint>
#include <string>

/// A geo-referenced picture (a scanned chart, a map, an aerial image)
/// shown as a flat textured rectangle in the horizontal plane, placed by
/// the world file beside it. Made only from a scene element of type
/// "Chart" with the attributes "imagefile" and "worldfile". Fused with a
/// terrain grid, the pixels over the grid's data become clear, so that the
/// chart fills in only where there is no terrain.
///
/// The world file's x0 and y0 are the centre of the upper-left pixel (as
/// GDAL reads them): the chart's position is that pixel's outer corner.
class Chart : public Object {
public:
    Chart();
    ~Chart() override;
    /// No file of its own: its picture comes from the files its scene element
    /// names; a save of the object is refused rather than writing a file that
    /// brings no picture back.
    bool writesOwnFormat() const override { return false; }

    /// Registers the type "Chart" (no extension), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Reads the world file and the picture; a chart that cannot use them
    /// reports why, destroys itself and answers null.
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    /// A chart that read no files cannot be written: its element would
    /// read back as nothing.
    std::string SaveXMLrefusal() const override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    /// Clears the pixels over a terrain grid's data.
    void Fuse(Object* other) override;

    /// The larger of the two pixel sizes, with their signs.
    double getResolution() const { return pixelSizeX > pixelSizeY ? pixelSizeX : pixelSizeY; }
    unsigned getRows() const { return rows; }
    unsigned getColumns() const { return columns; }
    double getPixelSizeX() const { return pixelSizeX; }
    double getPixelSizeY() const { return pixelSizeY; }
    /// The picture, row 0 at the bottom (null before a load).
    const RGBAPicture::Raster* getRaster() const { return raster.get(); }


private:
    bool readWorldFile(const boost::filesystem::path& path);
    /// Places the chart by the picture's GeoTIFF tags; false for a picture
    /// that is no TIFF or has no placement of its own.
    bool placeByTags(const boost::filesystem::path& path);
    /// Reads the picture, unless its header shows that it cannot become
    /// the chart's texture: a picture beyond the picture size limit fails
    /// the read, one larger than a texture can be here leaves the chart
    /// placed, sized and without pixels.
    bool readPicture(const boost::filesystem::path& path);
    /// Whether OpenGL takes a texture of the picture's size (asked of the
    /// current context); when it does not, says so once and remembers it.
    bool fitsInATexture(std::uint64_t width, std::uint64_t height);

    kyrx::glo::Texture texture;
    RGBAPicture::Raster::Ptr raster;
    /// What the picture and its texture hold of the budgets of loaded data.
    kyrx::Budget::Share share;
    // The files the chart was read from.
    boost::filesystem::path imageFile, worldFile;
    unsigned rows;
    unsigned columns;
    double pixelSizeX;
    double pixelSizeY;
    /// The picture changed since it was loaded into the texture.
    bool stale;
    /// The picture does not fit in a texture here (said once).
    bool tooLarge;
};

#endif
