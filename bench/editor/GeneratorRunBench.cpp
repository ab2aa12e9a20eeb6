// Times a generator run of 1,000 presets (and its kit) as the editor runs it: in slices on the message
// thread behind the progress window, with the editor open on a real window, against the same run made
// straight through in one call, in the same program. The ratio is what giving the user's input (and a
// host's own sources, in a plug-in) a turn between slices costs. Run under a display (xvfb-run).
#include "editor/AmbrelEditor.h"
#include "editor/GeneratorProgress.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/MessagePump.h"

#include "bench/BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
    constexpr int repetitions = 5;

    GeneratorOptions runOfAThousand()
    {
        GeneratorOptions options;
        options.count = 1000;
        options.seed = 7;
        return options;
    }

    double medianSeconds (const std::function<void()>& pass)
    {
        std::vector<double> times;
        for (int r = 0; r < repetitions; ++r)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            pass();
            times.push_back ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
        }
        std::sort (times.begin(), times.end());
        return times[repetitions / 2];
    }
}

int main()
{
    // The framework installs its handlers for the X server's harmless errors only in what it takes for
    // a standalone application, which it tells by this function being set.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;

    AmbrelProcessor processor;
    AmbrelEditor editor (processor);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    pumpMessagesFor (300);

    const auto straight = medianSeconds ([&] { processor.presetManager.generatePresets (runOfAThousand()); });
    const auto sliced = medianSeconds ([&] {
        GeneratorProgress progress (processor.presetManager, runOfAThousand());
        progress.start();
        pumpMessagesUntil ([&] { return progress.hasEnded(); }, 600000);
    });

    std::printf ("generator run of 1000 presets and a kit, median of %d:\n", repetitions);
    std::printf ("  straight through:                  %.3f s\n", straight);
    std::printf ("  in slices behind the window:       %.3f s (%.3fx straight)\n", sliced, sliced / straight);
    return 0;
}
