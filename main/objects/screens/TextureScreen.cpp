/*
 * Shows a picture in the scene on an upright strip of panels, flat on the ground, or warped over a
 * grid of nodes. The fields come from a SCREEN file, a scene element or another tile's offsetCopy;
 * init, run at the head of each draw, then opens the picture, settles the size and fills the
 * vertex arrays that drawStrip reads. pixelSizeX chooses the geometry: NaN stands the picture
 * upright, a number lays it flat from its origin corner. A width or height of 0 means not given,
 * and adjustSize fills it from the picture. Quadtree tiles, those with roles set, go through
 * readContents or combineChildrenOfTile instead and carry extra vertices, so that a quarter
 * covered by a drawn child can be left out.
 */
#include "objects/screens/TextureScreen.h"

#include "engine/scene/SceneFile.h"
#include "utilities/EngineContext.h"
#include "utilities/XmlElement.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/model/ObjectType.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneTextures.h"
#include "engine/texture/ImageMap.h"
#include "engine/texture/TextureMap.h"
#include "objects/terrain/Tarn.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"
#include "utilities/MarkupText.h"
#include "utilities/Report.h"
#include "utilities/FileExtension.h"
#include "utilities/PicturePlacement.h"
#include "utilities/WorldFile.h"
#include "utilities/AttributeTable.h"
#include "utilities/CommandTable.h"

#include "kyrx/Exception.h"
#include "kyrx/FromText.h"
#include "kyrx/XmlBase.h"
#include "kyrx/netcdf/GridSizeLimit.h"
#include "kyrx/netcdf/TimeUnits.h"

#include <boost/filesystem/operations.hpp>

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

// The values are positions in ScreenNames, so the two lists must change together: SCREEN_WIDTH
// stands at index 7 there and BORDER at 15.
enum ScreenKeyword { ScreenWidth = 7,
                     ScreenHeight,
                     Yaw,
                     Pitch,
                     Roll,
                     LoadKeyword,
                     Panels,
                     PanelAngle,
                     Border };

// Stands for a pixel size that is not known. NaN is unequal even to itself, so tests for it must
// go through std::isnan.
const float noNumber = std::numeric_limits<float>::quiet_NaN();

// Takes white space off both ends, among it the line end that fgets leaves on a file name. The
// casts matter because isspace is undefined for a negative char, which a letter outside ASCII can
// be.
std::string trimmed(const char* text)
{
    std::string s(text);
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// A file named in a scene, relative to the scene's folder unless absolute
// (or, for a scene saved before, the working folder's); an empty name names
// no file.
boost::filesystem::path joined(const boost::filesystem::path& dir, const std::string& value)
{
    if (value.empty()) return {};
    return SceneFile::ResolvePart(dir, value);
}

// Sends an event without values through the global mediator, and does nothing while there is no
// mediator.
void triggerGlobal(unsigned code)
{
    if (globalInputMediator)
        globalInputMediator->Trigger(code, nullptr, nullptr);
}

} // namespace

// The order is fixed from two sides: ScreenKeyword counts on it from index 7, and readFrom tests
// for LOCAL_ORIGIN by its bare index 2.
const char* const TextureScreen::ScreenNames[] = {"PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY",
                                                  "DEGRADATION", "ON", "OFF", "SCREEN_WIDTH",
                                                  "SCREEN_HEIGHT", "YAW", "PITCH", "ROLL",
                                                  "LOAD", "PANELS", "PANEL_ANGLE", "BORDER",
                                                  ""};

const char* const TextureScreen::contextMenu =
    "{{Attributes} {attribute panel show} {} {} {Hide} hide {show} show {Wireframe} {wireframe 1} {Solid} "
    "{wireframe 0} {Allow Edit} {edit 1} {DisallowEdit} {edit 0} {Goto} goto {hud on} {hud 1} {hud off} {hud 0} "
    "{Play} play {Stop} stop {Pause} pause }";

// A reference into engineContext and not a value per screen: the emphasisFactor word, given to one
// screen, changes the enlargement of them all.
float& TextureScreen::emphasisFactor = engineContext.screenEmphasis;
// Where each quarter's four vertices start in the 16 that loadLeftTexture lays out for a tile:
// upper left 4 to 7, upper right 6 to 9, lower left 10 to 13, lower right 12 to 15. Neighbours in
// a row share two vertices. DrawLowRes reads childrenDrawn in the same order.
const int TextureScreen::quadCornerIndex[4] = {4, 6, 10, 12};
EventType*& TextureScreen::textureScreenInputType = engineContext.lasting.textureScreenType;

// Makes the event type on first use and keeps it in engineContext, so later calls give the same
// code.
unsigned TextureScreen::textureScreenEvent()
{
    if (!textureScreenInputType)
        textureScreenInputType = Interactor::newEventType("textureScreen", EventCode::StringValue);
    return textureScreenInputType->code;
}

// The second call is made for its side effect: the event type then exists before any screen has
// played or stopped.
void TextureScreen::registerType()
{
    ObjectType<TextureScreen>::registerAs("TextureScreen", "screen", contextMenu);
    textureScreenEvent();
}

ObjectRegistrationEntry* TextureScreen::getRegistrationEntry() { return ObjectType<TextureScreen>::entry(); }

// The size is 1 by 1 only while generatePanelCoordinates runs, which leaves a unit square to draw
// before a picture gives better. It then drops to 0, the mark adjustSize takes for a size not
// given.
TextureScreen::TextureScreen()
    : QuadTreeObject(0, 513), panels(1), panelAngle(0), colorNybbles(-1), allowTransparency(false),
      combinedTexture(false), load(false), screenWidth(1), screenHeight(1), pixelSizeX(noNumber), pixelSizeY(noNumber), pixelSize(noNumber), halfWidth(0),
      halfHeight(0), seeThrough(false), borderColor{1, 0, 0}, borderWidth(2), fusionTransparency(0),
      georeferenced(false), showBorder(true), twoFaced(false), initialised(false), stopped(false)
{
    setPosable(new ObjectPoseState(this, "", OrientationInfo::YawPitchRoll));
    SetTypeAndVersion("SCREEN", 1, 0);
    SetKeywordTable(ScreenNames);
    orientation.type = OrientationInfo::YawPitchRoll;
    generatePanelCoordinates();
    screenWidth = screenHeight = 0;
}

TextureScreen::~TextureScreen() {}

// Without a grid the answer refers to a static empty vector, so the reference is valid either way
// and callers need only look at its size.
const std::vector<float>& TextureScreen::getGridNodes() const
{
    static const std::vector<float> none;
    return grid ? grid->nodes : none;
}

// ------------------------------------------------------------ SCREEN files

