#pragma once

#include "support/TempFolder.h"

namespace bench_support
{
    // Points the data home at a scratch folder for as long as it lives, so that benchmarks (whose
    // processors create and fill the presets folder) never touch the user's folders. The folder holds
    // the factory set's marker: processors constructed there do not install the set first.
    class ScratchDataHome
    {
    public:
        ScratchDataHome();

    private:
        TempFolder folder { "ambrel-bench" };
    };

    // Runs every registered benchmark with the command line's options.
    int runRegisteredBenchmarks (int argc, char** argv);
}
