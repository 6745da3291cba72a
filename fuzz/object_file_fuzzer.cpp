// The readers of the object types' own file formats, as a scene or the
// interface loads a file by its extension: the first byte picks the type,
// the rest is the file, and what follows a zero byte in it the data file
// "data.txt" beside it.
#include "EngineSetup.h"
#include "FuzzSupport.h"

#include "engine/model/Object.h"

#include <iterator>
#include <memory>

namespace {

// The types whose files are read by the program's own code (the chart
// cells and the netCDF files go to their libraries; an SRTM tile is refused
// unless it has the tile's exact size).
const char* const extensions[] = {"tarn",  "pts",    "fishschool", "sss",     "sws",      "vessel",
                                  "bvessel", "cap",  "label",      "strip",   "cga",      "tube",
                                  "point", "floater", "current",   "gdp",     "gdl",      "gdt",
                                  "vip",   "ctn",    "flow",       "avov",    "boundary", "proximity",
                                  "screen", "dxf",   "currentlayer"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::engine();
    if (size < 1) return 0;
    const std::string ext = extensions[data[0] % std::size(extensions)];
    std::unique_ptr<Object> object(Object::createFromExtension("." + ext));
    if (!object) return 0;
    const std::size_t n = fuzz::splitData(data + 1, size - 1);
    object->SetFilename(fuzz::writeFile("file." + ext, data + 1, n));
    object->Load();
    return 0;
}
