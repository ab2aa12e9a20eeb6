/*
 * Tests the editor's promo screenshot run, which writes twelve fixed-name PNG views into a folder.
 * writtenShots counts how many of those names exist, and the tests poll it while pumping the
 * message loop because the run proceeds on timed message-thread steps. The tests cover keyword
 * preset picking, a full run started by capturePromoShots, an AMBREL_SHOTS variable that is unset
 * or empty, and an editor destroyed partway through a run.
 */
#include "editor/AmbrelEditor.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/MessagePump.h"
#include "support/Parameters.h"
#include "support/PresetFolders.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    const juce::StringArray shotFiles { "01_synth_lead.png", "02_synth_pad.png", "03_synth_bass.png",
                                        "04_synth_keys.png", "05_synth_organ.png", "06_advanced_panel.png",
                                        "07_mod_constellation.png", "08_sampler_mode.png", "09_drum_pads.png",
                                        "10_help_guide.png", "11_get_sounds.png", "12_about.png" };

    // Counts only the expected names, so stray files in the folder do not affect the result.
    int writtenShots (const juce::File& folder)
    {
        int count = 0;
        for (const auto& name : shotFiles)
            count += folder.getChildFile (name).existsAsFile() ? 1 : 0;
        return count;
    }
}

// The first name in list order that contains any keyword, ignoring case, wins. "sub" matches "Sub
// - Rumble" before "bass" can reach "Bass - Deep". No match or no keywords gives an empty string.
TEST (PromoShots, PickPresetByKeywordsTakesTheFirstMatchingNameInListOrder)
{
    const juce::StringArray names { "Keys - Tine 01", "Sub - Rumble", "Bass - Deep", "EP Stage", "Organ - Full" };
    struct Case
    {
        juce::StringArray keywords;
        juce::String expected;
    };
    const Case cases[] {
        { { "bass", "sub", "808" }, "Sub - Rumble" },
        { { "rhodes", "ep ", "electric piano", "key" }, "Keys - Tine 01" },
        { { "ep " }, "EP Stage" },
        { { "organ", "gospel" }, "Organ - Full" },
        { { "pad", "warm" }, {} },
        { {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AmbrelEditor::pickPresetByKeywords (names, c.keywords), c.expected) << c.keywords.joinIntoString (",");
    EXPECT_EQ (AmbrelEditor::pickPresetByKeywords ({}, { "bass" }), juce::String());
}

TEST (PromoShots, ARunWritesTheTwelveViewsReplacingOldFiles)
{
    testing_support::FreshDataHome home;
    TempFolder shots ("ambrel-shots");
    const auto folder = shots.get().getChildFile ("out");
    folder.createDirectory();
    // A non-image file is planted so that the later image check proves the run overwrites existing
    // shots.
    folder.getChildFile ("03_synth_bass.png").replaceWithText ("not a picture");

    AmbrelProcessor processor;
    for (const auto* name : { "Lead - Bright", "Bass - Deep", "Pad - Warm" })
        ASSERT_TRUE (processor.presetManager.savePreset (name));
    // MODE is set to 2 before saving, so "Rock Kit" is stored with that mode and is the last
    // preset saved before the run.
    testing_support::setRawParameter (processor.parameters, "MODE", 2.0f);
    ASSERT_TRUE (processor.presetManager.savePreset ("Rock Kit"));

    AmbrelEditor editor (processor);
    editor.capturePromoShots (folder);
    // Polls for at most 600 rounds of 100 ms each, about a minute, and stops as soon as all twelve
    // files exist.
    for (int round = 0; round < 600 && writtenShots (folder) < 12; ++round)
        pumpMessagesFor (100);
    pumpMessagesFor (50);

    ASSERT_EQ (writtenShots (folder), 12);
    for (const auto& name : shotFiles)
    {
        const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), 1280) << name;
        EXPECT_EQ (image.getHeight(), 900) << name;
    }
    // After the run, the current preset name must be "Rock Kit", the one last saved before it
    // started.
    EXPECT_EQ (processor.presetManager.currentPresetName.get(), "Rock Kit");
}

TEST (PromoShots, AnUnsetOrEmptyVariableStartsNothing)
{
    for (const char* value : { (const char*) nullptr, "" })
    {
        testing_support::ScopedEnvironment variable ("AMBREL_SHOTS", value);
        AmbrelProcessor processor;
        AmbrelEditor editor (processor);
        // Waits past the start delay so that a run would have had time to begin; no overlay panel
        // may then be visible.
        pumpMessagesFor (AmbrelEditor::promoShotsDelayMs + 300);
        for (auto* child : editor.getChildren())
            if (dynamic_cast<OverlayPanel*> (child) != nullptr)
            {
                EXPECT_FALSE (child->isVisible());
            }
    }
}

TEST (PromoShots, ClosingTheEditorMidRunEndsTheRun)
{
    TempFolder shots ("ambrel-shots");
    const auto folder = shots.get().getChildFile ("out");
    testing_support::ScopedEnvironment variable ("AMBREL_SHOTS", folder.getFullPathName().toRawUTF8());

    AmbrelProcessor processor;
    auto editor = std::make_unique<AmbrelEditor> (processor);
    // Waits up to about 5 s for the first shot, so the editor is destroyed while the run is still
    // going.
    for (int round = 0; round < 100 && writtenShots (folder) < 1; ++round)
        pumpMessagesFor (50);
    ASSERT_GE (writtenShots (folder), 1);

    editor.reset();
    const auto written = writtenShots (folder);
    // The wait exceeds one settle plus one gap, so another shot would have appeared if the run had
    // outlived the editor.
    pumpMessagesFor (AmbrelEditor::promoShotSettleMs + AmbrelEditor::promoShotGapMs + 300);
    EXPECT_EQ (writtenShots (folder), written);
    EXPECT_LT (written, 12);
}
