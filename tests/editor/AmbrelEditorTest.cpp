/*
 * Exercises AmbrelEditor against a real AmbrelProcessor by finding child components through the
 * editor_probe helpers (by type, by exact bounds or by button text), driving them through their
 * callbacks or setters, and checking parameters, preset-manager state, shown text and rendered
 * pixels. One fixture gives a bare processor; the preset fixture empties the presets folder before
 * its processor is built and offers helpers to save presets with a telling gain and mode. Work the
 * editor posts asynchronously is reached by pumping the message loop. Several lookups depend on
 * fixed layout rectangles, so moving a control means updating these tests.
 */
#include "editor/AmbrelEditor.h"
#include "editor/EditorProbe.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/MessagePump.h"
#include "support/SampleFixtures.h"
#include "support/Snapshot.h"
#include "support/TempFolder.h"

#include "support/Parameters.h"
#include "support/PresetFolders.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace editor_probe;

namespace
{
    // What every parameter-bound kind of control shows, read the same way.
    struct ControlReadout
    {
        // Used as the map key when grouping parameters by control, so each control is counted once
        // however many parameters move it.
        juce::Component* control;
        // Reduces each kind of control to one double so a single != comparison detects a change
        // for sliders, toggles and combos alike.
        std::function<double()> read;
    };

    // Gathers sliders, then toggles, then combos under the editor; the lambdas capture raw
    // pointers, so the result is usable only while that editor lives.
    std::vector<ControlReadout> readouts (juce::Component& editor)
    {
        std::vector<ControlReadout> result;
        for (auto* slider : findAll<juce::Slider> (editor))
            result.push_back ({ slider, [slider] { return slider->getValue(); } });
        for (auto* toggle : findAll<juce::ToggleButton> (editor))
            result.push_back ({ toggle, [toggle] { return toggle->getToggleState() ? 1.0 : 0.0; } });
        for (auto* combo : findAll<juce::ComboBox> (editor))
            result.push_back ({ combo, [combo] { return (double) combo->getSelectedId(); } });
        return result;
    }

    // Editors in these tests are locals of the test body, so they are destroyed before this
    // processor member.
    class AmbrelEditorTest : public ::testing::Test
    {
    protected:
        AmbrelProcessor processor;
    };

    // Writes each item as its id, a space and its text, e.g. id 1 with text Deep gives "1 Deep",
    // so one joined string checks order, ids and texts together.
    juce::StringArray itemTexts (const juce::ComboBox& combo)
    {
        juce::StringArray texts;
        for (int i = 0; i < combo.getNumItems(); ++i)
            texts.add (juce::String (combo.getItemId (i)) + " " + combo.getItemText (i));
        return texts;
    }

