// The readers of the object types' own file formats, as a scene or the
// interface loads a file by its extension: the first byte picks the type,
// the rest is the file, and what follows a zero byte in it the data file
// "data.txt" beside it. A keyword file that loads is saved and loaded
// again, three times; each save must load, the last two be the same.
#include "EngineSetup.h"
#include "FuzzSupport.h"

#include "engine/model/Object.h"

#include <boost/filesystem.hpp>

#include <cstdio>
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

// The types whose own files are keyword files, written by the common
// writer and their own writeTo; the others read a format of their own that
// the common writer does not write (a sounding stream saves its grid).
bool keywordFile(const std::string& ext) { return ext != "dxf" && ext != "strip" && ext != "point" && ext != "pts" && ext != "sss"; }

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
    if (object->Load() != 0 || !keywordFile(ext)) return 0;
    // Each saved file must load; a value the first load read loosely may be
    // written in its plain form, but from the second save on the file stays
    // the same.
    std::string saved[3];
    for (int round = 0; round < 3; ++round) {
        const boost::filesystem::path path = fuzz::folder() / ("saved" + std::to_string(round) + "." + ext);
        boost::system::error_code ignored;
        boost::filesystem::remove(path, ignored);
        if (object->SaveAs(path) != 0) return 0;
        saved[round] = fuzz::readFile(path);
        object.reset(Object::createFromExtension("." + ext));
        object->SetFilename(path);
        if (object->Load() != 0) {
            std::fprintf(stderr, "a saved .%s file does not load:\n%s\n", ext.c_str(), saved[round].c_str());
            fuzz::fault();
            return 0;
        }
    }
    if (saved[1] != saved[2]) {
        std::fprintf(stderr, "a saved .%s file saves differently:\n%s\n---\n%s\n", ext.c_str(), saved[1].c_str(),
                     saved[2].c_str());
        fuzz::fault();
    }
    return 0;
}
