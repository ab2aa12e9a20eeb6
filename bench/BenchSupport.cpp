#include "BenchSupport.h"

#include "presets/PresetMigrations.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench_support
{
    ScratchDataHome::ScratchDataHome()
    {
        markFactorySetInstalled (folder.get());
        setenv ("XDG_DATA_HOME", folder.get().getFullPathName().toRawUTF8(), 1);
    }

    void markFactorySetInstalled (const juce::File& dataHome)
    {
        const auto presets = dataHome.getChildFile ("Ambrel").getChildFile ("Presets");
        presets.createDirectory();
        presets.getChildFile (PresetMigrations::factoryMarker).replaceWithText (PresetMigrations::factoryMarkerText);
    }

    int runRegisteredBenchmarks (int argc, char** argv)
    {
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
}
