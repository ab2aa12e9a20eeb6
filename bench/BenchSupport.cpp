#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench_support
{
    ScratchDataHome::ScratchDataHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ambrel-bench", ""))
    {
        folder.createDirectory();
        setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ScratchDataHome::~ScratchDataHome()
    {
        folder.deleteRecursively();
    }

    int runRegisteredBenchmarks (int argc, char** argv)
    {
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
}
