// SFZ instruments at sizes the world sends: a 3000-region instrument over 3000 samples whose paths are
// written in another letter case than on disk (as Windows-made instruments are), against the same
// instrument spelled right; a file of 1000 global opcodes followed by thousands of regions, its parse
// time and peak memory (in a child process of its own, so that its peak is its own); the instrument
// library over one pack of 1000, 5000 and 20000 one-line instruments; and the import of a kit of 1000
// and 10000 entries that each name the kit file itself.
//
//   AmbrelSfzScaleBench                   runs them all and prints the figures
//   AmbrelSfzScaleBench --globals FILE    (child) parses FILE once, prints seconds and peak KiB
#include "bench/BenchSupport.h"
#include "content/InstrumentLibrary.h"
#include "content/PackScanMemory.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/PackFixtures.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>
#include <time.h>

namespace
{
    constexpr int caseRegions = 3000;
    constexpr int caseRuns = 11;
    constexpr int globalOpcodes = 1000;
    constexpr int globalsRegions = 8000;
    constexpr int libraryPackSizes[] = { 1000, 5000, 20000 };
    // With 20 instruments per folder, packs of 1000, 5000 and 20000 spread over 50, 250 and 1000
    // folders.
    constexpr int instrumentsPerFolder = 20;
    constexpr int constructionRuns = 5;
    constexpr int kitSizes[] = { 1000, 10000 };

    double secondsSince (juce::int64 startTicks)
    {
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    // Peak resident size of the whole process, which getrusage gives in kilobytes on Linux. It
    // only ever rises, so the difference of two readings is how far the peak grew between them.
    long peakKibibytes()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    // Index 250 becomes Samples/Layer2/Note_250.wav; the files on disk and the right spelling both
    // use this name.
    juce::String sampleName (int index) { return "Samples/Layer" + juce::String (index / 100) + "/Note_" + juce::String (index) + ".wav"; }

    // Regions over the samples, their paths written as given by spell.
    template <typename Spelling>
    juce::String caseInstrument (Spelling spell)
    {
        juce::MemoryOutputStream text;
        // Each line is one region with its slashes turned to backslashes. Region 0 reads <region>
        // sample=Samples\Layer0\Note_0.wav key=24, and keys cycle from 24 to 103.
        for (int i = 0; i < caseRegions; ++i)
            text << "<region> sample=" << spell (sampleName (i)).replace ("/", "\\") << " key=" << 24 + i % 80 << "\n";
        return text.toString();
    }

    // CPU seconds of this thread (its system calls included): the machine may be busy with other work.
    double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    double parseSeconds (AmbrelProcessor& processor, const juce::File& sfz)
    {
        // A fresh zones vector per call, so the count checked below is this parse's own.
        std::vector<SampleZone> zones;
        const auto start = threadSeconds();
        const auto parsed = processor.parseSfz (sfz, zones);
        const auto seconds = threadSeconds() - start;
        // A failed parse or a zone count other than 3000 is reported, but its time still counts.
        if (! parsed || zones.size() != (size_t) caseRegions)
            std::printf ("  %s: %s, %d zones\n", sfz.getFileName().toRawUTF8(), processor.sfzError.toRawUTF8(), (int) zones.size());
        return seconds;
    }

    void letterCase (const TempFolder& scratch)
    {
        const auto folder = scratch.child ("case");
        const auto silence = testing_support::makeRamp (64);
        // Writes 3000 small WAVs, a hundred per Layer folder, whose names mix upper and lower
        // case.
        for (int i = 0; i < caseRegions; ++i)
        {
            const auto file = folder.getChildFile (sampleName (i));
            file.getParentDirectory().createDirectory();
            testing_support::writeWav (file, silence, 44100.0, 16);
        }
        const auto right = folder.getChildFile ("right.sfz");
        const auto other = folder.getChildFile ("other.sfz");
        right.replaceWithText (caseInstrument ([] (const juce::String& path) { return path; }));
        // Upper-cases the whole path, giving SAMPLES\LAYER0\NOTE_0.WAV, so no region names its
        // file as it is spelled on disk.
        other.replaceWithText (caseInstrument ([] (const juce::String& path) { return path.toUpperCase(); }));

        // The two alternate, so that both meet the same conditions.
        AmbrelProcessor processor;
        std::vector<double> rightTimes, otherTimes;
        for (int run = 0; run < caseRuns; ++run)
        {
            rightTimes.push_back (parseSeconds (processor, right));
            otherTimes.push_back (parseSeconds (processor, other));
        }
        const auto rightSeconds = median (rightTimes), otherSeconds = median (otherTimes);
        std::printf ("SFZ of %d regions over %d samples, parse into zones, CPU time (median of %d):\n", caseRegions,
                     caseRegions, caseRuns);
        std::printf ("  spelled right %.1f ms; other letter case %.1f ms; ratio %.2f\n", rightSeconds * 1000.0,
                     otherSeconds * 1000.0, otherSeconds / rightSeconds);
    }

    // The file has one <global> line of 1000 opcodes, g0=1 to g999=1, then 8000 identical regions
    // over one sample. The parse runs in a child started from this same program with --globals,
    // and nothing is printed if the child cannot start.
    void globals (const TempFolder& scratch, const char* program)
    {
        const auto folder = scratch.child ("globals");
        folder.createDirectory();
        testing_support::writeWav (folder.getChildFile ("a.wav"), testing_support::makeRamp (64), 44100.0, 16);
        juce::MemoryOutputStream text;
        text << "<global>";
        for (int i = 0; i < globalOpcodes; ++i)
            text << " g" << i << "=1";
        text << "\n" << juce::String::repeatedString ("<region> sample=a.wav\n", globalsRegions);
        const auto sfz = folder.getChildFile ("globals.sfz");
        sfz.replaceWithText (text.toString());

        juce::ChildProcess child;
        if (! child.start (juce::StringArray { program, "--globals", sfz.getFullPathName() }))
            return;
        // The child's output, which ends with its own newline, completes the line.
        std::printf ("SFZ of %d global opcodes and %d regions (%.0f KiB), one parse in a fresh process:\n  %s",
                     globalOpcodes, globalsRegions, (double) sfz.getSize() / 1024.0, child.readAllProcessOutput().toRawUTF8());
    }

    template <typename Work>
    double medianWallSeconds (int runs, Work&& work)
    {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run)
        {
            const auto start = juce::Time::getHighResolutionTicks();
            work();
            times.push_back (secondsSince (start));
        }
        return median (times);
    }

