// What the editor and the state restore read while a host restores zones and states on a thread of
// its own. Each reader takes the lock of what it reads; these tests race them against the writers, so
// ThreadSanitizer (scripts/sanitize.sh) sees every pair, and check that nothing is lost once the
// threads are done.
#include "editor/AmbrelEditor.h"
#include "editor/EditorProbe.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/MessagePump.h"
#include "support/Parameters.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace editor_probe;
using namespace testing_support;

namespace
{
    constexpr int restores = 60;

    juce::MemoryBlock saveState (AmbrelProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restoreState (AmbrelProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    class SharedStateReadersTest : public ::testing::Test
    {
    protected:
        SharedStateReadersTest()
        {
            writeWav (tone, makeSine (440.0, 44100.0, 4410, 0.5f), 44100.0);
            AmbrelProcessor source;
            setRawParameter (source.parameters, "MODE", 1.0f);
            setRawParameter (source.parameters, "FILTER_CUTOFF", 2500.0f);
            restoredCutoff = source.parameters.getRawParameterValue ("FILTER_CUTOFF")->load();
            source.addZoneFromFile (tone.getFullPathName(), 36, 60, 48);
            source.addZoneFromFile (tone.getFullPathName(), 61, 96, 72);
            twoZones = saveState (source);
            source.clearZones();
            noZones = saveState (source);
        }

        // Restores the two states in turn on a thread of its own, ending with the two zones, while
        // the message thread runs poll.
        template <typename Poll>
        void restoreWhile (Poll&& poll)
        {
            std::atomic<bool> done { false };
            std::thread host ([&]
            {
                for (int round = 0; round < restores; ++round)
                    restoreState (processor, round % 2 == 0 ? noZones : twoZones);
                done = true;
            });
            while (! done.load())
                poll();
            host.join();
        }

        TempFolder folder;
        const juce::File tone = folder.child ("tone A4.wav");
        juce::MemoryBlock twoZones, noZones;
        float restoredCutoff = 0.0f;
        AmbrelProcessor processor;
    };
}

// The waveform view and the Sampler page's status line read the first zone and the zone list under
// the list's lock, and show the restored zones once the host is done.
TEST_F (SharedStateReadersTest, WaveformAndStatusLineReadTheZonesWhileTheHostRestoresThem)
{
    AmbrelEditor editor (processor);
    setRawParameter (processor.parameters, "MODE", 1.0f);
    auto views = findAll<WaveformView> (editor);
    ASSERT_EQ (views.size(), 1u);
    auto& waveform = *views.front();

    restoreWhile ([&] {
        waveform.pollFirstZone();
        editor.timerCallback();
    });

    waveform.pollFirstZone();
    editor.timerCallback();
    bool summaryShown = false;
    for (auto* label : findAll<juce::Label> (editor))
        summaryShown |= label->getText().startsWith ("2 zones loaded  |  Range: C2 - C7");
    EXPECT_TRUE (summaryShown);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return waveform.hasThumbnail(); }, 10000));
}

// A state restored on the host's thread reads the parameter tree while the message thread loads
// presets, each replacing the tree's state; the last restore is what remains.
TEST_F (SharedStateReadersTest, StateRestoresReadTheTreeWhilePresetsReplaceIt)
{
    setRawParameter (processor.parameters, "FILTER_CUTOFF", 500.0f);
    ASSERT_TRUE (processor.presetManager.savePreset ("Readers - Dark").wasOk());
    setRawParameter (processor.parameters, "FILTER_CUTOFF", 9000.0f);
    ASSERT_TRUE (processor.presetManager.savePreset ("Readers - Bright").wasOk());

    int loads = 0;
    restoreWhile ([&] { processor.presetManager.loadPreset (++loads % 2 == 0 ? "Readers - Dark" : "Readers - Bright"); });

    restoreState (processor, twoZones);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("FILTER_CUTOFF")->load(), restoredCutoff);
    EXPECT_EQ (processor.getZonesForNote (36).size(), 1u);
    EXPECT_EQ (processor.getZonesForNote (96).size(), 1u);
}
