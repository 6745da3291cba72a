/*
 * Sums the registered sounds into one stereo mix by two routes: fill makes a movie's 16-bit
 * samples, fillStream the output stream's floats. Both start from silence, because the sounds add
 * to what the buffer holds, and both walk the same list under the mutex.
 */
#include "objects/annotations/SoundMixer.h"

#include "objects/annotations/Sound.h"
#include "objects/annotations/WaveFile.h"

#include <algorithm>
#include <cmath>

SoundMixer& SoundMixer::instance()
{
    static SoundMixer* mixer = new SoundMixer;
    return *mixer;
}

void SoundMixer::add(Sound* sound)
{
    std::lock_guard<std::mutex> hold(mutex);
    // The kept list iterator stays valid while other sounds come and go, so remove needs no
    // search; a sound added twice is mixed once.
    if (!places.count(sound)) places.emplace(sound, sounds.insert(sounds.end(), sound));
    currentSound = this;
}

void SoundMixer::remove(Sound* sound)
{
    std::lock_guard<std::mutex> hold(mutex);
    const auto place = places.find(sound);
    if (place != places.end()) {
        sounds.erase(place->second);
        places.erase(place);
    }
    // Another track that has become current meanwhile is left in place.
    if (sounds.empty() && currentSound == this) currentSound = nullptr;
}

bool SoundMixer::has(const Sound* sound) const
{
    std::lock_guard<std::mutex> hold(mutex);
    return places.count(sound) != 0;
}

void SoundMixer::toShorts(const std::vector<float>& in, std::vector<short>& out)
{
    const std::size_t n = std::min(in.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float v = std::max(-1.0f, std::min(1.0f, in[i]));
        // 1 gives 32767, -1 gives -32767 and 0.5 gives 16384.
        out[i] = static_cast<short>(std::lround(v * 32767.0f));
    }
}

void SoundMixer::fill(std::vector<short>& buffer, double& time, double)
{
    const std::size_t frames = buffer.size() / 2;
    movieMix.assign(frames * 2, 0.0f);
    {
        std::lock_guard<std::mutex> hold(mutex);
        for (Sound* sound : sounds) sound->mixMovie(movieMix.data(), frames);
    }
    // With an odd size, say 5, the mix holds 4 samples; the fifth stays at this zero.
    std::fill(buffer.begin(), buffer.end(), 0);
    toShorts(movieMix, buffer);
    // The buffer's length in movie seconds, whatever the scene clock's
    // scale: the sound track keeps pace with the frames.
    time += static_cast<double>(buffer.size()) / (2.0 * WaveFile::rate);
}

void SoundMixer::fillStream(float* out, unsigned long frames)
{
    std::fill(out, out + frames * 2, 0.0f);
    std::unique_lock<std::mutex> hold(mutex, std::try_to_lock);
    if (!hold.owns_lock()) return;
    for (Sound* sound : sounds) sound->mixStream(out, frames);
}
