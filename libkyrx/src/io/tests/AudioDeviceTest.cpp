/*
 * Exercises AudioDevice at three levels: its static helpers and error texts, its stream callback
 * called directly on plain buffers, and real streams run against ALSA's null device. A scripted
 * subclass counts the hook calls and chooses their answers, while ErrorOf turns exceptions into
 * text that can be compared. Device queries need a live AudioDevice, because that object keeps
 * PortAudio initialised. The null-device tests therefore set the ALSA configuration first, then
 * build the device, and open a stream last.
 */
#include "kyrx/io/AudioDevice.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using kyrx::AudioDevice;
using Stream = AudioDevice::Stream;

// Points ALSA at a configuration of our own while alive: with a "null"
// default device, streams run without sound hardware.
class AlsaConfig {
public:
    // Writes the text to a file in a temporary folder and points the variable at it. This has to
    // happen before the first AudioDevice exists, since PortAudio collects its device list while
    // it initialises.
    explicit AlsaConfig(const std::string& text) : folder_("kyrx-audio")
    {
        const fs::path file = folder_.write("asound.conf", text);
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // after the setenv below.
        if (const char* old = std::getenv("ALSA_CONFIG_PATH")) {
            hadOld_ = true;
            old_ = old;
        }
        setenv("ALSA_CONFIG_PATH", file.c_str(), 1);
    }
    // Puts the environment back as it was found. folder_ is destroyed after this body has run, so
    // the variable stops naming the file while the folder object still exists.
    ~AlsaConfig()
    {
        if (hadOld_)
            setenv("ALSA_CONFIG_PATH", old_.c_str(), 1);
        else
            unsetenv("ALSA_CONFIG_PATH");
    }

private:
    kyrx::test::TempFolder folder_;
    // Keeps a variable that was set to an empty string apart from one that was not set at all.
    bool hadOld_ = false;
    std::string old_;
};

// The exclamation mark makes ALSA replace an earlier definition of the default device instead of
// merging with it.
const char* const nullSink = "pcm.!default {\n  type null\n}\n";

// Runs the action and returns the message of the AudioDevice::Exception it throws. Other exception
// types pass through and fail the test. The fallback text differs from each message and prefix
// expected here, so a missing exception also shows up as a mismatch.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AudioDevice::Exception& e) {
        return e.what();
    }
    return "(no exception)";
}

// A text shorter than the prefix gives false, because compare then sees two strings of different
// length.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Polls the condition every 2 ms until it holds or the time is up. The condition is tested before
// the clock, so one that already holds returns true without sleeping.
template <typename Condition>
bool WaitUntil(Condition condition, double seconds = 5.0)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Counts the callbacks; answers false (or throws) from the given call on.
class ScriptedDevice : public AudioDevice {
public:
    // The number of this call is taken from the increment itself, so later decisions do not reread
    // the counter. With stopAfter 5, calls 1 to 4 answer true and call 5 answers false; 0 means no
    // limit.
    bool ConsumeData(const float* input, unsigned long count) override
    {
        const int call = ++consumed;
        if (call == 1)
            firstInputCount = count;
        // Throws after counting, so a failing call still appears in the totals.
        if (throwing)
            throw std::runtime_error("override failed");
        // The base hook is called for the packet it queues; its answer is dropped, and stopAfter
        // alone decides the result.
        if (forwardInput)
            AudioDevice::ConsumeData(input, count);
        return stopAfter == 0 || call < stopAfter;
    }
    // Fills the whole interleaved buffer: 64 frames of 2 channels are 128 samples. channels must
    // match the opened stream, as a larger value would write past the end of the buffer.
    bool ProduceData(float* output, unsigned long count) override
    {
        const int call = ++produced;
        for (unsigned long i = 0; i < count * channels; ++i)
            output[i] = 0.5f;
        if (throwing)
            throw std::runtime_error("override failed");
        return stopAfter == 0 || call < stopAfter;
    }
    // Reaches the default hooks of the base class.
    bool DefaultProduce(float* output, unsigned long count) { return AudioDevice::ProduceData(output, count); }

