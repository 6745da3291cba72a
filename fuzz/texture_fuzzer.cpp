// The texture description readers: grid (.grid) and latitude (.lat)
// descriptions and the world files of pictures (.tfw, .jgw, .pgw), chosen
// by the first byte; the rest is the file.
#include "FuzzSupport.h"

#include "engine/texture/TextureMap.h"

#include <exception>
#include <iterator>

namespace {

const char* const extensions[] = {"grid", "lat", "tfw", "jgw", "pgw"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::quiet();
    if (size < 1) return 0;
    const std::string ext = extensions[data[0] % std::size(extensions)];
    const boost::filesystem::path file = fuzz::writeFile(std::string("texture.") + ext, data + 1, size - 1);
    boost::shared_ptr<TextureMap> texture = CreateTexture(file);
    if (!texture) return 0;
    // The scene's loading turns what the readers throw into a message.
    try {
        if (texture->SetFilename(file) == 0) texture->Load();
    } catch (const std::exception&) {
    }
    return 0;
}
