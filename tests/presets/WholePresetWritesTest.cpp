#include "engine/processor/AmbrelProcessor.h"
#include "platform/AppDataFolder.h"
#include "platform/WholeFileWrite.h"
#include "presets/PresetManager.h"
#include "presets/ReplacedPresets.h"

#include "support/FactoryMarker.h"
#include "support/Parameters.h"
#include "support/PresetFolders.h"
#include "support/SmallVolume.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using testing_support::FreshDataHome;

    // The three writes that replace a preset file the user already has.
    struct Operation
    {
        const char* name;
        juce::Result (*run) (PresetManager&);
    };

    const Operation operations[] {
        { "favourite mark", [] (PresetManager& presets) { return presets.setPresetFavourite ("Mine", true); } },
        { "ordinary save", [] (PresetManager& presets) { return presets.savePreset ("Mine"); } },
        { "save replacing", [] (PresetManager& presets) { return presets.savePresetReplacing ("Mine"); } },
    };

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // Everything in the presets folder and below it but the folder's own lock and marker files: a
    // temporary file left behind, or a preset moved aside and not brought back, shows here.
    juce::StringArray listing (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
            if (! testing_support::isFolderBookkeeping (file))
                names.add (file.getRelativePathFrom (folder));
        names.sort (false);
        return names;
    }

    // The instrument's own processor on a data home of the test's own, with the preset "Mine" holding the
    // whole parameter tree (some 7 KB).
    class WholePresetWrites : public ::testing::Test
    {
    protected:
        void saveMine()
        {
            testing_support::setRawParameter (processor->parameters, "GAIN", 0.3f);
            ASSERT_TRUE (presets().savePreset ("Mine"));
            testing_support::setRawParameter (processor->parameters, "GAIN", 0.7f);
            ASSERT_GT (mine().getSize(), 6000);
        }

        PresetManager& presets() { return processor->presetManager; }
        juce::File mine() const { return PresetManager::getPresetsFolder().getChildFile ("Mine.xml"); }

        void expectOldFileKept (const Operation& operation, const juce::Result& result, const juce::MemoryBlock& before,
                                const juce::StringArray& listingBefore, const juce::String& reason)
        {
            EXPECT_TRUE (result.failed()) << operation.name;
            EXPECT_EQ (result.getErrorMessage(), reason) << operation.name;
            EXPECT_EQ (bytesOf (mine()), before) << operation.name;
            EXPECT_EQ (listing (PresetManager::getPresetsFolder()), listingBefore) << operation.name;
            EXPECT_FALSE (presets().isPresetFavourite ("Mine")) << operation.name;
        }

        std::unique_ptr<FreshDataHome> home = std::make_unique<FreshDataHome>();
        std::unique_ptr<AmbrelProcessor> processor;
    };

    // The system's write(2) as a full or failing disk answers it.
    struct WriteFailure
    {
        const char* name;
        Platform::WriteCall call;
        const char* reason;
    };

    ssize_t failWith (int error)
    {
        errno = error;
        return -1;
    }

    const WriteFailure writeFailures[] {
        // What a nearly full volume does: the first write takes what fits, the next finds no room.
        { "short then full",
          [] (int descriptor, const void* data, size_t size) -> ssize_t
          {
              return ::lseek (descriptor, 0, SEEK_CUR) == 0 ? ::write (descriptor, data, std::min<size_t> (size, 4096))
                                                            : failWith (ENOSPC);
          },
          "the disk is full" },
        { "takes nothing", [] (int, const void*, size_t) -> ssize_t { return 0; }, "the disk is full" },
        { "input/output error", [] (int, const void*, size_t) { return failWith (EIO); }, "input/output error" },
    };
}

TEST_F (WholePresetWrites, AFailedWriteLeavesTheOldPresetByteForByteAndSaysWhy)
{
    processor = std::make_unique<AmbrelProcessor>();
    saveMine();
    const auto before = bytesOf (mine());
    const auto listingBefore = listing (PresetManager::getPresetsFolder());

    for (const auto& failure : writeFailures)
    {
        Platform::setWriteCallForTests (failure.call);
        for (const auto& operation : operations)
            expectOldFileKept (operation, operation.run (presets()), before, listingBefore, failure.reason);
        Platform::setWriteCallForTests ({});
    }

    // A file the user made read-only is not replaced, whoever runs the instrument (root included).
    ASSERT_EQ (::chmod (mine().getFullPathName().toRawUTF8(), 0444), 0);
    for (const auto& operation : operations)
        expectOldFileKept (operation, operation.run (presets()), before, listingBefore, "the file is read-only");
    ASSERT_EQ (::chmod (mine().getFullPathName().toRawUTF8(), 0644), 0);

    // Writes the system takes a little at a time still end with the whole file.
    Platform::setWriteCallForTests ([] (int descriptor, const void* data, size_t size)
                                    { return ::write (descriptor, data, std::min<size_t> (size, 100)); });
    ASSERT_TRUE (presets().savePreset ("Mine"));
    Platform::setWriteCallForTests ({});
    presets().loadPreset ("Mine");
    EXPECT_FLOAT_EQ (processor->parameters.getRawParameterValue ("GAIN")->load(), 0.7f);
}

TEST_F (WholePresetWrites, OnAFullVolumeAWriteFailsWholeAndWithRoomSucceedsWhole)
{
    testing_support::SmallVolume volume (Platform::productDataFolder(), "4m");
    if (! volume.isMounted())
        GTEST_SKIP() << volume.skipReason();
    testing_support::writeFactoryMarker (PresetManager::getPresetsFolder());
    processor = std::make_unique<AmbrelProcessor>();
    saveMine();
    const auto before = bytesOf (mine());
    const auto listingBefore = listing (PresetManager::getPresetsFolder());

    volume.leaveFree (4096);
    ASSERT_LE (volume.freeBytes(), 4096);
    for (const auto& operation : operations)
    {
        const auto result = operation.run (presets());
        EXPECT_TRUE (result.failed()) << operation.name;
        EXPECT_EQ (bytesOf (mine()), before) << operation.name;
        EXPECT_EQ (listing (PresetManager::getPresetsFolder()), listingBefore) << operation.name;
    }
    EXPECT_EQ (operations[0].run (presets()).getErrorMessage(), "the disk is full");
    EXPECT_EQ (operations[1].run (presets()).getErrorMessage(), "the disk is full");

    volume.makeRoom ("4m");
    for (const auto& operation : operations)
    {
        ASSERT_TRUE (operation.run (presets())) << operation.name;
        ASSERT_NE (juce::parseXML (mine()), nullptr) << operation.name;
    }
    EXPECT_TRUE (presets().isPresetFavourite ("Mine"));
    processor.reset();
}
