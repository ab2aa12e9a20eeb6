// Root-note detection of a four-second sample, as the folder and library imports run it for every
// file whose name holds no note: the pitch estimate alone, and the whole detection from the file.
#include "bench/BenchSupport.h"
#include <juce_events/juce_events.h>
#include "content/RootNoteDetector.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;

    // Two identical channels of four seconds at 48 kHz, 192,000 frames each. They hold a 55 Hz
    // tone with a second harmonic at 110 Hz at half its level, fading by exp(-t), so by the last
    // second it is below 5 percent of its start.
    juce::AudioBuffer<float> fourSecondsOfBass()
    {
        juce::AudioBuffer<float> audio (2, (int) sampleRate * 4);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto t = i / sampleRate;
                const auto phase = juce::MathConstants<double>::twoPi * 55.0 * t;
                audio.setSample (channel, i, (float) (std::exp (-t) * (std::sin (phase) + 0.5 * std::sin (2.0 * phase))));
            }
        return audio;
    }

    void estimateRootNote (benchmark::State& state)
    {
        // Built once, outside the timed loop, so only the estimate is measured.
        const auto audio = fourSecondsOfBass();
        for (auto _ : state)
            benchmark::DoNotOptimize (RootNoteDetector::estimateRootNote (audio, sampleRate));
    }
    BENCHMARK (estimateRootNote)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

    void detectRootNoteFromFile (benchmark::State& state)
    {
        TempFolder folder ("ambrel-root-bench");
        const auto file = folder.child ("bass.wav");
        {
            juce::WavAudioFormat wav;
            const auto audio = fourSecondsOfBass();
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (file.createOutputStream().release(), sampleRate, 2, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        juce::AudioFormatManager formats;
        // Registers the basic formats, WAV among them, so detectRootNote can open the file.
        formats.registerBasicFormats();
        // Each iteration is handed the file rather than audio, so reading it is part of every
        // measured detection.
        for (auto _ : state)
            benchmark::DoNotOptimize (RootNoteDetector::detectRootNote (formats, file));
    }
    BENCHMARK (detectRootNoteFromFile)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
}

int main (int argc, char** argv)
{
    // No scratch data home is needed: nothing here constructs a processor.
    juce::ScopedJuceInitialiser_GUI juce;
    return bench_support::runRegisteredBenchmarks (argc, argv);
}