    double constructionSeconds()
    {
        // Each timed run constructs and destroys one processor.
        return medianWallSeconds (constructionRuns, [] { AmbrelProcessor processor; });
    }

    // Each size on its own: no pack, no library presets and no memory of the last size.
    void clearLibrary()
    {
        // Removes the whole instruments folder; of the presets, only those whose names start with
        // "Sampled - " are deleted.
        testing_support::removeTree (AmbrelProcessor::getInstrumentsFolder());
        for (const auto& preset : PresetManager::getPresetsFolder().findChildFiles (juce::File::findFiles, false, "Sampled - *"))
            preset.deleteFile();
        PassedOverSfzFiles::defaultMemoryFile().deleteFile();
        PackScanMemory::defaultMemoryFile().deleteFile();
    }

    // Each pack size is timed in four steps: a construction without the pack, then, once the pack
    // is written, collecting and ranking its SFZ files, one first build on a processor constructed
    // before the pack existed, and the extra construction time once that build has written the
    // presets. Ratios are against the first size.
    void libraryScale()
    {
        std::printf ("Instrument library over one pack of N one-line SFZ files in N/%d folders (wall time; constructions "
                     "median of %d):\n", instrumentsPerFolder, constructionRuns);
        double firstCollect = 0.0, firstBuild = 0.0, firstConstruction = 0.0;
        for (const auto count : libraryPackSizes)
        {
            clearLibrary();
            AmbrelProcessor processor;
            const auto bare = constructionSeconds();
            testing_support::writeManyInstrumentsPack (AmbrelProcessor::getInstrumentsFolder().getChildFile ("Piano Pack"),
                                                       count, count / instrumentsPerFolder);
            const auto roots = InstrumentLibrary::defaultRoots();
            const auto collect = medianWallSeconds (constructionRuns, [&] { InstrumentLibrary::collectRankedSfzFiles (roots); });
            // A single run, since a second build would no longer be a first.
            const auto build = medianWallSeconds (1, [&] { InstrumentLibrary (processor, roots).build(); });
            // Construction now finds the pack and the presets the build wrote; the bare time taken
            // before the pack is subtracted.
            const auto construction = constructionSeconds() - bare;
            // Zero marks the first size, whose figures become the baseline, so its ratios print as
            // x1.0.
            if (firstCollect == 0.0)
            {
                firstCollect = collect;
                firstBuild = build;
                firstConstruction = construction;
            }
            std::printf ("  N=%5d: collect and rank %7.1f ms (x%.1f); first build %7.1f ms (x%.1f); construction over one "
                         "without the pack +%7.1f ms (x%.1f)\n", count, collect * 1000.0, collect / firstCollect,
                         build * 1000.0, build / firstBuild, construction * 1000.0, construction / firstConstruction);
        }
        // Leaves no pack behind for the kit import.
        clearLibrary();
    }

