#ifndef KYRX_IO_AUDIODEVICE_H
#define KYRX_IO_AUDIODEVICE_H

#include "kyrx/Exception.h"
#include "kyrx/Time.h"
#include "kyrx/io/AudioPacket.h"
#include "kyrx/io/Producer.h"

#include <boost/shared_ptr.hpp>

#include <portaudio.h>

#include <atomic>
#include <string>

namespace kyrx {

/// One use of PortAudio: creating it initialises the library and destroying
/// it terminates it (PortAudio counts nested uses). Streams opened on a
/// device call its `ConsumeData` with recorded samples and its `ProduceData`
/// for samples to play, on PortAudio's callback thread; an override that
/// shares data with other threads must guard it.
///
/// Samples are 32-bit floats interleaved by channel; `count` is the number of
/// frames in the buffer (samples per channel). Every PortAudio error becomes
/// an `AudioDevice::Exception`.
class AudioDevice : public Producer<boost::shared_ptr<AudioPacket>> {
public:
    class Exception : public kyrx::Exception {
    public:
        explicit Exception(const std::string& message) : kyrx::Exception(message) {}
    };

    /// A PortAudio device index.
    class Device {
    public:
        Device(int index = paNoDevice) : index_(index) {}
        operator int() const { return index_; }

        /// PortAudio's record of the device; raises "Device info error" for
        /// an index without one.
        const PaDeviceInfo* GetInfo() const;
        std::string GetName() const;
        Time GetDefaultHighOutputLatency() const;
        /// Name, host API, channels, default rate and latencies, one item a line.
        std::string Info() const;

    private:
        int index_;
    };

    /// A PortAudio host API index.
    class HostApi {
    public:
        /// PortAudio's default host API.
        HostApi();
        explicit HostApi(int index) : index_(index) {}
        operator int() const { return index_; }

        /// Raises "HostApi info error" for an index without a record.
        const PaHostApiInfo* GetInfo() const;
        std::string GetName() const;
        int GetDeviceCount() const;
        Device GetDefaultInputDevice() const;
        Device GetDefaultOutputDevice() const;
        /// The device of the host API's i-th entry.
        Device operator[](int i) const;
        std::string Info() const;

    private:
        int index_;
    };

    /// A PortAudio stream, closed until Open. Destroying it closes it.
    class Stream {
    public:
        /// Device, channel count, sample format, latency and host-API data of
        /// one direction of a stream. A new one describes no stream: all zero
        /// but the sample format, 32-bit float.
        class Parameters {
        public:
            Parameters();
            void SetChannelCount(int channels) { record_.channelCount = channels; }
            int GetChannelCount() const { return record_.channelCount; }
            int GetDevice() const { return record_.device; }
            double GetSuggestedLatency() const { return record_.suggestedLatency; }
            /// The record, or none while the channel count is 0: how a stream
            /// without input or without output is described to PortAudio.
            operator const PaStreamParameters*() const { return record_.channelCount != 0 ? &record_ : nullptr; }

        protected:
            PaStreamParameters record_;
        };

        /// The default output device, one channel of 32-bit float, with the
        /// device's default high output latency. Raises "Device info error"
        /// when there is no default output device.
        class DefaultOutputParameters : public Parameters {
        public:
            DefaultOutputParameters();
        };

        /// Input parameters, output parameters and the sample rate in hertz.
        class Format {
        public:
            Format(const Parameters& input, const Parameters& output, double sampleRate)
                : input_(input), output_(output), sampleRate_(sampleRate)
            {
            }
            const Parameters& GetInputParameters() const { return input_; }
            const Parameters& GetOutputParameters() const { return output_; }
            double GetSampleRate() const { return sampleRate_; }
            /// True when PortAudio supports the format; an unsupported one
            /// raises.
            bool IsSupported() const;

        private:
            Parameters input_;
            Parameters output_;
            double sampleRate_;
        };

        Stream() = default;
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        /// Opens the stream with the device's callbacks; a stream already
        /// open is closed first.
        void Open(const Format& format, AudioDevice* device);
        void Start();
        void Stop();
        void Abort();
        bool IsStopped() const;
        bool IsActive() const;
        Time GetTime() const;
        double GetCpuLoad() const;
        /// Raises "Stream info error" when there is none (no open stream).
        const PaStreamInfo* GetInfo() const;
        /// The sample rate PortAudio actually runs the stream at.
        double GetSampleRate() const;

    private:
        PaStream* stream_ = nullptr;
    };

    AudioDevice();
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    static int GetDeviceCount();
    static Device GetDefaultInputDevice();
    static Device GetDefaultOutputDevice();

    /// A negative code raises with label + ": " + PortAudio's text for it.
    static void CheckError(int code, const std::string& label);

    /// The stream callback; `userData` is the AudioDevice. Calls
    /// ConsumeData for an input buffer and ProduceData for an output buffer;
    /// a false answer of either completes the stream after this buffer, and
    /// an exception from either aborts it.
    static int AudioCallback(const void* input, void* output, unsigned long frameCount,
                             const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                             void* userData);

    /// Default: hands every recorded sample of the buffer (count × input
    /// channels) in one packet to the registered queues.
    virtual bool ConsumeData(const float* input, unsigned long count);
    /// Default: silence, count × output channels zero samples.
    virtual bool ProduceData(float* output, unsigned long count);

    /// A description of the default host API, its devices and all devices.
    std::string PrintInfo();

protected:
    /// Channels of the last stream opened on this device.
    int GetInputChannels() const { return inputChannels_.load(); }
    int GetOutputChannels() const { return outputChannels_.load(); }

private:
    std::atomic<int> inputChannels_{1};
    std::atomic<int> outputChannels_{1};
};

} // namespace kyrx

#endif
