// Times the preset library at the size a heavy user reaches: listing 2,000 presets and reading the
// facts of each with an empty cache (the first look at the list), the same with the cache filled,
// and loading one preset into the processor. Reading the bytes of every file is the reference
// for the listing: the rest is parsing. The preset menu is built over 6,000 kit presets, as a drum
// library import leaves them, each in a group of its own and all in one group: the one group is the
// reference for the many.
#include "editor/PresetMenu.h"
#include "engine/processor/AmbrelProcessor.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>


namespace
{
    constexpr int presetCount = 2000;
    constexpr const char* loadedName = "Bench - 0000";

    // One preset saved by the processor, copied under 2,000 names with the modes spread evenly.
    void fillPresetsFolder (AmbrelProcessor& processor)
    {
        const auto folder = PresetManager::getPresetsFolder();
        for (int mode = 0; mode < 3; ++mode)
        {
            auto* parameter = processor.parameters.getParameter ("MODE");
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) mode));
            processor.presetManager.savePreset ("Template " + juce::String (mode));
        }
        for (int i = 0; i < presetCount; ++i)
        {
            const auto name = "Bench - " + juce::String (i).paddedLeft ('0', 4);
            folder.getChildFile ("Template " + juce::String (i % 3) + ".xml").copyFileTo (folder.getChildFile (name + ".xml"));
        }
        for (int mode = 0; mode < 3; ++mode)
            processor.presetManager.deletePreset ("Template " + juce::String (mode));
    }

    // Built by main inside the framework's lifetime, with the folder filled.
    AmbrelProcessor* benchProcessor = nullptr;
    AmbrelProcessor& processor() { return *benchProcessor; }

    void BM_ReadFileBytes (benchmark::State& state)
    {
        for (auto _ : state)
        {
            size_t total = 0;
            for (const auto& file : PresetManager::getPresetsFolder().findChildFiles (juce::File::findFiles, false, "*.xml"))
            {
                juce::MemoryBlock bytes;
                file.loadFileAsData (bytes);
                total += bytes.getSize();
            }
            benchmark::DoNotOptimize (total);
        }
    }

    void BM_ListAndReadInfoColdCache (benchmark::State& state)
    {
        auto& tree = processor().parameters;
        for (auto _ : state)
        {
            PresetManager manager (tree);
            int favourites = 0;
            for (const auto& name : manager.getPresetNames())
                favourites += manager.getPresetInfo (name).favourite ? 1 : 0;
            benchmark::DoNotOptimize (favourites);
        }
    }

    void BM_ListCurrentModeWarmCache (benchmark::State& state)
    {
        PresetManager manager (processor().parameters);
        manager.getPresetNamesForCurrentMode();
        for (auto _ : state)
            benchmark::DoNotOptimize (manager.getPresetNamesForCurrentMode().size());
    }

    void buildMenuOfKits (benchmark::State& state, const juce::String& nameBeforeNumber, const juce::String& nameAfterNumber)
    {
        constexpr int kits = 6000;
        juce::StringArray names;
        for (int i = 0; i < kits; ++i)
            names.add (nameBeforeNumber + juce::String (i).paddedLeft ('0', 4) + nameAfterNumber);
        PresetInfo kit;
        kit.mode = (int) EngineMode::Drum;
        for (auto _ : state)
            benchmark::DoNotOptimize (PresetMenu::build (names, [&kit] (const juce::String&) { return kit; }, {},
                                                         PresetMenu::Category::all).selectedId);
    }

    void BM_MenuOfKitsInOneGroup (benchmark::State& state) { buildMenuOfKits (state, "Library - Kit ", {}); }
    void BM_MenuOfKitsInAGroupEach (benchmark::State& state) { buildMenuOfKits (state, "SET", " - Kit"); }

    void BM_LoadOnePreset (benchmark::State& state)
    {
        auto& instance = processor();
        for (auto _ : state)
            instance.presetManager.loadPreset (loadedName);
    }
}

BENCHMARK (BM_ReadFileBytes)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_ListAndReadInfoColdCache)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_ListCurrentModeWarmCache)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_MenuOfKitsInOneGroup)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_MenuOfKitsInAGroupEach)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly();
BENCHMARK (BM_LoadOnePreset)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly();

int main (int argc, char** argv)
{
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;
    AmbrelProcessor instance;
    fillPresetsFolder (instance);
    benchProcessor = &instance;
    const auto result = bench_support::runRegisteredBenchmarks (argc, argv);
    benchProcessor = nullptr;
    return result;
}