    // A kit whose every entry names the kit file itself as its instrument file.
    void kitImportScale()
    {
        std::printf ("Kit import, a drumkit.xml of K entries that each name drumkit.xml (wall time, one run):\n");
        double first = 0.0;
        for (const auto count : kitSizes)
        {
            // Each size gets its own folder under the instruments folder, and that folder's name
            // is what the import is given.
            const auto folder = "Self Kit " + juce::String (count);
            const auto kit = AmbrelProcessor::getInstrumentsFolder().getChildFile (folder + "/drumkit.xml");
            kit.getParentDirectory().createDirectory();
            kit.replaceWithText ("<?xml version=\"1.0\"?>\n<drumkit name=\"Self\"><instruments>\n"
                                 + juce::String::repeatedString ("<instrument name=\"Kick\" file=\"drumkit.xml\"/>\n", count)
                                 + "</instruments></drumkit>\n");
            AmbrelProcessor processor;
            juce::String result;
            // One run only; the import's returned text is printed beside the time.
            const auto seconds = medianWallSeconds (1, [&] { result = processor.importDrumGizmoKit (folder, folder, true, {}); });
            if (first == 0.0)
                first = seconds;
            std::printf ("  K=%5d: %8.1f ms (x%.1f) \"%s\"\n", count, seconds * 1000.0, seconds / first, result.toRawUTF8());
        }
        // Removes the kits from the instruments folder along with any presets named "Sampled - ".
        clearLibrary();
    }

    // Runs in the child. The processor is constructed before the first peak reading, so only the
    // parse's growth of the peak is reported, in MiB, and the time here is wall time, not CPU
    // time.
    int parseOnce (const juce::File& sfz)
    {
        AmbrelProcessor processor;
        std::vector<SampleZone> zones;
        const auto before = peakKibibytes();
        const auto start = juce::Time::getHighResolutionTicks();
        const auto parsed = processor.parseSfz (sfz, zones);
        const auto seconds = secondsSince (start);
        std::printf ("%s (%d zones) in %.2f s; peak memory grew by %.1f MiB\n",
                     parsed ? "parsed" : processor.sfzError.toRawUTF8(), (int) zones.size(), seconds,
                     (double) (peakKibibytes() - before) / 1024.0);
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    bench_support::ScratchDataHome dataHome;
    // The child sets up its own scratch data home before it parses.
    if (argc == 3 && juce::String (argv[1]) == "--globals")
        return parseOnce (juce::File (juce::String (argv[2])));

    // The scratch folder holds the letter-case and globals files; the library and kit runs work in
    // AmbrelProcessor's instruments folder instead.
    TempFolder scratch ("ambrel-sfz-scale");
    letterCase (scratch);
    // argv[0] lets globals start this same program as its child.
    globals (scratch, argv[0]);
    libraryScale();
    kitImportScale();
    return 0;
}
