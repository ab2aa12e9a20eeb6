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
    constexpr int repetitions = 7;

    GeneratorOptions runOfAThousand()
    {
        GeneratorOptions options;
        options.count = 1000;
        options.seed = 7;
        return options;
    }

    double secondsOf (const std::function<void()>& pass)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        pass();
        return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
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

    // The two kinds of run take turns, so that what the machine's disk and other work do over the minutes
    // falls on both alike; the ratio is the median of each pair's.
    std::vector<double> straight, sliced, ratios;
    for (int r = 0; r < repetitions; ++r)
    {
        straight.push_back (secondsOf ([&] { processor.presetManager.generatePresets (runOfAThousand()); }));
        sliced.push_back (secondsOf ([&] {
            GeneratorProgress progress (processor.presetManager, runOfAThousand());
            progress.start();
            runMessageLoopUntil ([&] { return progress.hasEnded(); });
        }));
        ratios.push_back (sliced.back() / straight.back());
    }

    std::printf ("generator run of 1000 presets and a kit, median of %d:\n", repetitions);
    std::printf ("  straight through:                  %.3f s\n", median (straight));
    std::printf ("  in slices behind the window:       %.3f s (%.3fx straight, median of the pairs)\n", median (sliced),
                 median (ratios));
    return 0;
}
