/*
 * Answers an object's requests when no main scene has been installed. The bodies ignore their
 * arguments and keep no state, so they can be called at any time and in any order; results come
 * back as false, null, zero or an empty value.
 */
#include "engine/model/ObjectScene.h"

#include "engine/model/Object.h"

bool ObjectScene::present()
{
    return false;
}

Object* ObjectScene::loadObject(const boost::filesystem::path&)
{
    return nullptr;
}

bool ObjectScene::reloadObject(Object&)
{
    return false;
}

void ObjectScene::fuse(Object&) {}

ObjectCollection* ObjectScene::ensureCollectionPath(const std::string&)
{
    return nullptr;
}

void ObjectScene::reset() {}

void ObjectScene::objectEdited(bool) {}

float ObjectScene::groundHeightAt(double, double)
{
    return Object::invalidHeight;
}

kyrx::ogr::SpatialReference ObjectScene::spatialReference()
{
    return kyrx::ogr::SpatialReference();
}

// False here says only that no scene took the reference, not that it clashes with another, which
// is why ObjectSceneXml::read() asks present() first.
bool ObjectScene::setSpatialReference(kyrx::ogr::SpatialReference, bool)
{
    return false;
}

void ObjectScene::placedAt(Object&, double, double) {}

boost::shared_ptr<TextureMap> ObjectScene::texture(const std::string&)
{
    return boost::shared_ptr<TextureMap>();
}

void ObjectScene::resetInfo() {}

void ObjectScene::appendInfo(const std::string&, bool) {}

long ObjectScene::infoClears() { return 0; }

void ObjectScene::readTexture(XmlNode, const boost::filesystem::path&, kyrx::netcdf::File) {}

void ObjectScene::readScript(XmlNode, const boost::filesystem::path&, kyrx::netcdf::File) {}

void ObjectScene::readAnimator(XmlNode, const boost::filesystem::path&, kyrx::netcdf::File) {}
