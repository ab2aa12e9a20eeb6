// What the instrument library remembers between starts, read back at a start: the pack memory and the
// passed-over memory, as a crash, a full disk or another program may have left them in the data folder.
#include "FuzzProcessor.h"
#include "FuzzSeeds.h"
#include "content/LibraryPresetOwners.h"
#include "content/PackScanMemory.h"
#include "content/PassedOverSfzFiles.h"
#include "support/PackFixtures.h"

namespace
{
    juce::File pack()
    {
        return AmbrelProcessor::getInstrumentsFolder().getChildFile ("Remembered Pack");
    }

    void copyIfThere (const juce::File& memory, const juce::File& corpus)
    {
        if (memory.existsAsFile())
            memory.copyFileTo (corpus.getChildFile (memory.getFileName()));
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    auto& processor = fuzzing::sharedProcessor();
    testing_support::writeManyInstrumentsPack (pack(), 12, 3);
    // A file no region of which plays: the passed-over memory gets a line too.
    pack().getChildFile ("Silent.sfz").replaceWithText ("<region> sample=missing.wav\n");
    fuzzing::writeSeedsWhenAsked ([&processor] (const juce::File& corpus)
    {
        processor.buildInstrumentLibrary();
        copyIfThere (PackScanMemory::defaultMemoryFile(), corpus);
        copyIfThere (PassedOverSfzFiles::defaultMemoryFile(), corpus);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto packMemory = PackScanMemory::defaultMemoryFile();
    const auto passedOverMemory = PassedOverSfzFiles::defaultMemoryFile();
    packMemory.replaceWithData (data, size);
    passedOverMemory.replaceWithData (data, size);

    PackScanMemory remembered (packMemory);
    remembered.recall (pack());
    // Every recorded maker, a full path of an earlier version or a place in the data folder, is asked of.
    LibraryPresetOwners owners (PresetFolder (PresetManager::getPresetsFolder()), remembered.presetMakers());
    for (const auto& made : remembered.presetMakers())
        owners.madeAndSilent (made.first, { pack().getChildFile ("Silent.sfz"), true });
    PassedOverSfzFiles passedOver (passedOverMemory);
    passedOver.contains (pack().getChildFile ("Silent.sfz"));
    return 0;
}
