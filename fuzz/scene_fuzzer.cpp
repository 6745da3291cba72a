// The scene file reader: the root's settings and its objects, collections,
// textures, animators and scripts.
#include "EngineSetup.h"
#include "FuzzSupport.h"

#include "engine/model/ObjectCollection.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneTextures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Tcl_Interp* interp = fuzz::engine();
    static Scene3D* scene = new Scene3D;
    (void)scene;
    {
        ObjectCollection root(1, 0);
        SceneFile::LoadXML(fuzz::writeFile("scene.kyx", data, size), interp, &root);
    }
    SceneTextures::main().clear();
    return 0;
}
