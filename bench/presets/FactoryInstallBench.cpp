// Times the first start: constructing the processor on a fresh data folder, which installs the factory
// set (200 generated synth presets, each with a loudness measurement, and a drum kit), against a
// construction that finds the set installed. The install alone is timed (wall and CPU) with its
// measurements made in place, one after another, and on the pool of workers, and the two sets are
// compared byte for byte. A generator run of 1000 presets is timed both ways as well.
// Figures are medians over repetitions.
#include "engine/processor/AmbrelProcessor.h"

#include "bench/BenchSupport.h"
#include "support/FactoryMarker.h"
#include "support/PresetSetDigest.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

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
        juce::File presetsFolder() const { return folder.getChildFile ("Ambrel").getChildFile ("Presets"); }

    private:
        juce::String previous;
        juce::File folder;
    };

    GeneratorOptions thousandPresets (int seed)
    {
        GeneratorOptions options;
        options.count = generatedCount;
        options.seed = seed;
        options.addToExisting = true;
        return options;
    }

    // Wall and CPU seconds (of every thread of the process) of one piece of work.
    struct Timing
    {
        double wall = 0.0, cpu = 0.0;
    };

    template <typename Work>
    Timing time (Work&& work)
    {
        const auto wallStart = juce::Time::getHighResolutionTicks();
        const auto cpuStart = std::clock();
        work();
        return { juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - wallStart),
                 (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC };
    }

    // Arg 0: loudness measured in place, one after another (as every run did before the worker pool);
    // arg 1: on the pool.
    bool onThePool (const benchmark::State& state) { return state.range (0) != 0; }

    // Runs the work once per iteration on a processor of its own, constructed on a fresh data home that
    // has the factory set; only the work is timed. Afterwards inspect sees the home. Returns the mean
    // wall and CPU seconds of one run of the work.
    template <typename Work, typename Inspect>
    Timing timeOnFreshProcessors (benchmark::State& state, int firstHome, Work&& work, Inspect&& inspect)
    {
        auto index = firstHome;
        Timing total;
        for (auto _ : state)
        {
            state.PauseTiming();
            {
                FreshHome home (++index);
                home.markFactorySetInstalled();
                AmbrelProcessor processor;
                if (! onThePool (state))
                    processor.presetManager.onStartMeasuringGain = nullptr;
                state.ResumeTiming();
                const auto timing = time ([&] { work (processor, home, index); });
                state.PauseTiming();
                total.wall += timing.wall;
                total.cpu += timing.cpu;
                inspect (home);
            }
            state.ResumeTiming();
        }
        const auto runs = (double) state.iterations();
        state.counters["wall_ms"] = 1000.0 * total.wall / runs;
        state.counters["cpu_ms"] = 1000.0 * total.cpu / runs;
        return { total.wall / runs, total.cpu / runs };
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
        Timing total;
        for (auto _ : state)
        {
            state.PauseTiming();
            {
                FreshHome home (++index);
                state.ResumeTiming();
                const auto timing = time ([] { AmbrelProcessor processor; benchmark::DoNotOptimize (processor.getName()); });
                state.PauseTiming();
                total.cpu += timing.cpu;
            }
            state.ResumeTiming();
        }
        state.counters["cpu_ms"] = 1000.0 * total.cpu / (double) state.iterations();
    }

    // The install alone, on a processor constructed with the set present whose marker then goes.
    void BM_FactoryInstall (benchmark::State& state)
    {
        static std::map<bool, juce::String> digests;
        timeOnFreshProcessors (state, 100, [] (AmbrelProcessor& processor, const FreshHome& home, int) {
            home.presetsFolder().getChildFile (PresetMigrations::factoryMarker).deleteFile();
            processor.presetManager.installFactoryPresets();
        }, [&state] (const FreshHome& home) {
            digests[onThePool (state)] = testing_support::digestOfGeneratedPresets (home.presetsFolder());
        });
        if (digests.size() == 2)
            state.counters["same_set_both_ways"] = digests[false] == digests[true] ? 1.0 : 0.0;
        state.SetLabel (digests[onThePool (state)].toStdString());
    }

    void BM_GenerateThousandPresets (benchmark::State& state)
    {
        const auto mean = timeOnFreshProcessors (state, 200, [] (AmbrelProcessor& processor, const FreshHome&, int index) {
            processor.presetManager.generatePresets (thousandPresets (index));
        }, [] (const FreshHome&) {});
        state.counters["ms_per_preset"] = 1000.0 * mean.wall / (generatedCount + 1);
    }
}

BENCHMARK (BM_ConstructWithFactorySetPresent)->Unit (benchmark::kMillisecond)->Repetitions (7)->ReportAggregatesOnly();
BENCHMARK (BM_ConstructOnFreshFolder)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (7)->ReportAggregatesOnly();
BENCHMARK (BM_FactoryInstall)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_GenerateThousandPresets)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->ReportAggregatesOnly();

int main (int argc, char** argv)
{
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;
    return bench_support::runRegisteredBenchmarks (argc, argv);
}