int TextureScreen::readFrom(std::FILE* file)
{
    // Zero sizes mark width and height as not given; what the keywords leave at 0, adjustSize
    // works out from the picture.
    panels = 1;
    screenWidth = screenHeight = 0;
    double origin[3] = {0, 0, 0};
    // Keyword lines run up to and including LOCAL_ORIGIN. The lines after it are the texture
    // names, which are no keywords and so are read with fgets below. An unknown keyword ends the
    // reading with 1.
    while (char** line = NextLine(0, 0)) {
        const int keyword = Lookup(line[0], 1, 0);
        if (keyword < 0)
            return 1;
        // Field 0 holds the keyword, so its values are converted from field 1 on.
        int count = 1;
        switch (keyword) {
        case ScreenWidth:
            screenWidth = ConvertFloat(count);
            break;
        case ScreenHeight:
            screenHeight = ConvertFloat(count);
            break;
        case Yaw:
            orientation.axis[1] = ConvertFloat(count);
            break;
        case Pitch:
            orientation.axis[0] = ConvertFloat(count);
            break;
        case Roll:
            orientation.axis[2] = ConvertFloat(count);
            break;
        case LoadKeyword:
            load = true;
            break;
        case Panels:
            panels = ConvertInt(count);
            break;
        case PanelAngle:
            panelAngle = ConvertFloat(count);
            break;
        case Border:
            // Only the exact word ON shows the border; BORDER with another word, or with none,
            // hides it. A file without the line leaves showBorder as it was, true for a new
            // screen.
            showBorder = getNumFields() > 1 && line[1] && std::strcmp(line[1], "ON") == 0;
            break;
        case 2: {
            float xyz[3];
            ConvertFloatPoint(xyz, count);
            origin[0] = xyz[0], origin[1] = xyz[1], origin[2] = xyz[2];
            break;
        }
        default:
            break;
        }
        // The break inside the switch leaves only the switch, so the end of the keywords needs
        // this second test to leave the loop.
        if (keyword == 2)
            break;
    }
    // Reached with zeros when the file gives no LOCAL_ORIGIN, which puts the screen at the origin.
    SetPosition(origin);
    const boost::filesystem::path folder = GetFilename().parent_path();
    char text[256];
    // A file that ends after its keywords is still read with success; the screen then simply has
    // no texture of its own.
    if (file && std::fgets(text, 255, file)) {
        if (!setTextureFile(folder / trimmed(text), texture))
            return 1;
        // The size must be settled before generatePanelCoordinates at the end, which spreads the
        // width over the panels.
        adjustSize(texture);
        if (!showBorder)
            if (ImageMap* image = dynamic_cast<ImageMap*>(texture.get()))
                image->SetNoBorder();
        // A picture that does not load is reported, but reading goes on and still answers 0; only
        // a name for which no texture can be set up ends it with 1.
        if (load && texture->Load() != 0)
            reportError("The screen's texture " + texture->GetFilename().string() + " did not load");
        // The length counts the line end, so a line of fewer than three characters, a blank one
        // for instance, names no right-eye picture.
        if (std::fgets(text, 255, file) && std::strlen(text) >= 4) {
            if (!setTextureFile(folder / trimmed(text), rightTexture))
                return 1;
            if (load && rightTexture->Load() != 0)
                reportError("The screen's right-eye texture " + rightTexture->GetFilename().string() + " did not load");
        }
    }
    // The vertices are built after the textures are set, because the texture decides which t
    // coordinate its top row has.
    turnPose();
    generatePanelCoordinates();
    return 0;
}

int TextureScreen::writeTo(std::FILE* file)
{
    // The pose's scale is multiplied into the written size, since no scale of its own goes out
    // among these lines: a width of 10 at scale 2 is written as 20.
    const double scale = posable ? posable->getScale(PoseMask::CurrentScale) : 1.0;
    // The pose may have been turned since the fields were read, so its orientation replaces the
    // stored one before it is written.
    if (posable)
        if (OrientationInfo* current = posable->getOrientation(PoseMask::CurrentOrientation))
            orientation = *current;
    // printf takes its decimal sign from the locale, and a comma would spoil the numbers for the
    // reader, so the C locale has to hold while they are written.
    CLocaleScope c;
    std::fprintf(file, "SCREEN_WIDTH %f\n", screenWidth * scale);
    std::fprintf(file, "SCREEN_HEIGHT %f\n", screenHeight * scale);
    std::fprintf(file, "YAW %f\nPITCH %f\nROLL %f\n", orientation.axis[1], orientation.axis[0], orientation.axis[2]);
    if (load)
        std::fprintf(file, "LOAD\n");
    // One panel is what readFrom starts from, so only a larger number needs a line.
    if (panels > 1)
        std::fprintf(file, "PANELS %i\n", panels);
    if (panelAngle != 0)
        std::fprintf(file, "PANEL_ANGLE %f\n", panelAngle);
    // Only a hidden border needs a line: without one the reader shows it.
    if (!showBorder)
        std::fprintf(file, "BORDER OFF\n");
    Object::writeTo(file);
    // The names go last because readFrom takes the lines after its keywords for them. Only the
    // bare file name is written, and readFrom looks for it in the SCREEN file's own folder.
    if (texture)
        std::fprintf(file, "%s\n", texture->GetFilename().filename().string().c_str());
    if (rightTexture)
        std::fprintf(file, "%s\n", rightTexture->GetFilename().filename().string().c_str());
    return 0;
}

// ------------------------------------------------------------ scene files

Object* TextureScreen::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    // What each attribute's reader is given.
    struct Read {
        // Holds references into the attribute loop of LoadXML, so a Read is good only for the one
        // call it is made for.
        XmlAttribute& attribute;
        const std::string& value;
        const boost::filesystem::path& dir;
    };
    using R = const Read&;
    // Built once and shared by all screens, so the readers capture nothing and are handed the
    // screen to change. They store values and file names only; the picture and the distortion grid
    // are opened later by init.
    static const AttributeTable<TextureScreen, Read> attributes{
        {"texturefile", [](TextureScreen& t, R r) { t.textureFile = joined(r.dir, r.value); }},
        {"distortion_grid_file", [](TextureScreen& t, R r) {
             // The grid object exists from here on, though without nodes; initDistortionGrid fills
             // it when init runs.
             if (!t.grid) t.grid.reset(new DistortionGrid);
             t.grid->file = joined(r.dir, r.value);
         }},
        {"local_origin", [](TextureScreen& t, R r) {
             double xyz[3];
             r.attribute.GetValue(xyz, 3);
             t.SetPosition(xyz);
         }},
        {"screen_width", [](TextureScreen& t, R r) { t.screenWidth = kyrx::FromText<float>(r.value); }},
        {"screen_height", [](TextureScreen& t, R r) { t.screenHeight = kyrx::FromText<float>(r.value); }},
        {"yaw", [](TextureScreen& t, R r) { t.orientation.axis[1] = kyrx::FromText<double>(r.value); }},
        {"pitch", [](TextureScreen& t, R r) { t.orientation.axis[0] = kyrx::FromText<double>(r.value); }},
        {"roll", [](TextureScreen& t, R r) { t.orientation.axis[2] = kyrx::FromText<double>(r.value); }},
        {"load", [](TextureScreen& t, R r) { r.attribute.GetFlag(t.load); }},
        {"twoFaced", [](TextureScreen& t, R r) { r.attribute.GetFlag(t.twoFaced); }},
        {"border", [](TextureScreen& t, R r) { r.attribute.GetFlag(t.showBorder); }},
        {"panels", [](TextureScreen& t, R r) { t.panels = kyrx::FromText<int>(r.value); }},
        {"panel_angle", [](TextureScreen& t, R r) { t.panelAngle = kyrx::FromText<float>(r.value); }},
        {"colorNybbles", [](TextureScreen& t, R r) { t.colorNybbles = kyrx::FromText<int>(r.value); }},
        {"allowTransparency", [](TextureScreen& t, R r) { r.attribute.GetFlag(t.allowTransparency); }},
    };
    // The base reads the element first, so that the attributes below have the last word where both
    // set something, as with the position.
    Object::LoadXML(node, dir, file);
    for (XmlAttribute a = node.GetFirstAttribute(); a; ++a) {
        const std::string name = a.Name(), value = a.Value();
        // Each attribute has its own try, so a value that cannot be converted costs that attribute
        // alone and the rest of the element is still read.
        try {
            attributes.read(*this, name, Read{a, value, dir});
        } catch (const std::exception&) {
            reportError("TextureScreen: the attribute " + name + "=\"" + value + "\" is not usable; ignored");
        }
    }
    // The screen stands turned as its element says from the start, drawn or
    // not.
    turnPose();
    return this;
}

// Takes only the picture's name here and leaves other names to the quadtree base. Nothing is
// opened yet: init or readContents does that from textureFile.
bool TextureScreen::setXMLattribute(const std::string& name, const std::string& value,
                                    const boost::filesystem::path& dir)
{
    if (name == "texturefile") {
        textureFile = joined(dir, value);
        return true;
    }
    return QuadTreeObject::setXMLattribute(name, value, dir);
}

// The base writes first, and the values here then replace or remove what it set. Width and height
// go out without the pose's scale, unlike in writeTo.
void TextureScreen::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    Object::SaveXMLattributes(element, dir);
    // The pose holds where the screen is now, which may differ from where its element once put it.
    const kyrx::Point<double> at = posable ? posable->getPosition(PoseMask::CurrentPosition) : GetPosition();
    // Until its first draw, a screen made otherwise than from its element or
    // file has not turned its pose.
    if (posable && (initialised || turnedPose))
        if (OrientationInfo* current = posable->getOrientation(PoseMask::CurrentOrientation))
            orientation = *current;
    element.set("texturefile", SceneFile::SavedName(dir, textureFile).string());
    if (grid && !grid->file.empty())
        element.set("distortion_grid_file", SceneFile::SavedName(dir, grid->file).string());
    element.setNumbers("local_origin", {at[0], at[1], at[2]});
    element.set("screen_width", screenWidth);
    element.set("screen_height", screenHeight);
    element.set("yaw", orientation.axis[1]);
    element.set("pitch", orientation.axis[0]);
    element.set("roll", orientation.axis[2]);
    // These turn the screen, whatever a local_orientation says.
    element.unset("local_orientation");
    element.set("load", load ? 1 : 0);
    element.set("twoFaced", twoFaced ? 1 : 0);
    element.set("border", showBorder ? 1 : 0);
    element.set("panels", panels);
    element.set("panel_angle", panelAngle);
    // A value of -1 means that no colour depth was given, and it stays out of the file so that it
    // reads back the same way.
    if (colorNybbles >= 0) element.set("colorNybbles", colorNybbles);
    element.set("allowTransparency", allowTransparency ? 1 : 0);
}

