/*
 * Works out where a GeoTIFF lies on the map. find fills a place from the picture's tags and notes
 * a world file beside it without reading it; takeWorldFile later puts that file's numbers over
 * those of the tags, while refuseFaultyWorldFile only drops a file that cannot be used. Both do
 * nothing when worldFile is empty, so find has to come first.
 */
#include "utilities/PicturePlacement.h"

#include "utilities/FileExtension.h"
#include "utilities/Report.h"
#include "utilities/WorldFile.h"

#include "kyrx/image/GeoTiff.h"

#include <boost/filesystem/operations.hpp>

bool PicturePlacement::find(const boost::filesystem::path& picture, PicturePlacement& place)
{
    place = PicturePlacement();
    place.picture = picture;
    const std::string extension = lowerExtension(picture);
    if (extension != ".tif" && extension != ".tiff")
        return false;
    place.tagged = kyrx::image::GeoTiff::Placement(picture, place.transform);
    if (!place.tagged)
        return false;
    // With both files present the .tfw wins, because the loop stops at the first regular file. The
    // error code keeps is_regular_file from throwing.
    for (const char* worldExtension : {".tfw", ".wld"}) {
        boost::filesystem::path beside = picture;
        beside.replace_extension(extensionInLettersOf(picture, worldExtension));
        boost::system::error_code failed;
        if (boost::filesystem::is_regular_file(beside, failed)) {
            place.worldFile = beside;
            break;
        }
    }
    return true;
}

// An empty answer covers three cases: no world file, one that did not open (worldFile stays set),
// and one whose numbers were taken.
std::string PicturePlacement::takeWorldFile()
{
    if (worldFile.empty())
        return std::string();
    bool opened = false;
    const WorldFile world = WorldFile::read(worldFile, &opened);
    if (!opened)
        return std::string();
    const std::string fault = world.fault();
    if (fault.empty())
        fromWorldFile(world, transform);
    else
        refuse(fault);
    return fault;
}

bool PicturePlacement::refuseFaultyWorldFile()
{
    if (worldFile.empty())
        return false;
    bool opened = false;
    const std::string fault = WorldFile::read(worldFile, &opened).fault();
    if (!opened || fault.empty())
        return false;
    refuse(fault);
    return true;
}

// Both callers come here before transform is overwritten, so turns() still judges the tags.
void PicturePlacement::refuse(const std::string& fault)
{
    // Tags that turn the picture place it no better: that is said after.
    reportError("World file " + worldFile.string() + " " + fault +
                (turns() ? std::string() : std::string("; the picture is placed by its own tags")));
    worldFile.clear();
}

void PicturePlacement::fromWorldFile(const WorldFile& world, double t[6])
{
    t[0] = world.cornerX(), t[1] = world.pixelSizeX(), t[2] = world.rotationY();
    t[3] = world.cornerY(), t[4] = world.rotationX(), t[5] = world.pixelSizeY();
}
