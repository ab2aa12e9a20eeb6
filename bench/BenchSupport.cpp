/*
 * Gives benchmark programs a scratch data home and runs every registered Google Benchmark case.
 * The factory set's marker is placed in the folder before XDG_DATA_HOME is pointed at it.
 */
#include "BenchSupport.h"

#include "support/FactoryMarker.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench_support
{
    ScratchDataHome::ScratchDataHome()
    {
        testing_support::markFactorySetInstalled (folder.get());
        setenv ("XDG_DATA_HOME", folder.get().getFullPathName().toRawUTF8(), 1);
    }

    int runRegisteredBenchmarks (int argc, char** argv)
    {
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
}
