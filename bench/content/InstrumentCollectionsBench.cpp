// Start-up over fourteen collections laid out as the public SFZ packs of the catalogue are (their
// instruments, sample counts and sharing, with short samples): the first start, which writes every
// preset the collections give, and a later start, which finds them written, each against a start that
// finds no instruments at all. Medians of repeated starts, each a processor construction.
#include "bench/BenchSupport.h"
#include "content/PackScanMemory.h"
#include "content/PassedOverSfzFiles.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/SampleFixtures.h"
#include "support/Signals.h"

#include <algorithm>
#include <cstdio>

namespace
{
    constexpr int starts = 5;

    // One collection's layout: where its SFZ files sit, how many instruments share how many
    // samples, and how many velocity layers each sample gets.
    struct Collection
    {
        const char* folder;
        const char* instrument; // "%d" becomes the instrument's number
        int instruments;
        int samples;           // sample files of the collection
        // Length of the run of consecutive samples each instrument maps.
        int samplesPerInstrument;
        // Velocity layers per sample: each sample gets this many regions of 40 velocities each.
        int regionsPerSample;
        bool flac;
    };

    // Instruments of one collection that share samples name overlapping runs of them, as articulations
    // and microphone variants of one instrument do.
    const Collection collections[] = {
        { "Salamander", "SalamanderGrandPianoV3_48khz24bit/Salamander Grand Piano V3 %d.sfz", 1, 480, 480, 1, false },
        { "UprightKW", "UprightPianoKW-SFZ+FLAC-20220221/UprightPianoKW-%d.sfz", 3, 176, 176, 1, true },
        { "PianoFB", "PianoFB-SFZ+FLAC-20200401/Piano FB %d.sfz", 1, 176, 176, 1, true },
        { "TolvaneEP", "GregSullivan.E-Pianos-master/Wurlitzer EP200 %d.sfz", 3, 180, 60, 2, false },
        { "jRhodes", "jlearman.jRhodes3c-master/jRhodes3c-stereo-%d.sfz", 4, 100, 100, 1, false },
        { "SonatinaSSO", "sso-4.0/Sonatina Symphonic Orchestra/Strings - Violin %d-sustain.sfz", 300, 3000, 40, 1, false },
        { "NylonGuitar", "SpanishClassicalGuitar-SFZ+FLAC-20190618/SpanishClassicalGuitar %d.sfz", 1, 100, 100, 2, true },
        { "SteelGuitar", "FSS-SteelStringGuitar-SFZ-20200521/FSS-SteelStringGuitar %d.sfz", 1, 100, 100, 2, true },
        { "ElectricGuitar", "EGuitarFSBS-clean-bridge-small-SFZ+FLAC-20260807/EGuitarFSBS %d.sfz", 1, 60, 60, 1, true },
        { "FingerBassYR", "FingerBassYR-SFZ+FLAC-20190930/FingerBassYR %d.sfz", 1, 40, 40, 1, true },
        { "PickedBassYR", "PickedBassYR-SFZ+FLAC-20190930/PickedBassYR %d.sfz", 1, 40, 40, 1, true },
        { "Growlybass", "Karoryfer.Growlybass.v1.002/Programs/growlybass-%d.sfz", 6, 300, 120, 3, false },
        { "Recorder", "Recorder-SFZ+FLAC-20201205/Recorder %d.sfz", 1, 30, 30, 1, true },
        { "Clarinet", "Clarinet-SFZ-20190818/Clarinet %d.sfz", 1, 40, 40, 1, true },
    };

