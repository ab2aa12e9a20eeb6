// Drum content on hydrogen-data's kits: the per-file cost of classifying a sample (as named, and by its
// sound alone, on copies whose names and folders say nothing) against decoding the same files whole,
// the import of the whole drumkits folder as a drum library, and the import of DrumGizmo kits whose
// every instrument names the kit file itself, which grows with the kit's entries. Each figure is the
// median of 5 runs.
#include "bench/BenchSupport.h"
#include "content/ContentFiles.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/TempFolder.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace
{
    constexpr int repetitions = 5;
    const juce::File drumkits ("/usr/share/hydrogen/data/drumkits");

    double seconds (juce::int64 startTicks)
    {
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    }

    double medianSeconds (const std::function<void()>& pass)
    {
        std::vector<double> times;
        for (int r = 0; r < repetitions; ++r)
        {
            const auto start = juce::Time::getHighResolutionTicks();
            pass();
            times.push_back (seconds (start));
        }
        std::sort (times.begin(), times.end());
        return times[repetitions / 2];
    }

    // The reference: every file decoded whole (all channels, at most 30 s) by the framework's reader.
    void decodeAll (juce::AudioFormatManager& formats, const juce::Array<juce::File>& files)
    {
        for (const auto& file : files)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
            if (reader == nullptr)
                continue;
            const auto frames = (int) std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 30));
            juce::AudioBuffer<float> audio ((int) reader->numChannels, frames);
            reader->read (&audio, 0, frames, 0, true, true);
        }
    }

    // Copies under names that no keyword matches, in folders that say nothing, so that only the sound decides.
    juce::Array<juce::File> anonymousCopies (const juce::Array<juce::File>& files, const juce::File& folder)
    {
        juce::Array<juce::File> copies;
        const auto takes = folder.getChildFile ("plain/takes");
        takes.createDirectory();
        for (int i = 0; i < files.size(); ++i)
        {
            const auto copy = takes.getChildFile ("take " + juce::String (i) + files[i].getFileExtension());
            files[i].copyFileTo (copy);
            copies.add (copy);
        }
        return copies;
    }

    // A kit whose entries all name the kit file as their instrument file.
    juce::File writeSelfNamingKit (const juce::File& folder, int entries)
    {
        juce::String text ("<drumkit name=\"Self\"><instruments>\n");
        for (int i = 0; i < entries; ++i)
            text << "<instrument name=\"Kick\" file=\"drumkit.xml\"/>\n";
        text << "</instruments></drumkit>\n";
        folder.createDirectory();
        folder.getChildFile ("drumkit.xml").replaceWithText (text);
        return folder;
    }

    void classifyAll (AmbrelProcessor& processor, const juce::Array<juce::File>& files, std::map<int, int>* notes = nullptr)
    {
        for (const auto& file : files)
        {
            const auto note = processor.classifyDrumSample (file.getFullPathName());
            if (notes != nullptr)
                ++(*notes)[note];
        }
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    bench_support::ScratchDataHome dataHome;
    AmbrelProcessor processor;
    TempFolder scratch ("ambrel-drum-bench");

    const auto files = ContentFiles::findAudioFiles (drumkits, true);
    const auto copies = anonymousCopies (files, scratch.get());
    const auto fileCount = (double) files.size();

    const auto decode = medianSeconds ([&] { decodeAll (processor.formatManager, files); });
    const auto named = medianSeconds ([&] { classifyAll (processor, files); });
    const auto bySound = medianSeconds ([&] { classifyAll (processor, copies); });

    std::map<int, int> soundNotes;
    classifyAll (processor, copies, &soundNotes);

    std::printf ("hydrogen-data kits: %d files\n", files.size());
    std::printf ("  decoding whole:        %.3f ms per file\n", 1000.0 * decode / fileCount);
    std::printf ("  classifying as named:  %.3f ms per file (%.3fx decoding)\n", 1000.0 * named / fileCount, named / decode);
    std::printf ("  classifying by sound:  %.3f ms per file (%.3fx decoding)\n", 1000.0 * bySound / fileCount, bySound / decode);
    std::printf ("  notes by sound alone:");
    for (const auto& [note, count] : soundNotes)
        std::printf (" %d:%d", note, count);
    std::printf ("\n");

    int presets = 0, zones = 0;
    const auto import = medianSeconds ([&] { processor.importDrumLibrary (drumkits.getFullPathName(), presets, zones); });
    std::printf ("drumkits folder as a library: %.3f s, %d presets, %d zones\n", import, presets, zones);

    std::map<int, double> kitSeconds;
    for (const auto entries : { 1000, 10000 })
    {
        const auto kit = writeSelfNamingKit (scratch.get().getChildFile ("self" + juce::String (entries)), entries);
        int mapped = 0, skipped = 0;
        kitSeconds[entries] = medianSeconds ([&] { processor.loadDrumKit (kit.getFullPathName(), mapped, skipped); });
        std::printf ("kit naming itself, %5d entries: %.4f s\n", entries, kitSeconds[entries]);
    }
    std::printf ("  10,000 / 1,000 entries: %.1fx\n", kitSeconds[10000] / kitSeconds[1000]);
    return 0;
}
