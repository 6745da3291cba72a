// The scene-file members of every object, answered by its scene-file part.
#include "engine/model/Object.h"

#include "engine/model/ObjectSceneXml.h"

// Each call makes a new ObjectSceneXml bound to this object, so nothing stored in the helper
// itself carries over between calls.
ObjectSceneXml Object::sceneXml() { return ObjectSceneXml(*this); }

// The netCDF file is ignored here; only the node and directory reach the reader.
Object* Object::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File)
{
    return sceneXml().read(node, dir);
}

void Object::SaveXML(std::FILE* file, const boost::filesystem::path& dir) { sceneXml().write(file, dir); }

bool Object::SaveXMLelement(XmlElement& parent, const boost::filesystem::path& dir)
{
    return sceneXml().writeElement(parent, dir);
}

void Object::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    sceneXml().writeAttributes(element, dir);
}

std::string Object::SaveXMLrefusal() const { return std::string(); }

// An object with an empty filename answers false.
bool Object::SaveXMLbyFile() const { return !filename.empty(); }

