#ifndef KYRX_SCREENS_TEXTURESCREEN_H
#define KYRX_SCREENS_TEXTURESCREEN_H

#include "engine/pose/OrientationInfo.h"
#include "objects/screens/QuadTreeObject.h"

#include "kyrx/Budget.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/Packing.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

struct CommandWords;
class EventType;
class TextureMap;

/// A screen that shows an image, a netCDF image stack played with scene
/// time, or another texture in the scene: an upright screen of one or more
/// flat panels, in a plane or bent round a vertical axis, or, when a world
/// file places the image, a georeferenced rectangle on the ground at the
/// object's origin. It may carry a right-eye texture, a border and a
/// time-varying distortion grid from a netCDF file on which the texture is
/// drawn warped. Described by SCREEN keyword files (.screen) or by Object
/// elements of type "TextureScreen" in scene files.
class TextureScreen : public QuadTreeObject {
public:
    TextureScreen();
    ~TextureScreen() override;

    /// Registers the type "TextureScreen" (extension "screen") and the event
    /// "textureScreen", once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    // Descriptions
    int readFrom(std::FILE* file) override;
    int writeTo(std::FILE* file) override;
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    /// Every attribute LoadXML reads.
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    bool setXMLattribute(const std::string& name, const std::string& value,
                         const boost::filesystem::path& dir) override;

    // Drawing and time
    void DrawLowRes(float detail, const DrawContext& context) override;
    void Idle(double time) override;
    /// Its idle work runs every cycle.
    bool idleEveryCycleWanted() const override { return true; }
    int pickAction(unsigned short type, InputInfo* info, unsigned* names, int count) override;
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    /// The screen's words beyond those of every object.
    static const CommandTable<TextureScreen>& screenWords();
    void Fuse(Object* other) override;
    void Play();
    void Stop();
    void Pause();
    void Loop(unsigned char on);

    // Tiles of a quad tree (nothing in the program builds one).
    QuadTreeObject* offsetCopy(float dx, float dy, float scale) override;
    bool readContents() override;
    bool combineChildrenOfTile() override;
    void actAsTemplate() override;
    double getCellsWide() override;
    double getCellsTall() override;
    float getPixelSize() override { return pixelSize; }
    void setLocationOffset(const kyrx::Point<double>& p);
    void setScale(float s);
    void applyChanges();

    // Textures, sizes and geometry
    bool setTextureFile(const boost::filesystem::path& path, boost::shared_ptr<TextureMap>& handle);
    int convertFormat() const;
    void setColorDepth(int code, bool transparency);
    void adjustSize(boost::shared_ptr<TextureMap>& handle);
    bool readWorldFile(boost::shared_ptr<TextureMap>& handle, const boost::filesystem::path& path);
    bool loadTexture(const boost::filesystem::path& path);
    void buildTexture();
    void generatePanelCoordinates();
    bool loadLeftTexture();
    void init();
    void initDistortionGrid();
    int findDistortionGridTimeIndex(double t);
    /// The enlargement of a distant screen that has a priority.
    float emphasis(const DrawContext& context);

    // What tests and tools read.
    boost::shared_ptr<TextureMap> getTexture() const { return texture; }
    boost::shared_ptr<TextureMap> getRightTexture() const { return rightTexture; }
    float getScreenWidth() const { return screenWidth; }
    float getScreenHeight() const { return screenHeight; }
    int getPanels() const { return panels; }
    bool isGeoreferenced() const { return georeferenced; }
    bool showsBorder() const { return showBorder; }
    bool isSeeThrough() const { return seeThrough; }
    bool loadsAtOnce() const { return load; }
    const std::vector<double>& getVertices() const { return vertices; }
    const std::vector<float>& getTexCoords() const { return texCoords; }
    int getGridRows() const { return grid ? grid->rows : 0; }
    int getGridColumns() const { return grid ? grid->columns : 0; }
    bool isGridLoaded() const { return grid && grid->loaded; }
    int getGridTimeIndex() const { return grid ? grid->timeIndex : 0; }
    /// The nodes of the grid shown (none without a grid).
    const std::vector<float>& getGridNodes() const;
    const OrientationInfo& getOrientationRecord() const { return orientation; }
    const boost::filesystem::path& getTextureFile() const { return textureFile; }

    static unsigned textureScreenEvent();
    static EventType*& textureScreenInputType;
    static float& emphasisFactor;
    static const int quadCornerIndex[4];
    static const char* const ScreenNames[];
    static const char* const contextMenu;

private:
    /// Turns the pose to the orientation.
    void turnPose();

    /// A distortion grid from a netCDF file and the frame of it shown: made
    /// when the screen is given a grid file.
    struct DistortionGrid {
        boost::filesystem::path file;
        kyrx::netcdf::File netcdf;
        kyrx::netcdf::Var var;
        /// What the stored node values of grids stand for.
        kyrx::netcdf::Packing packing;
        int columns = 0;
        int rows = 0;
        /// The nodes of the grid shown, unpacked; NaN where the file has none.
        std::vector<float> nodes;
        std::vector<double> times;
        int timeCount = 0;
        int timeIndex = 0;
        bool loaded = false;
        /// Frame times of the grid already reported unreadable.
        bool readFailed = false;
        /// What the nodes and times hold of the budgets of loaded data.
        kyrx::Budget::Share share;
    };
    /// Whether the screen is drawn on its distortion grid.
    bool onGrid() const { return grid && grid->loaded; }

    /// Answers the text; a change is shown in the views.
    int changedAnswer(const CommandWords& words, bool changed, const std::string& text);
    void drawDistortionGrid(const boost::shared_ptr<TextureMap>& t);
    void drawDistortionGridOutline();
    void drawStrip(int first, int count, bool textured);
    void readGridFrame(int index);
    void announce(const char* word);
    /// Play, Stop, Pause or Loop on the textures, else on the object's own.
    template <class Operation>
    void onTextures(Operation operation);

    std::vector<double> vertices;
    std::vector<float> texCoords;
    int panels;
    float panelAngle;
    boost::shared_ptr<TextureMap> texture;
    boost::shared_ptr<TextureMap> rightTexture;
    boost::filesystem::path textureFile;
    int colorNybbles;
    bool allowTransparency;
    bool combinedTexture;
    /// Null until a distortion grid file is given.
    std::unique_ptr<DistortionGrid> grid;
    bool load;
    float screenWidth;
    float screenHeight;
    float pixelSizeX;
    float pixelSizeY;
    float pixelSize;
    OrientationInfo orientation;
    float halfWidth;
    float halfHeight;
    bool seeThrough;
    double borderColor[3];
    float borderWidth;
    float fusionTransparency;
    bool georeferenced;
    bool showBorder;
    bool twoFaced;
    bool initialised;
    /// The pose has taken the orientation (from the element, the file or a
    /// change): the first draw leaves it as it is now.
    bool turnedPose = false;
    /// "stop" was announced and nothing played since: the idle cycle's stop
    /// of a stack that did not change is not announced again.
    bool stopped;
};

#endif
