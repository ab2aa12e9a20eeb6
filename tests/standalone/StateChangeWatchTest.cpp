/*
 * Tests StateChangeWatch against a real AmbrelProcessor on a data home of the test's own. Each
 * check follows one order: markSeen records the processor, one change is made, and hasChanged must
 * then report it. The first test walks a table of changes, including ones that leave the state's
 * bytes as they were, and ends with a different processor. The second shows that building the
 * state, and pumping messages while the parameter tree catches up, report no change.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "engine/processor/ZoneXml.h"
#include "standalone/StateChangeWatch.h"
#include "support/MessagePump.h"
#include "support/Parameters.h"
#include "support/PresetFolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
    class StateChangeWatchTest : public testing::Test
    {
    protected:
        // Saving "Dusk" here gives the cases a current preset to load, save again and rename.
        StateChangeWatchTest() { EXPECT_TRUE (processor.presetManager.savePreset ("Dusk")); }

        juce::MemoryBlock state()
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            return block;
        }

        // Builds a STATE element holding one zone, keys 48 to 72. Only its child named
        // ZoneXml::tagName is handed to the processor, as loadZonesFromXml takes it.
        void loadOneZone()
        {
            juce::XmlElement root ("STATE");
            SampleZone zone;
            zone.filePath = "/nowhere/piano.wav";
            zone.loKey = 48;
            zone.hiKey = 72;
            ZoneXml::writeZones (root, { zone });
            processor.loadZonesFromXml (root.getChildByName (ZoneXml::tagName));
        }

        // Members are built in declaration order, so the data home exists before the processor and
        // the watch.
        const testing_support::FreshDataHome dataHome;
        AmbrelProcessor processor;
        StateChangeWatch watch;
    };
}

// Every change of what a state holds is seen, the current preset loaded or saved again included, and
// so is another instrument in the place of the one seen.
TEST_F (StateChangeWatchTest, EveryChangeOfTheStateIsSeen)
{
    const struct
    {
        const char* change;
        std::function<void()> make;
    } cases[] {
        { "a parameter moved", [this] { testing_support::setRawParameter (processor.parameters, "GAIN", 0.4f); } },
        { "a parameter moved on another thread",
          [this] {
              // The cutoff goes to 0.2 or 0.8, whichever is on the other side of 0.5: from 0.6 it
              // goes to 0.2, from 0.3 to 0.8. The join makes sure the change is done before
              // hasChanged looks.
              std::thread ([this] {
                  auto* cutoff = processor.parameters.getParameter ("FILTER_CUTOFF");
                  cutoff->setValueNotifyingHost (cutoff->getValue() > 0.5f ? 0.2f : 0.8f);
              }).join();
          } },
        { "the current preset loaded again", [this] { processor.presetManager.loadPreset ("Dusk"); } },
        { "the current preset saved again", [this] { ASSERT_TRUE (processor.presetManager.savePreset ("Dusk")); } },
        { "the same state restored",
          [this] {
              const auto saved = state();
              processor.setStateInformation (saved.getData(), (int) saved.getSize());
          } },
        { "zones read", [this] { loadOneZone(); } },
        { "a note's gain set", [this] { processor.setNoteGain (60, 0.5f); } },
        { "the sound marked unsaved", [this] { processor.presetManager.currentPresetName.markUnsaved(); } },
        { "the zones cleared", [this] { processor.clearZones(); } },
        { "the harmonics set", [this] { processor.setHarmonics ({ 1.0f, 0.5f, 0.25f }); } },
        { "the current preset renamed", [this] { ASSERT_TRUE (processor.presetManager.renamePreset ("Dusk", "Dawn")); } },
        { "a property of the tree set", [this] { processor.parameters.state.setProperty ("layout", 2, nullptr); } },
    };
    EXPECT_TRUE (watch.hasChanged (processor)) << "never looked";
    for (const auto& c : cases)
    {
        // markSeen before each case, checked by the ASSERT_FALSE, makes hasChanged answer for that
        // one change alone.
        watch.markSeen (processor);
        ASSERT_FALSE (watch.hasChanged (processor)) << c.change;
        c.make();
        EXPECT_TRUE (watch.hasChanged (processor)) << c.change;
    }

    watch.markSeen (processor);
    // A new processor counts as a change even right after markSeen on the first one.
    const AmbrelProcessor another;
    EXPECT_TRUE (watch.hasChanged (another));
}

// Building the state, and the parameter tree catching up with its parameters on its own timer, change
// nothing: a watch that saw a change before the state was built sees nothing more until the next one.
TEST_F (StateChangeWatchTest, BuildingTheStateAndTheTreeCatchingUpAreNoChange)
{
    testing_support::setRawParameter (processor.parameters, "GAIN", 0.4f);
    watch.markSeen (processor);
    // The built state is thrown away; only the act of building it is being tested.
    state();
    EXPECT_FALSE (watch.hasChanged (processor));

    testing_support::setRawParameter (processor.parameters, "GAIN", 0.5f);
    watch.markSeen (processor);
    // GAIN was set before markSeen; the 1500 ms pump lets the tree catch up with it, and that must
    // not count as a change.
    pumpMessagesFor (1500);
    EXPECT_FALSE (watch.hasChanged (processor));
    state();
    EXPECT_FALSE (watch.hasChanged (processor));
}
