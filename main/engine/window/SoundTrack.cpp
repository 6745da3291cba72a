/*
 * Keeps one current sound for the program to fill sample buffers from; destroying that sound
 * clears the pointer.
 */
#include "engine/window/SoundTrack.h"

SoundTrack* SoundTrack::currentSound = nullptr;
int SoundTrack::recording = 0;

SoundTrack::~SoundTrack()
{
    if (currentSound == this)
        currentSound = nullptr;
}

void SoundTrack::fillBufferFromCurrent(std::vector<short>& buffer, double& time, double scale)
{
    if (currentSound)
        currentSound->fill(buffer, time, scale);
}
