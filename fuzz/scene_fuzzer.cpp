// The scene file reader: the root's settings and its objects, collections,
// textures, animators and scripts. What follows a zero byte is the data
// file "data.txt" beside the scene, which its objects may name.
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
        const std::size_t n = fuzz::splitData(data, size);
        SceneFile::LoadXML(fuzz::writeFile("scene.kyx", data, n), interp, &root);
    }
    SceneTextures::main().clear();
    return 0;
}
