/*
 * Wraps PortAudio's C interface in objects that hold a bare index or stream pointer and ask the
 * library for details on demand. An AudioDevice must exist before the other calls are made, since
 * its constructor initialises the library and its destructor gives that use back. Stream::Open
 * registers the static callback with the device as user data and stores the channel counts in the
 * device's atomics, which the default hooks read to size their buffers. From Start on, PortAudio's
 * thread enters AudioCallback, which passes buffers to ConsumeData and ProduceData. Negative codes
 * given to CheckError become exceptions, as do missing records in the GetInfo methods.
 */
#include "kyrx/io/AudioDevice.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <locale>
#include <sstream>

namespace kyrx {

namespace {

// Fixes the classic locale, so a global locale cannot change the numbers: a rate of 44100 stays
// 44100, without digit grouping, and fractions keep the decimal point.
std::ostringstream Text()
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    return text;
}

// The name of a host API's default device, or "none" when it has none.
std::string DeviceName(const AudioDevice::Device& device)
{
    return device < 0 ? std::string("none") : device.GetName();
}

} // namespace

// --- AudioDevice -------------------------------------------------------------

AudioDevice::AudioDevice()
{
    // If this throws, the destructor does not run, so a failed initialisation is not paired with
    // Pa_Terminate.
    CheckError(Pa_Initialize(), "Initialize");
}

AudioDevice::~AudioDevice()
{
    // An exception leaving a destructor would end the program, so a failed termination is dropped.
    try {
        CheckError(Pa_Terminate(), "Terminate");
    } catch (...) {
    }
}

int AudioDevice::GetDeviceCount()
{
    const int count = Pa_GetDeviceCount();
    CheckError(count, "");
    return count;
}

// Having no default device is not an error here: the result then holds the negative paNoDevice,
// and only a lookup through GetInfo raises.
AudioDevice::Device AudioDevice::GetDefaultInputDevice()
{
    return Device(Pa_GetDefaultInputDevice());
}

AudioDevice::Device AudioDevice::GetDefaultOutputDevice()
{
    return Device(Pa_GetDefaultOutputDevice());
}

void AudioDevice::CheckError(int code, const std::string& label)
{
    // Zero and positive values pass because several PortAudio calls return a count, an index or a
    // yes/no answer in the same int as their error codes.
    if (code >= 0)
        return;
    const char* text = Pa_GetErrorText(code);
    throw Exception(label + ": " + (text ? text : "unknown PortAudio error"));
}

int AudioDevice::AudioCallback(const void* input, void* output, unsigned long frameCount,
                               const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* userData)
{
    AudioDevice* device = static_cast<AudioDevice*>(userData);
    if (!device)
        return paAbort;
    int result = paContinue;
    // Nothing on PortAudio's thread could report an exception; stopping the
    // stream is the safe answer.
    try {
        // PortAudio passes a null buffer for a direction the stream does not have, so a
        // playback-only stream skips this hook.
        if (input && !device->ConsumeData(static_cast<const float*>(input), frameCount))
            result = paComplete;
        // Runs even after ConsumeData answered false, so the last output buffer is still filled; a
        // true answer here does not undo the paComplete already set.
        if (output && !device->ProduceData(static_cast<float*>(output), frameCount))
            result = paComplete;
    } catch (...) {
        return paAbort;
    }
    return result;
}

bool AudioDevice::ConsumeData(const float* input, unsigned long count)
{
    boost::shared_ptr<AudioPacket> packet = boost::make_shared<AudioPacket>();
    packet->reserved = 0;
    // The samples are copied because PortAudio's buffer is valid only during the callback. With
    // 256 frames and 2 channels, 512 floats are taken.
    packet->samples.assign(input, input + count * static_cast<unsigned long>(std::max(1, GetInputChannels())));
    Send(packet);
    return true;
}

bool AudioDevice::ProduceData(float* output, unsigned long count)
{
    std::fill(output, output + count * static_cast<unsigned long>(std::max(1, GetOutputChannels())), 0.0f);
    return true;
}

