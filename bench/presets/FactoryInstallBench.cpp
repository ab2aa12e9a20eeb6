// Times the first start: constructing the processor on a fresh data folder, which installs the factory
// set (200 generated synth presets, each with a loudness measurement, and a drum kit), against a
// construction that finds the set installed. Also times one generator run of 1000 presets against the
// loudness measurements made inside that run, so the generator's own cost per preset shows as a ratio.
// Figures are medians over repetitions.
#include "engine/processor/AmbrelProcessor.h"

#include "bench/BenchSupport.h"
#include "support/FactoryMarker.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    constexpr int generatedCount = 1000;

    // A data home of its own for one construction, inside the scratch home; the scratch home is put back
    // when it goes.
    class FreshHome
    {
    public:
        explicit FreshHome (int index)
            : previous (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})),
              folder (juce::File (previous).getChildFile ("fresh-" + juce::String (index)))
        {
            folder.deleteRecursively();
            folder.createDirectory();
            setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~FreshHome()
        {
            setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
            folder.deleteRecursively();
        }

        // Marks the factory set as installed, as every start after the first finds it.
        void markFactorySetInstalled() const { testing_support::markFactorySetInstalled (folder); }

    private:
        juce::String previous;
        juce::File folder;
    };

    GeneratorOptions thousandPresets (int seed)
    {
        GeneratorOptions options;
        options.count = generatedCount;
        options.seed = seed;
        return options;
    }

    void BM_ConstructWithFactorySetPresent (benchmark::State& state)
    {
        for (auto _ : state)
        {
            AmbrelProcessor processor;
            benchmark::DoNotOptimize (processor.getName());
        }
    }

    void BM_ConstructOnFreshFolder (benchmark::State& state)
    {
        auto index = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            {
                FreshHome home (++index);
                state.ResumeTiming();
                {
                    AmbrelProcessor processor;
                    benchmark::DoNotOptimize (processor.getName());
                }
                state.PauseTiming();
            }
            state.ResumeTiming();
        }
    }

    double secondsSince (juce::int64 startTicks)
    {
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    }

    // Also reports, for the same run, the wall time per preset, the part of it spent in loudness
    // measurements, and the ratio of the two.
    void BM_GenerateThousandPresets (benchmark::State& state)
    {
        auto index = 0;
        auto runSeconds = 0.0, measuringSeconds = 0.0;
        auto measurements = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            {
                FreshHome home (++index);
                home.markFactorySetInstalled();
                auto processor = std::make_unique<AmbrelProcessor>();
                auto& presets = processor->presetManager;
                presets.onMeasureGain = [&processor, &measuringSeconds, &measurements]
                {
                    const auto start = juce::Time::getHighResolutionTicks();
                    const auto gain = processor->measurePresetGain();
                    measuringSeconds += secondsSince (start);
                    ++measurements;
                    return gain;
                };
                state.ResumeTiming();
                const auto start = juce::Time::getHighResolutionTicks();
                presets.generatePresets (thousandPresets (index));
                runSeconds += secondsSince (start);
                state.PauseTiming();
            }
            state.ResumeTiming();
        }
        const auto presetsMade = (double) state.iterations() * (generatedCount + 1);
        state.counters["ms_per_preset"] = 1000.0 * runSeconds / presetsMade;
        state.counters["ms_per_measurement"] = 1000.0 * measuringSeconds / juce::jmax (1, measurements);
        state.counters["preset_to_measurement"] = (runSeconds / presetsMade) / (measuringSeconds / juce::jmax (1, measurements));
    }
}

BENCHMARK (BM_ConstructWithFactorySetPresent)->Unit (benchmark::kMillisecond)->Repetitions (7)->ReportAggregatesOnly();
BENCHMARK (BM_ConstructOnFreshFolder)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (7)->ReportAggregatesOnly();
BENCHMARK (BM_GenerateThousandPresets)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->ReportAggregatesOnly();

int main (int argc, char** argv)
{
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;
    return bench_support::runRegisteredBenchmarks (argc, argv);
}
