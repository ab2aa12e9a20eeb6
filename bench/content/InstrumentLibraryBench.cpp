// The instrument library runs at every processor construction. Times a construction that finds 50 SFZ
// instruments whose presets are already written against one that finds no instruments at all; the
// difference is what every plug-in scan and every new instance pays for the library.
#include "engine/processor/AmbrelProcessor.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int numInstruments = 50;

    void writeInstrument (const juce::File& folder, int index)
    {
        folder.createDirectory();
        juce::AudioBuffer<float> tone (1, 4410);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin (0.0627f * (float) i));
        juce::WavAudioFormat wav;
        const auto sample = folder.getChildFile ("tone.wav");
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (sample), 44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        folder.getChildFile ("Instrument " + juce::String (index) + ".sfz")
            .replaceWithText ("<region> sample=tone.wav lokey=36 hikey=96 pitch_keycenter=60\n");
    }

    // Installs the instruments and lets one construction write their presets.
    void installInstruments()
    {
        const auto instruments = AmbrelProcessor::getInstrumentsFolder();
        for (int i = 0; i < numInstruments; ++i)
            writeInstrument (instruments.getChildFile ("Pack " + juce::String (i)), i);
        AmbrelProcessor writesThePresets;
    }

    juce::File parkedInstruments()
    {
        return AmbrelProcessor::getInstrumentsFolder().getSiblingFile ("Instruments parked");
    }

    void BM_ConstructWithInstruments (benchmark::State& state)
    {
        parkedInstruments().moveFileTo (AmbrelProcessor::getInstrumentsFolder());
        for (auto _ : state)
        {
            AmbrelProcessor processor;
            benchmark::DoNotOptimize (processor.getName());
        }
    }

    void BM_ConstructWithoutInstruments (benchmark::State& state)
    {
        AmbrelProcessor::getInstrumentsFolder().moveFileTo (parkedInstruments());
        for (auto _ : state)
        {
            AmbrelProcessor processor;
            benchmark::DoNotOptimize (processor.getName());
        }
    }
}

BENCHMARK (BM_ConstructWithoutInstruments)->Unit (benchmark::kMillisecond)->Repetitions (7)->ReportAggregatesOnly();
BENCHMARK (BM_ConstructWithInstruments)->Unit (benchmark::kMillisecond)->Repetitions (7)->ReportAggregatesOnly();

int main (int argc, char** argv)
{
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;
    installInstruments();
    return bench_support::runRegisteredBenchmarks (argc, argv);
}
