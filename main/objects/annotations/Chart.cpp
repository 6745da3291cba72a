#include "objects/annotations/Chart.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/model/ObjectSceneXml.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/SceneFile.h"
#include "engine/texture/ImageMap.h"
#include "objects/terrain/Tarn.h"
#include "utilities/CLocale.h"
#include "utilities/FloatRange.h"
#include "utilities/Report.h"
#include "utilities/PicturePlacement.h"
#include "utilities/WorldFile.h"

#include "kyrx/Exception.h"
#include "kyrx/image/ImageFile.h"
#include "utilities/XmlElement.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

Chart::Chart()
    : Object(1, 513), texture(GL_TEXTURE_2D, GL_RGBA8), rows(0), columns(0), pixelSizeX(0), pixelSizeY(0),
      stale(false), tooLarge(false)
{
}

Chart::~Chart() = default;

void Chart::registerType() { ObjectType<Chart>::registerAs("Chart", "", defaultContextMenu); }

ObjectRegistrationEntry* Chart::getRegistrationEntry() { return ObjectType<Chart>::entry(); }

// ---------------------------------------------------------------------------
// Reading

bool Chart::readWorldFile(const boost::filesystem::path& path)
{
    bool opened = false;
    const WorldFile world = WorldFile::read(path, &opened);
    if (!opened) {
        reportError("Chart::LoadXML - world file load error\n");
        return false;
    }
    if (world.count < 6 || world.pixelSizeX() == 0 || world.pixelSizeY() == 0) {
        reportError("Chart::LoadXML - world file value error\n");
        return false;
    }
    // The picture lies along the axes from the upper-left pixel's outer
    // corner; the rotation terms are not used otherwise.
    pixelSizeX = world.pixelSizeX();
    pixelSizeY = world.pixelSizeY();
    SetPosition(world.cornerX(), world.cornerY(), 0);
    return true;
}

bool Chart::placeByTags(const boost::filesystem::path& path)
{
    PicturePlacement place;
    if (!PicturePlacement::find(path, place) || place.pixelSizeX() == 0 || place.pixelSizeY() == 0)
        return false;
    // As a world file's: the rotation terms are not used.
    pixelSizeX = place.pixelSizeX();
    pixelSizeY = place.pixelSizeY();
    SetPosition(place.cornerX(), place.cornerY(), 0);
    return true;
}

bool Chart::readPicture(const boost::filesystem::path& path)
{
    if (path.empty()) {
        reportError("Chart::LoadXML - no imagefile for the picture\n");
        return false;
    }
    try {
        // The header tells whether the picture can become the chart's
        // texture, before anything of its size is allocated: a texture of
        // its size one that OpenGL takes here, and the picture and its
        // texture within the picture size limit.
        const kyrx::image::Info info = kyrx::image::info(path);
        if (ImageMap::contextToAsk() && !fitsInATexture(info.width, info.height)) {
            columns = info.width;
            rows = info.height;
            return true;
        }
        const std::string refusal = ImageMap::textureMemoryRefusal(info.width, info.height, 4);
        if (!refusal.empty())
            throw kyrx::Exception(refusal);
        // Its pixels and their texture.
        share = kyrx::Budget::Take(2 * 4 * std::uint64_t(info.width) * info.height,
                                   "the picture " + path.filename().string() + " of " + std::to_string(info.width) +
                                       " x " + std::to_string(info.height) + " pixels");
        raster = RGBAPicture::load(path);
    } catch (const std::exception& e) {
        reportError("Chart::LoadXML - picture load error: " + path.string() + ": " + e.what());
        return false;
    }
    if (!raster || raster->GetColumns() == 0 || raster->GetRows() == 0) {
        reportError("Chart::LoadXML - picture load error: " + path.string() + " holds no pixels");
        raster.reset();
        return false;
    }
    columns = raster->GetColumns();
    rows = raster->GetRows();
    return true;
}