// ------------------------------------------------------------ textures and sizes

bool TextureScreen::setTextureFile(const boost::filesystem::path& path, boost::shared_ptr<TextureMap>& handle)
{
    // The extension, in lower case, picks the kind of texture. The handle is replaced at once, so
    // after any failure here it is empty and a former texture is gone: callers must not use it
    // when the answer is false.
    handle = CreateTexture("texture" + lowerExtension(path, 4));
    if (!handle) {
        reportError("No texture kind for " + path.string());
        return false;
    }
    ImageMap* image = dynamic_cast<ImageMap*>(handle.get());
    if (roles && image)
        image->UseMipmaps(false);
    if (handle->SetFilename(path) != 0) {
        reportError("Problem assigning name to texture...");
        handle.reset();
        return false;
    }
    // The format comes from the fields as they are now; setColorDepth passes on a later change.
    handle->setColorFormat(convertFormat());
    return true;
}

// Transparency counts for code 1 alone, which gives 1 with it and 2 without. Code 0 gives 3, code
// 2 gives 2, and anything else, such as the -1 of a screen that was given no depth, gives 0.
int TextureScreen::convertFormat() const
{
    switch (colorNybbles) {
    case 0:
        return 3;
    case 1:
        return allowTransparency ? 1 : 2;
    case 2:
        return 2;
    default:
        return 0;
    }
}

// The fields are stored as well as passed on, because setTextureFile and combineChildrenOfTile
// read them again for textures made later.
void TextureScreen::setColorDepth(int code, bool transparency)
{
    colorNybbles = code;
    allowTransparency = transparency;
    for (auto* t : {&texture, &rightTexture})
        if (*t)
            (*t)->setColorFormat(convertFormat());
}

// Fills in whichever of width and height is still 0. When both are given they stay, even against a
// known pixel size.
void TextureScreen::adjustSize(boost::shared_ptr<TextureMap>& handle)
{
    if (!handle || (screenWidth != 0 && screenHeight != 0))
        return;
    // With neither given the width becomes 1 and the height follows the picture's shape: 400 by
    // 200 pixels make a screen of 1 by 0.5.
    if (screenWidth == 0 && screenHeight == 0)
        screenWidth = 1;
    // A texture combined from tiles has its dimensions already and no file behind it to ask.
    if (!combinedTexture)
        handle->InitDims();
    const float w = static_cast<float>(handle->GetWidth()), h = static_cast<float>(handle->GetHeight());
    // With a known pixel size the picture's extent decides both: 100 columns of 30 make a width of
    // 3000. The y size is negative for a picture with north at the top, hence the absolute values.
    if (!std::isnan(pixelSizeX)) {
        screenWidth = std::fabs(pixelSizeX * w);
        screenHeight = std::fabs(pixelSizeY * h);
        return;
    }
    // A probe that found no size leaves the screen square rather than
    // dividing by nothing.
    if (w <= 0 || h <= 0) {
        if (screenWidth == 0)
            screenWidth = screenHeight;
        else
            screenHeight = screenWidth;
        return;
    }
    if (screenWidth == 0)
        screenWidth = screenHeight * w / h;
    else
        screenHeight = screenWidth * h / w;
}

// Finds where the picture lies on the ground, then sets up its texture and size; true means the
// handle holds a texture. The path may be a world file or a picture. For a picture, a placement
// found beside or inside it is used, and without one the screen keeps NaN pixel sizes and stands
// upright.
bool TextureScreen::readWorldFile(boost::shared_ptr<TextureMap>& handle, const boost::filesystem::path& path)
{
    if (ImageMap::isWorldFile(path)) {
        bool opened = false;
        const WorldFile world = WorldFile::read(path, &opened);
        if (opened) {
            const int read = world.count;
            // A world file lists the x size, two rotation terms, the y size and then the x and y
            // of the upper-left pixel's centre. The number of values read tells which of them can
            // be used, so a short file leaves the later sizes NaN.
            const double d = read > 1 ? world.rotationX() : noNumber, b = read > 2 ? world.rotationY() : noNumber;
            pixelSizeX = read > 0 ? static_cast<float>(world.pixelSizeX()) : noNumber;
            pixelSizeY = read > 3 ? static_cast<float>(world.pixelSizeY()) : noNumber;
            pixelSize = std::min(std::fabs(pixelSizeX), std::fabs(pixelSizeY));
            // The file gives the upper-left pixel's centre; a picture laid on
            // the ground lies from that pixel's outer corner, where GDAL puts
            // it. An upright screen stands at the point itself.
            if (read == 6 && d == 0 && b == 0)
                SetPosition(world.cornerX(), world.cornerY(), 0);
            else
                SetPosition(read >= 5 ? world.centreX() : 0, read == 6 ? world.centreY() : 0, 0);
            const std::string fault = world.fault();
            // A placed picture is one flat rectangle, so any panels asked for are dropped.
            // Georeferenced also opens the way for Fuse.
            if (fault.empty()) {
                georeferenced = true;
                panels = 1;
                const bool ok = setTextureFile(path, handle);
                if (ok)
                    adjustSize(handle);
                return ok;
            }
            // The image texture the path is then given refuses such a world
            // file as well, so the screen shows no picture: say why.
            reportError("World file " + path.string() + " " + fault + "; the screen shows no picture");
            // Going back to NaN makes adjustSize and loadLeftTexture treat the screen as upright
            // again and not lay it out with sizes from a refused file.
            pixelSizeX = pixelSizeY = noNumber;
        }
    }
    // A GeoTIFF lies where a world file beside it places it, else where
    // its own tags do, as it would by a world file; a world file beside it
    // that cannot place it is named and left aside. The image texture is
    // given what was found, so that it does not look again.
    PicturePlacement own;
    const bool placed = PicturePlacement::find(path, own);
    if (placed)
        own.refuseFaultyWorldFile();
    // The second pass gets the world file's own path and so takes the branch above, which sets
    // position, pixel sizes and texture from it.
    if (placed && !own.worldFile.empty())
        return readWorldFile(handle, own.worldFile);
    // The flat layout in loadLeftTexture knows only rectangles along the axes, so a placement with
    // a turn in it is not used for the position or the pixel sizes.
    if (placed && !own.turns()) {
        pixelSizeX = static_cast<float>(own.pixelSizeX());
        pixelSizeY = static_cast<float>(own.pixelSizeY());
        pixelSize = std::min(std::fabs(pixelSizeX), std::fabs(pixelSizeY));
        SetPosition(own.cornerX(), own.cornerY(), 0);
        georeferenced = true;
        panels = 1;
    }
    // The order counts: the texture must exist before it can be given the placement, and has it
    // before adjustSize asks for its dimensions.
    const bool ok = setTextureFile(path, handle);
    if (ok)
        if (ImageMap* image = dynamic_cast<ImageMap*>(handle.get()))
            image->givePlacement(own);
    if (ok)
        adjustSize(handle);
    return ok;
}

// Answers true on failure and false on success, the reverse of readWorldFile. Marking the screen
// initialised keeps the next draw's init from opening the picture a second time.
bool TextureScreen::loadTexture(const boost::filesystem::path& path)
{
    textureFile = path;
    if (!readWorldFile(texture, path))
        return true;
    adjustSize(texture);
    initialised = true;
    loadLeftTexture();
    return false;
}

void TextureScreen::buildTexture()
{
    for (auto* t : {&texture, &rightTexture})
        if (*t)
            (*t)->Build();
}

