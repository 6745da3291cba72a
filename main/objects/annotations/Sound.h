#ifndef KYRX_OBJECTS_ANNOTATIONS_SOUND_H
#define KYRX_OBJECTS_ANNOTATIONS_SOUND_H

#include "engine/model/Object.h"

#include "kyrx/io/AudioDevice.h"

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

/// A sound placed in the scene and in time: drawn as a point and/or a
/// small sphere at its position, it plays its sound file (a WAVE file,
/// attribute "wavfile") while the scene clock is inside its interval, on
/// the one audio output stream and into movies being recorded. Made by
/// class name, from a scene element or by Tcl; no file of its own.
///
/// The output stream is opened by the first sound made and stays open
/// until the process ends. Without a sound device the markers work as
/// ever, silently, and the program says so once.
class Sound : public Object {
public:
    /// The audio output: one stream of two float channels at 44100 samples
    /// per second on the default output device, fed by the sound mixer on
    /// the audio library's thread. Opening raises when there is no device.
    class OutDevice : public kyrx::AudioDevice {
    public:
        OutDevice();
        ~OutDevice() override;
        bool ProduceData(float* out, unsigned long frames) override;
        double GetSampleRate() const { return sampleRate; }

    private:
        Stream stream;
        double sampleRate;
    };

    Sound();
    ~Sound() override;
    /// No file of its own: its interval comes from its scene element or Tcl; a
    /// save of the object is refused rather than writing a file that brings no
    /// interval back.
    bool writesOwnFormat() const override { return false; }
    /// Registers "Sound" (no extension), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    void ShowInfo(unsigned* names, int count) override;
    /// Inside the interval a sound that is not playing starts; outside it
    /// (with a start time) it stops.
    void Idle(double time) override;
    /// Its idle work runs every cycle.
    bool idleEveryCycleWanted() const override { return true; }
    /// A sound taken out of the scene falls silent at once.
    void Unload() override;
    /// A double click starts or stops the sound.
    int pickAction(unsigned short action, InputInfo* info, unsigned* names, int count) override;

    /// Starts the sound from its beginning.
    virtual void play();
    /// This sound alone, frames of two float channels (silence past its
    /// end or while it does not play); advances its stream position.
    virtual void fillBuffer(float* out, unsigned long frames);
    /// This sound alone as interleaved 16-bit stereo for a movie; advances
    /// its movie position, and time by the buffer's length in seconds.
    virtual void fillBuffer(std::vector<short>& buffer, double& time, double scale);
    void stop();

    /// Adds the sound's next samples to a mix (under the mixer's lock).
    void mixStream(float* out, unsigned long frames);
    void mixMovie(float* out, std::size_t frames);

    /// Reads a WAVE file as the sound's samples; false with a message.
    bool loadSound(const boost::filesystem::path& path);

    // What the movie recorder asks of the sounds.
    static bool haveCurrentSound();
    static void fillBufferFromCurrent(std::vector<short>& buffer, double& time, double scale);
    static void setRecording(int flag);

    /// The output stream, or none where no device could be opened.
    static boost::shared_ptr<OutDevice> device;

    bool isPlaying() const { return playing.load() != 0; }
    double getStartTime() const { return startTime; }
    double getEndTime() const { return endTime; }
    bool getHasInterval() const { return hasInterval; }
    double getPosition() const { return position; }
    float getPointSize() const { return pointSize; }
    float getSphereSize() const { return sphereSize; }
    const float* getColor() const { return color; }
    float getVolume() const { return volume; }
    const boost::filesystem::path& getSoundFile() const { return soundFile; }

private:
    void mix(float* out, std::size_t frames, std::size_t& cursor);
    static void openOutput();

    std::atomic<int> playing;
    double startTime, endTime;
    bool hasInterval;
    double position;
    double lastIdleTime;
    double playStartTime;
    float pointSize;
    float sphereSize;
    float color[3];
    float volume;
    boost::filesystem::path soundFile;
    /// The decoded sound, shared with the other markers of the same file;
    /// null without one.
    std::shared_ptr<const std::vector<float>> samples;
    // Frames played of the output stream and of the movie, guarded by the
    // mixer's lock.
    std::size_t streamFrame;
    std::size_t movieFrame;
};

#endif