    double secondsSince (juce::int64 startTicks)
    {
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    // Groups samples a hundred to a folder: index 250 of a FLAC collection is
    // Samples/Layer2/Note_250.flac.
    juce::String samplePath (const Collection& collection, int index)
    {
        return "Samples/Layer" + juce::String (index / 100) + "/Note_" + juce::String (index) + (collection.flac ? ".flac" : ".wav");
    }

    void writeCollection (const juce::File& instruments, const Collection& collection)
    {
        // Every sample file of every collection holds this same short tone.
        const auto tone = testing_support::makeSine (220.0, 44100.0, 441, 0.5f);
        const auto instrumentOf = [&] (int number)
        {
            return instruments.getChildFile (collection.folder)
                .getChildFile (juce::String (collection.instrument).replace ("%d", juce::String (number)));
        };
        // Samples go next to instrument 0's SFZ file. The patterns differ only in the file name,
        // so every instrument of the collection shares this folder.
        const auto folder = instrumentOf (0).getParentDirectory();
        for (int i = 0; i < collection.samples; ++i)
        {
            const auto sample = folder.getChildFile (samplePath (collection, i));
            sample.getParentDirectory().createDirectory();
            if (collection.flac)
                testing_support::writeFlac (sample, tone, 44100.0);
            else
                testing_support::writeWav (sample, tone, 44100.0, 16);
        }

        for (int number = 0; number < collection.instruments; ++number)
        {
            juce::MemoryOutputStream text;
            // Each instrument's run starts 10 samples after the previous one, wrapped so that
            // first plus samplesPerInstrument never passes the sample count. In SonatinaSSO, 3000
            // - 40 + 1 = 2961 starts, so instrument 299 starts at 2990 % 2961 = 29. When an
            // instrument uses every sample, the modulus is 1 and every run starts at 0.
            const auto first = number * 10 % juce::jmax (1, collection.samples - collection.samplesPerInstrument + 1);
            for (int s = 0; s < collection.samplesPerInstrument; ++s)
                for (int r = 0; r < collection.regionsPerSample; ++r)
                    text << "<region> sample=" << samplePath (collection, first + s) << " key=" << 21 + s % 88
                         << " lovel=" << 1 + r * 40 << " hivel=" << 40 + r * 40 << "\n";
            instrumentOf (number).replaceWithText (text.toString());
        }
    }

    // Medians of starts, each after prepare.
    template <typename Prepare>
    double startSeconds (Prepare prepare)
    {
        std::vector<double> seconds;
        for (int run = 0; run < starts; ++run)
        {
            // prepare runs outside the timed span, which covers only one construction and its
            // destruction at the end of the inner scope.
            prepare();
            const auto start = juce::Time::getHighResolutionTicks();
            {
                AmbrelProcessor processor;
            }
            seconds.push_back (secondsSince (start));
        }
        return median (seconds);
    }

    // Deletes the preset XML files directly in the presets folder and both memory files, so the
    // next start finds nothing settled and writes every preset again.
    void forgetLibrary()
    {
        for (const auto& preset : PresetManager::getPresetsFolder().findChildFiles (juce::File::findFiles, false, "*.xml"))
            preset.deleteFile();
        PassedOverSfzFiles::defaultMemoryFile().deleteFile();
        PackScanMemory::defaultMemoryFile().deleteFile();
    }

    // Counts only the XML files directly in the presets folder, not those in subfolders.
    int presetCount() { return PresetManager::getPresetsFolder().getNumberOfChildFiles (juce::File::findFiles, "*.xml"); }
}

int main()
{
    // The scratch home is set up before any processor is constructed, so every start reads and
    // writes inside it.
    bench_support::ScratchDataHome scratch;
    juce::ScopedJuceInitialiser_GUI juce;

    const auto instruments = AmbrelProcessor::getInstrumentsFolder();
    const auto parked = instruments.getSiblingFile ("Instruments parked");
    for (const auto& collection : collections)
        writeCollection (instruments, collection);

    // Calling forgetLibrary before each start makes all five of them first starts.
    const auto first = startSeconds (forgetLibrary);
    // Counted after the last first start, so it is the number of presets the collections give.
    const auto presets = presetCount();
    // No preparation: each start finds the presets the previous one left.
    const auto later = startSeconds ([] {});
    // Moving the folder aside leaves the start without instruments; it is never moved back.
    instruments.moveFileTo (parked);
    const auto without = startSeconds ([] {});

    std::printf ("Fourteen collections, %d presets; start-up, median of %d starts:\n", presets, starts);
    std::printf ("  first start (writes every preset): %.3f s\n", first);
    std::printf ("  later start (presets written):     %.3f s\n", later);
    std::printf ("  start without instruments:         %.3f s\n", without);
    // Both costs are differences against the start without instruments.
    std::printf ("  the collections cost a later start %.3f s, the first %.3f s\n", later - without, first - without);
    return 0;
}
