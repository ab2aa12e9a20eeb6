#pragma once

#include "engine/effects/MasterEffects.h"
#include "support/ParameterHost.h"

// A master effects chain on its own parameter tree and macros, driven block by block the way the
// processor drives it (denormals flushed, the transport advanced per block). It is prepared on the
// first block, after the test has made its settings.
struct MasterEffectsRig
{
    explicit MasterEffectsRig (int numChannels = 2, double sampleRate = 44100.0, int blockSize = 512);

    void set (const juce::String& id, float rawValue) { host.set (id, rawValue); }
    void setMacros (float value);
    void process (juce::AudioBuffer<float>& audio, const HostTiming& timing = {});

    const double sampleRate;
    const int blockSize;
    testing_support::ParameterHost host;
    std::atomic<float> bright { 0.5f }, motion { 0.5f }, space { 0.5f }, presence { 0.5f };
    std::atomic<int> playingGateStep { -1 };
    MasterEffects effects;
    const int numChannels;
    bool prepared = false;
};
