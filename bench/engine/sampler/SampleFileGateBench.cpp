// What the sample-file gate costs: loading every sample of the hydrogen-data kits (opening the file and
// decoding up to 30 seconds of it, as the loader does) through the gate, against opening the same files
// with the framework's readers alone. Runs alternate, after one pass that warms the file cache; each is
// timed in the CPU time of its thread (the work is all on it), so that other processes on the machine do
// not weigh on one side; medians of 15 runs. Target: at most 1.05x.
#include "engine/sampler/SampleFileReader.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{
    constexpr int repetitions = 15;
    constexpr double maxSeconds = 30.0;

    void decode (juce::AudioFormatReader& reader, std::vector<juce::AudioBuffer<float>>& decoded)
    {
        const auto frames = (int) std::min<juce::int64> (reader.lengthInSamples, (juce::int64) (reader.sampleRate * maxSeconds));
        auto& audio = decoded.emplace_back ((int) reader.numChannels, frames);
        reader.read (audio.getArrayOfWritePointers(), (int) reader.numChannels, 0, frames);
    }

    double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    // Seconds to load every file; the decoded audio is kept until the pass ends, as loaded samples are.
    double loadAll (juce::AudioFormatManager& formats, const juce::Array<juce::File>& files, bool gated, int& loaded)
    {
        std::vector<juce::AudioBuffer<float>> decoded;
        decoded.reserve ((size_t) files.size());
        const auto start = threadSeconds();
        for (const auto& file : files)
        {
            if (gated)
            {
                SampleFileReader sample (formats, file);
                if (sample.get() != nullptr)
                    decode (*sample.get(), decoded);
            }
            else if (std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file)); reader != nullptr)
            {
                decode (*reader, decoded);
            }
        }
        loaded = (int) decoded.size();
        return threadSeconds() - start;
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const auto files = juce::File ("/usr/share/hydrogen/data/drumkits").findChildFiles (juce::File::findFiles, true, "*.wav;*.flac");
    int gatedCount = 0, plainCount = 0;
    loadAll (formats, files, false, plainCount);

    std::vector<double> gatedTimes, plainTimes;
    for (int r = 0; r < repetitions; ++r)
    {
        gatedTimes.push_back (loadAll (formats, files, true, gatedCount));
        plainTimes.push_back (loadAll (formats, files, false, plainCount));
    }
    const auto gated = median (gatedTimes), plain = median (plainTimes);
    std::printf ("hydrogen-data kits: %d files, %d loaded through the gate, %d by the readers alone\n", files.size(),
                 gatedCount, plainCount);
    std::printf ("  with the gate %.3f s, without %.3f s of CPU: %.3fx (target <= 1.05)\n", gated, plain, gated / plain);
    return 0;
}
