// The NMEA sentence sources as received text reaches them: the first byte
// picks the position source or the AIS receiver (which joins multi-part
// sentences and decodes their payloads into vessels of a scene of its own),
// the rest arrives in one or more pieces as a socket or a replay file would
// hand it over.
#include "EngineSetup.h"
#include "FuzzSupport.h"

#include "engine/scene/Scene3D.h"

#include "feeds/Ais.h"
#include "feeds/Gps.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::engine();
    if (size < 1) return 0;
    std::unique_ptr<Scene3D> scene;
    std::unique_ptr<NmeaSource> source;
    if (data[0] & 1) {
        scene.reset(new Scene3D);
        source.reset(new Ais(boost::filesystem::path()));
    } else
        source.reset(new Gps(boost::filesystem::path()));
    // Bits 1 to 7: the size of each piece (0: all at once).
    const std::size_t piece = data[0] >> 1;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t n = piece ? std::min(piece, text.size() - at) : text.size() - at;
        std::string part = text.substr(at, n);
        source->handleText(&part[0], part.size());
        at += n;
    }
    source.reset();
    return 0;
}
