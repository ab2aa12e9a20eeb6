#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

// Whether the audio device's thread still comes back from the device. When the device's server goes
// away (an interface unplugged, its sound server stopped) that thread can stay inside the driver's
// write for good; the framework then closes the device under it (ALSAThread::close gives up waiting
// after 400 ms and calls snd_pcm_close from the closing thread) and the device's thread faults inside
// libasound. A device that answers at all calls back at least every two seconds (the framework's ALSA
// wait times out then), so a longer silence while it is started means the thread is stuck.
class AudioDeviceHeartbeat : public juce::AudioIODeviceCallback
{
public:
    static constexpr juce::uint32 silenceOfAStuckDevice = 5000;

    // Whether the device was started, not stopped since, and has not called back for longer than a
    // device that answers can be silent; now is the millisecond counter.
    bool isStuck (juce::uint32 now) const noexcept;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    std::atomic<juce::uint32> lastCall { 0 };
    std::atomic<bool> started { false };
};