// Lays the upright screen out as n + 1 columns of two vertices, the top one first, in the order a
// quad strip wants. The picture lies in x and z, with y as depth. With no panel angle a width of 3
// in three panels gives x at -1.5, -0.5, 0.5 and 1.5.
void TextureScreen::generatePanelCoordinates()
{
    const double W = screenWidth, H = screenHeight;
    // At least one panel, since the panel count divides below.
    const int n = std::max(1, panels);
    vertices.assign(static_cast<std::size_t>(2 * (n + 1)) * 3, 0.0);
    texCoords.assign(static_cast<std::size_t>(2 * (n + 1)) * 2, 0.0f);
    // Textures differ in whether their first row has t = 0 or 1, so the texture is asked; without
    // one the top gets 1.
    const float tTop = texture ? texture->GetTexT(0) : 1.0f, tBottom = texture ? texture->GetTexT(1) : 0.0f;
    const double a = panelAngle * M_PI / 180.0;
    // The radius at which each panel, a chord spanning the panel angle, is W / n wide. A width of
    // 3 in three panels at 60 degrees gives 1 / (2 * 0.5) = 1, and the columns stand at -90, -30,
    // 30 and 90 degrees. A negative angle makes the radius negative too, which bends the screen to
    // the other side.
    const double r = panelAngle != 0 ? (W / n) / (2 * std::sin(a / 2)) : 0;
    for (int k = 0; k <= n; ++k) {
        double x, y;
        if (panelAngle == 0) {
            x = -W / 2 + k * W / n;
            y = 0;
        } else {
            // The screen's origin is the centre of the arc here, not the middle of the picture, so
            // the panels stand a radius away from it.
            const double theta = (k - n / 2.0) * a;
            x = r * std::sin(theta);
            y = r * std::cos(theta);
        }
        for (int v = 0; v < 2; ++v) {
            double* p = &vertices[(2 * k + v) * 3];
            p[0] = x, p[1] = y, p[2] = v == 0 ? H / 2 : -H / 2;
            float* st = &texCoords[(2 * k + v) * 2];
            // Each panel shows an equal share of the picture's width, flat or bent.
            st[0] = static_cast<float>(k) / n;
            st[1] = v == 0 ? tTop : tBottom;
        }
    }
}

// Loads the picture if asked to and lays out the vertices, upright or flat. A failed load is only
// reported: the geometry is made all the same, and the answer is always true.
bool TextureScreen::loadLeftTexture()
{
    if (load && texture && texture->Load() != 0)
        reportError("The screen's texture " + texture->GetFilename().string() + " did not load");
    if (std::isnan(pixelSizeX)) {
        generatePanelCoordinates();
        return true;
    }
    // A tile needs the whole rectangle in vertices 0 to 3 and its quarters in 4 to 15; other flat
    // screens need just the first four.
    const std::size_t count = roles ? 16 : 4;
    vertices.assign(count * 3, 0.0);
    texCoords.assign(count * 2, 0.0f);
    const double W = screenWidth, H = screenHeight;
    // The origin is the corner of the first row and column, and the signs of the pixel sizes say
    // which way the picture runs from it. For 100 by 50 pixels of 30 and -30, x runs from 0 to
    // 3000 and y from -1500 to 0.
    const double left = pixelSizeX > 0 ? 0 : -W, right = pixelSizeX > 0 ? W : 0;
    const double top = pixelSizeY > 0 ? H : 0, bottom = pixelSizeY > 0 ? 0 : -H;
    auto put = [this](int i, double x, double y, float s, float t) {
        vertices[i * 3] = x, vertices[i * 3 + 1] = y, vertices[i * 3 + 2] = 0;
        texCoords[i * 2] = s, texCoords[i * 2 + 1] = t;
    };
    // The image's first row and first column lie at the origin, where the
    // world file puts the upper-left pixel; its rows run the way of the
    // y size (south for an ordinary file, north for a positive size), its
    // columns the way of the x size.
    float tTop = texture ? texture->GetTexT(0) : 1.0f, tBottom = texture ? texture->GetTexT(1) : 0.0f;
    // With a positive y size the first row lies at the southern edge, so the texture's top
    // coordinate belongs to the bottom of the rectangle.
    if (pixelSizeY > 0)
        std::swap(tTop, tBottom);
    // Likewise a negative x size puts the first column at the eastern edge, and s runs from 1 down
    // to 0.
    const float sLeft = pixelSizeX > 0 ? 0.0f : 1.0f, sRight = 1.0f - sLeft;
    put(0, left, top, sLeft, tTop);
    put(1, left, bottom, sLeft, tBottom);
    put(2, right, top, sRight, tTop);
    put(3, right, bottom, sRight, tBottom);
    // The vertices are relative to the screen's position but the bounding box is in scene
    // coordinates, so the position is added. A picture on the ground has no height.
    const kyrx::Point<double> at = posable ? posable->getPosition(PoseMask::CurrentPosition) : GetPosition();
    bbox.north = at[1] + top;
    bbox.south = at[1] + bottom;
    bbox.east = at[0] + right;
    bbox.west = at[0] + left;
    bbox.top = bbox.bottom = 0;
    if (roles) {
        // The quarters are cut at half the nominal tile size, not half the picture, because a
        // tile's picture can be smaller than the tile. Where it doesn't reach the middle, the cut
        // falls on its edge and the quarters beyond have no area.
        const double xm = std::min(left + halfWidth, right), ym = std::max(top - halfHeight, bottom);
        // The same cut as a share of the picture: a width of 1500 cut at 1000 gives 2/3. Without a
        // width the whole picture counts, which avoids dividing by zero.
        float sm = static_cast<float>(std::min(W > 0 ? halfWidth / W : 1.0, 1.0));
        // The share was measured from the left edge; where s starts at 1 there, it has to be
        // counted down from 1. The same holds for t from the top edge.
        if (sLeft != 0)
            sm = 1 - sm;
        float tm = static_cast<float>(std::min(H > 0 ? halfHeight / H : 1.0, 1.0));
        if (tTop != 0)
            tm = 1 - tm;
        put(4, left, top, sLeft, tTop), put(5, left, ym, sLeft, tm), put(6, xm, top, sm, tTop), put(7, xm, ym, sm, tm);
        put(8, right, top, sRight, tTop), put(9, right, ym, sRight, tm), put(10, left, ym, sLeft, tm);
        put(11, left, bottom, sLeft, tBottom);
        put(12, xm, ym, sm, tm), put(13, xm, bottom, sm, tBottom), put(14, right, ym, sRight, tm);
        put(15, right, bottom, sRight, tBottom);
    }
    return true;
}

// Does the deferred work of the first draw, or of actAsTemplate, and returns at once on later
// calls.
void TextureScreen::init()
{
    if (initialised)
        return;
    // A screen that names no picture shares the scene's real-time video texture, if there is one.
    if (textureFile.empty() && !texture) {
        SceneTextures::Slot video = SceneTextures::main().GetRTVideo();
        if (video)
            texture = *video;
    }
    if (!textureFile.empty() && readWorldFile(texture, textureFile)) {
        // A pose turned already may have been turned since.
        if (!turnedPose) turnPose();
        loadLeftTexture();
    }
    initDistortionGrid();
    // Set even when the picture could not be opened, so that a bad file is tried and reported once
    // and not at every draw.
    initialised = true;
}

// Sets up a tile from textureFile. Unlike init it looks for no world file, because a tile has its
// pixel size and position from the screen it was copied from.
bool TextureScreen::readContents()
{
    if (!setTextureFile(textureFile, texture))
        return false;
    ImageMap* image = dynamic_cast<ImageMap*>(texture.get());
    // These tiles take their size from the picture itself, so the old size is cleared for
    // adjustSize to work out again.
    if (!roles || (roles & (Template | Root | PotentialEdge))) {
        screenWidth = screenHeight = 0;
        adjustSize(texture);
        if (roles & Root) {
            if (image)
                image->allowCacheing(false);
            // A root's picture is loaded at once: loadLeftTexture below does so only while load is
            // set.
            load = true;
        } else if (roles && image) {
            image->boostCachePriority(9);
        }
    } else {
        // Other tiles keep the size from offsetCopy, and the texture is told its dimensions
        // instead of being asked. Adding 0.5 rounds to the nearest whole pixel: 3000 / 30 gives
        // 100 even if the quotient comes out slightly low.
        const int w = pixelSizeX != 0 ? static_cast<int>(screenWidth / pixelSizeX + 0.5) : 0;
        const int h = pixelSizeY != 0 ? static_cast<int>(std::fabs(screenHeight / pixelSizeY) + 0.5) : 0;
        texture->SetDims(w, h);
        if (image) {
            image->allowCacheing(true);
            image->boostCachePriority(10);
        }
    }
    initialised = true;
    return loadLeftTexture();
}

