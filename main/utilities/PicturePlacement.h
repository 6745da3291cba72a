#ifndef KYRX_UTILITIES_PICTUREPLACEMENT_H
#define KYRX_UTILITIES_PICTUREPLACEMENT_H

#include <boost/filesystem/path.hpp>

#include <string>

struct WorldFile;

/// Where a GeoTIFF lies by its own files: the placement of its tags, in
/// GDAL's order (kyrx::image::GeoTiff::Placement: x of the outer upper-left
/// corner, x across a column, x along a row, y of the corner, y across a
/// column, y along a row), and the world file beside it (.tfw, else .wld,
/// of its name, in capitals beside a picture named in capitals), which
/// places it instead where the reader takes world files beside pictures.
struct PicturePlacement {
    boost::filesystem::path picture; // the picture looked at
    bool tagged = false;             // its tags place it
    double transform[6] = {0, 0, 0, 0, 0, 0};
    boost::filesystem::path worldFile; // empty: none beside it

    double cornerX() const { return transform[0]; }
    double pixelSizeX() const { return transform[1]; }
    double cornerY() const { return transform[3]; }
    double pixelSizeY() const { return transform[5]; }
    /// Whether the placement turns the picture (its rotation terms are not 0).
    bool turns() const { return transform[2] != 0 || transform[4] != 0; }

    /// Looks at the picture: whether it is named .tif or .tiff (in any
    /// letters) and its tags place it; what was found goes into `place`
    /// either way, the world file beside it only for a picture so placed.
    static bool find(const boost::filesystem::path& picture, PicturePlacement& place);
    /// Places the picture by the world file beside it instead of its tags,
    /// when there is one, it opens and it can place a picture; one that
    /// opened and cannot is refused as by refuseFaultyWorldFile, and why
    /// (WorldFile::fault) is answered, else empty.
    std::string takeWorldFile();
    /// Forgets the world file beside the picture when it opens but cannot
    /// place a picture (WorldFile::fault), so that the tags place it, and
    /// reports why, naming the file; answers whether it did.
    bool refuseFaultyWorldFile();
    /// The numbers of a world file in the order of `transform`: its
    /// upper-left pixel's outer corner along the axes (WorldFile::cornerX
    /// and cornerY), its pixel sizes and its rotation terms.
    static void fromWorldFile(const WorldFile& world, double transform[6]);

private:
    /// Reports why the world file beside the picture cannot place it, and
    /// forgets it.
    void refuse(const std::string& fault);
};

#endif
