// Times the synth voice offline: one voice per waveform (samples per CPU second) and the engine's
// eight voices at 44.1 kHz host rate (88.2 kHz inside) in the heavier patches, as a real-time factor
// (audio seconds rendered per CPU second). Figures are medians over repetitions.
#include "engine/synth/SynthSound.h"
#include "engine/synth/SynthVoice.h"
#include "support/SharedFixtures.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace
{
    constexpr double innerRate = 88200.0;
    constexpr int innerBlock = 1024; // 512 host samples at twice the rate
    constexpr int numVoices = 8;
    constexpr int blocksPerIteration = 86; // one second of audio

    using Patch = std::function<void (SynthVoiceSettings&)>;

    void renderVoices (benchmark::State& state, int voices, const Patch& patch)
    {
        juce::Synthesiser synth;
        for (int i = 0; i < voices; ++i)
        {
            auto* voice = new SynthVoice();
            voice->prepare (innerRate, innerBlock, 2);
            voice->setRandomSeed (i + 1);
            patch (voice->settings);
            synth.addVoice (voice);
        }
        synth.addSound (new SynthSound());
        synth.setCurrentPlaybackSampleRate (innerRate);
        for (int i = 0; i < voices; ++i)
            synth.noteOn (1, 48 + 3 * i, 0.8f);

        juce::AudioBuffer<float> buffer (2, innerBlock);
        juce::MidiBuffer none;
        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerIteration; ++b)
            {
                buffer.clear();
                synth.renderNextBlock (buffer, none, 0, innerBlock);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        const auto audioSeconds = (double) blocksPerIteration * innerBlock / innerRate;
        state.counters["realtime_factor"] = benchmark::Counter (audioSeconds * (double) state.iterations(),
                                                                 benchmark::Counter::kIsRate);
        state.counters["voice_samples_per_s"] = benchmark::Counter (
            (double) voices * blocksPerIteration * innerBlock * (double) state.iterations(), benchmark::Counter::kIsRate);
    }

    Patch waveform (OscWaveform w, int unison = 1)
    {
        return [w, unison] (SynthVoiceSettings& s)
        {
            s.oscWaveform = w;
            s.unisonCount = unison;
            s.unisonSpread = unison > 1 ? 0.5f : 0.0f;
            s.harmonicBank = &shared_fixtures::sixtyFourHarmonics();
            s.wtPosition = 0.4f;
        };
    }

    // The floor under every patch with the default filter: eight voices' worth of JUCE's ladder filter alone
    // (LP24 at 20 kHz, stereo), with nothing else computed, as a real-time factor.
    void BM_EightLaddersAlone (benchmark::State& state)
    {
        std::vector<juce::dsp::LadderFilter<float>> ladders (numVoices);
        for (auto& ladder : ladders)
        {
            ladder.prepare ({ innerRate, (juce::uint32) innerBlock, 2 });
            ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
            ladder.setCutoffFrequencyHz (20000.0f);
            ladder.setResonance (0.0f);
            ladder.setDrive (1.0f);
        }
        juce::AudioBuffer<float> buffer (2, innerBlock);
        juce::Random random (1);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < innerBlock; ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);
        juce::dsp::AudioBlock<float> block (buffer);
        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerIteration; ++b)
                for (auto& ladder : ladders)
                    ladder.process (juce::dsp::ProcessContextReplacing<float> (block));
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        const auto audioSeconds = (double) blocksPerIteration * innerBlock / innerRate;
        state.counters["realtime_factor"] = benchmark::Counter (audioSeconds * (double) state.iterations(),
                                                                 benchmark::Counter::kIsRate);
    }

    void BM_OneVoice (benchmark::State& state)
    {
        renderVoices (state, 1, waveform (static_cast<OscWaveform> (state.range (0))));
        state.SetLabel (juce::StringArray { "Sine", "Saw", "Square", "Triangle", "Wavetable", "Terrain", "Organ",
                                            "Resynth", "String" }[(int) state.range (0)].toStdString());
    }

    void BM_EightVoicesDefault (benchmark::State& state) { renderVoices (state, numVoices, [] (SynthVoiceSettings&) {}); }
    void BM_EightVoicesSawUnison7 (benchmark::State& state) { renderVoices (state, numVoices, waveform (OscWaveform::Saw, 7)); }
    void BM_EightVoicesWavetableUnison7 (benchmark::State& state) { renderVoices (state, numVoices, waveform (OscWaveform::Wavetable, 7)); }
    void BM_EightVoicesString (benchmark::State& state) { renderVoices (state, numVoices, waveform (OscWaveform::String)); }
    void BM_EightVoicesResynth64 (benchmark::State& state) { renderVoices (state, numVoices, waveform (OscWaveform::Resynth)); }

    void BM_EightVoicesOrganBothUnison7 (benchmark::State& state)
    {
        renderVoices (state, numVoices, [] (SynthVoiceSettings& s)
        {
            waveform (OscWaveform::Organ, 7) (s);
            s.osc2Waveform = OscWaveform::Organ;
            s.oscMix = 0.5f;
        });
    }
}

BENCHMARK (BM_OneVoice)->DenseRange (0, 8)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightLaddersAlone)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesDefault)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesSawUnison7)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesWavetableUnison7)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesOrganBothUnison7)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesString)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesResynth64)->Repetitions (5)->ReportAggregatesOnly();

BENCHMARK_MAIN();