// ------------------------------------------------------------ distortion grid

void TextureScreen::initDistortionGrid()
{
    // Only a file ending in exactly .nc is read as a distortion grid; otherwise the screen goes on
    // without one.
    if (!grid || grid->file.empty() || grid->file.extension().string() != ".nc")
        return;
    // Opens the grid file, checks its shape, reads the first frame and then the time of every
    // frame. The file stays open on success, because Idle reads further frames from it; failures
    // in between report and close it.
    DistortionGrid& g = *grid;
    g.netcdf = kyrx::netcdf::File(g.file);
    if (!g.netcdf) {
        reportError("Error opening netcdf file " + g.file.string());
        g.netcdf.Close();
        return;
    }
    kyrx::netcdf::Dim rows = g.netcdf.GetDim("row"), columns = g.netcdf.GetDim("column");
    if (!rows || !columns) {
        reportError("Error finding row or column dimension in netcdf file " + g.file.string() + ".");
        g.netcdf.Close();
        return;
    }
    try {
        g.columns = static_cast<int>(columns.Size());
        g.rows = static_cast<int>(rows.Size());
        g.var = g.netcdf.GetVar("grids");
        // One frame must be rows by columns by two values, the x and z of a node. Drawing joins
        // neighbouring rows and columns, so there must be at least two of each.
        if (!g.var || g.var.NumDims() != 4 || g.var.GetDim(1).Size() != g.rows ||
            g.var.GetDim(2).Size() != g.columns || g.var.GetDim(3).Size() != 2 || g.rows < 2 ||
            g.columns < 2)
            throw kyrx::Exception("grids is not of time x row x column x 2");
        // One frame of nodes is kept, and the time of every frame; a
        // netCDF-4 file stores nothing for values never written, so a small
        // file can declare more than any memory holds.
        const kyrx::netcdf::Dim frames = g.netcdf.GetDim("time");
        // The sums are done in double so that a huge declared size can't wrap round to a small
        // one. For 2000 by 1000 nodes and 100 frames the need is 16,000,000 + 800 bytes.
        const double frameCount = frames ? static_cast<double>(frames.Size()) : 0.0;
        const double nodes = static_cast<double>(rows.Size()) * static_cast<double>(columns.Size());
        if (!kyrx::netcdf::GridSizeLimit::Allows(2.0 * sizeof(float) * nodes + sizeof(double) * frameCount))
            throw kyrx::Exception("a grid of " + std::to_string(columns.Size()) + " x " + std::to_string(rows.Size()) +
                                  " nodes does not fit in memory");
        // The share is taken before the vectors are sized, so that the allocation comes only after
        // the budget has been asked.
        g.share = kyrx::Budget::Take(static_cast<std::uint64_t>(2.0 * sizeof(float) * nodes + sizeof(double) * frameCount),
                                     "the distortion grid " + g.file.filename().string() + " of " +
                                         std::to_string(columns.Size()) + " x " + std::to_string(rows.Size()) + " nodes");
        g.nodes.assign(static_cast<std::size_t>(g.rows) * g.columns * 2, 0.0f);
        // The packing must be known before the first frame is read, because readGridFrame unpacks
        // each value with it.
        g.packing = kyrx::netcdf::Packing(g.var);
        g.timeIndex = 0;
        readGridFrame(0);
        kyrx::netcdf::Dim time = g.netcdf.GetDim("time");
        if (!time) {
            reportError("Error finding time dimension in netcdf file.");
            g.netcdf.Close();
            return;
        }
        g.timeCount = static_cast<int>(time.Size());
        g.times.assign(static_cast<std::size_t>(g.timeCount), 0.0);
        kyrx::netcdf::Var times = g.netcdf.GetVar("time");
        times.SetCur(0);
        times.Get(g.times.data(), g.timeCount);
        // Times packed as netCDF writers pack them unpack and count in the
        // unit from the date their units name; a frame whose time is a fill
        // leaves the grid without times, showing its first frame.
        const std::size_t empty = kyrx::netcdf::TimeUnits::Convert(times, g.times);
        // Convert answers the index of a frame without a time, or the number of frames if each has
        // one.
        if (empty < g.times.size()) {
            reportError("Distortion grid " + g.file.string() + ": frame " + std::to_string(empty) +
                        " has no time; the screen shows its first grid");
            // With no times findDistortionGridTimeIndex answers 0, so Idle finds frame 0 already
            // in place and reads no other.
            g.times.clear();
            g.timeCount = 0;
        }
        // Set last, once both the first frame and the times are in.
        g.loaded = true;
    } catch (const std::exception& e) {
        // The reason follows, so that the user can mend the file.
        reportError("Error loading first grid in netcdf file. " + g.file.string() + ": " + e.what());
        g.netcdf.Close();
        g.loaded = false;
    }
}

// Overwrites the nodes with one frame, so the vector must already have its full size. Exceptions
// are left to initDistortionGrid and Idle, which both catch them.
void TextureScreen::readGridFrame(int index)
{
    DistortionGrid& g = *grid;
    g.var.SetCur(index, 0, 0, 0);
    g.var.Get(g.nodes.data(), 1, g.rows, g.columns, 2);
    for (float& node : g.nodes)
        node = g.packing.Unpack(node);
}

// Finds the frame whose time is the last one not after t; the times must be in ascending order. At
// or before the first time, and at or after the last, the end frame is given and outsideTimeBounds
// is set.
int TextureScreen::findDistortionGridTimeIndex(double t)
{
    if (!grid)
        return 0;
    const std::vector<double>& gridTimes = grid->times;
    const int n = grid->timeCount;
    if (n <= 0 || gridTimes.empty())
        return 0;
    if (t <= gridTimes[0]) {
        outsideTimeBounds = 1;
        return 0;
    }
    if (t >= gridTimes[n - 1]) {
        outsideTimeBounds = 1;
        return n - 1;
    }
    outsideTimeBounds = 0;
    const double span = gridTimes[n - 1] - gridTimes[0];
    // Guesses as if the frames were evenly spaced, then walks to the right one. With times 0, 1,
    // 2, 10 and t = 5 the guess is 1, and the walk moves on to 2, as 2 <= 5 < 10.
    int i = span > 0 ? static_cast<int>((n - 1) * (t - gridTimes[0]) / span) : 0;
    i = std::max(0, std::min(i, n - 1));
    // Stopping at n - 2 keeps i + 1 within the times and leaves the last frame to the test above.
    while (i < n - 2 && gridTimes[i + 1] <= t)
        ++i;
    while (i >= 1 && gridTimes[i] > t)
        --i;
    return i;
}

// Draws each pair of neighbouring rows as one triangle strip, taking a node's two values as x and
// z in the plane y = 0. Without a texture, as when picking, only the shape is sent.
void TextureScreen::drawDistortionGrid(const boost::shared_ptr<TextureMap>& t)
{
    const int R = grid->rows, C = grid->columns;
    const std::vector<float>& gridNodes = grid->nodes;
    // Takes the number of a node, not of a float: a node owns two values and is missing if either
    // is NaN.
    auto missing = [&gridNodes](int at) { return std::isnan(gridNodes[at * 2]) || std::isnan(gridNodes[at * 2 + 1]); };
    for (int r = 0; r + 1 < R; ++r) {
        // A node the file has no value for breaks the strip: the cells
        // around it are not drawn.
        glBegin(GL_TRIANGLE_STRIP);
        for (int c = 0; c < C; ++c) {
            // A strip needs both nodes of a column, so one missing node in either row is enough to
            // break it. A strip ended with fewer than three vertices draws nothing, which makes
            // breaks in a row harmless.
            if (missing(r * C + c) || missing((r + 1) * C + c)) {
                glEnd();
                glBegin(GL_TRIANGLE_STRIP);
                continue;
            }
            for (int v = 0; v < 2; ++v) {
                const float* node = &gridNodes[((r + v) * C + c) * 2];
                if (t)
                    glTexCoord2f(static_cast<float>(c) / C, static_cast<float>(r + v) / R);
                glVertex3f(node[0], 0, node[1]);
            }
        }
        glEnd();
    }
}