std::string AudioDevice::PrintInfo()
{
    // Holds a further use of the library until the listing is built; its destructor gives it back
    // on return or on an exception.
    AudioDevice listing;
    std::ostringstream text = Text();
    text << "*** AudioDevice Info ***\n";
    text << "  * Default Host Api *\n";
    HostApi api;
    text << api.Info();
    text << "\nDevices\n";
    const int apiDevices = api.GetDeviceCount();
    // Here i counts within the host API and is translated by operator[], while the second loop
    // uses global indexes, so the same number can name different devices in the two lists.
    for (int i = 0; i < apiDevices; ++i)
        text << "  device " << i << ":\n"
             << api[i].Info();
    text << "\n\n  * All devices *\n";
    const int devices = GetDeviceCount();
    for (int i = 0; i < devices; ++i)
        text << "  device " << i << ":\n"
             << Device(i).Info();
    text << " *****\n";
    return text.str();
}

// --- Device ------------------------------------------------------------------

const PaDeviceInfo* AudioDevice::Device::GetInfo() const
{
    // The record belongs to PortAudio and must not be freed or used after the library is
    // terminated.
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index_);
    if (!info)
        throw Exception("Device info error");
    return info;
}

std::string AudioDevice::Device::GetName() const
{
    const char* name = GetInfo()->name;
    return name ? name : "";
}

Time AudioDevice::Device::GetDefaultHighOutputLatency() const
{
    return Time(GetInfo()->defaultHighOutputLatency);
}

std::string AudioDevice::Device::Info() const
{
    const PaDeviceInfo* info = GetInfo();
    std::ostringstream text = Text();
    text << "Name: " << (info->name ? info->name : "") << "\n"
         << "Host Api: " << HostApi(info->hostApi).GetName() << "\n"
         << "Max no of channels: input: " << info->maxInputChannels << "\toutput: " << info->maxOutputChannels << "\n"
         << "Default sample rate: " << info->defaultSampleRate << "\n"
         << "Latencies: Input: " << info->defaultLowInputLatency << " - " << info->defaultHighInputLatency
         << "\tOutput: " << info->defaultLowOutputLatency << " - " << info->defaultHighOutputLatency << "\n";
    return text.str();
}

// --- HostApi -----------------------------------------------------------------

AudioDevice::HostApi::HostApi() : index_(Pa_GetDefaultHostApi()) {}

const PaHostApiInfo* AudioDevice::HostApi::GetInfo() const
{
    // A negative index, as Pa_GetDefaultHostApi returns on failure, has no record either, so a
    // failed default lookup surfaces here rather than in the constructor.
    const PaHostApiInfo* info = Pa_GetHostApiInfo(index_);
    if (!info)
        throw Exception("HostApi info error");
    return info;
}

std::string AudioDevice::HostApi::GetName() const
{
    const char* name = GetInfo()->name;
    return name ? name : "";
}

int AudioDevice::HostApi::GetDeviceCount() const
{
    return GetInfo()->deviceCount;
}

AudioDevice::Device AudioDevice::HostApi::GetDefaultInputDevice() const
{
    return Device(GetInfo()->defaultInputDevice);
}

AudioDevice::Device AudioDevice::HostApi::GetDefaultOutputDevice() const
{
    return Device(GetInfo()->defaultOutputDevice);
}

AudioDevice::Device AudioDevice::HostApi::operator[](int i) const
{
    // Translates the position within this host API into the global index that Device expects; a
    // position out of range gives a negative code and raises.
    const int device = Pa_HostApiDeviceIndexToDeviceIndex(index_, i);
    CheckError(device, "");
    return Device(device);
}

