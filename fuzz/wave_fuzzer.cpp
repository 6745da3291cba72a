// The WAVE reader of the sound annotations: the RIFF chunks, the format
// header and the samples, resampled to the output rate.
#include "FuzzSupport.h"

#include "objects/annotations/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::quiet();
    WaveFile wave;
    std::string problem;
    wave.decode(std::string(reinterpret_cast<const char*>(data), size), problem);
    return 0;
}
