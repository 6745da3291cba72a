#ifndef KYRX_ENGINE_OBJECTSCENE_H
#define KYRX_ENGINE_OBJECTSCENE_H

#include "kyrx/XmlBase.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/ogr/SpatialReference.h"
#include "utilities/InstalledAnswers.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

class Object;
class ObjectCollection;
class TextureMap;

/// What objects ask of the main scene they are shown in: loading the files
/// they name, its ground, its reference system, its textures, its
/// information panel and the elements of scene files that are not objects.
/// The scene layer installs the answers of the main scene. Until then, and
/// while there is no main scene, there is nothing to ask: nothing is loaded,
/// reloaded, fused or reset, no edit is counted, the ground has no height
/// (Object::invalidHeight), there is no reference system and none can be
/// set, no texture has a label, the panel shows nothing, and the Texture,
/// Script and Animator elements of scene files are passed over.
class ObjectScene : public InstalledAnswers<ObjectScene> {
public:
    typedef kyrx::xml::Base<rapidxml::xml_node<char>> XmlNode;

    virtual ~ObjectScene() = default;

    /// Whether there is a main scene to ask.
    virtual bool present();

    // Objects.
    /// Makes and loads the object for a file, chosen by its extension,
    /// not yet added; null when none results.
    virtual Object* loadObject(const boost::filesystem::path& file);
    /// Reloads the object in the scene; false when it was not reloaded.
    virtual bool reloadObject(Object& object);
    /// Lets the scene's objects take up what the object brings.
    virtual void fuse(Object& object);
    /// The nested collection of a dotted path below the scene's root, made
    /// when missing; null when there is none.
    virtual ObjectCollection* ensureCollectionPath(const std::string& path);
    /// Resets the scene: when its root is empty, the main view returns to
    /// its start.
    virtual void reset();
    /// Counts an object that became edited (or, false, no longer is).
    virtual void objectEdited(bool edited);

    // The ground and the reference system.
    virtual float groundHeightAt(double x, double y);
    virtual kyrx::ogr::SpatialReference spatialReference();
    /// Gives the scene the reference system (only when it has none, unless
    /// forced); true when the scene has it now.
    virtual bool setSpatialReference(kyrx::ogr::SpatialReference reference, bool force);
    /// The object places something at the scene point (a sample of its
    /// track), which the scene may find far from its projection's meridian.
    virtual void placedAt(Object& object, double x, double y);

    // Textures and the information panel.
    /// The scene's texture of the label; none when no texture has it.
    virtual boost::shared_ptr<TextureMap> texture(const std::string& label);
    virtual void resetInfo();
    virtual void appendInfo(const std::string& text, bool newline);
    /// How many times the interface has emptied the information panel,
    /// whoever asked it to (its own count; 0 where it keeps none).
    virtual long infoClears();

    // The elements of scene files that are not objects.
    virtual void readTexture(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File file);
    virtual void readScript(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File file);
    virtual void readAnimator(XmlNode element, const boost::filesystem::path& dir, kyrx::netcdf::File file);
};

#endif
