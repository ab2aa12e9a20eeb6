#include "engine/processor/AmbrelProcessor.h"
#include "support/OfflineRender.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include "support/Parameters.h"

#include <gtest/gtest.h>

using namespace testing_support;
using Outcome = SampleLoader::Outcome;

namespace
{
    const juce::File rockKit ("/usr/share/hydrogen/data/drumkits/GMRockKit");

    void setMode (AmbrelProcessor& processor, EngineMode mode)
    {
        testing_support::setRawParameter (processor.parameters, "MODE", (float) mode);
    }

    bool loadFinished (const AmbrelProcessor& processor, size_t zoneCount)
    {
        const auto outcomes = processor.getSampleLoader().getOutcomes();
        return outcomes.size() == zoneCount
               && std::none_of (outcomes.begin(), outcomes.end(), [] (Outcome o) { return o == Outcome::pending; });
    }

    float peakOfNote (AmbrelProcessor& processor, int note)
    {
        const auto result = renderOffline (processor, 2, 9600, 480, [note] (juce::MidiBuffer& midi, int start, int)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
            if (start == 4800)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        });
        return peakOf (result.audio, 0, 4800);
    }

    class AmbrelProcessorZonesTest : public ::testing::Test
    {
    protected:
        AmbrelProcessorZonesTest()
        {
            setMode (processor, EngineMode::Sampler);
            processor.prepareToPlay (48000.0, 480);
        }

        // Every kit sample on its own key from the first one up.
        void mapKit (int firstKey)
        {
            int key = firstKey;
            for (const auto& file : rockKit.findChildFiles (juce::File::findFiles, false, "*.wav"))
            {
                SampleZone zone;
                zone.filePath = file.getFullPathName();
                zone.name = file.getFileNameWithoutExtension();
                zone.loKey = zone.hiKey = zone.rootNote = juce::jmin (key++, 127);
                processor.zones.push_back (zone);
            }
        }

        AmbrelProcessor processor;
    };
}

TEST_F (AmbrelProcessorZonesTest, AddingAFileMakesANamedZoneThatPlays)
{
    TempFolder folder;
    const auto text = folder.child ("notes.txt");
    text.replaceWithText ("not audio");
    EXPECT_EQ (processor.addZoneFromFile (text.getFullPathName(), 36, 36, 36), -1);
    EXPECT_EQ (processor.addZoneFromFile ("Kick-Hard.wav", 36, 36, 36), -1);
    EXPECT_TRUE (processor.zones.empty());
    EXPECT_FALSE (processor.hasZones);

    const auto kick = rockKit.getChildFile ("Kick-Hard.wav");
    ASSERT_EQ (processor.addZoneFromFile (kick.getFullPathName(), 36, 20, 36), 0);
    ASSERT_EQ (processor.zones.size(), 1u);
    EXPECT_EQ (processor.zones[0].name, "Kick-Hard");
    EXPECT_EQ (processor.zones[0].loKey, 36);
    EXPECT_EQ (processor.zones[0].hiKey, 36); // a high key below the low key makes a one-key zone
    EXPECT_TRUE (processor.hasZones);

    ASSERT_TRUE (waitUntil ([this] { return loadFinished (processor, 1); }));
    EXPECT_EQ (peakOfNote (processor, 37), 0.0f);
    EXPECT_GT (peakOfNote (processor, 36), 0.01f);
}

TEST_F (AmbrelProcessorZonesTest, NoteGainsAndIndexChecks)
{
    mapKit (36);
    processor.rebuildSampler();

    EXPECT_EQ (processor.getZonesForNote (36), std::vector<int> { 0 });
    EXPECT_TRUE (processor.getZonesForNote (20).empty());

    processor.setNoteGain (36, 3.0f);
    EXPECT_EQ (processor.zones[0].gain, 2.0f);
    EXPECT_EQ (processor.getNoteGain (36), 2.0f);
    EXPECT_EQ (processor.getNoteGain (20), 1.0f);

    const auto count = processor.zones.size();
    processor.removeZone (-1);
    processor.removeZone ((int) count);
    processor.updateZone ((int) count, SampleZone {});
    EXPECT_EQ (processor.zones.size(), count);

    auto hostile = processor.zones[1];
    hostile.loKey = -40;
    hostile.hiKey = 1000;
    hostile.pan = std::numeric_limits<float>::quiet_NaN();
    processor.updateZone (1, hostile);
    EXPECT_EQ (processor.zones[1].loKey, 0);
    EXPECT_EQ (processor.zones[1].hiKey, 127);
    EXPECT_EQ (processor.zones[1].pan, 0.0f);

    processor.removeZone (0);
    EXPECT_EQ (processor.zones.size(), count - 1);
}

TEST_F (AmbrelProcessorZonesTest, ClearingDuringALoadLeavesTheSamplerSilent)
{
    mapKit (36);
    processor.rebuildSampler();
    processor.clearZones(); // stops and joins the loader before it returns

    EXPECT_TRUE (processor.zones.empty());
    EXPECT_FALSE (processor.hasZones);
    for (const auto note : { 36, 40, 60 })
        EXPECT_EQ (peakOfNote (processor, note), 0.0f) << note;
}

TEST_F (AmbrelProcessorZonesTest, RebuildingDuringALoadKeepsOnlyTheNewList)
{
    mapKit (20);
    processor.rebuildSampler();

    processor.zones.clear();
    mapKit (80);
    processor.rebuildSampler();
    ASSERT_TRUE (waitUntil ([this] { return loadFinished (processor, processor.zones.size()); }));

    EXPECT_EQ (peakOfNote (processor, 20), 0.0f); // no stale sound of the first list
    EXPECT_GT (peakOfNote (processor, 80), 0.001f);
}
