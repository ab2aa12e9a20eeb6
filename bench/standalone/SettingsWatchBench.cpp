// Times what the standalone program's watch over its state and settings costs the message thread
// while nothing changes: the program's session (window, editor, settings file) runs its message loop
// for five seconds, with a sampler instrument of 4,000 zones and, as the reference, with the Init
// sound. Reported: the message thread's CPU time per second of the loop, and its longest stall (how
// long a 5 ms timer waited past its time at worst). Run under a display (xvfb-run).
#include "engine/processor/AmbrelProcessor.h"
#include "standalone/StandaloneSession.h"
#include "standalone/StandaloneSettings.h"
#include "support/MessagePump.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
    constexpr int loopMilliseconds = 5000;

    double threadCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    // A multi-sampled piano as a large SFZ gives it: every key, eight velocity layers, round robins.
    std::vector<SampleZone> largeInstrument (int count)
    {
        std::vector<SampleZone> zones;
        for (int i = 0; (int) zones.size() < count; ++i)
        {
            const int key = 21 + i % 88, layer = (i / 88) % 8, roundRobin = i / (88 * 8);
            SampleZone zone;
            zone.filePath = "/home/musician/.local/share/Ambrel/Instruments/Concert Grand/Samples/Grand_" + juce::String (key)
                            + "_v" + juce::String (layer + 1) + "_rr" + juce::String (roundRobin + 1) + ".flac";
            zone.name = zoneNameFromPath (zone.filePath);
            zone.rootNote = zone.loKey = zone.hiKey = key;
            zone.loVel = 1 + layer * 16;
            zone.hiVel = juce::jmin (127, 16 + layer * 16);
            zone.seqLen = 6;
            zone.seqPos = roundRobin + 1;
            zone.release = layer == 7;
            zones.push_back (zone);
        }
        return zones;
    }

    // The longest a timer of a short interval waited past its time: how long the message thread was
    // held by one message.
    class StallMeter : private juce::Timer
    {
    public:
        StallMeter() { startTimer (intervalMilliseconds); }
        ~StallMeter() override { stopTimer(); }

        double longestMilliseconds() const { return longest; }

    private:
        static constexpr int intervalMilliseconds = 5;

        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (last > 0.0)
                longest = juce::jmax (longest, now - last - intervalMilliseconds);
            last = now;
        }

        double last = 0.0, longest = 0.0;
    };

    void runSessionLoop (benchmark::State& state)
    {
        const TempFolder settingsFolder ("ambrel-bench-settings");
        auto options = StandaloneSettings::fileOptions();
        options.folderName = settingsFolder.get().getFullPathName();
        StandaloneSession session ("Ambrel", StandaloneSettings::open (options));
        auto& processor = dynamic_cast<AmbrelProcessor&> (session.getProcessor());
        {
            const juce::ScopedLock lock (processor.zoneListLock);
            processor.zones = largeInstrument ((int) state.range (0));
        }
        processor.rebuildSampler();
        // Saved as it stands: from here on nothing changes.
        session.save();
        pumpMessagesFor (2000);

        for (auto _ : state)
        {
            const StallMeter stalls;
            const auto before = threadCpuSeconds();
            pumpMessagesFor (loopMilliseconds);
            state.SetIterationTime (loopMilliseconds / 1000.0);
            state.counters["message_thread_ms_per_s"] = 1000.0 * (threadCpuSeconds() - before) / (loopMilliseconds / 1000.0);
            state.counters["longest_stall_ms"] = stalls.longestMilliseconds();
        }
    }

    void BM_SessionIdle (benchmark::State& state) { runSessionLoop (state); }
}

BENCHMARK (BM_SessionIdle)->ArgName ("zones")->Arg (0)->Arg (4000)->UseManualTime()->Iterations (1)->Repetitions (3)->ReportAggregatesOnly();

int main (int argc, char** argv)
{
    // The session opens a real window: the framework installs its handlers for the X server's
    // harmless errors only in what it takes for a standalone application, told by this being set.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    bench_support::ScratchDataHome scratch;
    const juce::ScopedJuceInitialiser_GUI juce;
    return bench_support::runRegisteredBenchmarks (argc, argv);
}
