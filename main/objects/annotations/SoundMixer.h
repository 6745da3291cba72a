#ifndef KYRX_OBJECTS_ANNOTATIONS_SOUNDMIXER_H
#define KYRX_OBJECTS_ANNOTATIONS_SOUNDMIXER_H

#include "engine/clock/SoundTrack.h"

#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

class Sound;

/// What the sound markers play together: the sum of every marker that is
/// playing, for the output stream and for movies. While any marker with a
/// sound file exists the mixer is the current sound, so a movie recorded
/// across a marker's interval carries its sound (silence outside it).
///
/// The output stream's callback runs on the audio library's thread; the
/// mixer's lock guards the list of markers and their playing positions,
/// and the callback never waits for it: when the main thread holds it, that
/// block is silence.
class SoundMixer : public SoundTrack {
public:
    /// The one mixer; it lives until the process ends, so the callback can
    /// reach it whatever is destroyed first.
    static SoundMixer& instance();

    void add(Sound* sound);
    void remove(Sound* sound);
    bool has(const Sound* sound) const;
    std::mutex& lock() { return mutex; }

    /// Movie sound: the playing markers' next samples as interleaved 16-bit
    /// stereo; time advances by the buffer's length in seconds.
    void fill(std::vector<short>& buffer, double& time, double scale) override;
    /// Output stream: frames of two float channels, called on the audio
    /// thread.
    void fillStream(float* out, unsigned long frames);

    /// Floats of -1 to 1 as 16-bit samples, clipped.
    static void toShorts(const std::vector<float>& in, std::vector<short>& out);

private:
    SoundMixer() = default;

    mutable std::mutex mutex;
    /// The markers in the order they were added (the order they are mixed
    /// in), and the place of each in that list.
    std::list<Sound*> sounds;
    std::unordered_map<const Sound*, std::list<Sound*>::iterator> places;
    std::vector<float> movieMix;
};

#endif
