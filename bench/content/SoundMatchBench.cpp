// One sound match of a four-second file, against only decoding the same four seconds: the share of
// the match spent on analysis, the loudness measurement and saving the preset.
#include "bench/BenchSupport.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 44100.0;

    // A plucked, slightly detuned tone: harmonics that fade, as a real instrument sample has.
    juce::File writeFourSecondTone (const TempFolder& folder)
    {
        // Two channels of 4 × 44100 = 176400 samples, so four seconds of stereo.
        juce::AudioBuffer<float> audio (2, (int) sampleRate * 4);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            double value = 0.0;
            // The sum of eight harmonics of 220 Hz, each at 1/harmonic of the strength, peaks near
            // 2.72; scaled by 0.3 that is about 0.82, below full scale.
            for (int harmonic = 1; harmonic <= 8; ++harmonic)
                value += std::sin (juce::MathConstants<double>::twoPi * 220.0 * harmonic * t) / harmonic;
            // The envelope falls as exp(-1.2 t): from 0.3 at the start to about 0.0025 at four
            // seconds.
            const auto sample = (float) (0.3 * std::exp (-1.2 * t) * value);
            audio.setSample (0, i, sample);
            audio.setSample (1, i, sample);
        }

        const auto file = folder.child ("pluck.wav");
        juce::WavAudioFormat wav;
        // The writer takes ownership of the released stream; 24-bit stereo at 44.1 kHz.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), sampleRate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    void decodeFourSeconds (benchmark::State& state)
    {
        TempFolder folder ("ambrel-match-bench");
        const auto file = writeFourSecondTone (folder);
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // Allocated once outside the loop, so the timed part is only opening and decoding.
        juce::AudioBuffer<float> audio (2, (int) sampleRate * 4);
        for (auto _ : state)
        {
            // A new reader on each iteration: its time includes opening the file and parsing the
            // header.
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
            benchmark::DoNotOptimize (audio.getReadPointer (0));
        }
    }
    // Five repetitions, with only their aggregates reported.
    BENCHMARK (decodeFourSeconds)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

    void matchFourSecondFile (benchmark::State& state)
    {
        // Declared before the processor, so it is destroyed after it.
        bench_support::ScratchDataHome dataHome;
        TempFolder folder ("ambrel-match-bench");
        const auto file = writeFourSecondTone (folder);
        // One processor serves every iteration.
        AmbrelProcessor processor;
        for (auto _ : state)
            benchmark::DoNotOptimize (processor.matchSoundToFile (file.getFullPathName()));
    }
    BENCHMARK (matchFourSecondFile)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
}

int main (int argc, char** argv)
{
    // Kept alive until every registered benchmark has run.
    juce::ScopedJuceInitialiser_GUI juce;
    return bench_support::runRegisteredBenchmarks (argc, argv);
}
