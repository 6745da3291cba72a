// The sensor packet replay files as the objects play them: a scene of a
// sounding stream, a fish school and a plain object, each replaying the
// input as its packet file, idled until the file is played out.
#include "EngineSetup.h"
#include "FuzzSupport.h"

#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectFeed.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneFile.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Tcl_Interp* interp = fuzz::engine();
    static Scene3D* scene = new Scene3D;
    (void)scene;
    static const boost::filesystem::path sceneFile = [] {
        const boost::filesystem::path p = fuzz::folder() / "replay.kyx";
        std::ofstream(p.string()) << "<KY>\n"
                                     "<Object type=\"XYZStream\" label=\"s\" handler=\"sa\" resolution=\"2\"><File>packets.bin</File></Object>\n"
                                     "<Object type=\"FishSchool\" label=\"f\"><File>packets.bin</File></Object>\n"
                                     "<Object type=\"Label\" label=\"l\"><File>packets.bin</File></Object>\n"
                                     "</KY>\n";
        return p;
    }();
    fuzz::writeFile("packets.bin", data, size);
    ObjectCollection root(1, 0);
    if (!SceneFile::LoadXML(sceneFile, interp, &root)) return 0;
    // Enough idles for every record of the largest input.
    const int idles = static_cast<int>(size / 26 / ObjectFeed::replayRecordsPerIdle) + 2;
    if (!root.Reset())
        for (Object* o = root.GetObjectPtr(); o; o = root.Next())
            for (int i = 0; i < idles; ++i) o->Idle(i);
    return 0;
}
