// The folder a user picks, or the Instruments folder, may be a symbolic link to a folder elsewhere:
// the link is followed there, and imports take what its target holds. Links inside what is read are
// still not followed.
#include "content/DrumGizmoFixture.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/PresetFolders.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace testing_support;

namespace
{
    void writeTone (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        writeWav (file, makeSine (261.63, 44100.0, 4410, 0.5f), 44100.0, 16);
    }

    void makeLink (const juce::File& link, const juce::File& target)
    {
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    }

    class LinkedFoldersTest : public ::testing::Test
    {
    protected:
        FreshDataHome dataHome;
        TempFolder temp;
    };
}

TEST_F (LinkedFoldersTest, APickedFolderThatIsALinkImportsWhatItsTargetHolds)
{
    const auto target = temp.child ("target");
    writeTone (target.getChildFile ("Piano_C4.wav"));
    writeTone (target.getChildFile ("sub/Bass_E2.wav"));
    drumgizmo_fixture::copyRockKitSample ("Kick-Hard.wav", target.getChildFile ("drums/Kick-Hard.wav"));
    const auto link = temp.child ("link");
    makeLink (link, target);
    makeLink (target.getChildFile ("elsewhere"), temp.child ("elsewhere"));
    writeTone (temp.child ("elsewhere/Piano_D4.wav"));

    AmbrelProcessor processor;
    int added = 0, skipped = 0;
    processor.importSampleFolder (link, added, skipped);
    EXPECT_EQ (added, 1);

    int saved = 0, mapped = 0;
    processor.importSampleLibrary (link, saved, mapped);
    EXPECT_GE (saved, 2); // the picked folder itself and sub/ (drums/ when the kick's pitch is clear)
    EXPECT_GE (mapped, 2);
    for (const auto& preset : processor.presetManager.getPresetNames())
        EXPECT_FALSE (preset.contains ("elsewhere")) << "a link inside the picked folder was followed";

    processor.loadDrumKit (link.getFullPathName(), mapped, skipped);
    EXPECT_GE (mapped, 1);
    ASSERT_FALSE (processor.zones.empty());
    for (const auto& zone : processor.zones)
        EXPECT_TRUE (juce::File (zone.filePath).isAChildOf (link)) << zone.filePath;
}

TEST_F (LinkedFoldersTest, AnInstrumentsFolderThatIsALinkIsScannedAndLooseInstrumentsReachTheirSamples)
{
    const auto target = temp.child ("instruments");
    writeTone (target.getChildFile ("Pack/a.wav"));
    target.getChildFile ("Pack/zz.sfz").replaceWithText ("<region> sample=a.wav key=60");
    writeTone (target.getChildFile ("b.wav"));
    target.getChildFile ("loose.sfz").replaceWithText ("<region> sample=b.wav key=62");
    makeLink (AmbrelProcessor::getInstrumentsFolder(), target);

    AmbrelProcessor processor;
    for (const auto* name : { "Sampled - zz", "Sampled - loose" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (dataHome.presetsFolder().getChildFile (juce::String (name) + ".xml").existsAsFile());
        processor.presetManager.loadPreset (name);
        ASSERT_EQ (processor.zones.size(), 1u);
        EXPECT_TRUE (juce::File (processor.zones[0].filePath).existsAsFile());
    }

    // A pack still may not name a file beside it in the Instruments folder.
    target.getChildFile ("Pack/zz.sfz").replaceWithText ("<region> sample=../b.wav key=60");
    std::vector<SampleZone> zones;
    EXPECT_FALSE (processor.parseSfz (AmbrelProcessor::getInstrumentsFolder().getChildFile ("Pack/zz.sfz"), zones));
    EXPECT_EQ (processor.sfzError, "Sample files not found next to the .sfz");
}
