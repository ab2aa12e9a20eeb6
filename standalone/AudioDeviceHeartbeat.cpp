#include "standalone/AudioDeviceHeartbeat.h"

bool AudioDeviceHeartbeat::isStuck (juce::uint32 now) const noexcept
{
    return started.load() && now - lastCall.load() > silenceOfAStuckDevice;
}

// On the audio thread: nothing that allocates or waits. The device manager adds what every callback
// but its first leaves in its outputs, so they are silenced.
void AudioDeviceHeartbeat::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                                             int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    for (int channel = 0; channel < numOutputs; ++channel)
        if (outputs[channel] != nullptr)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);
    lastCall.store (juce::Time::getMillisecondCounter());
}

void AudioDeviceHeartbeat::audioDeviceAboutToStart (juce::AudioIODevice*)
{
    lastCall.store (juce::Time::getMillisecondCounter());
    started.store (true);
}

void AudioDeviceHeartbeat::audioDeviceStopped()
{
    started.store (false);
}
