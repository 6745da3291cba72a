#ifndef KYRX_ENGINE_SCENE3D_H
#define KYRX_ENGINE_SCENE3D_H

#include <boost/filesystem/path.hpp>

class DottedAddress;
class EventType;
class Object;

/// The scene as the object model reaches it: the count of objects with
/// unsaved edits, the scene's named events, and the loading, resetting and
/// fusing that collections hand to the main window's scene.
class Scene3D {
public:
    Scene3D();
    virtual ~Scene3D();
    Scene3D(const Scene3D&) = delete;
    Scene3D& operator=(const Scene3D&) = delete;

    /// Makes and loads the object for a file (chosen by its extension) and
    /// answers it, or null when no object results.
    virtual Object* LoadObject(const boost::filesystem::path& path);
    /// Resets the view when the scene is empty.
    virtual void Reset();
    /// Fuses an object with the terrain of the scene.
    virtual void Fuse(Object* object);

    /// Edited adds 1 to numEditedObjects; not edited subtracts 1, never
    /// below 0.
    static void objectEdited(bool edited);
    static int numEditedObjects;

    static unsigned sceneChangedEvent();
    static unsigned objectChangedEvent();
    static EventType* sceneChangedInputType();
    static EventType* objectChangedInputType();

    /// The main window's scene; null while there is none.
    static Scene3D* mainScene;
};

/// The address node of the scene's root collection, under which the poses
/// of parentless objects hang; null until the scene makes it.
extern DottedAddress* ObjectNeighborhood;

#endif
