// The scene file reader: the root's settings and its objects, collections,
// textures, animators and scripts. What follows a zero byte is the data
// file "data.txt" beside the scene, which its objects may name. A scene
// that loads and saves whole is loaded and saved again, twice: each save
// must load, the last two be the same.
#include "EngineSetup.h"
#include "FuzzSupport.h"

#include "engine/model/ObjectCollection.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneTextures.h"

#include <cstdio>
#include <memory>

namespace {

void roundTrip(Tcl_Interp* interp, ObjectCollection& loaded)
{
    std::string saved[3];
    std::unique_ptr<ObjectCollection> root;
    ObjectCollection* from = &loaded;
    for (int round = 0; round < 3; ++round) {
        const boost::filesystem::path path = fuzz::folder() / ("saved" + std::to_string(round) + ".kyx");
        if (!SceneFile::SaveScene(interp, path, fuzz::folder(), from)) return;
        saved[round] = fuzz::readFile(path);
        // An empty scene reads as none.
        if (saved[round].find("<Object") == std::string::npos && saved[round].find("<Collection") == std::string::npos)
            return;
        SceneTextures::main().clear();
        root.reset(new ObjectCollection(1, 0));
        from = root.get();
        if (!SceneFile::LoadXML(path, interp, from)) {
            std::fprintf(stderr, "a saved scene does not load:\n%s\n", saved[round].c_str());
            fuzz::fault();
            return;
        }
    }
    if (saved[1] != saved[2]) {
        std::fprintf(stderr, "a saved scene saves differently:\n%s\n---\n%s\n", saved[1].c_str(), saved[2].c_str());
        fuzz::fault();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Tcl_Interp* interp = fuzz::engine();
    static Scene3D* scene = new Scene3D;
    (void)scene;
    {
        ObjectCollection root(1, 0);
        const std::size_t n = fuzz::splitData(data, size);
        if (SceneFile::LoadXML(fuzz::writeFile("scene.kyx", data, n), interp, &root)) roundTrip(interp, root);
    }
    SceneTextures::main().clear();
    return 0;
}