// Walks the rim once round: first row, last column, last row backwards, first column back up. The
// bounds visit each corner only once, so 3 rows of 4 columns give 4 + 2 + 3 + 1 = 10 nodes. A
// missing node is left out and the line goes straight on to the next.
void TextureScreen::drawDistortionGridOutline()
{
    const int R = grid->rows, C = grid->columns;
    const std::vector<float>& gridNodes = grid->nodes;
    auto at = [&gridNodes, C](int r, int c) {
        const float* node = &gridNodes[(r * C + c) * 2];
        if (!std::isnan(node[0]) && !std::isnan(node[1]))
            glVertex3f(node[0], 0, node[1]);
    };
    glBegin(GL_LINE_LOOP);
    for (int c = 0; c < C; ++c)
        at(0, c);
    for (int r = 1; r < R; ++r)
        at(r, C - 1);
    for (int c = C - 2; c >= 0; --c)
        at(R - 1, c);
    for (int r = R - 2; r >= 1; --r)
        at(r, 0);
    glEnd();
}

// ------------------------------------------------------------ drawing

float TextureScreen::emphasis(const DrawContext& context)
{
    // Works out how much DrawLowRes enlarges a screen with a priority so that it stays noticeable
    // from afar; 1 means as it is. Distance, the angle off the viewing direction, the priority and
    // the shared emphasisFactor all count.
    if (!context.hasView())
        return 1;
    const kyrx::Point<double> E = context.eyePoint();
    const kyrx::Point<double> S = posable ? posable->getPosition(PoseMask::CurrentPosition) : GetPosition();
    const double k = context.viewScale();
    // The scale divides just below, and an eye point that isn't valid gives no distance.
    if (k == 0 || !E.IsValid())
        return 1;
    const double d = 1 / k, px = context.pixelSize();
    float m = 1;
    // Only the horizontal distance counts here; height comes in through the view scale, as the
    // part of d above 133.3.
    float dist = static_cast<float>(std::sqrt((S[0] - E[0]) * (S[0] - E[0]) + (S[1] - E[1]) * (S[1] - E[1])));
    if (d > 133.3)
        dist += static_cast<float>(d - 133.3);
    // Screens within this distance are left alone. It shrinks in proportion as d grows.
    const double nearBy = px * 4000 * 133.3 / d;
    if (dist <= nearBy)
        return 1;
    const double heading = std::isnan(context.heading()) ? 0 : context.heading();
    // With x before y, atan2 gives a bearing clockwise from north, to be compared with the
    // heading. A bearing of -170 against a heading of 170 differs by 340, which the loop turns
    // into -20 and the absolute value into 20 degrees.
    double a = std::fabs(std::atan2(S[0] - E[0], S[1] - E[1]) * 180 / M_PI - heading);
    while (a >= 180)
        a -= 360;
    a = std::fabs(a);
    // The logarithm lets the size grow slowly: about 1.15 at a distance of 1000 while k is small.
    // It is not allowed below 1.
    m = std::max(1.0f, static_cast<float>(std::log(dist + 1 + k) / 6));
    const float P = priority;
    // The priority counts fully within 1 degree of the line of sight and half from 11 degrees on,
    // with no jump between. For a priority of 50 the factor is 1.5 ahead, 1.33 at 6 degrees and
    // 1.25 farther out.
    if (a <= 1)
        m *= P / 100 + 1;
    else if (a <= 11)
        m *= static_cast<float>(P / ((a - 1) * 10 + 100) + 1);
    else
        m *= P / 200 + 1;
    const double far = px * 20000;
    // Fades the enlargement in between the near and far limits. It starts from 0, not 1, but
    // DrawLowRes applies only values above 1, so the screen doesn't shrink on the way.
    if (dist < far && far != nearBy)
        m = static_cast<float>((dist - nearBy) * m / (far - nearBy));
    // This factor is very nearly 1 at d = 133.3, so the enlargement has no visible jump where the
    // branch sets in.
    if (d > 133.3) {
        const double dd = d / 130;
        m = static_cast<float>(m * (0.045 + dd - std::pow(dd, 1.5) / 15));
    }
    return m * emphasisFactor;
}

// The vertices must lie in pairs, top then bottom, so count has to be even. Both layouts store
// them that way.
void TextureScreen::drawStrip(int first, int count, bool textured)
{
    glBegin(GL_QUAD_STRIP);
    for (int i = first; i < first + count; ++i) {
        if (textured)
            glTexCoord2fv(&texCoords[i * 2]);
        glVertex3dv(&vertices[i * 3]);
    }
    glEnd();
}

// Draws the picture and its border, or the bare shape when picking. What is shown depends on
// seeThrough, the eye, the distortion grid and the children already drawn.
void TextureScreen::DrawLowRes(float, const DrawContext& context)
{
    boost::shared_ptr<TextureMap> t;
    init();
    const float H = screenHeight;
    if (priority != 0) {
        const float m = emphasis(context);
        if (m > 1) {
            // Scaling works about the middle of the screen, so it is first lifted to keep its
            // lower edge in place: with H = 10 and m = 2 the lift is 5, and the bottom stays at 5
            // - 10 = -5.
            glTranslatef(0, 0, (H * m - H) / 2);
            glScalef(m, m, m);
        }
    }
    highResDone = 0;
    // A tile's vertices beyond the first four are the quarters, which repeat the same area, so the
    // whole picture is drawn from four. Panels use them all.
    const int V = static_cast<int>(vertices.size() / 3) >= 16 && roles ? 4 : static_cast<int>(vertices.size() / 3);
    DrawStateScope state(context);
    // A pick needs only the front face, without texture or border. It comes before the seeThrough
    // test, so a see-through screen can still be picked and so be brought back by pickAction.
    if (picking) {
        state.enable(GL_CULL_FACE);
        state.cullFace(GL_BACK);
        if (onGrid())
            drawDistortionGrid(t);
        else
            drawStrip(0, V, false);
        return;
    }
    state.disable(GL_LIGHTING);
    state.lineWidth(1);
    state.colour(1, 1, 1, 1);
    // A see-through screen leaves out the picture and keeps just its border.
    if (!seeThrough) {
        // The textures switch these themselves as they are enabled and
        // disabled.
        for (GLenum mode : {GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T})
            state.keep(mode);
        if (!texture) {
            EnableTexture(3);
            t = GetCurrentTexture();
        } else if (!rightTexture) {
            // False from Enable keeps a plain strip from being drawn below without its picture.
            rendered = texture->Enable();
            t = texture;
        } else {
            // Only the right-hand buffers of a stereo view get the right-eye picture; the left
            // ones and a mono view get the first.
            const int eye = context.eye();
            if (eye == GL_FRONT_RIGHT || eye == GL_BACK_RIGHT) {
                rendered = rightTexture->Enable();
                t = rightTexture;
            } else {
                rendered = texture->Enable();
                t = texture;
            }
        }
        if (!twoFaced) {
            state.enable(GL_CULL_FACE);
            state.cullFace(GL_BACK);
        }
        if (onGrid()) {
            // Without childrenDrawn the picture is drawn whole; with it, only the quarters whose
            // child has not been drawn, so that parent and child don't overlap.
            drawDistortionGrid(t);
        } else if (!childrenDrawn) {
            if (rendered)
                drawStrip(0, V, true);
        } else {
            for (int q = 0; q < 4; ++q)
                if (!childrenDrawn[q] && rendered)
                    drawStrip(quadCornerIndex[q], 4, true);
        }
        state.disable(GL_CULL_FACE);
        // Disables the very texture that was enabled, which differs between the eyes; the
        // inherited one is used only when the screen has neither.
        if (t && (texture || rightTexture))
            t->Disable();
        else
            DisableTexture();
    }
    state.enable(GL_LIGHTING);
    if (showBorder) {
        glColor3dv(borderColor);
        state.lineWidth(borderWidth);
        glNormal3f(0, 0, 1);
        if (onGrid()) {
            drawDistortionGridOutline();
        } else {
            // Top vertices sit at even places and bottom ones at odd, so the loop goes along the
            // top and back along the bottom: 0, 2, 3, 1 for four vertices.
            glBegin(GL_LINE_LOOP);
            for (int i = 0; i < V; i += 2)
                glVertex3dv(&vertices[i * 3]);
            for (int i = V - 1; i >= 1; i -= 2)
                glVertex3dv(&vertices[i * 3]);
            glEnd();
        }
    }
}

