#ifndef KYRX_ENGINE_SOUNDTRACK_H
#define KYRX_ENGINE_SOUNDTRACK_H

#include <vector>

/// Where a movie takes its sound from: the current sound, when a sound
/// makes itself current. Without one a movie has no sound track.
class SoundTrack {
public:
    virtual ~SoundTrack();

    /// Fills the whole buffer of interleaved stereo samples and advances
    /// time (movie seconds) by what it filled; scale is the scene clock's.
    virtual void fill(std::vector<short>& buffer, double& time, double scale) = 0;

    static bool haveCurrentSound() { return currentSound != nullptr; }
    /// Tells the sounds whether a movie is being recorded.
    static void setRecording(int on) { recording = on; }
    static int isRecording() { return recording; }
    /// With a current sound, has it fill the buffer and advance time; with
    /// none, leaves both as they are.
    static void fillBufferFromCurrent(std::vector<short>& buffer, double& time, double scale);

    static SoundTrack*& currentSound;

private:
    static int& recording;
};

#endif