    // The processor starts on an empty presets folder in the test's temporary data home; presets
    // are saved through its own library with a telling gain and an engine mode.
    class AmbrelEditorPresetTest : public ::testing::Test
    {
    protected:
        // Checks the presets folder lies under the system temporary directory before
        // testing_support empties it.
        static juce::File emptyPresetsFolder()
        {
            EXPECT_TRUE (PresetManager::getPresetsFolder().isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
            return testing_support::emptyPresetsFolder();
        }

        // Writes a plain, unnormalised value, the same units raw() reads back.
        void setRaw (const juce::String& id, float value) { testing_support::setRawParameter (processor.parameters, id, value); }

        float raw (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

        // GAIN marks which preset was loaded and MODE its section: in these tests mode 0 shows as
        // SYNTH, 1 as SAMPLES and 2 as DRUMS in the info line. ASSERT_TRUE inside this void helper
        // only returns from the helper.
        void save (const juce::String& name, float gain, int mode = 0)
        {
            setRaw ("GAIN", gain);
            setRaw ("MODE", (float) mode);
            ASSERT_TRUE (processor.presetManager.savePreset (name));
        }

        juce::ComboBox& presetCombo (AmbrelEditor& editor)
        {
            // Found by exact bounds, so a layout change to the preset bar must be mirrored here.
            auto* combo = findAt<juce::ComboBox> (editor, { 165, 15, 185, 28 });
            EXPECT_NE (combo, nullptr);
            return *combo;
        }

        juce::Label& infoLabel (AmbrelEditor& editor)
        {
            auto* label = findAt<juce::Label> (editor, { 18, 58, 320, 22 });
            EXPECT_NE (label, nullptr);
            return *label;
        }

        // Declared before processor so the folder is emptied before the processor is constructed,
        // members being initialised in declaration order.
        juce::File presetsFolder = emptyPresetsFolder();
        AmbrelProcessor processor;
    };

    // Separator between the upper-case mode and the category in the info label's expected texts.
    const juce::String bullet = juce::String::fromUTF8 ("  \xe2\x80\xa2  ");
}

TEST_F (AmbrelEditorTest, OpensAtItsFixedSizeAndClosesBeforeTheProcessor)
{
    // The editor registers itself as the processor's active editor and unregisters when destroyed,
    // which the reset below checks.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<AmbrelEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_EQ (editor->getHeight(), 900);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (processor.getActiveEditor(), editor.get());

    // Every overlay starts hidden, so only a button or callback can show one.
    for (auto* overlay : findAll<OverlayPanel> (*editor))
        EXPECT_FALSE (overlay->isVisible());

    auto keyboards = findAll<MappedKeyboard> (*editor);
    ASSERT_EQ (keyboards.size(), 1u);
    EXPECT_EQ (keyboards.front()->getLowestVisibleKey(), 24);
    // Expected width is 884 divided by 44 keys, about 20.09 pixels per key.
    EXPECT_NEAR (keyboards.front()->getKeyWidth(), 884.0f / 44.0f, 1.0e-4f);

    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST_F (AmbrelEditorTest, OverlaysCoverTheWindowAndCloseThroughOnClose)
{
    auto editor = std::make_unique<AmbrelEditor> (processor);
    for (const auto* text : { "About", "Help" })
    {
        SCOPED_TRACE (text);
        auto* button = findButton (*editor, text);
        ASSERT_NE (button, nullptr);
        button->onClick();

        auto overlays = findAll<OverlayPanel> (*editor);
        // Takes the first visible overlay; it must fill the editor and be its last child so it
        // paints above every other control.
        auto shown = std::find_if (overlays.begin(), overlays.end(), [] (auto* o) { return o->isVisible(); });
        ASSERT_NE (shown, overlays.end());
        EXPECT_EQ ((*shown)->getBounds(), editor->getLocalBounds());
        EXPECT_EQ (editor->getChildren().getLast(), *shown);

        (*shown)->onClose();
        EXPECT_FALSE ((*shown)->isVisible());
    }

    // The sampler page's "Get Sounds" opens the third overlay.
    auto samplers = findAll<SamplerPanel> (*editor);
    ASSERT_EQ (samplers.size(), 1u);
    samplers.front()->onGetSounds();
    auto sounds = findAll<SoundsPanel> (*editor);
    ASSERT_EQ (sounds.size(), 1u);
    EXPECT_TRUE (sounds.front()->isVisible());
    // Fired while the sounds panel is still open, so teardown below happens with a refresh just
    // issued.
    sounds.front()->onInstalled();

    // Closing the editor with an overlay still open leaves nothing behind.
    editor.reset();
    // Pumping runs any message posted during teardown; a callback still pointing at the destroyed
    // editor would fail here.
    pumpMessagesFor (50);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST_F (AmbrelEditorTest, AboutClosesByItsButtonAndByAClickOutside)
{
    AmbrelEditor editor (processor);
    findButton (editor, "About")->onClick();
    auto* about = findAll<AboutPanel> (editor).front();
    ASSERT_TRUE (about->isVisible());
    findButton (*about, "Close")->onClick();
    EXPECT_FALSE (about->isVisible());

    findButton (editor, "About")->onClick();
    // A mouse-down whose event and originator are the About panel itself, at position {} and with
    // one click, must hide the panel just as Close does.
    about->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::MouseInputSource::defaultRotation,
                                        juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                        about, about, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_FALSE (about->isVisible());
}

// Each parameter is moved from one end of its range to the other, and the controls that followed
// it are counted: 114 controls on 110 parameters, and only the four macros reach two controls.
TEST_F (AmbrelEditorTest, ParameterProbeFindsEveryBindingOnce)
{
    AmbrelEditor editor (processor);
    const auto controls = readouts (editor);

    std::map<juce::Component*, std::set<juce::String>> parametersOfControl;
    std::map<juce::String, int> controlsOfParameter;
    for (auto* parameter : processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ASSERT_NE (withId, nullptr);
        // Kept so the parameter is restored and later parameters are probed from the default
        // state.
        const float original = parameter->getValue();

        // Values are read at 0 and again at 1 with no message pumping, so bindings must update
        // their controls synchronously. A three-item combo over nine choices still shows a change:
        // at 0 it selects id 1, at 1 the last choice has no item and the id becomes 0.
        parameter->setValueNotifyingHost (0.0f);
        std::vector<double> before;
        for (const auto& c : controls)
            before.push_back (c.read());
        parameter->setValueNotifyingHost (1.0f);
        for (size_t i = 0; i < controls.size(); ++i)
        {
            if (controls[i].read() != before[i])
            {
                // A control that moved with several parameters collects all their ids, which the
                // per-control check below reports.
                parametersOfControl[controls[i].control].insert (withId->paramID);
                ++controlsOfParameter[withId->paramID];
            }
        }
        parameter->setValueNotifyingHost (original);
    }

    // With only the four macros reaching two controls, 106 parameters times one plus 4 times two
    // gives 114 controls on 110 parameters.
    EXPECT_EQ (parametersOfControl.size(), 114u);
    EXPECT_EQ (controlsOfParameter.size(), 110u);
    for (const auto& [control, ids] : parametersOfControl)
        EXPECT_EQ (ids.size(), 1u) << ids.begin()->toStdString();
    for (const auto& [id, count] : controlsOfParameter)
        EXPECT_EQ (count, id.startsWith ("MACRO_") ? 2 : 1) << id.toStdString();
    // Anchors the macro rule to a real id and confirms GATE_STEP_1 drives no control at all.
    EXPECT_EQ (controlsOfParameter.count ("MACRO_BRIGHT"), 1u);
    EXPECT_EQ (controlsOfParameter.count ("GATE_STEP_1"), 0u);
}

// A combo that offers only the first three of nine choices matches items to choices by position.
TEST_F (AmbrelEditorTest, CombosMatchChoicesByPosition)
{
    AmbrelEditor editor (processor);
    auto* parameter = processor.parameters.getParameter ("LFO1_DEST");
    ASSERT_NE (parameter, nullptr);

    juce::ComboBox* combo = nullptr;
    // Picked by three items starting with "Filter"; if several match, the last one wins.
    for (auto* candidate : findAll<juce::ComboBox> (editor))
        if (candidate->getNumItems() == 3 && candidate->getItemText (0) == "Filter")
            combo = candidate;
    ASSERT_NE (combo, nullptr);

    // Choice index 1 lands on the second item, "Pitch": item at position i carries id i + 1.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (1.0f));
    EXPECT_EQ (combo->getText(), "Pitch");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (3.0f)); // "Osc Mix": not offered
    // Choice 3 is past the three offered items, so nothing is selected and the id is 0.
    EXPECT_EQ (combo->getSelectedId(), 0);

    // Going back the other way, id 2 writes choice 1 and id 3 writes choice 2.
    combo->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("LFO1_DEST")->load(), 1.0f);
    combo->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("LFO1_DEST")->load(), 2.0f);
}

TEST_F (AmbrelEditorTest, ModWheelSendsControllerValuesWithoutTouchingParameters)
{
    AmbrelEditor editor (processor);
    juce::Slider* wheel = nullptr;
    // The mod wheel is found by its exact bounds, since it is not bound to a parameter.
    for (auto* slider : findAll<juce::Slider> (editor))
        if (slider->getBounds() == juce::Rectangle<int> (20, 810, 36, 78))
            wheel = slider;
    ASSERT_NE (wheel, nullptr);

    // The results fit value times 127 rounded, e.g. 0.5 gives 63.5 and so 64. exchange(-1) clears
    // the pending value so each step sees only its own send.
    for (const auto& [value, controller] : { std::pair { 1.0, 127 }, { 0.5, 64 }, { 0.0, 0 } })
    {
        wheel->setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (processor.pendingModWheel.exchange (-1), controller) << value;
    }
}

TEST_F (AmbrelEditorTest, ScreenshotRunStartsAfterItsDelayOnlyWhileTheEditorIsOpen)
{
    const TempFolder shots ("ambrel-shots");
    const auto folder = shots.child ("shots");
    // The editor starts a screenshot run into this folder after promoShotsDelayMs, and the run
    // creates the folder.
    setenv ("AMBREL_SHOTS", folder.getFullPathName().toRawUTF8(), 1);

    // Closed within the delay: the pending start must not reach the destroyed editor.
    std::make_unique<AmbrelEditor> (processor).reset();
    // Pumping past the delay plus 300 ms gives a stray timer the chance to fire after the editor
    // is gone.
    pumpMessagesFor (AmbrelEditor::promoShotsDelayMs + 300);
    EXPECT_FALSE (folder.exists());

    {
        const auto opened = juce::Time::getMillisecondCounter();
        AmbrelEditor editor (processor);
        pumpMessagesFor (AmbrelEditor::promoShotsDelayMs - 400);
        // A loaded machine may overrun the pump past the delay: only a look taken well before the
        // delay has passed can tell an early start.
        if (juce::Time::getMillisecondCounter() - opened < (juce::uint32) AmbrelEditor::promoShotsDelayMs - 100)
        {
            EXPECT_FALSE (folder.exists());
        }
        // Waits at most 20000 ms in 50 ms steps for the run to create the folder.
        for (int waited = 0; ! folder.isDirectory() && waited < 20000; waited += 50)
            pumpMessagesFor (50);
        EXPECT_TRUE (folder.isDirectory());
    }

    // With the variable gone and the folder removed, a new editor must not create it again.
    unsetenv ("AMBREL_SHOTS");
    folder.deleteRecursively();
    AmbrelEditor withoutShots (processor);
    pumpMessagesFor (AmbrelEditor::promoShotsDelayMs + 300);
    EXPECT_FALSE (folder.exists());
}

TEST_F (AmbrelEditorPresetTest, PresetComboListsThePresetsFolderAndOpeningLoadsNothing)
{
    // Gains 0.2, 0.4 and 0.6 tell the presets apart; the final 0.9 shows whether opening loaded
    // any of them.
    save ("Lead - Saw", 0.2f);
    save ("Keys - Rhodes", 0.4f, 1);
    save ("Bass - Deep", 0.6f);
    setRaw ("GAIN", 0.9f);

    auto editor = std::make_unique<AmbrelEditor> (processor);
    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_EQ (editor->getHeight(), 900);

    auto& combo = presetCombo (*editor);
    // Ids follow the full names' order (Bass - Deep 1, Keys - Rhodes 2, Lead - Saw 3), the list
    // groups the two mode-0 presets before the mode-1 one, and each item shows only the text after
    // " - ".
    EXPECT_EQ (itemTexts (combo).joinIntoString (", "), "1 Deep, 3 Saw, 2 Rhodes");
    EXPECT_EQ (combo.getSelectedId(), 1);
    EXPECT_EQ (combo.getText(), "Deep");
    EXPECT_FLOAT_EQ (raw ("GAIN"), 0.9f);
    EXPECT_FALSE (processor.resetRequested.load());
    // The label joins the preset's mode, upper-cased, and the text before " - " in its name.
    EXPECT_EQ (infoLabel (*editor).getText(), "SYNTH" + bullet + "Bass");

    // The category filter narrows the list to its sections and loads nothing.
    auto* category = findAt<juce::ComboBox> (*editor, { 16, 15, 140, 28 });
    ASSERT_NE (category, nullptr);
    EXPECT_EQ (itemTexts (*category).joinIntoString (", "), "1 All, 2 Synth, 3 Samples, 4 Drums");
    EXPECT_EQ (category->getSelectedId(), 1);
    // Choosing Samples leaves only the mode-1 preset, which keeps its id 2.
    category->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (itemTexts (combo).joinIntoString (", "), "2 Rhodes");
    EXPECT_FLOAT_EQ (raw ("GAIN"), 0.9f);

    editor.reset();
    pumpMessagesFor (50);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST_F (AmbrelEditorPresetTest, ChoosingAPresetLoadsIt)
{
    save ("Lead - Saw", 0.2f);
    save ("Keys - Rhodes", 0.4f, 1);
    setRaw ("GAIN", 0.9f);
    AmbrelEditor editor (processor);
    auto& combo = presetCombo (editor);

    // Id 2 is "Lead - Saw" because ids follow full-name order: Keys - Rhodes 1, Lead - Saw 2.
    combo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (raw ("GAIN"), 0.2f);
    EXPECT_EQ (processor.presetManager.currentPresetName, "Lead - Saw");
    // A load raises resetRequested; exchange clears it so the next load is seen on its own.
    EXPECT_TRUE (processor.resetRequested.exchange (false));
    EXPECT_EQ (infoLabel (editor).getText(), "SYNTH" + bullet + "Lead");

    combo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (raw ("GAIN"), 0.4f);
    EXPECT_FLOAT_EQ (raw ("MODE"), 1.0f);
    EXPECT_EQ (infoLabel (editor).getText(), "SAMPLES" + bullet + "Keys");

    // A shown text without an item loads the preset of exactly that name, and nothing else.
    combo.setText ("Lead - Saw", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (raw ("GAIN"), 0.2f);
    EXPECT_TRUE (processor.resetRequested.exchange (false));
    // An unknown name, a path-like name and a name differing only in case each load nothing and
    // leave the current preset as it was.
    for (const auto* text : { "Lead - Square", "../Lead - Saw", "lead - saw" })
    {
        combo.setText (text, juce::sendNotificationSync);
        EXPECT_FALSE (processor.resetRequested.exchange (false)) << text;
        EXPECT_EQ (processor.presetManager.currentPresetName, "Lead - Saw") << text;
    }
}

// Whatever changed the library, the callbacks the editor gave the panels show the new preset.
TEST_F (AmbrelEditorPresetTest, RefreshingAfterASaveShowsTheNewPreset)
{
    save ("Pad", 0.2f);
    AmbrelEditor editor (processor);
    auto& combo = presetCombo (editor);
    ASSERT_EQ (combo.getNumItems(), 1);

    // Each entry fires a different callback the editor handed to a panel; all three must rebuild
    // the preset list.
    const std::vector<std::pair<const char*, std::function<void()>>> refreshes {
        { "sampler panel", [&] { findAll<SamplerPanel> (editor).front()->onPresetsChanged(); } },
        { "drum panel", [&] { findAll<DrumPanel> (editor).front()->onPresetsChanged(); } },
        { "installed sounds", [&] { findAll<SoundsPanel> (editor).front()->onInstalled(); } },
    };
    int count = 1;
    for (const auto& [source, refresh] : refreshes)
    {
        SCOPED_TRACE (source);
        const auto name = "New - " + juce::String (source);
        // Saving alone leaves the combo unchanged; only the refresh adds the item, and its shown
        // text is the part after " - ", the source name. Mode 2 gives DRUMS and the category is
        // "New".
        save (name, 0.5f, 2);
        EXPECT_EQ (combo.getNumItems(), count);

        refresh();
        EXPECT_EQ (combo.getNumItems(), ++count);
        EXPECT_EQ (combo.getText(), juce::String (source));
        EXPECT_EQ (infoLabel (editor).getText(), "DRUMS" + bullet + "New");
    }

    // A deletion shows only after a refresh, shrinking the list by one.
    processor.presetManager.deletePreset ("Pad");
    findAll<DrumPanel> (editor).front()->onPresetsChanged();
    EXPECT_EQ (combo.getNumItems(), count - 1);
}

TEST_F (AmbrelEditorPresetTest, PreviousAndNextStepThroughTheCurrentModesPresets)
{
    // B is saved with mode 1, so the Synth list is A, C, D, and D, the last saved, is current.
    save ("A", 0.1f);
    save ("B", 0.2f, 1);
    save ("C", 0.3f);
    save ("D", 0.4f);
    AmbrelEditor editor (processor);
    auto& combo = presetCombo (editor);
    auto* previous = findButton (editor, "<");
    auto* next = findButton (editor, ">");
    ASSERT_NE (previous, nullptr);
    ASSERT_NE (next, nullptr);
    EXPECT_EQ (previous->getBounds(), juce::Rectangle<int> (360, 15, 24, 28));
    EXPECT_EQ (next->getBounds(), juce::Rectangle<int> (390, 15, 24, 28));

    // From D among the Synth presets A, C, D: forward wraps to A, back wraps to D.
    for (const auto& [button, expected] : { std::pair { next, "A" }, { next, "C" }, { previous, "A" },
                                            { previous, "D" } })
    {
        button->onClick();
        EXPECT_EQ (processor.presetManager.currentPresetName, expected);
        EXPECT_EQ (combo.getText(), expected);
        EXPECT_TRUE (processor.resetRequested.exchange (false));
    }
    // The last step lands on D, whose saved gain was 0.4.
    EXPECT_FLOAT_EQ (raw ("GAIN"), 0.4f);
}

TEST_F (AmbrelEditorPresetTest, EmptyLibraryAndDownloadOnlyPresetsInTheInfoLine)
{
    {
        AmbrelEditor editor (processor);
        auto& combo = presetCombo (editor);
        // With no presets the combo is empty and the label falls back to category "Misc".
        EXPECT_EQ (combo.getNumItems(), 0);
        EXPECT_EQ (combo.getSelectedId(), 0);
        EXPECT_EQ (infoLabel (editor).getText(), "SYNTH" + bullet + "Misc");
        findButton (editor, ">")->onClick();
        // Next on an empty list sets the current name to "Init" without adding an item.
        EXPECT_EQ (processor.presetManager.currentPresetName, "Init");
        EXPECT_EQ (combo.getNumItems(), 0);
    }

    setRaw ("MODE", 1.0f);
    // Saved under mode 1 as a protected preset, which the bar marks as download-only in the label
    // and with a prefix in the combo text.
    ASSERT_TRUE (processor.presetManager.saveProtectedPreset ("Piano - Grand", false, "pack"));
    AmbrelEditor editor (processor);
    auto& label = infoLabel (editor);
    EXPECT_EQ (label.getText(), "SAMPLES" + bullet + "Piano   (download-only)");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffd08a55));
    EXPECT_EQ (presetCombo (editor).getText(), juce::String::fromUTF8 ("\xe2\xac\x87 Grand"));
}

// An instrument that replaced the sound behind the bar, by whatever door, shows as not saved at the next
// frame, in the mode it plays; a save under the name makes the line the preset's again.
TEST_F (AmbrelEditorPresetTest, AnInstrumentThatReplacedTheSoundShowsAsNotSaved)
{
    save ("Lead - Saw", 0.2f);
    TempFolder samples ("ambrel-bar-sfz");
    // 4410 samples at 44100 Hz make a 0.1 s sine at 130.8 Hz for the SFZ region.
    testing_support::writeWav (samples.child ("c3.wav"), testing_support::makeSine (130.8, 44100.0, 4410), 44100.0);
    samples.child ("bass.sfz").replaceWithText ("<region> sample=c3.wav\n");

    AmbrelEditor editor (processor);
    auto& label = infoLabel (editor);
    EXPECT_EQ (label.getText(), "SYNTH" + bullet + "Lead");
    ASSERT_GT (processor.loadSfzIntoSampler (samples.child ("bass.sfz")), 0);
    // The bar updates at a later frame, so messages are pumped before checking the label.
    pumpMessagesFor (200);
    EXPECT_EQ (label.getText(), "SAMPLES" + bullet + "not saved");
    // The combo keeps the last preset's name while the label says the sound is not saved.
    EXPECT_EQ (presetCombo (editor).getText(), "Saw");
    EXPECT_GT (testing_support::saveSnapshot (editor.createComponentSnapshot ({ 0, 0, 640, 90 }), "bar-not-saved.png").getSize(), 0);

    // Saving over the same name makes the current sound the preset's again, so the label shows its
    // category.
    ASSERT_TRUE (processor.presetManager.savePresetReplacing ("Lead - Saw"));
    pumpMessagesFor (200);
    EXPECT_EQ (label.getText(), "SAMPLES" + bullet + "Lead");
}

// Each list refresh hands the keyboard the notes that the sample zones cover.
TEST_F (AmbrelEditorPresetTest, KeyboardLearnsTheMappedNotes)
{
    TempFolder samples;
    const auto wav = samples.child ("tone.wav");
    testing_support::writeWav (wav, testing_support::makeSine (440.0, 44100.0, 4410), 44100.0);
    // The zone added with 36, 38, 37 covers notes 36 to 38.
    ASSERT_EQ (processor.addZoneFromFile (wav.getFullPathName(), 36, 38, 37), 0);

    // The engine follows the mode at the next block.
    setRaw ("MODE", 1.0f);
    // One prepared block lets the engine follow the new MODE before the editor reads the mapped
    // notes.
    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    AmbrelEditor editor (processor);
    const auto& keyboard = *findAll<MappedKeyboard> (editor).front();
    // BigInteger prints highest bit first: bits 36 to 38 set give "111" then 36 zeros, 39 digits
    // in all.
    EXPECT_EQ (keyboard.mappedNotes.toString (2), "111" + juce::String::repeatedString ("0", 36));

    processor.clearZones();
    // After clearing zones, a refresh through the sampler panel empties the keyboard's mapped
    // notes.
    findAll<SamplerPanel> (editor).front()->onPresetsChanged();
    EXPECT_TRUE (keyboard.mappedNotes.isZero());
}

// The editor's picture, with a preset in the bar, is written to the test folder to be looked at;
// sampled pixels show the painted background and the look and feel's fader track on the mod wheel.
TEST_F (AmbrelEditorPresetTest, SnapshotShowsBackgroundAndLookAndFeel)
{
    save ("Bass - Deep", 0.5f);
    AmbrelEditor editor (processor);
    // Scale 1.0 makes snapshot pixels match component coordinates, so the samples below use layout
    // positions directly.
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (snapshot.getWidth(), 1280);
    ASSERT_EQ (snapshot.getHeight(), 900);

    // A file over 10000 bytes rules out a blank or near-empty image.
    EXPECT_GT (testing_support::saveSnapshot (snapshot, "editor-snapshot.png").getSize(), 10000);

    // Dark stained wood right of the macro knobs, where no section panel covers it: brown, never
    // black, and not one flat colour.
    const auto wood = snapshot.getPixelAt (1100, 110);
    EXPECT_GT (wood.getRed(), wood.getBlue());
    EXPECT_LT (wood.getBrightness(), 0.35f);
    EXPECT_GT (wood.getBrightness(), 0.02f);
    // Differing from the corner pixel shows the background is not one flat fill.
    EXPECT_NE (snapshot.getPixelAt (1100, 110), snapshot.getPixelAt (10, 10));

    // The mod wheel spans x 20 to 56 and y 810 to 888, so (38, 840) sits on its horizontal centre,
    // on the track.
    const auto track = snapshot.getPixelAt (38, 840);
    EXPECT_NEAR (track.getRed(), 0x15, 6);
    EXPECT_NEAR (track.getGreen(), 0x11, 6);
    EXPECT_NEAR (track.getBlue(), 0x0c, 6);

    // Below the mod wheel's bottom edge, on the keyboard.
    EXPECT_GT (snapshot.getPixelAt (98, 875).getBrightness(), 0.8f); // a white key
}

// From a current preset that is not in the mode's list, ">" starts at the first entry and "<" at the
// second to last, or at the only entry of a one-preset list.
TEST_F (AmbrelEditorPresetTest, PreviousAndNextFromAPresetOutsideTheList)
{
    // Each case gives the Synth presets to create, the button to press and the preset it must
    // reach.
    struct Case
    {
        juce::StringArray synthPresets;
        const char* button;
        const char* expected;
    };
    const Case cases[] { { { "A", "B", "C" }, ">", "A" },
                         { { "A", "B", "C" }, "<", "B" },
                         { { "Solo" }, "<", "Solo" },
                         { { "Solo" }, ">", "Solo" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + " over " + c.synthPresets.joinIntoString (","));
        // Presets persist in the folder between iterations, so each case deletes them all first.
        for (const auto& name : processor.presetManager.getPresetNames())
            processor.presetManager.deletePreset (name);
        for (const auto& name : c.synthPresets)
            save (name, 0.3f);
        // A current name that is not in the list; for A, B, C ">" reaches A and "<" reaches B,
        // while a lone "Solo" is reached either way.
        processor.presetManager.currentPresetName = "Gone";

        AmbrelEditor editor (processor);
        findButton (editor, c.button)->onClick();
        EXPECT_EQ (processor.presetManager.currentPresetName, c.expected);
        EXPECT_EQ (presetCombo (editor).getText(), c.expected);
    }
}
