// Loader throughput against decoding the same files with the framework's reader alone, and the
// loader's peak memory against the decoded size of what it loaded. Data sets: the hydrogen-data kits
// and a generated set of FLAC files (AMBREL_BENCH_FLAC_MB, default 500 MB), each run 3 times; medians.
#include "engine/sampler/SampleLoader.h"
#include "support/TempFolder.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>

namespace
{
    constexpr int repetitions = 3;
    constexpr double flacSampleRate = 48000.0;
    constexpr int flacSeconds = 30;

    struct Figures
    {
        double loaderSeconds = 0.0, plainSeconds = 0.0;
        // decodedBytes counts 4 bytes per float sample of every loaded channel. peakBytes is the
        // growth of the resident high-water mark over resident size before the run.
        std::int64_t decodedBytes = 0, peakBytes = 0;
    };

    std::int64_t statusKiB (const char* key)
    {
        // Reads the Linux status file on every call. The text after the key is trimmed and parsed
        // as an integer, so the trailing unit stops the parse and the value is in KiB.
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        return status.fromFirstOccurrenceOf (key, false, false).trim().getLargeIntValue();
    }

    std::vector<SampleZone> zonesFor (const juce::Array<juce::File>& files)
    {
        std::vector<SampleZone> zones;
        for (const auto& file : files)
        {
            SampleZone zone;
            // Only the path and name are set; every other zone field keeps its default.
            zone.filePath = file.getFullPathName();
            zone.name = file.getFileNameWithoutExtension();
            zones.push_back (zone);
        }
        return zones;
    }

    double seconds (juce::int64 startTicks)
    {
        // Wall-clock seconds since startTicks.
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    }

    Figures loadWithLoader (juce::AudioFormatManager& formats, const std::vector<SampleZone>& zones)
    {
        Figures figures;
        VeskSampler sampler;
        // Passed by reference, so it is declared before the loader that uses it.
        std::atomic<int> generation { 1 };
        SampleLoader loader (formats, sampler, generation);

        const auto baseline = statusKiB ("VmRSS:");
        const auto start = juce::Time::getHighResolutionTicks();
        loader.run (SampleLoader::planTask (zones, 1));
        figures.loaderSeconds = seconds (start);
        // VmHWM is the process's peak resident size over its whole life, not just this call, which
        // is why report keeps only the first repetition's figures.
        figures.peakBytes = (statusKiB ("VmHWM:") - baseline) * 1024;

        // Sounds that are not VeskSamplerSound are skipped and add nothing to the decoded size.
        for (int i = 0; i < sampler.getNumSounds(); ++i)
            if (auto* sound = dynamic_cast<VeskSamplerSound*> (sampler.getSound (i).get()))
                figures.decodedBytes += (std::int64_t) sound->audio.getNumChannels() * sound->audio.getNumSamples() * 4;
        sampler.retireAllSounds();
        return figures;
    }

    // The same work without the loader: every file decoded into a buffer of its own that is kept, as
    // loaded samples are, until the pass ends.
    double decodeAlone (juce::AudioFormatManager& formats, const juce::Array<juce::File>& files)
    {
        std::vector<juce::AudioBuffer<float>> decoded;
        decoded.reserve ((size_t) files.size());
        const auto start = juce::Time::getHighResolutionTicks();
        for (const auto& file : files)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
            if (reader == nullptr)
                continue;
            // The 30-second cap equals flacSeconds, so each generated FLAC file is decoded in
            // full.
            const auto frames = (int) std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 30));
            auto& audio = decoded.emplace_back ((int) reader->numChannels, frames);
            reader->read (audio.getArrayOfWritePointers(), (int) reader->numChannels, 0, frames);
        }
        return seconds (start);
    }

    void report (const char* name, juce::AudioFormatManager& formats, const juce::Array<juce::File>& files)
    {
        const auto zones = zonesFor (files);
        std::vector<double> loaderTimes, plainTimes;
        Figures first;
        for (int r = 0; r < repetitions; ++r)
        {
            const auto figures = loadWithLoader (formats, zones);
            // On later passes the high-water mark may still hold an earlier pass's peak, including
            // decodeAlone's, so only the first pass's memory figures are reported.
            if (r == 0)
                first = figures;
            loaderTimes.push_back (figures.loaderSeconds);
            plainTimes.push_back (decodeAlone (formats, files));
        }
        std::sort (loaderTimes.begin(), loaderTimes.end());
        std::sort (plainTimes.begin(), plainTimes.end());
        // With 3 repetitions, index 1 of the sorted times is the median.
        const auto loaderSeconds = loaderTimes[repetitions / 2], plainSeconds = plainTimes[repetitions / 2];
        const auto decodedMiB = (double) first.decodedBytes / (1 << 20);
        std::printf ("%s: %d files, %.1f MiB decoded\n", name, files.size(), decodedMiB);
        std::printf ("  loader %.3f s (%.1f MiB/s), reader alone %.3f s (%.1f MiB/s), rate ratio %.2f (target >= 0.8)\n",
                     loaderSeconds, decodedMiB / loaderSeconds, plainSeconds, decodedMiB / plainSeconds,
                     plainSeconds / loaderSeconds);
        std::printf ("  peak memory growth %.1f MiB, %.2fx the decoded size (target <= 1.1)\n",
                     (double) first.peakBytes / (1 << 20), (double) first.peakBytes / (double) first.decodedBytes);
    }

    juce::Array<juce::File> writeFlacSet (const juce::File& folder, int megabytes)
    {
        juce::Array<juce::File> files;
        juce::FlacAudioFormat flac;
        juce::Random random (42);
        // One 30 s stereo buffer of 1,440,000 frames per channel is refilled for each file.
        juce::AudioBuffer<float> audio (2, (int) flacSampleRate * flacSeconds);
        // Files are added until their summed on-disk size reaches megabytes × 2^20. The last file
        // may overshoot, and how many files that takes depends on how well FLAC compresses the
        // signal.
        for (std::int64_t written = 0; written < (std::int64_t) megabytes << 20;)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (channel, i, 0.5f * (float) std::sin (0.05 * i * (1 + files.size() % 7))
                                                     + 0.2f * (random.nextFloat() - 0.5f));
            const auto file = folder.getChildFile ("set" + juce::String (files.size()) + ".flac");
            {
                std::unique_ptr<juce::AudioFormatWriter> writer (
                    flac.createWriterFor (file.createOutputStream().release(), flacSampleRate, 2, 24, {}, 0));
                writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            }
            written += file.getSize();
            files.add (file);
        }
        return files;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const juce::File drumkits ("/usr/share/hydrogen/data/drumkits");
    report ("hydrogen-data kits", formats, drumkits.findChildFiles (juce::File::findFiles, true, "*.wav;*.flac"));

    // Unset, the size defaults to 500 MB.
    const auto megabytes = juce::SystemStats::getEnvironmentVariable ("AMBREL_BENCH_FLAC_MB", "500").getIntValue();
    const TempFolder folder ("ambrel-flac-set");
    const auto files = writeFlacSet (folder.get(), megabytes);
    report ("generated FLAC set", formats, files);
    return 0;
}