// ------------------------------------------------------------ idle, picks and words

void TextureScreen::Idle(double time)
{
    // Brings the distortion grid and any playing textures to the given time, and asks for a redraw
    // as the picture moves.
    Object::Idle(time);
    if (onGrid() && !grid->readFailed) {
        DistortionGrid& g = *grid;
        // The index is tested first so that the next time is looked up only if there is one. A
        // grid without times fails that test, gets index 0 from the search and reads nothing.
        const bool inside = g.timeIndex < g.timeCount - 1 && g.times[g.timeIndex] <= time &&
            time < g.times[g.timeIndex + 1];
        if (!inside) {
            const int index = findDistortionGridTimeIndex(time);
            if (index != g.timeIndex) {
                try {
                    readGridFrame(index);
                    // Moved on only after the frame was read, so the index names the last frame
                    // read in full.
                    g.timeIndex = index;
                } catch (const std::exception& e) {
                    reportError("Error reading frame " + std::to_string(index) + " of the distortion grid " +
                                g.file.string() + ": " + e.what() + "; the grid stays as it is");
                    // Stops further tries, which would otherwise fail and report again at each
                    // idle call.
                    g.readFailed = true;
                }
            }
        }
    }
    if (texture && texture->IsPlaying()) {
        // A 0 from the texture means its sequence is over, and Stop then brings both eyes'
        // textures to rest.
        if (texture->TextureIdle(time) == 0) {
            Stop();
        } else {
            triggerGlobal(Scene3D::objectChangedEvent());
            triggerGlobal(Scene3D::sceneChangedEvent());
        }
    }
    if (rightTexture && rightTexture->IsPlaying()) {
        if (rightTexture->TextureIdle(time) == 0)
            Stop();
        else
            triggerGlobal(Scene3D::objectChangedEvent());
    }
}

// The first pick loads a picture that is not loaded yet and shows it; later picks switch between
// picture and bare border. The base still gets the pick in each case and gives the answer.
int TextureScreen::pickAction(unsigned short type, InputInfo* info, unsigned* names, int count)
{
    if (type == 1 && ObjectViews::installed().interfaceType() != 2) {
        if (doubleClickInteractor)
            doubleClickInteractor->reset();
        if (texture) {
            if (!texture->isLoaded()) {
                if (texture->Load() != 0)
                    reportError("The screen's texture " + texture->GetFilename().string() + " did not load");
                seeThrough = false;
            } else {
                seeThrough = !seeThrough;
            }
            if (rightTexture && !rightTexture->isLoaded())
                rightTexture->Load();
            triggerGlobal(Scene3D::objectChangedEvent());
        }
    }
    return Object::pickAction(type, info, names, count);
}

// Runs an operation on the screen's own textures, the right one only along with a loaded left one.
// If the screen's picture is missing or not loaded, the custom texture gets it, or else the
// default one.
template <class Operation>
void TextureScreen::onTextures(Operation operation)
{
    if (texture && texture->isLoaded()) {
        operation(*texture);
        if (rightTexture && rightTexture->isLoaded())
            operation(*rightTexture);
        return;
    }
    // Holding a shared pointer of its own keeps the texture alive until the operation is done.
    boost::shared_ptr<TextureMap> own = customTexture;
    if (!own && defaulttextureptr)
        own = *defaulttextureptr;
    if (own)
        operation(*own);
}

// Tells listeners what the screen has just done. The text lives in a local string, so its pointer
// is good only while Trigger runs.
void TextureScreen::announce(const char* word)
{
    if (!highLevelEventMediator)
        return;
    // The event's values are texts: the screen's address and the word.
    DottedAddress* address = getAddress();
    std::string who = address ? address->getAddress() : GetLabel();
    highLevelEventMediator->Trigger(textureScreenEvent(), const_cast<char*>(who.c_str()), const_cast<char*>(word));
}

void TextureScreen::Play()
{
    onTextures([](TextureMap& t) { t.Play(); });
    // Clearing the mark, here and in Pause, lets the next Stop be announced again.
    stopped = false;
    announce("play");
}

void TextureScreen::Pause()
{
    onTextures([](TextureMap& t) { t.Pause(); });
    stopped = false;
    announce("pause");
}

void TextureScreen::Stop()
{
    onTextures([](TextureMap& t) { t.Stop(); });
    // A stack that only held its frame for one more cycle is not announced
    // as stopping again and again.
    if (stopped)
        return;
    // Set before the announcement, so that a listener that calls Stop in reply doesn't cause a
    // second one.
    stopped = true;
    announce("stop");
}

void TextureScreen::Loop(unsigned char on)
{
    onTextures([on](TextureMap& t) { t.Loop(on); });
}

// Asks for a redraw only when a value was really set; a plain question leaves the scene alone.
int TextureScreen::changedAnswer(const CommandWords& w, bool changed, const std::string& text)
{
    if (changed) triggerGlobal(Scene3D::objectChangedEvent());
    return w.answer(text);
}

// The table is built on first use and shared by all screens, so each word is handed the screen it
// acts on. Words that take a value answer the current one when given none. screenWidth and
// screenHeight change only the field; the vertices follow when they are next generated.
const CommandTable<TextureScreen>& TextureScreen::screenWords()
{
    using Words = const CommandWords&;
    static const CommandTable<TextureScreen> table{
        {"play", 0, -1, "play", [](TextureScreen& t, Words) { return t.Play(), TCL_OK; }},
        {"stop", 0, -1, "stop",
         [](TextureScreen& t, Words) {
             // A stop asked for is always announced.
             t.stopped = false;
             t.Stop();
             return TCL_OK;
         }},
        {"pause", 0, -1, "pause", [](TextureScreen& t, Words) { return t.Pause(), TCL_OK; }},
        {"loop", 0, -1, "loop [<flag>]",
         [](TextureScreen& t, Words w) {
             // With no flag given, loop switches looping on.
             t.Loop(static_cast<unsigned char>(w.count() >= 1 ? parseLong(w[1]) : 1));
             return TCL_OK;
         }},
        {"showborder", 0, -1, "showborder [<flag>]",
         [](TextureScreen& t, Words w) {
             if (w.count() >= 1) t.showBorder = parseLong(w[1]) != 0;
             return w.answer(formatC("%i", t.showBorder ? 1 : 0));
         }},
        {"fusionTransparency", 0, -1, "fusionTransparency [<value>]",
         [](TextureScreen& t, Words w) { return getOrSetFloat(w, t.fusionTransparency); }},
        {"refresh", 0, -1, "refresh",
         [](TextureScreen& t, Words) {
             for (auto* texture : {&t.texture, &t.rightTexture})
                 if (*texture && (*texture)->Reload() != 0)
                     reportError("The texture " + (*texture)->GetFilename().string() + " did not load again");
             return TCL_OK;
         }},
        {"screenWidth", 0, -1, "screenWidth [<width>]",
         [](TextureScreen& t, Words w) { return getOrSetFloat(w, t.screenWidth); }},
        {"screenHeight", 0, -1, "screenHeight [<height>]",
         [](TextureScreen& t, Words w) { return getOrSetFloat(w, t.screenHeight); }},
        {"seeThrough", 0, -1, "seeThrough [<flag>]",
         [](TextureScreen& t, Words w) {
             if (w.count() >= 1) t.seeThrough = parseLong(w[1]) != 0;
             return w.answer(formatC("%i", t.seeThrough ? 1 : 0));
         }},
        {"borderColor", 0, -1, "borderColor [<red> <green> <blue>]",
         [](TextureScreen& t, Words w) {
             // The three components are set together or not at all; with fewer than three the word
             // just answers the present colour.
             const bool changed = w.count() >= 3;
             if (changed)
                 for (int i = 0; i < 3; ++i) t.borderColor[i] = w.real(i + 1);
             return t.changedAnswer(w, changed, formatC("%f %f %f", t.borderColor[0], t.borderColor[1], t.borderColor[2]));
         }},
        {"borderWidth", 0, -1, "borderWidth [<pixels>]",
         [](TextureScreen& t, Words w) {
             const bool changed = w.count() >= 1;
             if (changed) t.borderWidth = static_cast<float>(parseLong(w[1]));
             return t.changedAnswer(w, changed, formatC("%f", t.borderWidth));
         }},
        {"emphasisFactor", 0, -1, "emphasisFactor [<factor>]",
         [](TextureScreen& t, Words w) {
             const bool changed = w.count() >= 1;
             // Goes through the static reference, so it holds for every screen.
             if (changed) t.emphasisFactor = static_cast<float>(w.real(1));
             return t.changedAnswer(w, changed, formatC("%f", t.emphasisFactor));
         }},
        {"ignoreHeightExaggeration", 0, -1, "ignoreHeightExaggeration",
         [](TextureScreen& t, Words) {
             if (ObjectPoseState* pose = dynamic_cast<ObjectPoseState*>(t.posable)) pose->ignoreHeightExaggeration(true);
             triggerGlobal(Scene3D::objectChangedEvent());
             return TCL_OK;
         }},
    };
    return table;
}

