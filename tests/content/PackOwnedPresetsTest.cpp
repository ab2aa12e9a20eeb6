#include "content/InstrumentLibrary.h"
#include "content/PackDownload.h"
#include "content/PackImports.h"
#include "content/PackScanMemory.h"
#include "engine/processor/AmbrelProcessor.h"
#include "engine/processor/ZoneXml.h"
#include "platform/ChildProcessRunner.h"
#include "presets/PresetFile.h"
#include "support/LocalHttpServer.h"
#include "support/MessagePump.h"
#include "support/SampleFixtures.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // Packs of unrelated makers that all hold an instrument named Kit.sfz: each pack's preset must play
    // that pack, whatever order they come in and however often the library is built again.
    class PackOwnedPresets : public ::testing::Test
    {
    protected:
        juce::File instruments = AmbrelProcessor::getInstrumentsFolder();
        juce::File presets = PresetManager::getPresetsFolder();
        TempFolder scratch { "ambrel-pack-owned" };
        LocalHttpServer server;

        // The bytes of a .tar.gz pack holding Kit.sfz over a sample of its own.
        std::string kitArchive (const juce::String& pack) const
        {
            const auto folder = scratch.child ("staging/" + pack);
            writeKit (folder);
            const auto archive = scratch.child (pack + ".tar.gz");
            Platform::ChildProcessRunner::run ({ "/usr/bin/bsdtar", "-a", "-cf", archive.getFullPathName(), "-C",
                                                 folder.getFullPathName(), "." }, 60000);
            juce::MemoryBlock bytes;
            archive.loadFileAsData (bytes);
            return { (const char*) bytes.getData(), bytes.getSize() };
        }

        static void writeKit (const juce::File& folder)
        {
            folder.createDirectory();
            // Long enough that its archive is no error page.
            testing_support::writeWav (folder.getChildFile ("kit.wav"), testing_support::makeSine (261.63, 44100.0, 8820), 44100.0);
            folder.getChildFile ("Kit.sfz").replaceWithText ("<region> sample=kit.wav key=60\n");
        }

        // Downloads the pack's archive into the folder through the processor's imports, as "Get Sounds"
        // does, and waits until its presets are made.
        void download (AmbrelProcessor& processor, const juce::String& pack, const juce::String& folder)
        {
            server.setReply ({ 200, kitArchive (pack) });
            PackImports::Pack request;
            request.address = server.baseUrl() + "/" + pack.replace (" ", "-") + ".tar.gz";
            request.folder = folder;
            struct Outcome : PackImports::Listener
            {
                void packFinished (const PackImports::Pack&, const PackImports::Outcome& outcome) override { error = outcome.error; }
                juce::String error = "unfinished";
            } outcome;
            processor.getPackImports().addListener (&outcome);
            ASSERT_TRUE (processor.getPackImports().start (request));
            ASSERT_TRUE (pumpMessagesUntil ([&] { return ! processor.getPackImports().isBusy (folder); }));
            processor.getPackImports().removeListener (&outcome);
            ASSERT_EQ (outcome.error, "") << folder;
        }

        // Each "Sampled - Kit..." preset and the pack folder its zones play.
        std::map<juce::String, juce::String> kitPresets() const
        {
            std::map<juce::String, juce::String> packOf;
            for (const auto& file : presets.findChildFiles (juce::File::findFiles, false, "Sampled - Kit*.xml"))
            {
                const auto root = PresetFile::read (file);
                const auto* zones = root != nullptr ? ZoneXml::largestZoneList (*root) : nullptr;
                const auto* zone = zones != nullptr ? zones->getFirstChildElement() : nullptr;
                const juce::File sample (zone != nullptr ? zone->getStringAttribute ("filePath") : "/");
                packOf[file.getFileNameWithoutExtension()] = sample.getParentDirectory().getFileName();
            }
            return packOf;
        }

        // Every preset file's name and bytes.
        std::map<juce::String, juce::String> presetFiles() const
        {
            std::map<juce::String, juce::String> contents;
            for (const auto& file : presets.findChildFiles (juce::File::findFiles, false, "*.xml"))
                contents[file.getFileName()] = file.loadFileAsString();
            return contents;
        }
    };

    TEST_F (PackOwnedPresets, PacksSharingAnSfzNameEachGetAPresetOfTheirOwnInTheOrderTheyArrived)
    {
        {
            AmbrelProcessor processor;
            for (const auto* pack : { "Gamma Kit", "Beta Kit", "Alpha Kit" })
                download (processor, pack, pack);
            const std::map<juce::String, juce::String> expected {
                { "Sampled - Kit", "Gamma Kit" }, { "Sampled - Kit (2)", "Beta Kit" }, { "Sampled - Kit (3)", "Alpha Kit" }
            };
            EXPECT_EQ (kitPresets(), expected);

            // The same pack again, into a folder of its own, is a pack of its own.
            download (processor, "Alpha Kit", "Alpha Kit Again");
        }
        const std::map<juce::String, juce::String> expected {
            { "Sampled - Kit", "Gamma Kit" }, { "Sampled - Kit (2)", "Beta Kit" }, { "Sampled - Kit (3)", "Alpha Kit" },
            { "Sampled - Kit (4)", "Alpha Kit Again" }
        };
        EXPECT_EQ (kitPresets(), expected);

        // A restart changes nothing: with the library's memory as the last start left it, without it
        // (every preset is read to learn what it plays), and with a memory damaged on disk.
        const auto before = presetFiles();
        // Packs as settled as any a user restarts with: their scan is remembered, not done again.
        juce::Thread::sleep ((int) (PackScanMemory::unsettledNanoseconds / 1000000) + 100);
        const auto memory = PackScanMemory::defaultMemoryFile();
        ASSERT_TRUE (memory.existsAsFile());
        const auto damage = [&memory] (const char* how)
        {
            const juce::String text = memory.loadFileAsString();
            if (juce::String (how) == "gone")
                memory.deleteFile();
            else if (juce::String (how) == "cut short")
                memory.replaceWithText (text.dropLastCharacters (text.length() / 3));
            else if (juce::String (how) == "a name changed")
                memory.replaceWithText (text.replace ("Sampled - Kit (2)", "Sampled - Kit (3)"));
        };
        for (const auto* how : { "kept", "kept", "gone", "cut short", "a name changed", "kept" })
        {
            damage (how);
            {
                AmbrelProcessor restarted;
            }
            EXPECT_EQ (presetFiles(), before) << how;
            EXPECT_EQ (kitPresets(), expected) << how;
        }
    }

    // Presets an earlier library gave the wrong packs: two presets of one pack, and a pack with none.
    // They keep their names and contents; only the pack without a preset gets one.
    TEST_F (PackOwnedPresets, APackWithoutAPresetGetsOneAndNoOtherPresetChanges)
    {
        AmbrelProcessor processor;
        writeKit (instruments.getChildFile ("Gamma Kit"));
        InstrumentLibrary (processor, InstrumentLibrary::defaultRoots()).build();
        writeKit (instruments.getChildFile ("Beta Kit"));
        InstrumentLibrary (processor, InstrumentLibrary::defaultRoots()).build();
        ASSERT_EQ (kitPresets().size(), 2u);
        presets.getChildFile ("Sampled - Kit (2).xml").copyFileTo (presets.getChildFile ("Sampled - Kit (3).xml"));
        PackScanMemory::defaultMemoryFile().deleteFile();
        writeKit (instruments.getChildFile ("Alpha Kit"));
        const auto before = presetFiles();

        InstrumentLibrary (processor, InstrumentLibrary::defaultRoots()).build();
        auto after = presetFiles();
        ASSERT_EQ (after.count ("Sampled - Kit (4).xml"), 1u);
        after.erase ("Sampled - Kit (4).xml");
        EXPECT_EQ (after, before);
        const std::map<juce::String, juce::String> expected {
            { "Sampled - Kit", "Gamma Kit" }, { "Sampled - Kit (2)", "Beta Kit" }, { "Sampled - Kit (3)", "Beta Kit" },
            { "Sampled - Kit (4)", "Alpha Kit" }
        };
        EXPECT_EQ (kitPresets(), expected);
    }

    // A preset of the planned name that the user saved, or that plays a pack since removed, is never
    // taken for the pack's own.
    TEST_F (PackOwnedPresets, APresetPlayingSomethingElseIsNeverTheNewPacksOwn)
    {
        AmbrelProcessor processor;
        writeKit (instruments.getChildFile ("Old Kit"));
        InstrumentLibrary (processor, InstrumentLibrary::defaultRoots()).build();
        ASSERT_TRUE (presets.getChildFile ("Sampled - Kit.xml").existsAsFile());
        juce::File (instruments.getChildFile ("Old Kit")).deleteRecursively();

        writeKit (instruments.getChildFile ("New Kit"));
        InstrumentLibrary (processor, InstrumentLibrary::defaultRoots()).build();
        const std::map<juce::String, juce::String> expected { { "Sampled - Kit", "Old Kit" }, { "Sampled - Kit (2)", "New Kit" } };
        EXPECT_EQ (kitPresets(), expected);
    }

    // The memory of a pack's scan holds while nothing in the pack changes, and any change to its SFZ
    // files or folders makes the next start scan the pack again.
    class PackScanMemoryChanges : public ::testing::TestWithParam<std::pair<const char*, void (*) (const juce::File&)>>
    {
    };

    TEST_P (PackScanMemoryChanges, MakeThePackScannedAgain)
    {
        TempFolder folder ("ambrel-pack-scan");
        const auto pack = folder.child ("Pack");
        pack.getChildFile ("Strings/Legato").createDirectory();
        pack.getChildFile ("Strings/Violin.sfz").replaceWithText ("<region> sample=v.wav\n");
        pack.getChildFile ("Strings/Legato/Cello.sfz").replaceWithText ("<region> sample=c.wav\n");
        const auto memoryFile = folder.child ("memory.txt");
        // A pack scanned within a step of the file system's clock of its last change is scanned again anyway.
        juce::Thread::sleep ((int) (PackScanMemory::unsettledNanoseconds / 1000000) + 100);
        {
            PackScanMemory memory (memoryFile);
            ASSERT_EQ (memory.recall (pack), nullptr);
            memory.learn (pack, { "Strings", "Strings/Legato" },
                          { { "Strings/Violin.sfz", 1, { "Strings - Violin" } }, { "Strings/Legato/Cello.sfz", 1, { "Strings - Cello" } } },
                          juce::Time::currentTimeMillis());
            memory.save();
        }
        {
            PackScanMemory memory (memoryFile);
            const auto* recalled = memory.recall (pack);
            ASSERT_NE (recalled, nullptr);
            ASSERT_EQ (recalled->size(), 2u);
            EXPECT_EQ ((*recalled)[1].plannedNames, juce::StringArray ("Strings - Cello"));
        }

        GetParam().second (pack);
        PackScanMemory memory (memoryFile);
        EXPECT_EQ (memory.recall (pack), nullptr);
    }

    INSTANTIATE_TEST_SUITE_P (
        EveryKindOfChange, PackScanMemoryChanges,
        ::testing::Values (
            std::make_pair ("SfzAddedDeepDown", +[] (const juce::File& pack) { pack.getChildFile ("Strings/Legato/Viola.sfz").replaceWithText ("x"); }),
            std::make_pair ("FolderAdded", +[] (const juce::File& pack) { pack.getChildFile ("Strings/Legato/Bows").createDirectory(); }),
            std::make_pair ("SfzRewritten", +[] (const juce::File& pack) { pack.getChildFile ("Strings/Violin.sfz").replaceWithText ("<region> sample=w.wav\n"); }),
            std::make_pair ("SfzRemoved", +[] (const juce::File& pack) { pack.getChildFile ("Strings/Legato/Cello.sfz").deleteFile(); }),
            std::make_pair ("FolderRenamed", +[] (const juce::File& pack) { pack.getChildFile ("Strings/Legato").moveFileTo (pack.getChildFile ("Strings/Legato2")); }),
            std::make_pair ("PackGone", +[] (const juce::File& pack) { pack.deleteRecursively(); })),
        [] (const auto& change) { return std::string (change.param.first); });

    // A file added while a long walk of its pack was under way may be missing from what the walk found: the
    // pack is not remembered as settled, so the next start walks it again.
    TEST (PackScanMemory, AChangeAfterTheScanBeganIsNeverTakenAsSettled)
    {
        TempFolder folder ("ambrel-pack-scan");
        const auto pack = folder.child ("Pack");
        pack.getChildFile ("Strings").createDirectory();
        const auto memoryFile = folder.child ("memory.txt");
        const auto scanBegan = juce::Time::currentTimeMillis();
        pack.getChildFile ("Strings/Viola.sfz").replaceWithText ("<region> sample=v.wav\n");
        // The walk goes on for longer than a step of the file system's clock after the file came.
        juce::Thread::sleep ((int) (PackScanMemory::unsettledNanoseconds / 1000000) + 100);
        {
            PackScanMemory memory (memoryFile);
            memory.learn (pack, { "Strings" }, {}, scanBegan);
            memory.save();
        }
        PackScanMemory memory (memoryFile);
        EXPECT_EQ (memory.recall (pack), nullptr);
    }

    // A start after a pack changed finds every new SFZ file, however deep, and a rewritten one that
    // gives zones only now.
    TEST_F (PackOwnedPresets, AStartAfterThePackChangedFindsEveryNewOrChangedSfz)
    {
        const auto pack = instruments.getChildFile ("Orchestra");
        writeKit (pack.getChildFile ("Strings/Violin"));
        pack.getChildFile ("Strings/Violin/Kit.sfz").moveFileTo (pack.getChildFile ("Strings/Violin/Violin.sfz"));
        pack.getChildFile ("Brass/Tuba.sfz").create();
        pack.getChildFile ("Brass/Tuba.sfz").replaceWithText ("<region> sample=nothing.wav\n");
        {
            AmbrelProcessor first;
        }
        ASSERT_TRUE (presets.getChildFile ("Strings - Violin.xml").existsAsFile());
        ASSERT_FALSE (presets.getChildFile ("Brass - Tuba.xml").existsAsFile());

        writeKit (pack.getChildFile ("Strings/Violin/Solo/Deep"));
        pack.getChildFile ("Strings/Violin/Solo/Deep/Kit.sfz").moveFileTo (pack.getChildFile ("Strings/Violin/Solo/Deep/Cello.sfz"));
        writeKit (pack.getChildFile ("Brass"));
        pack.getChildFile ("Brass/Tuba.sfz").replaceWithText ("<region> sample=kit.wav key=40\n");
        {
            AmbrelProcessor later;
        }
        EXPECT_TRUE (presets.getChildFile ("Strings - Cello.xml").existsAsFile());
        EXPECT_TRUE (presets.getChildFile ("Brass - Tuba.xml").existsAsFile());
        // Brass/Kit.sfz is a Kit of its own pack's: the first free name.
        EXPECT_EQ (kitPresets().at ("Sampled - Kit"), "Brass");
    }
}