Object* Chart::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object::LoadXML(node, dir, file);
    boost::filesystem::path imagePath, worldPath;
    if (node) {
        auto a = node.GetFirstAttribute("imagefile");
        if (a && !a.Value().empty()) imagePath = SceneFile::ResolvePart(dir, a.Value());
        a = node.GetFirstAttribute("worldfile");
        if (a && !a.Value().empty()) worldPath = SceneFile::ResolvePart(dir, a.Value());
    }
    // Without a world file, a GeoTIFF lies where its own tags place it.
    const bool placedByTags = worldPath.empty() && placeByTags(imagePath);
    if (worldPath.empty() && !placedByTags) {
        reportError("Chart::LoadXML - world file filename error\n");
        delete this;
        return nullptr;
    }
    if ((!placedByTags && !readWorldFile(worldPath)) || !readPicture(imagePath)) {
        delete this;
        return nullptr;
    }
    // A chart placed by its element (one moved from where its world file
    // puts it, and saved) keeps that place.
    sceneXml().placeAtGivenOrigin(node);
    const double x0 = GetPosition(0), y0 = GetPosition(1);
    const double x1 = x0 + columns * pixelSizeX, y1 = y0 + rows * pixelSizeY;
    // The scene draws in floats: a picture whose corners lie beyond them
    // (pixels of 1e300 metres) has no place there.
    if (!fitsFloat(x0) || !fitsFloat(y0) || !fitsFloat(x1) || !fitsFloat(y1)) {
        reportError(formatC("Chart::LoadXML - placement error: %s: %u x %u pixels of %g x %g from (%g, %g) reach "
                            "beyond the coordinates of the scene",
                            imagePath.string().c_str(), columns, rows, pixelSizeX, pixelSizeY, x0, y0));
        delete this;
        return nullptr;
    }
    imageFile = imagePath;
    worldFile = worldPath;
    bbox.west = std::min(x0, x1);
    bbox.east = std::max(x0, x1);
    bbox.south = std::min(y0, y1);
    bbox.north = std::max(y0, y1);
    bbox.top = bbox.bottom = 0;
    stale = true;
    return this;
}

void Chart::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    Object::SaveXMLattributes(element, dir);
    // Where the chart stands, even at the origin: without it the world file
    // places it.
    sceneXml().writeOrigin(element);
    element.set("imagefile", SceneFile::SavedName(dir, imageFile).string());
    // A GeoTIFF placed by its own tags has no world file.
    if (!worldFile.empty())
        element.set("worldfile", SceneFile::SavedName(dir, worldFile).string());
}

std::string Chart::SaveXMLrefusal() const
{
    return imageFile.empty() ? "it has no picture and world file" : std::string();
}

// ---------------------------------------------------------------------------
// Drawing

bool Chart::fitsInATexture(std::uint64_t width, std::uint64_t height)
{
    if (width <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) &&
        height <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) &&
        ImageMap::textureFits(static_cast<int>(width), static_cast<int>(height), GL_RGBA8, GL_UNSIGNED_BYTE))
        return true;
    tooLarge = true;
    ReportLine(Severity::Error) << "Chart " << GetLabel() << ": a picture of " << width << " x " << height
                                << " pixels is larger than a texture can be here; not drawn";
    return false;
}

void Chart::DrawLowRes(float, const DrawContext& context)
{
    if (!raster || tooLarge) return;
    // A picture read where no context could tell is measured at its first
    // draw; one that does not fit lets its pixels go.
    if (!texture && !fitsInATexture(columns, rows)) {
        raster.reset();
        share.Release();
        return;
    }
    DrawStateScope state(context);
    state.enable(GL_ALPHA_TEST);
    state.alphaFunc(GL_GREATER, 0.0f);
    state.enable(GL_BLEND);
    state.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    state.disable(GL_LIGHTING);
    state.enable(GL_TEXTURE_2D);
    // The chart's texture binds itself; the guard puts back what was bound.
    state.keepTexture(GL_TEXTURE_2D);
    const bool fresh = !texture;
    texture.Bind();
    if (fresh) {
        texture.Image(*raster, 0);
        stale = false;
    } else if (stale) {
        texture.SubImage(*raster, 0, 0, 0);
        stale = false;
    }
    texture.MinFilter(GL_NEAREST);
    texture.MagFilter(GL_LINEAR);
    state.textureEnvMode(GL_REPLACE);
    state.colour(1.0f, 1.0f, 1.0f, 1.0f);
    const double w = columns * pixelSizeX, h = rows * pixelSizeY;
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3d(0.0, h, 0.0);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3d(0.0, 0.0, 0.0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3d(w, 0.0, 0.0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3d(w, h, 0.0);
    glEnd();
    texture.Unbind();
}

// ---------------------------------------------------------------------------
// Fusion

void Chart::Fuse(Object* other)
{
    if (!other || other == this || !raster) return;
    ObjectRegistrationEntry* entry = other->getRegistrationEntry();
    if (!entry || entry->className != "Tarn") return;
    Tarn* grid = dynamic_cast<Tarn*>(other);
    if (!grid || !bbox.overlapps(grid->GetBoundingBox())) return;
    const double x0 = GetPosition(0), y0 = GetPosition(1);
    unsigned char* pixels = static_cast<unsigned char*>(raster->raw());
    bool changed = false;
    for (unsigned i = 0; i < columns; ++i)
        for (unsigned j = 0; j < rows; ++j) {
            const double x1 = x0 + i * pixelSizeX, x2 = x0 + (i + 1) * pixelSizeX;
            const double y1 = y0 + (rows - 1 - j) * pixelSizeY, y2 = y0 + (rows - j) * pixelSizeY;
            if (!grid->HasValueInRange(x1, y1, x2, y2)) continue;
            unsigned char* p = pixels + (static_cast<std::size_t>(j) * columns + i) * 4;
            p[0] = p[1] = p[2] = p[3] = 0;
            changed = true;
        }
    if (changed) stale = true;
}
