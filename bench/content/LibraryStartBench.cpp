// A later start with one pack of 10,000 one-line SFZ instruments installed, whose presets and passed-over
// files an earlier start settled, against a start without the pack: what every plug-in scan and every
// new instance pays for an unchanged pack. Medians of repeated starts, each a processor construction.
#include "bench/BenchSupport.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/PackFixtures.h"

#include <algorithm>
#include <cstdio>

namespace
{
    constexpr int instrumentsInPack = 10000;
    constexpr int foldersInPack = 500;
    constexpr int starts = 7;

    double startSeconds()
    {
        std::vector<double> seconds;
        for (int run = 0; run < starts; ++run)
        {
            const auto start = juce::Time::getHighResolutionTicks();
            {
                AmbrelProcessor processor;
            }
            seconds.push_back (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start));
        }
        std::sort (seconds.begin(), seconds.end());
        return seconds[seconds.size() / 2];
    }
}

int main()
{
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;

    const auto instruments = AmbrelProcessor::getInstrumentsFolder();
    testing_support::writeManyInstrumentsPack (instruments.getChildFile ("Piano Pack"), instrumentsInPack, foldersInPack);
    const auto firstStart = juce::Time::getHighResolutionTicks();
    {
        AmbrelProcessor settlesThePack;
    }
    const auto first = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - firstStart);

    const auto with = startSeconds();
    instruments.moveFileTo (instruments.getSiblingFile ("Instruments parked"));
    const auto without = startSeconds();

    std::printf ("One pack of %d SFZ files in %d folders; start-up, median of %d starts:\n", instrumentsInPack,
                 foldersInPack, starts);
    std::printf ("  first start (settles the pack): %.3f s\n", first);
    std::printf ("  later start with the pack:      %.3f s\n", with);
    std::printf ("  start without instruments:      %.3f s\n", without);
    std::printf ("  the unchanged pack costs a later start %.3f s\n", with - without);
    return 0;
}
