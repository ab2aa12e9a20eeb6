#include "editor/AmbrelEditor.h"
#include "engine/AmbrelProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    template <typename ComponentType>
    std::vector<ComponentType*> findAll (juce::Component& parent)
    {
        std::vector<ComponentType*> found;
        for (auto* child : parent.getChildren())
        {
            if (auto* match = dynamic_cast<ComponentType*> (child))
                found.push_back (match);
            for (auto* nested : findAll<ComponentType> (*child))
                found.push_back (nested);
        }
        return found;
    }

    juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* button : findAll<juce::TextButton> (parent))
            if (button->getButtonText() == text)
                return button;
        return nullptr;
    }

    juce::File testFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("AMBREL_TEST_TMP", "/tmp"));
    }

    // What every parameter-bound kind of control shows, read the same way.
    struct ControlReadout
    {
        juce::Component* control;
        std::function<double()> read;
    };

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

    class AmbrelEditorTest : public ::testing::Test
    {
    protected:
        AmbrelProcessor processor;
    };
}

TEST_F (AmbrelEditorTest, OpensAtItsFixedSizeAndClosesBeforeTheProcessor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<AmbrelEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_EQ (editor->getHeight(), 900);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (processor.getActiveEditor(), editor.get());

    for (auto* overlay : findAll<OverlayPanel> (*editor))
        EXPECT_FALSE (overlay->isVisible());

    auto keyboards = findAll<MappedKeyboard> (*editor);
    ASSERT_EQ (keyboards.size(), 1u);
    EXPECT_EQ (keyboards.front()->getLowestVisibleKey(), 24);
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
    sounds.front()->onInstalled();

    // Closing the editor with an overlay still open leaves nothing behind.
    editor.reset();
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
        const float original = parameter->getValue();

        parameter->setValueNotifyingHost (0.0f);
        std::vector<double> before;
        for (const auto& c : controls)
            before.push_back (c.read());
        parameter->setValueNotifyingHost (1.0f);
        for (size_t i = 0; i < controls.size(); ++i)
        {
            if (controls[i].read() != before[i])
            {
                parametersOfControl[controls[i].control].insert (withId->paramID);
                ++controlsOfParameter[withId->paramID];
            }
        }
        parameter->setValueNotifyingHost (original);
    }

    EXPECT_EQ (parametersOfControl.size(), 114u);
    EXPECT_EQ (controlsOfParameter.size(), 110u);
    for (const auto& [control, ids] : parametersOfControl)
        EXPECT_EQ (ids.size(), 1u) << ids.begin()->toStdString();
    for (const auto& [id, count] : controlsOfParameter)
        EXPECT_EQ (count, id.startsWith ("MACRO_") ? 2 : 1) << id.toStdString();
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
    for (auto* candidate : findAll<juce::ComboBox> (editor))
        if (candidate->getNumItems() == 3 && candidate->getItemText (0) == "Filter")
            combo = candidate;
    ASSERT_NE (combo, nullptr);

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (1.0f));
    EXPECT_EQ (combo->getText(), "Pitch");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (3.0f)); // "Osc Mix": not offered
    EXPECT_EQ (combo->getSelectedId(), 0);

    combo->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("LFO1_DEST")->load(), 1.0f);
    combo->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("LFO1_DEST")->load(), 2.0f);
}

TEST_F (AmbrelEditorTest, ModWheelSendsControllerValuesWithoutTouchingParameters)
{
    AmbrelEditor editor (processor);
    juce::Slider* wheel = nullptr;
    for (auto* slider : findAll<juce::Slider> (editor))
        if (slider->getBounds() == juce::Rectangle<int> (20, 810, 36, 78))
            wheel = slider;
    ASSERT_NE (wheel, nullptr);

    for (const auto& [value, controller] : { std::pair { 1.0, 127 }, { 0.5, 64 }, { 0.0, 0 } })
    {
        wheel->setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (processor.pendingModWheel.exchange (-1), controller) << value;
    }
}

TEST_F (AmbrelEditorTest, ScreenshotRunStartsAfterItsDelayOnlyWhileTheEditorIsOpen)
{
    auto folder = testFolder().getChildFile ("shots-" + juce::String (juce::Random::getSystemRandom().nextInt()));
    setenv ("AMBREL_SHOTS", folder.getFullPathName().toRawUTF8(), 1);

    // Closed within the delay: the pending start must not reach the destroyed editor.
    std::make_unique<AmbrelEditor> (processor).reset();
    pumpMessagesFor (AmbrelEditor::promoShotsDelayMs + 300);
    EXPECT_FALSE (folder.exists());

    {
        AmbrelEditor editor (processor);
        pumpMessagesFor (AmbrelEditor::promoShotsDelayMs - 400);
        EXPECT_FALSE (folder.exists());
        pumpMessagesFor (700);
        EXPECT_TRUE (folder.isDirectory());
    }

    unsetenv ("AMBREL_SHOTS");
    folder.deleteRecursively();
    AmbrelEditor withoutShots (processor);
    pumpMessagesFor (AmbrelEditor::promoShotsDelayMs + 300);
    EXPECT_FALSE (folder.exists());
}

// The editor's picture is written to the test folder to be looked at; sampled pixels show the
// painted background and the look and feel's fader track on the mod wheel.
TEST_F (AmbrelEditorTest, SnapshotShowsBackgroundAndLookAndFeel)
{
    AmbrelEditor editor (processor);
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (snapshot.getWidth(), 1280);
    ASSERT_EQ (snapshot.getHeight(), 900);

    auto out = testFolder().getChildFile ("editor-snapshot.png");
    testFolder().createDirectory();
    out.deleteFile();
    {
        juce::FileOutputStream stream (out);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, stream));
    }
    EXPECT_GT (out.getSize(), 10000);

    // Dark stained wood: brown, never black, and not one flat colour.
    const auto wood = snapshot.getPixelAt (640, 300);
    EXPECT_GT (wood.getRed(), wood.getBlue());
    EXPECT_LT (wood.getBrightness(), 0.35f);
    EXPECT_GT (wood.getBrightness(), 0.02f);
    EXPECT_NE (snapshot.getPixelAt (640, 300), snapshot.getPixelAt (10, 10));

    const auto track = snapshot.getPixelAt (38, 840);
    EXPECT_NEAR (track.getRed(), 0x15, 6);
    EXPECT_NEAR (track.getGreen(), 0x11, 6);
    EXPECT_NEAR (track.getBlue(), 0x0c, 6);

    EXPECT_GT (snapshot.getPixelAt (98, 875).getBrightness(), 0.8f); // a white key
}
