// An SFZ instrument of 500 regions over the hydrogen-data kit samples: parsing it into zones, and
// loading it into the sampler (parse, zone list, loader thread until every zone is loaded) against
// the sample loader alone reading the same zones. Medians of repeated runs.
#include "bench/BenchSupport.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdio>

namespace
{
    constexpr int regionCount = 500;
    constexpr int parseRuns = 21;
    constexpr int loadRuns = 9;

    double secondsSince (juce::int64 startTicks)
    {
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    // Regions in groups of ten under one velocity layer, with the opcodes real instruments use most.
    juce::String instrumentText (const juce::Array<juce::File>& samples)
    {
        // A header with #define macros, a control default_path of / and one global line, ahead of
        // the regions.
        juce::String text = "// generated\n#define $VOL -3\n#define $RELEASE 0.4\n<control> default_path=/\n"
                            "<global> volume=$VOL ampeg_release=$RELEASE\n";
        for (int i = 0; i < regionCount; ++i)
        {
            if (i % 10 == 0)
                text << "<group> lovel=" << 1 + (i / 10 % 4) * 32 << " hivel=" << 32 + (i / 10 % 4) * 32 << "\n";
            const auto key = 24 + i % 80;
            // Samples repeat when there are fewer than 500. Each absolute path loses its leading
            // slash and takes backslashes, so it is written relative to the default_path of /.
            // Keys run from 24 to 103, one key per region.
            text << "<region> sample=" << samples[i % samples.size()].getFullPathName().substring (1).replace ("/", "\\")
                 << " lokey=" << key << " hikey=" << key << " pitch_keycenter=" << key
                 << " seq_length=2 seq_position=" << 1 + i % 2 << " /* region " << i << " */\n";
        }
        return text;
    }

    // True once the loader holds an outcome for every zone and none of them is still pending.
    bool everyZoneLoaded (const AmbrelProcessor& processor, size_t count)
    {
        const auto outcomes = processor.getSampleLoader().getOutcomes();
        return outcomes.size() == count
               && std::none_of (outcomes.begin(), outcomes.end(),
                                [] (SampleLoader::Outcome o) { return o == SampleLoader::Outcome::pending; });
    }

    // A fresh processor each time: the loader's outcomes of an earlier load would look finished.
    double loadThroughProcessor (const juce::File& sfz)
    {
        AmbrelProcessor processor;
        const auto start = juce::Time::getHighResolutionTicks();
        // Loading goes on in the loader thread after this returns. The loop polls with a
        // one-millisecond sleep, so the figure includes up to one sleep past the real end.
        const auto count = processor.loadSfzIntoSampler (sfz);
        while (! everyZoneLoaded (processor, (size_t) count))
            juce::Thread::sleep (1);
        return secondsSince (start);
    }

    double loadWithLoaderAlone (juce::AudioFormatManager& formats, const std::vector<SampleZone>& zones)
    {
        // Runs the loader on this thread over one task planned from the same zones, with no
        // processor around it. Retiring the sounds after the clock stops keeps clean-up out of the
        // figure.
        VeskSampler sampler;
        std::atomic<int> generation { 1 };
        SampleLoader loader (formats, sampler, generation);
        const auto start = juce::Time::getHighResolutionTicks();
        loader.run (SampleLoader::planTask (zones, 1));
        const auto seconds = secondsSince (start);
        sampler.retireAllSounds();
        return seconds;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    bench_support::ScratchDataHome dataHome;
    TempFolder scratch ("ambrel-sfz-bench");

    const juce::File drumkits ("/usr/share/hydrogen/data/drumkits");
    const auto samples = drumkits.findChildFiles (juce::File::findFiles, true, "*.wav;*.flac");
    const auto sfz = scratch.child ("kits.sfz");
    sfz.replaceWithText (instrumentText (samples));

    // One processor parses every run; the zones vector filled by these parses feeds the
    // loader-alone runs.
    AmbrelProcessor processor;
    std::vector<SampleZone> zones;
    std::vector<double> parseTimes;
    for (int run = 0; run < parseRuns; ++run)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        // A failed parse prints the processor's error and ends the program with 1.
        if (! processor.parseSfz (sfz, zones))
        {
            std::printf ("parse failed: %s\n", processor.sfzError.toRawUTF8());
            return 1;
        }
        parseTimes.push_back (secondsSince (start));
    }

    std::vector<double> loadTimes, loaderTimes;
    for (int run = 0; run < loadRuns; ++run)
    {
        // The two loads alternate run by run, so both meet the same conditions.
        loadTimes.push_back (loadThroughProcessor (sfz));
        loaderTimes.push_back (loadWithLoaderAlone (processor.formatManager, zones));
    }

    // Medians: the 11th of 21 parse times and the 5th of 9 load times.
    const auto parse = median (parseTimes), load = median (loadTimes), loader = median (loaderTimes);
    std::printf ("SFZ of %d regions over %d hydrogen-data samples (%.0f KiB of text)\n", regionCount, samples.size(),
                 (double) sfz.getSize() / 1024.0);
    std::printf ("  parse into zones: %.2f ms (median of %d)\n", parse * 1000.0, parseRuns);
    std::printf ("  load into the sampler until every zone plays: %.1f ms; the sample loader alone: %.1f ms; "
                 "ratio %.2f (median of %d)\n", load * 1000.0, loader * 1000.0, load / loader, loadRuns);
    return 0;
}
