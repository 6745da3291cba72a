/*
 * Binds the class's statics to engineContext's fields, so both names share one state.
 */
#include "engine/clock/SoundTrack.h"

#include "utilities/EngineContext.h"

SoundTrack*& SoundTrack::currentSound = engineContext.currentSound;
int& SoundTrack::recording = engineContext.soundRecording;

SoundTrack::~SoundTrack()
{
    // Otherwise fillBufferFromCurrent would call a destroyed sound; another current sound stays.
    if (currentSound == this)
        currentSound = nullptr;
}

void SoundTrack::fillBufferFromCurrent(std::vector<short>& buffer, double& time, double scale)
{
    if (currentSound)
        currentSound->fill(buffer, time, scale);
}
