// Renders the processor offline with a fixed MIDI pattern and reports the real-time factor
// (audio seconds rendered per CPU second) as a median over repetitions; also times construction.
#include "engine/processor/AmbrelProcessor.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>


namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int secondsPerRun = 4;

    // A chord every half second, held for 0.4 s, walking up a scale.
    void addPattern (juce::MidiBuffer& midi, int blockStart, int length)
    {
        // At 44.1 kHz a period of 22050 samples is 0.5 s and 17640 samples is 0.4 s.
        constexpr int period = 22050, held = 17640;
        const int chord[] { 0, 4, 7, 11 };
        for (int i = 0; i < length; ++i)
        {
            const auto t = blockStart + i;
            // The root climbs one semitone per chord from 48 and wraps after 12 chords. For
            // example, t = 22050 gives base 49, so the notes are 49, 53, 56 and 60. The note-off
            // at t = 39690 lies in the same period and so releases the same notes.
            const auto base = 48 + ((t / period) % 12);
            // The tests use absolute sample time t while events are placed at offset i inside the
            // block, so a chord that starts mid-block lands on its exact sample.
            if (t % period == 0)
                for (auto interval : chord)
                    midi.addEvent (juce::MidiMessage::noteOn (1, base + interval, (juce::uint8) 100), i);
            if (t % period == held)
                for (auto interval : chord)
                    midi.addEvent (juce::MidiMessage::noteOff (1, base + interval), i);
        }
    }

    void setMode (AmbrelProcessor& processor, EngineMode mode)
    {
        auto* parameter = processor.parameters.getParameter ("MODE");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) mode));
    }

    void renderPattern (benchmark::State& state, EngineMode mode)
    {
        AmbrelProcessor processor;
        setMode (processor, mode);
        processor.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // 176400 samples; start takes the values 0, 512, … while below this total.
        const int totalSamples = (int) sampleRate * secondsPerRun;

        for (auto _ : state)
        {
            for (int start = 0; start < totalSamples; start += blockSize)
            {
                // addPattern only appends, so without clearing, the previous block's notes would
                // be sent again.
                midi.clear();
                addPattern (midi, start, blockSize);
                processor.processBlock (buffer, midi);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        // Divided by wall time under UseRealTime: for example, 10 iterations of 4 s finishing in 2
        // s give a factor of 20.
        state.counters["realtime_factor"] = benchmark::Counter (
            (double) secondsPerRun * (double) state.iterations(), benchmark::Counter::kIsRate);
    }

    void BM_RenderSynth (benchmark::State& state) { renderPattern (state, EngineMode::Synth); }
    void BM_RenderSampler (benchmark::State& state) { renderPattern (state, EngineMode::Sampler); }

    void BM_ConstructAndDestroy (benchmark::State& state)
    {
        for (auto _ : state)
        {
            auto processor = std::make_unique<AmbrelProcessor>();
            benchmark::DoNotOptimize (processor.get());
        }
    }
}

BENCHMARK (BM_RenderSynth)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_RenderSampler)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly();
// Without UseRealTime, construction is timed in CPU time.
BENCHMARK (BM_ConstructAndDestroy)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly();

int main (int argc, char** argv)
{
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;
    return bench_support::runRegisteredBenchmarks (argc, argv);
}