    // PortAudio runs the callback on a thread of its own while the test reads these counters,
    // hence the atomics.
    std::atomic<int> consumed{0};
    std::atomic<int> produced{0};
    std::atomic<unsigned long> firstInputCount{0};
    // The settings from here on are plain fields, so they have to be set before the stream starts
    // and left alone while it runs.
    int stopAfter = 0;
    unsigned long channels = 1;
    bool throwing = false;
    bool forwardInput = false;
};

TEST(AudioDeviceParameters, NewParametersDescribeNoStreamUntilChannelsAreSet)
{
    Stream::Parameters parameters;
    // PortAudio takes a null parameter pointer to mean that this direction is not used, so unset
    // parameters can be passed on as they are.
    EXPECT_EQ(static_cast<const PaStreamParameters*>(parameters), nullptr);
    parameters.SetChannelCount(2);
    const PaStreamParameters* record = parameters;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->device, 0);
    EXPECT_EQ(record->channelCount, 2);
    EXPECT_EQ(record->sampleFormat, paFloat32);
    EXPECT_EQ(record->suggestedLatency, 0.0);
    EXPECT_EQ(record->hostApiSpecificStreamInfo, nullptr);

    // A format keeps copies of its parameters.
    Stream::Format format(Stream::Parameters(), parameters, 44100.0);
    parameters.SetChannelCount(1);
    EXPECT_EQ(static_cast<const PaStreamParameters*>(format.GetInputParameters()), nullptr);
    EXPECT_EQ(format.GetOutputParameters().GetChannelCount(), 2);
    EXPECT_EQ(format.GetSampleRate(), 44100.0);
}

TEST(AudioDeviceErrors, PortAudioFailuresBecomeLabelledExceptions)
{
    EXPECT_NO_THROW(AudioDevice::CheckError(paNoError, "Start"));
    // PortAudio reports counts and errors through the same kind of return value, and only negative
    // ones are errors.
    EXPECT_NO_THROW(AudioDevice::CheckError(3, "Count"));
    EXPECT_EQ(ErrorOf([] { AudioDevice::CheckError(paInvalidDevice, "OpenStream"); }),
              std::string("OpenStream: ") + Pa_GetErrorText(paInvalidDevice));

    // Without any device object PortAudio is not initialised.
    const std::string uninitialised = ErrorOf([] { AudioDevice::GetDeviceCount(); });
    // An empty label leaves just the separator in front of PortAudio's own text.
    EXPECT_TRUE(StartsWith(uninitialised, ": ")) << uninitialised;

    AudioDevice device;
    EXPECT_NO_THROW(AudioDevice::GetDeviceCount());
    EXPECT_EQ(ErrorOf([] { AudioDevice::Device(-1).GetInfo(); }), "Device info error");
    EXPECT_EQ(ErrorOf([] { AudioDevice::HostApi(999).GetInfo(); }), "HostApi info error");

    // A stream that was never opened.
    Stream stream;
    EXPECT_TRUE(StartsWith(ErrorOf([&] { stream.Start(); }), "StartStream: "));
    EXPECT_TRUE(StartsWith(ErrorOf([&] { stream.Stop(); }), "StopStream: "));
    EXPECT_TRUE(StartsWith(ErrorOf([&] { stream.Abort(); }), "AbortStream: "));
    EXPECT_TRUE(StartsWith(ErrorOf([&] { stream.IsActive(); }), ": "));
    EXPECT_EQ(ErrorOf([&] { stream.GetSampleRate(); }), "Stream info error");
}