// Its initialiser does the work: it enrols the word table as the program starts, and the value
// itself is not read.
[[maybe_unused]] const bool screenWordsListed = enrolWords("TextureScreen", &TextureScreen::screenWords);

// The screen's own words are tried first and hide any of the same name in the base; a word not
// found here is passed on.
int TextureScreen::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (screenWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

int TextureScreen::list(Tcl_Interp* interp)
{
    // The space at the end separates these words from those the base appends. The cast is needed
    // because a bare nullptr has no pointer type that a variable argument list could rely on.
    Tcl_AppendResult(interp,
                     "play stop pause loop showborder fusionTransparency refresh screenWidth screenHeight seeThrough "
                     "borderColor borderWidth emphasisFactor ",
                     (char*)nullptr);
    return Object::list(interp);
}

// Lets a terrain grid into the picture. It needs a georeferenced screen, as only then do both
// share coordinates. The class name is compared as well as the type, so classes derived from Tarn
// are left out.
void TextureScreen::Fuse(Object* other)
{
    Tarn* grid = dynamic_cast<Tarn*>(other);
    if (!georeferenced || !grid || other->getClassName() != "Tarn")
        return;
    BBox mine = GetBoundingBox(), theirs = other->GetBoundingBox();
    if (!mine.overlapps(theirs) || !texture)
        return;
    texture->Fuse(grid, fusionTransparency);
    // A fused picture that lets the terrain through counts as transparent from here on; the level
    // is only raised, not lowered.
    if (fusionTransparency > 0 && transparencyLevel < 1)
        transparencyLevel = 1;
}

// ------------------------------------------------------------ tiles

QuadTreeObject* TextureScreen::offsetCopy(float dx, float dy, float scale)
{
    // Makes a tile of another size beside this one, to be filled by the quadtree. Settings are
    // copied, but no picture or file name is, and the copy is not initialised. At scale 0.5 a
    // width of 3000 becomes 1500, with its middle at 750. NaN pixel sizes stay NaN under scaling.
    TextureScreen* s = new TextureScreen();
    copyObjectComponents(s, dx, dy);
    const kyrx::Point<double> at = posable ? posable->getPosition(PoseMask::CurrentPosition) : GetPosition();
    s->SetPosition(at[0] + dx, at[1] + dy, at[2]);
    s->pixelSizeX = pixelSizeX * scale;
    s->pixelSizeY = pixelSizeY * scale;
    s->screenWidth = screenWidth * scale;
    s->screenHeight = screenHeight * scale;
    s->pixelSize = pixelSize * scale;
    // Half the nominal size is kept apart from the width, which readContents may later change to
    // fit a smaller picture; the quarters are still cut here.
    s->halfWidth = screenWidth * scale / 2;
    s->halfHeight = screenHeight * scale / 2;
    s->panels = panels;
    s->panelAngle = panelAngle;
    s->colorNybbles = colorNybbles;
    s->allowTransparency = allowTransparency;
    s->load = load;
    s->orientation = orientation;
    s->seeThrough = seeThrough;
    std::copy(borderColor, borderColor + 3, s->borderColor);
    s->borderWidth = borderWidth;
    s->fusionTransparency = fusionTransparency;
    s->georeferenced = georeferenced;
    s->showBorder = showBorder;
    s->twoFaced = twoFaced;
    // Comes after the copying, since it reads the size and the panels.
    s->generatePanelCoordinates();
    return s;
}

// Gives a tile a picture by joining those of its children. False means that it has none to join or
// that they form no rectangle, and the texture is then left as it was.
bool TextureScreen::combineChildrenOfTile()
{
    boost::shared_ptr<QuadTreeTile> own = tile.lock();
    if (!own)
        return false;
    // Starts from a full square and shrinks as children turn out missing. Without child 1 it is
    // one across, without child 2 one down: children 0 and 1 alone give 2 by 1.
    int across = 2, down = 2;
    std::vector<ImageMap*> images;
    for (int direction = 0; direction < 4; ++direction) {
        boost::shared_ptr<QuadTreeTile> child = own->children[direction];
        if (child && child->object) {
            TextureScreen* shown = dynamic_cast<TextureScreen*>(child->object.get());
            if (!shown)
                continue;
            // A child without a picture first joins its own children, so the work goes down the
            // tree as far as needed.
            if (!shown->texture)
                shown->combineChildrenOfTile();
            if (ImageMap* image = dynamic_cast<ImageMap*>(shown->texture.get()))
                images.push_back(image);
            continue;
        }
        if (direction == 1)
            across = 1;
        // Child 0 is part of every rectangle, and child 3 can't be missing when there are two
        // across and two down.
        if (direction == 0 || (direction == 3 && across == 2)) {
            reportError("Non-rectangular shape--cannot combine");
            return false;
        }
        if (direction == 2)
            down = 1;
        if (direction >= 2 && (down == 1 || (across == 1 && direction == 3)))
            break;
    }
    // Catches children that are there but have no image, such as one whose own joining failed.
    if (images.size() < static_cast<std::size_t>(across * down))
        return false;
    boost::shared_ptr<ImageMap> combined(new ImageMap());
    texture = combined;
    // Keeps adjustSize from asking for dimensions that the joining has already set.
    combinedTexture = true;
    combined->UseMipmaps(false);
    combined->setColorFormat(convertFormat());
    combined->CombineTextures(images.data(), across, down, 0.5f, 0);
    const kyrx::Point<double> at = posable ? posable->getPosition(PoseMask::CurrentPosition) : GetPosition();
    // The new image has no world file to learn its place from, so it is told the tile's corner and
    // pixel size.
    combined->SetRef(at[0], at[1], pixelSizeX, pixelSizeY);
    screenWidth = screenHeight = 0;
    adjustSize(texture);
    // There is no file behind the joined picture, so loading is switched off while the vertices
    // are laid out and then put back for later use and for saving.
    const bool saved = load;
    load = false;
    initialised = true;
    loadLeftTexture();
    load = saved;
    return true;
}

// A template is set up at once and not at its first draw, because offsetCopy takes size and pixel
// size from it.
void TextureScreen::actAsTemplate()
{
    QuadTreeObject::actAsTemplate();
    init();
}

double TextureScreen::getCellsWide()
{
    return texture ? texture->GetWidth() : 0;
}

double TextureScreen::getCellsTall()
{
    return texture ? texture->GetHeight() : 0;
}

// Under a parent the point is a step from the present position, so a second call moves the screen
// again; without one it is the position itself.
void TextureScreen::setLocationOffset(const kyrx::Point<double>& p)
{
    kyrx::Point<double> q = p;
    if (parent && posable) {
        const kyrx::Point<double> at = posable->getPosition(PoseMask::CurrentPosition);
        if (at.IsValid())
            for (int i = 0; i < 3; ++i)
                q[i] += at[i];
    }
    if (posable)
        posable->setPosition(q, PoseMask::CurrentPosition);
}

void TextureScreen::setScale(float s)
{
    if (posable)
        posable->setScale(s, PoseMask::CurrentScale);
}

// To be called after the orientation, size or panel fields change: it carries them into the pose
// and the vertices, which otherwise keep the old values.
void TextureScreen::applyChanges()
{
    turnPose();
    generatePanelCoordinates();
}

void TextureScreen::turnPose()
{
    if (!posable) return;
    posable->setOrientation(orientation, PoseMask::CurrentOrientation);
    // Tells init not to turn the pose again over a later change, and SaveXMLattributes that the
    // pose's orientation can be taken as the screen's.
    turnedPose = true;
}
