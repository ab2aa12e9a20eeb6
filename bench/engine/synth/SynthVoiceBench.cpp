// Times the synth voice offline: one voice per waveform (samples per CPU second) and the engine's
// eight voices at 44.1 kHz host rate (88.2 kHz inside) in the heavier patches, as a real-time factor
// (audio seconds rendered per CPU second), and the ladder filters of eight stereo voices alone.
// Figures are medians over repetitions.
#include "engine/synth/SynthSound.h"
#include "engine/synth/SynthVoice.h"
#include "engine/synth/VeskSynthesiser.h"
#include "engine/synth/VoiceLadderPass.h"
#include "support/SharedFixtures.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace
{
    constexpr double innerRate = 88200.0;
    // 88200 is twice 44100, the inner rate for a 44.1 kHz host.
    constexpr int innerBlock = 1024; // 512 host samples at twice the rate
    constexpr int numVoices = 8;
    // 86 * 1024 / 88200 ≈ 0.9985 s, just under one second.
    constexpr int blocksPerIteration = 86; // one second of audio

    using Patch = std::function<void (SynthVoiceSettings&)>;

    // Voices are prepared, seeded and patched before they are added. Notes are started directly
    // with noteOn rather than through MIDI, so the timed loop passes an empty MIDI buffer.
    void renderVoices (benchmark::State& state, int voices, const Patch& patch)
    {
        VeskSynthesiser synth;
        for (int i = 0; i < voices; ++i)
        {
            auto* voice = new SynthVoice();
            voice->prepare (innerRate, innerBlock, 2);
            // Seeds 1 to voices differ from voice to voice, but are the same on every run, so
            // repetitions render identical audio.
            voice->setRandomSeed (i + 1);
            patch (voice->settings);
            synth.addVoice (voice);
        }
        synth.addSound (new SynthSound());
        // Matches the rate each voice was prepared with above.
        synth.setCurrentPlaybackSampleRate (innerRate);
        // Keys 48, 51, … 69, three semitones apart. Each distinct note takes a voice of its own.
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
        // Same audio length as the ladder benchmarks, so their real-time factors compare directly.
        const auto audioSeconds = (double) blocksPerIteration * innerBlock / innerRate;
        state.counters["realtime_factor"] = benchmark::Counter (audioSeconds * (double) state.iterations(),
                                                                 benchmark::Counter::kIsRate);
        // Counts samples of every voice. One voice gives 86 * 1024 = 88064 per iteration, eight
        // voices give eight times that.
        state.counters["voice_samples_per_s"] = benchmark::Counter (
            (double) voices * blocksPerIteration * innerBlock * (double) state.iterations(), benchmark::Counter::kIsRate);
    }

    Patch waveform (OscWaveform w, int unison = 1)
    {
        // w and unison are captured by value, so the patch outlives this call.
        return [w, unison] (SynthVoiceSettings& s)
        {
            s.oscWaveform = w;
            s.unisonCount = unison;
            // Spread is set only when there is more than one unison voice. Otherwise it stays
            // zero.
            s.unisonSpread = unison > 1 ? 0.5f : 0.0f;
            s.harmonicBank = &shared_fixtures::sixtyFourHarmonics();
            // Set for every waveform. Patches that do not use the wavetable just carry it along.
            s.wtPosition = 0.4f;
        };
    }

    constexpr int ladderChannels = 2;

    // Noise in every channel of eight stereo voices.
    juce::AudioBuffer<float> ladderInput()
    {
        // 8 voices * 2 channels = 16 channels of 1024 samples. Random seed 1 gives both ladder
        // benchmarks the same noise, in [-0.5, 0.5).
        juce::AudioBuffer<float> buffer (numVoices * ladderChannels, innerBlock);
        juce::Random random (1);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < innerBlock; ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    // Each iteration covers the same 86 blocks of 1024 samples at 88.2 kHz as renderVoices.
    void reportLadderRate (benchmark::State& state)
    {
        const auto audioSeconds = (double) blocksPerIteration * innerBlock / innerRate;
        state.counters["realtime_factor"] = benchmark::Counter (audioSeconds * (double) state.iterations(),
                                                                 benchmark::Counter::kIsRate);
    }

    // The ladder filters of eight stereo voices (16 channels, LP24 at 20 kHz) with nothing else computed:
    // first the framework's filter, one voice after another, as the voices filtered before they shared a pass.
    void BM_SixteenLadderChannelsOneVoiceAtATime (benchmark::State& state)
    {
        std::vector<juce::dsp::LadderFilter<float>> ladders (numVoices);
        for (auto& ladder : ladders)
        {
            // Each filter is prepared for two channels, one voice's worth, and all use the same
            // settings as the shared ladder below.
            ladder.prepare ({ innerRate, (juce::uint32) innerBlock, (juce::uint32) ladderChannels });
            ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
            ladder.setCutoffFrequencyHz (20000.0f);
            ladder.setResonance (0.0f);
            ladder.setDrive (1.0f);
        }
        auto buffer = ladderInput();
        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerIteration; ++b)
                for (size_t v = 0; v < ladders.size(); ++v)
                {
                    // Voice v takes channels 2v and 2v+1 of the one buffer. For example, v = 3
                    // takes channels 6 and 7. Filtering is in place, and both ladder benchmarks do
                    // the same.
                    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers() + v * ladderChannels,
                                                        (size_t) ladderChannels, (size_t) innerBlock);
                    ladders[v].process (juce::dsp::ProcessContextReplacing<float> (block));
                }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        reportLadderRate (state);
    }

    // The same sixteen channels in one pass of the voices' shared ladder.
    void BM_SixteenLadderChannelsInOnePass (benchmark::State& state)
    {
        // The vector is sized before its elements' addresses go into parts and is never resized,
        // so those pointers stay valid.
        std::vector<VoiceLadder> ladders (numVoices);
        auto buffer = ladderInput();
        std::vector<VoiceLadderPass::Voice> parts;
        for (size_t v = 0; v < ladders.size(); ++v)
        {
            auto& ladder = ladders[v];
            ladder.prepare (innerRate, ladderChannels);
            ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
            ladder.setCutoffFrequencyHz (20000.0f);
            ladder.setResonance (0.0f);
            ladder.setDrive (1.0f);
            // Each entry pairs a ladder with its voice's two channel pointers, laid out as in the
            // benchmark above.
            parts.push_back ({ &ladder, buffer.getArrayOfWritePointers() + v * ladderChannels, ladderChannels });
        }
        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerIteration; ++b)
                VoiceLadderPass::process (parts.data(), (int) parts.size(), innerBlock);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        reportLadderRate (state);
    }

    void BM_OneVoice (benchmark::State& state)
    {
        // The argument is cast straight to a waveform. DenseRange (0, 8) yields the nine values
        // that index the nine labels.
        renderVoices (state, 1, waveform (static_cast<OscWaveform> (state.range (0))));
        state.SetLabel (juce::StringArray { "Sine", "Saw", "Square", "Triangle", "Wavetable", "Terrain", "Organ",
                                            "Resynth", "String" }[(int) state.range (0)].toStdString());
    }

    // The empty patch leaves every voice at its constructed settings.
    void BM_EightVoicesDefault (benchmark::State& state) { renderVoices (state, numVoices, [] (SynthVoiceSettings&) {}); }
    void BM_EightVoicesSawUnison7 (benchmark::State& state) { renderVoices (state, numVoices, waveform (OscWaveform::Saw, 7)); }
    void BM_EightVoicesWavetableUnison7 (benchmark::State& state) { renderVoices (state, numVoices, waveform (OscWaveform::Wavetable, 7)); }
    void BM_EightVoicesString (benchmark::State& state) { renderVoices (state, numVoices, waveform (OscWaveform::String)); }
    void BM_EightVoicesResynth64 (benchmark::State& state) { renderVoices (state, numVoices, waveform (OscWaveform::Resynth)); }

    void BM_EightVoicesOrganBothUnison7 (benchmark::State& state)
    {
        renderVoices (state, numVoices, [] (SynthVoiceSettings& s)
        {
            // Starts from the Organ unison-7 patch, then sets the second oscillator to Organ and
            // mixes the two evenly.
            waveform (OscWaveform::Organ, 7) (s);
            s.osc2Waveform = OscWaveform::Organ;
            s.oscMix = 0.5f;
        });
    }
}

// DenseRange (0, 8) registers nine instances, one per waveform.
BENCHMARK (BM_OneVoice)->DenseRange (0, 8)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_SixteenLadderChannelsOneVoiceAtATime)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_SixteenLadderChannelsInOnePass)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesDefault)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesSawUnison7)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesWavetableUnison7)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesOrganBothUnison7)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesString)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_EightVoicesResynth64)->Repetitions (5)->ReportAggregatesOnly();

BENCHMARK_MAIN();
