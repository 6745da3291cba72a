#ifndef KYRX_IO_AUDIOPACKET_H
#define KYRX_IO_AUDIOPACKET_H

#include "kyrx/Time.h"

#include <cstdint>
#include <vector>

namespace kyrx {

/// A buffer of recorded samples (32-bit floats interleaved by channel) as an
/// audio device hands it to its queues.
struct AudioPacket {
    Time time; ///< left invalid
    std::uint64_t reserved = 0;
    std::vector<float> samples;
};

} // namespace kyrx

#endif
