#pragma once

#include "engine/synth/SynthSound.h"
#include "engine/synth/SynthVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace testing_support
{
    // One synth voice in a framework synthesiser, prepared like the engine's voices, with fixed random numbers.
    class VoiceRig
    {
    public:
        static constexpr double sampleRate = 88200.0;
        static constexpr int blockSize = 1024;

        explicit VoiceRig (int numChannels = 2) : channels (numChannels)
        {
            voice = new SynthVoice();
            synth.addVoice (voice);
            synth.addSound (new SynthSound());
            synth.setCurrentPlaybackSampleRate (sampleRate);
            voice->prepare (sampleRate, blockSize, numChannels);
            voice->setRandomSeed (1234);
        }

        void noteOn (int note, float velocity = 1.0f) { synth.noteOn (1, note, velocity); }
        void noteOff (int note) { synth.noteOff (1, note, 0.0f, true); }

        // Renders in blocks; beforeBlock runs before each block, as the parameter push does.
        juce::AudioBuffer<float> render (int numSamples, const std::function<void (SynthVoice&)>& beforeBlock = {})
        {
            juce::AudioBuffer<float> out (channels, numSamples);
            out.clear();
            juce::MidiBuffer none;
            for (int start = 0; start < numSamples; start += blockSize)
            {
                if (beforeBlock)
                    beforeBlock (*voice);
                synth.renderNextBlock (out, none, start, juce::jmin (blockSize, numSamples - start));
            }
            return out;
        }

        juce::Synthesiser synth;
        SynthVoice* voice = nullptr;
        int channels;
    };
}