std::string AudioDevice::HostApi::Info() const
{
    std::ostringstream text = Text();
    text << "Name: " << GetName() << "\n"
         << "No of devices: " << GetDeviceCount() << "\n"
         << "Default input device:" << DeviceName(GetDefaultInputDevice()) << "\n"
         << "Default output device:" << DeviceName(GetDefaultOutputDevice()) << "\n";
    return text.str();
}

// --- Stream ------------------------------------------------------------------

AudioDevice::Stream::Parameters::Parameters() : record_()
{
    record_.device = 0;
    record_.channelCount = 0;
    record_.sampleFormat = paFloat32;
    record_.suggestedLatency = 0.0;
    record_.hostApiSpecificStreamInfo = nullptr;
}

AudioDevice::Stream::DefaultOutputParameters::DefaultOutputParameters()
{
    const Device device = Pa_GetDefaultOutputDevice();
    record_.device = device;
    record_.channelCount = 1;
    record_.sampleFormat = paFloat32;
    // The base constructor has already cleared the host-specific pointer, which is left as it is.
    // This lookup is what raises when the index is paNoDevice.
    record_.suggestedLatency = device.GetDefaultHighOutputLatency();
}

bool AudioDevice::Stream::Format::IsSupported() const
{
    // Both parameter objects convert to record pointers here, null for a direction with 0
    // channels, so a one-way format is queried as such.
    const PaError answer = Pa_IsFormatSupported(input_, output_, sampleRate_);
    CheckError(answer, "");
    return answer == paFormatIsSupported;
}

AudioDevice::Stream::~Stream()
{
    if (stream_)
        Pa_CloseStream(stream_);
}

void AudioDevice::Stream::Open(const Format& format, AudioDevice* device)
{
    if (stream_) {
        Pa_CloseStream(stream_);
        // Cleared before the new open, so that if it throws, the destructor does not close the old
        // stream a second time.
        stream_ = nullptr;
    }
    PaStream* stream = nullptr;
    CheckError(Pa_OpenStream(&stream, format.GetInputParameters(), format.GetOutputParameters(), format.GetSampleRate(),
                             paFramesPerBufferUnspecified, paNoFlag, &AudioDevice::AudioCallback, device),
               "OpenStream");
    stream_ = stream;
    // The default hooks size their buffers by the channels of the stream.
    if (device) {
        // Stored before Start can run the callback. A direction without channels counts as 1:
        // stereo playback without input stores 1 and 2.
        device->inputChannels_.store(std::max(1, format.GetInputParameters().GetChannelCount()));
        device->outputChannels_.store(std::max(1, format.GetOutputParameters().GetChannelCount()));
    }
}

void AudioDevice::Stream::Start()
{
    CheckError(Pa_StartStream(stream_), "StartStream");
}

// Waits until pending buffers have been played, whereas Abort drops them.
void AudioDevice::Stream::Stop()
{
    CheckError(Pa_StopStream(stream_), "StopStream");
}

void AudioDevice::Stream::Abort()
{
    CheckError(Pa_AbortStream(stream_), "AbortStream");
}

bool AudioDevice::Stream::IsStopped() const
{
    const PaError answer = Pa_IsStreamStopped(stream_);
    CheckError(answer, "");
    return answer != 0;
}

// Not the plain opposite of IsStopped: once a hook has answered false and the remaining buffers
// have played, the stream is neither active nor stopped until Stop or Abort is called.
bool AudioDevice::Stream::IsActive() const
{
    const PaError answer = Pa_IsStreamActive(stream_);
    CheckError(answer, "");
    return answer != 0;
}

Time AudioDevice::Stream::GetTime() const
{
    return Time(Pa_GetStreamTime(stream_));
}

double AudioDevice::Stream::GetCpuLoad() const
{
    return Pa_GetStreamCpuLoad(stream_);
}

const PaStreamInfo* AudioDevice::Stream::GetInfo() const
{
    const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
    if (!info)
        throw Exception("Stream info error");
    return info;
}

double AudioDevice::Stream::GetSampleRate() const
{
    return GetInfo()->sampleRate;
}

} // namespace kyrx
