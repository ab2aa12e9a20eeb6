#include "content/RootNoteDetector.h"
#include "engine/processor/AmbrelProcessor.h"
#include "presets/PresetFolder.h"
#include "support/AddressSpaceLimit.h"
#include "support/Mp3Fixtures.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
    constexpr double promptlyMs = 1000.0;

    double millisecondsTaken (const std::function<void()>& work)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        work();
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    bool loaderFinished (const AmbrelProcessor& processor)
    {
        const auto outcomes = processor.getSampleLoader().getOutcomes();
        return outcomes.size() == 1 && outcomes[0] != SampleLoader::Outcome::pending;
    }

    // Points the preset's zone list at the one file, the way a downloaded preset would.
    void nameInPreset (const juce::File& presetFile, const juce::File& sample)
    {
        auto xml = juce::XmlDocument::parse (presetFile);
        ASSERT_NE (xml, nullptr);
        xml->deleteAllChildElementsWithTagName ("SAMPLER_ZONES");
        auto* zone = xml->createNewChildElement ("SAMPLER_ZONES")->createNewChildElement ("ZONE");
        zone->setAttribute ("filePath", sample.getFullPathName());
        zone->setAttribute ("name", "sample");
        ASSERT_TRUE (xml->writeTo (presetFile));
    }

    struct Door
    {
        SampleLoader::Outcome loaded;
        int sounds;
    };

    // Names the file in a preset and loads it, restores a state naming it, then hands it to the analyses,
    // each at once, under an address space of what the process uses plus 1 GiB; a refused file changes
    // nothing else.
    void passThroughEveryDoor (const juce::File& file, const Door& expected)
    {
        auto processor = std::make_unique<AmbrelProcessor>();
        ASSERT_TRUE (processor->presetManager.savePreset ("Hostile"));
        const auto presetFile = *PresetFolder (PresetManager::getPresetsFolder()).fileFor ("Hostile");
        nameInPreset (presetFile, file);
        const auto presetsBefore = PresetManager::getPresetsFolder().findChildFiles (juce::File::findFiles, false).size();

        {
            const AddressSpaceLimit limit (1u << 30);
            ASSERT_TRUE (limit.applied);

            EXPECT_LT (millisecondsTaken ([&]
            {
                processor->presetManager.loadPreset ("Hostile");
                ASSERT_EQ (processor->zones.size(), 1u);
                ASSERT_TRUE (waitUntil ([&] { return loaderFinished (*processor); }, (int) promptlyMs));
            }), promptlyMs);
            EXPECT_EQ (processor->getSampleLoader().getOutcomes()[0], expected.loaded);
            EXPECT_EQ (processor->getSampler().getNumSounds(), expected.sounds);
            const auto stateAfterLoad = processor->parameters.copyState().toXmlString();

            // A host's saved project naming the file, restored into a new instance.
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            auto restored = std::make_unique<AmbrelProcessor>();
            EXPECT_LT (millisecondsTaken ([&]
            {
                restored->setStateInformation (state.getData(), (int) state.getSize());
                ASSERT_TRUE (waitUntil ([&] { return loaderFinished (*restored); }, (int) promptlyMs));
            }), promptlyMs);
            EXPECT_EQ (restored->getSampleLoader().getOutcomes()[0], expected.loaded);
            EXPECT_EQ (restored->getSampler().getNumSounds(), expected.sounds);
            EXPECT_LT (millisecondsTaken ([&] { restored.reset(); }), promptlyMs);

            int note = 0;
            juce::String match = "unset";
            int rootNote = 0;
            EXPECT_LT (millisecondsTaken ([&] { note = processor->classifyDrumSample (file.getFullPathName()); }), promptlyMs);
            EXPECT_LT (millisecondsTaken ([&] { match = processor->matchSoundToFile (file.getFullPathName()); }), promptlyMs);
            EXPECT_LT (millisecondsTaken ([&] { rootNote = RootNoteDetector::detectRootNote (processor->formatManager, file); }),
                       promptlyMs);
            const auto presetsAfter = PresetManager::getPresetsFolder().findChildFiles (juce::File::findFiles, false).size();
            if (expected.sounds == 0)
            {
                EXPECT_EQ (note, -1);
                EXPECT_EQ (match, "");
                EXPECT_EQ (rootNote, -1);
                EXPECT_EQ (processor->parameters.copyState().toXmlString(), stateAfterLoad);
                EXPECT_EQ (presetsAfter, presetsBefore);
            }
            else
            {
                // A file that holds a sound is matched like any other: its one preset, nothing more.
                EXPECT_EQ (presetsAfter, presetsBefore + (match.isEmpty() ? 0 : 1));
            }

            EXPECT_LT (millisecondsTaken ([&] { processor.reset(); }), promptlyMs);
        }
        presetFile.deleteFile();
    }
}

// Each file once hung, aborted or exhausted the host through one of these doors; now each door refuses it
// at once with its own answer.
TEST (HostileSampleFilesTest, EveryDoorRefusesTheFileAtOnceAndChangesNothing)
{
    TempFolder folder { "ambrel-hostile" };
    // Two neutral folders above the file: its path alone must not classify it.
    const auto samples = folder.child ("s1/s2");
    ASSERT_TRUE (samples.createDirectory());

    for (const auto& sample : hostileSamples())
    {
        SCOPED_TRACE (sample.what);
        passThroughEveryDoor (writeHostileSample (sample, samples), { SampleLoader::Outcome::unreadable, 0 });
    }
}

// Compressed files are what their streams decode to, through every door and at once: a 3-second Ogg whose
// headers claim 64 channels at 768 kHz and whose last page claims 2^31 frames (it once made the loader
// allocate gigabytes), an MP3 whose tag claims four billion frames, and the intensity-stereo frames that
// once made the framework's MP3 decoder write past its buffer.
TEST (HostileSampleFilesTest, ACompressedFileIsWhatItsStreamHolds)
{
    TempFolder folder { "ambrel-hostile" };
    const auto samples = folder.child ("s1/s2");
    ASSERT_TRUE (samples.createDirectory());

    const auto oggBomb = samples.getChildFile ("sample.ogg");
    writeOgg (oggBomb, makeSine (441.0, 8000.0, 24000, 0.5f), 8000.0);
    rewriteOggClaims (oggBomb, 64, 768000, 0x7fffffff);

    const auto claimingMp3 = samples.getChildFile ("sample.mp3");
    writeMp3 (claimingMp3, makeSine (441.0, 22050.0, 22050, 0.5f), 22050);
    claimMp3Frames (claimingMp3, 0xffffffffu);

    const auto intensityStereo = samples.getChildFile ("stereo.mp3");
    const auto bytes = intensityStereoMp3();
    ASSERT_TRUE (intensityStereo.replaceWithData (bytes.getData(), bytes.getSize()));

    for (const auto& file : { oggBomb, claimingMp3, intensityStereo })
    {
        SCOPED_TRACE (file.getFileName());
        passThroughEveryDoor (file, { SampleLoader::Outcome::loaded, 1 });
    }
}