TEST(AudioDeviceCallback, HooksDecideWhetherTheStreamGoesOn)
{
    struct Case {
        const char* name;
        bool input, output;
        int stopAfter;
        bool throwing;
        int consumed, produced, result;
    };
    // In the "last buffer" row both hooks answer false, yet each is counted once: a false answer
    // to the input does not skip the output. A throwing hook must end as paAbort, since an
    // exception must not travel into PortAudio's C code.
    const Case cases[] = {
        {"input only", true, false, 0, false, 1, 0, paContinue},
        {"output only", false, true, 0, false, 0, 1, paContinue},
        {"both", true, true, 0, false, 1, 1, paContinue},
        {"last buffer", true, true, 1, false, 1, 1, paComplete},
        {"last output buffer", false, true, 1, false, 0, 1, paComplete},
        {"override throws", false, true, 0, true, 0, 1, paAbort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDevice device;
        device.stopAfter = c.stopAfter;
        device.throwing = c.throwing;
        std::vector<float> input(64, 0.25f), output(64, 0.0f);
        // Called as PortAudio would call it, but on the test's own thread and without a stream. A
        // null buffer stands for an unused direction, and its hook must not run.
        const int result = AudioDevice::AudioCallback(c.input ? input.data() : nullptr,
                                                      c.output ? output.data() : nullptr, 64, nullptr, 0, &device);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(device.consumed.load(), c.consumed);
        EXPECT_EQ(device.produced.load(), c.produced);
    }
}

TEST(AudioDeviceCallback, DefaultHooksSendPacketsAndPlaySilence)
{
    AudioDevice device;
    auto queue = boost::make_shared<kyrx::ThreadedQueue<boost::shared_ptr<kyrx::AudioPacket>>>();
    device.AddOutQueue(queue);
    // No stream is open, so 4 frames mean 4 samples. The 9.0f after them must not reach the
    // packet, and the last two output values must keep their 1.0f.
    const std::vector<float> input = {0.1f, 0.2f, 0.3f, 0.4f, 9.0f};
    std::vector<float> output(6, 1.0f);
    EXPECT_EQ(AudioDevice::AudioCallback(input.data(), output.data(), 4, nullptr, 0, &device), paContinue);

    ASSERT_FALSE(queue->empty());
    boost::shared_ptr<kyrx::AudioPacket> packet = queue->pop();
    EXPECT_EQ(packet->samples, std::vector<float>(input.begin(), input.begin() + 4));
    EXPECT_EQ(packet->reserved, 0u);
    EXPECT_FALSE(packet->time.IsValid());
    EXPECT_TRUE(queue->empty());
    EXPECT_EQ(output, (std::vector<float>{0, 0, 0, 0, 1, 1}));
}

TEST(AudioDeviceWithoutSound, OpeningFailsWithAClearMessage)
{
    // Comes before the device count, which throws while PortAudio is not initialised.
    ScriptedDevice device;
    if (AudioDevice::GetDeviceCount() > 0)
        GTEST_SKIP() << "this machine has a sound device";

    EXPECT_EQ(static_cast<int>(AudioDevice::GetDefaultOutputDevice()), paNoDevice);
    EXPECT_EQ(static_cast<int>(AudioDevice::GetDefaultInputDevice()), paNoDevice);
    EXPECT_EQ(ErrorOf([] { Stream::DefaultOutputParameters(); }), "Device info error");

    // These parameters name device 0, which does not exist when the count is 0; Open therefore
    // reports an invalid device.
    Stream::Parameters output;
    output.SetChannelCount(2);
    const Stream::Format format(Stream::Parameters(), output, 44100.0);
    const std::string unsupported = ErrorOf([&] { format.IsSupported(); });
    EXPECT_TRUE(StartsWith(unsupported, ": ")) << unsupported;
    Stream stream;
    const std::string open = ErrorOf([&] { stream.Open(format, &device); });
    EXPECT_EQ(open, std::string("OpenStream: ") + Pa_GetErrorText(paInvalidDevice));

    // The listing still describes the machine.
    const std::string info = device.PrintInfo();
    EXPECT_TRUE(StartsWith(info, "*** AudioDevice Info ***\n  * Default Host Api *\nName: ")) << info;
    EXPECT_NE(info.find("No of devices: 0\nDefault input device:none\nDefault output device:none\n"), std::string::npos)
        << info;
    EXPECT_NE(info.find("\n\n  * All devices *\n *****\n"), std::string::npos) << info;

    // Nothing else is affected: the device and PortAudio go on working.
    EXPECT_EQ(AudioDevice::GetDeviceCount(), 0);
    std::vector<float> buffer(8, 1.0f);
    EXPECT_EQ(AudioDevice::AudioCallback(nullptr, buffer.data(), 8, nullptr, 0, &device), paContinue);
    EXPECT_EQ(device.produced.load(), 1);
    // A second device object is built while the first is alive, and PortAudio must stay usable
    // with both.
    AudioDevice second;
    EXPECT_EQ(AudioDevice::GetDeviceCount(), 0);
}

TEST(AudioDeviceNullSink, PlaysThroughProduceData)
{
    // Declared before the device so that PortAudio finds the null device when it initialises, and
    // so that the environment is restored after the device is gone.
    AlsaConfig sink(nullSink);
    ScriptedDevice device;
    if (AudioDevice::GetDeviceCount() == 0)
        GTEST_FAIL() << "needs ALSA's null device (libasound2, libasound2-data)";

    const std::string info = device.PrintInfo();
    EXPECT_NE(info.find("\nDevices\n  device 0:\nName: default\nHost Api: "), std::string::npos) << info;
    EXPECT_NE(info.find("  * All devices *\n  device 0:\nName: default\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\nDefault sample rate: 44100\nLatencies: Input: "), std::string::npos) << info;

    // The stereo output of the sound object: no input, 2 channels.
    Stream::DefaultOutputParameters output;
    output.SetChannelCount(2);
    EXPECT_GT(output.GetSuggestedLatency(), 0.0);
    const Stream::Format format(Stream::Parameters(), output, 44100.0);
    EXPECT_TRUE(format.IsSupported());
    EXPECT_TRUE(StartsWith(ErrorOf([&] { Stream::Format(Stream::Parameters(), output, -5.0).IsSupported(); }), ": "));

    // Matches the two output channels, so the override fills whole stereo frames.
    device.channels = 2;
    device.stopAfter = 5;
    // Declared after the device, so the stream is destroyed first and its callback cannot outlive
    // the object it calls.
    Stream stream;
    stream.Open(format, &device);
    EXPECT_EQ(stream.GetSampleRate(), 44100.0);
    EXPECT_TRUE(stream.IsStopped());
    stream.Start();
    // A false answer of ProduceData ends the stream after that buffer.
    EXPECT_TRUE(WaitUntil([&] { return !stream.IsActive(); }));
    EXPECT_EQ(device.produced.load(), 5);
    EXPECT_EQ(device.consumed.load(), 0) << "no input parameters, no input";
    // A stream that ended through its callback is inactive but does not count as stopped until
    // Stop is called.
    stream.Stop();
    EXPECT_TRUE(stream.IsStopped());

    // The default hook silences every channel of the stereo buffer.
    std::vector<float> buffer(2 * 16, 1.0f);
    // With a stereo stream opened on this device, 16 frames are 32 samples, unlike the earlier
    // callback test, where 4 frames were 4.
    EXPECT_TRUE(device.DefaultProduce(buffer.data(), 16));
    EXPECT_EQ(buffer, std::vector<float>(2 * 16, 0.0f));
}

TEST(AudioDeviceNullSink, RecordsThroughConsumeData)
{
    AlsaConfig sink(nullSink);
    ScriptedDevice device;
    if (AudioDevice::GetDeviceCount() == 0)
        GTEST_FAIL() << "needs ALSA's null device (libasound2, libasound2-data)";
    auto queue = boost::make_shared<kyrx::ThreadedQueue<boost::shared_ptr<kyrx::AudioPacket>>>();
    device.AddOutQueue(queue);
    // Without this the override would count calls but leave the queue empty, and the wait below
    // would time out.
    device.forwardInput = true;

    Stream::Parameters input; // device 0, the null device
    input.SetChannelCount(2);
    Stream stream;
    stream.Open(Stream::Format(input, Stream::Parameters(), 44100.0), &device);
    stream.Start();
    EXPECT_TRUE(WaitUntil([&] { return !queue->empty(); }));
    stream.Abort();
    EXPECT_FALSE(stream.IsActive());
    EXPECT_EQ(device.produced.load(), 0) << "no output parameters, no output";
    ASSERT_GT(device.consumed.load(), 0);
    boost::shared_ptr<kyrx::AudioPacket> packet = queue->pop();
    EXPECT_GT(packet->samples.size(), 0u);
    EXPECT_EQ(packet->samples.size() % 2, 0u) << "whole frames of both channels";
    // The first packet belongs to the first callback, so its size is that call's frame count times
    // 2 channels; 512 frames would give 1024 samples.
    EXPECT_EQ(packet->samples.size(), 2 * device.firstInputCount.load());
}

} // namespace
