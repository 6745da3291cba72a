#ifndef KYRX_ENGINE_SCENEFILE_H
#define KYRX_ENGINE_SCENEFILE_H

#include "engine/model/SceneFilePaths.h"
#include "kyrx/XmlBase.h"
#include "kyrx/netcdf/File.h"

#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <exception>

#include <string>

#include <tcl.h>

class ObjectCollection;

/// Scene files: one XML document with the root element KY, kept in an XML
/// file or as the text of the global attribute "kyx" of a netCDF file
/// (decided by content). The readers of the root's attributes and of the
/// Texture, Script and Animator elements, and the two writers.
class SceneFile {
public:
    typedef kyrx::xml::Base<rapidxml::xml_node<char>> XmlNode;

    /// The scene-wide settings of the root element.
    struct Settings {
        bool hasBackground = false;
        double background[3] = {0, 0, 0};
        bool hasScale = false;
        double scale = 1.0;
        /// The scale as the root gave it.
        std::string scaleText;
        std::string spatialReference;
        bool hasSpatialReference = false;
    };

    /// A file name of a scene file taken from the scene's directory; a
    /// name beginning with "/" is used unchanged.
    static boost::filesystem::path Resolve(const boost::filesystem::path& dir, const std::string& name)
    {
        return SceneFilePaths::Resolve(dir, name);
    }
    /// The file of an object's part named in a scene (SceneFilePaths).
    static boost::filesystem::path ResolvePart(const boost::filesystem::path& dir, const std::string& name)
    {
        return SceneFilePaths::ResolvePart(dir, name);
    }
    /// The file name a saved scene writes for a file (SceneFilePaths).
    static boost::filesystem::path SavedName(const boost::filesystem::path& dir, const boost::filesystem::path& name)
    {
        return SceneFilePaths::SavedName(dir, name);
    }

    /// Where an element of a scene file stands, for a message about it
    /// (SceneFilePaths).
    static std::string ElementPlace(const XmlNode& element) { return SceneFilePaths::ElementPlace(element); }

    /// Scene files read from scene files nest at most this deep.
    static const int maximumNesting = SceneFilePaths::maximumNesting;
    /// Marks a scene file as being read for as long as it lives; a file
    /// already being read, or nested too deep, is refused.
    using Reading = SceneFilePaths::Reading;

    /// Reads the file into the collection (the main scene's root when
    /// null); true when it gave at least one object or collection.
    static bool LoadXML(const boost::filesystem::path& file, Tcl_Interp* interp, ObjectCollection* collection);
    /// Reads the root's attributes and applies them to the main window and
    /// the scene.
    static void ProcessKY(XmlNode root);
    static Settings ReadSettings(XmlNode root);
    static void ApplySettings(const Settings& settings);
    /// The scene text a netCDF file keeps, as messages name it: "the kyx
    /// attribute of netCDF file <file>".
    static std::string KyxAttributeName(const boost::filesystem::path& file);
    /// "Error parsing the kyx attribute of netCDF file <file>: <what> at
    /// line <n> of the attribute" for a failure to parse that text.
    static std::string KyxParseFailure(const boost::filesystem::path& file, const std::exception& failure);
    /// n:d or n, d 1 when absent; false for text that gives no positive
    /// finite scale.
    static bool ParseScale(const std::string& text, double& scale);

    static void LoadXMLTexture(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File file);
    /// True when a script file was named.
    static bool LoadXMLScript(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File file);
    static void LoadXMLAnimator(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File file);
    /// Writes an Animator element for every animator under "Animator".
    static void SaveXMLAnimators(std::FILE* out);

    /// The attributes of the root of a scene written now, each after a
    /// blank: the main window's background where it is not the black it
    /// starts with, the scale the last root read gave, and the scene's
    /// spatial reference.
    static std::string RootAttributes();
    /// Writes the textures and the root's children as a scene file; false
    /// (and a message) when the file could not be written completely.
    /// False, with the reason in problem when given, when the file could
    /// not be written or objects of the scene could not be written into it
    /// (the others are written).
    static bool SaveScene(Tcl_Interp* interp, const boost::filesystem::path& fileName,
                          const boost::filesystem::path& dir, ObjectCollection* root, std::string* problem = nullptr);
    /// Writes the scene through the Tcl channel in the variable outfile,
    /// with a script that restores the main view.
    static void BuildScene(Tcl_Interp* interp, const std::string& dir, ObjectCollection* root);
};

#endif
