// Renders 48 sampler voices playing pitched, looped stereo samples and reports the real-time factor
// (audio seconds rendered per CPU second) as a median over repetitions.
#include "engine/sampler/VeskSampler.h"

#include <benchmark/benchmark.h>

namespace
{
    // The sampler plays at 48 kHz but the tone below is built for 44.1 kHz, so every voice
    // resamples at a ratio of 44100 / 48000, on top of its pitch shift.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numVoices = 48;
    constexpr int secondsPerRun = 4;

    // Always fills at 44.1 kHz, whatever the playback rate. numSamples = 88200 gives two seconds.
    juce::AudioBuffer<float> stereoTone (double frequency, int numSamples)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * frequency * i / 44100.0;
            audio.setSample (0, i, 0.3f * (float) std::sin (phase));
            // The right channel runs 1.01 times faster than the left, so the two channels differ
            // and neither can stand in for the other.
            audio.setSample (1, i, 0.3f * (float) std::sin (1.01 * phase));
        }
        return audio;
    }

    void fortyEightLoopedVoices (benchmark::State& state)
    {
        VeskSampler sampler;
        for (int i = 0; i < numVoices; ++i)
        {
            auto* voice = new VeskSamplerVoice();
            // Every voice gets the same loop points before it is handed to the sampler.
            voice->settings.loopStart = 0.2f;
            voice->settings.loopEnd = 0.8f;
            sampler.addVoice (voice);
        }
        sampler.setCurrentPlaybackSampleRate (sampleRate);

        // One looped stereo sample at 44.1 kHz per key, played across 48 keys: every voice resamples.
        juce::BigInteger notes;
        notes.setRange (0, 128, true);
        sampler.addSound (new VeskSamplerSound ("tone", stereoTone (220.0, 88200), 44100.0, notes, 57));

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Notes 36 to 83 are 48 distinct keys, one per voice, all at sample offset 0 of the first
        // block.
        for (int note = 36; note < 36 + numVoices; ++note)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        // One untimed block consumes the note-ons. The MIDI buffer is then emptied, so the timed
        // blocks carry no events and only steady looping is measured.
        sampler.renderNextBlock (buffer, midi, 0, blockSize);
        midi.clear();

        // The integers give 48000 * 4 / 512 = 375 blocks, exactly four seconds of audio per
        // iteration.
        const int blocksPerRun = (int) sampleRate * secondsPerRun / blockSize;
        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerRun; ++b)
            {
                // Cleared before every block, so each render starts from silence as a fresh host
                // block would.
                buffer.clear();
                sampler.renderNextBlock (buffer, midi, 0, blockSize);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        // Counted after all iterations. The sample lasts two seconds and a run renders four, so a
        // count below 48 shows voices that stopped before the end.
        int active = 0;
        for (int i = 0; i < sampler.getNumVoices(); ++i)
            active += sampler.getVoice (i)->isVoiceActive() ? 1 : 0;
        state.counters["active_voices"] = active;
        // Per iteration this is 375 * 512 / 48000 = 4 audio seconds. kIsRate divides the total by
        // the measured time, giving audio seconds per second.
        state.counters["realtime_factor"] = benchmark::Counter (
            (double) blocksPerRun * blockSize / sampleRate * (double) state.iterations(), benchmark::Counter::kIsRate);
    }
}

BENCHMARK (fortyEightLoopedVoices)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_MAIN();
