#include "editor/AmbrelEditor.h"
#include "editor/ControlLayout.h"
#include "editor/EditorProbe.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace editor_probe;

namespace
{
    // Counts the change gestures a parameter reports, as a host recording automation sees them.
    class GestureCounter : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit GestureCounter (juce::AudioProcessorParameter& parameterToWatch) : parameter (parameterToWatch)
        {
            parameter.addListener (this);
        }
        ~GestureCounter() override { parameter.removeListener (this); }

        int begun = 0, ended = 0, changes = 0;

    private:
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

        juce::AudioProcessorParameter& parameter;
    };

    // A value inside the parameter's range that is neither its default nor an end.
    float probeValue (const juce::RangedAudioParameter& parameter, int index)
    {
        const float normalised = 0.23f + 0.011f * (float) (index % 40);
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)));
    }

    class SynthPageTest : public ::testing::Test
    {
    protected:
        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            auto* found = processor.parameters.getParameter (id);
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        float raw (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }
        void setRaw (const juce::String& id, float value)
        {
            testing_support::setRawParameter (processor.parameters, id, value);
        }

        // The host sets the mode; the page follows at the editor's next frame.
        void setMode (float mode)
        {
            setRaw ("MODE", mode);
            editor.timerCallback();
        }

        // The control of a kind that sits exactly where the table puts a parameter's control.
        template <typename ComponentType>
        std::vector<ComponentType*> controlsAt (juce::Rectangle<int> bounds)
        {
            std::vector<ComponentType*> found;
            for (auto* candidate : findAll<ComponentType> (editor))
                if (candidate->getBounds() == bounds)
                    found.push_back (candidate);
            return found;
        }

        // The control the table puts at this entry's place shows the value.
        void expectControlShows (const ControlSpec& spec, float value)
        {
            SCOPED_TRACE (spec.parameterId.toStdString());
            if (spec.style == ControlStyle::combo || spec.style == ControlStyle::stripCombo)
            {
                auto combos = controlsAt<juce::ComboBox> (spec.bounds);
                ASSERT_EQ (combos.size(), 1u);
                const int choice = (int) value;
                EXPECT_EQ (combos.front()->getSelectedItemIndex(), choice < spec.items.size() ? choice : -1);
            }
            else if (spec.style == ControlStyle::toggle)
            {
                auto toggles = controlsAt<juce::ToggleButton> (spec.bounds);
                ASSERT_EQ (toggles.size(), 1u);
                EXPECT_EQ (toggles.front()->getToggleState(), value >= 0.5f);
                EXPECT_EQ (toggles.front()->getButtonText(), spec.caption);
            }
            else
            {
                // The delay's time and beats knobs share a place: exactly one of them follows.
                int following = 0;
                for (auto* slider : controlsAt<juce::Slider> (spec.bounds))
                    following += std::abs (slider->getValue() - (double) value) < 1.0e-4 ? 1 : 0;
                EXPECT_EQ (following, 1);
            }
        }

        AmbrelProcessor processor;
        AmbrelEditor editor { processor };
    };

}

// Each table control is found where the table places it, shows what the processor side set, and
// only the control the table binds follows the parameter.
TEST_F (SynthPageTest, EveryTableControlShowsItsParameter)
{
    const auto& specs = ControlLayout::controls();
    for (int i = 0; i < (int) specs.size(); ++i)
    {
        auto& param = parameter (specs[(size_t) i].parameterId);
        const float value = probeValue (param, i);
        param.setValueNotifyingHost (param.convertTo0to1 (value));
        expectControlShows (specs[(size_t) i], value);
    }
}

// Automation from another thread (the host's, the audio thread) reaches the controls at the
// editor's next frame, all of it at once, rather than as one message per change.
TEST_F (SynthPageTest, AutomationFromAnotherThreadIsShownAtTheNextFrame)
{
    const auto& specs = ControlLayout::controls();
    // A parameter with two controls (the macros) keeps the last value it was given.
    std::map<juce::String, float> values;
    std::thread automation ([&]
    {
        for (int i = 0; i < (int) specs.size(); ++i)
        {
            auto& param = parameter (specs[(size_t) i].parameterId);
            values[specs[(size_t) i].parameterId] = probeValue (param, i);
            param.setValueNotifyingHost (param.convertTo0to1 (probeValue (param, i)));
        }
    });
    automation.join();

    editor.timerCallback();
    for (const auto& spec : specs)
        expectControlShows (spec, values[spec.parameterId]);
    EXPECT_TRUE (writeSnapshot (snapshot (editor), "synth-page-after-automation.png"));
}

// Moving each table control by hand writes its parameter inside one change gesture.
TEST_F (SynthPageTest, MovingAControlWritesItsParameterAsOneGesture)
{
    for (const auto& spec : ControlLayout::controls())
    {
        SCOPED_TRACE (spec.parameterId.toStdString());
        auto& param = parameter (spec.parameterId);
        param.setValueNotifyingHost (param.convertTo0to1 (param.convertFrom0to1 (0.5f)));
        const float before = raw (spec.parameterId);
        GestureCounter gestures (param);

        if (spec.style == ControlStyle::combo || spec.style == ControlStyle::stripCombo)
        {
            auto* combo = controlsAt<juce::ComboBox> (spec.bounds).front();
            combo->setSelectedItemIndex (combo->getSelectedItemIndex() == 0 ? 1 : 0, juce::sendNotificationSync);
        }
        else if (spec.style == ControlStyle::toggle)
        {
            auto* toggle = controlsAt<juce::ToggleButton> (spec.bounds).front();
            toggle->setToggleState (! toggle->getToggleState(), juce::sendNotificationSync);
        }
        else
        {
            // The delay's two knobs share a place; their tooltips tell them apart.
            juce::Slider* slider = nullptr;
            for (auto* candidate : controlsAt<juce::Slider> (spec.bounds))
                if (candidate->getTooltip() == spec.tooltip)
                    slider = candidate;
            ASSERT_NE (slider, nullptr);
            dragUp (*slider, 30.0f);
        }

        EXPECT_NE (raw (spec.parameterId), before);
        EXPECT_EQ (gestures.begun, 1);
        EXPECT_EQ (gestures.ended, 1);
    }
}

// Items are matched to choices by position, both ways, for every combo; a choice the combo does not
// offer shows no item.
TEST_F (SynthPageTest, CombosMatchEveryChoiceByPosition)
{
    for (const auto& spec : ControlLayout::controls())
    {
        if (spec.style != ControlStyle::combo && spec.style != ControlStyle::stripCombo)
            continue;
        SCOPED_TRACE (spec.parameterId.toStdString());
        auto* combo = controlsAt<juce::ComboBox> (spec.bounds).front();
        auto* choices = dynamic_cast<juce::AudioParameterChoice*> (&parameter (spec.parameterId));
        ASSERT_NE (choices, nullptr);
        EXPECT_LE (spec.items.size(), choices->choices.size());

        for (int choice = 0; choice < choices->choices.size(); ++choice)
        {
            setRaw (spec.parameterId, (float) choice);
            EXPECT_EQ (combo->getSelectedItemIndex(), choice < combo->getNumItems() ? choice : -1) << choice;
        }
        for (int item = combo->getNumItems(); --item >= 0;)
        {
            combo->setSelectedItemIndex (item, juce::sendNotificationSync);
            EXPECT_EQ (choices->getIndex(), item);
        }
    }
}

// The Part's own figures: a handful of controls from each table where a musician finds them.
TEST_F (SynthPageTest, ControlsSitWhereTheLayoutTablesPutThem)
{
    using R = juce::Rectangle<int>;
    const std::vector<std::pair<juce::String, R>> sliders {
        { "MACRO_PRESENCE", { 930, 69, 68, 68 } },    { "OSC2_FINE", { 82, 247, 40, 40 } },
        { "FILTER_CUTOFF", { 214, 191, 28, 150 } },   { "FILTER_ENV_AMT", { 760, 191, 26, 170 } },
        { "MACRO_PRESENCE", { 1234, 184, 18, 150 } }, { "WT_POSITION", { 152, 463, 26, 26 } },
        { "TREMOLO_VOL_RAND", { 860, 463, 36, 36 } }, { "EQ_HIGH", { 1058, 463, 26, 26 } },
        { "TREMOLO_RATE", { 863, 556, 56, 18 } },     { "RELEASE_NOISE", { 380, 717, 38, 38 } },
        { "DRAWBAR_9", { 720, 638, 24, 106 } },       { "PITCH_ENV_DECAY", { 1125, 647, 46, 46 } },
    };
    for (const auto& [id, bounds] : sliders)
    {
        SCOPED_TRACE (id.toStdString());
        auto* slider = findAt<juce::Slider> (editor, bounds);
        ASSERT_NE (slider, nullptr);
        setRaw (id, parameter (id).convertFrom0to1 (0.8f));
        EXPECT_NEAR (slider->getValue(), raw (id), 1.0e-4);
    }

    const std::vector<std::pair<juce::String, R>> captions {
        { "KEY TRK", { 334, 180, 40, 11 } }, { "BRT", { 1147, 170, 36, 11 } },
        { "SHIMMER", { 484, 452, 32, 11 } }, { "TIME", { 548, 450, 40, 11 } },
        { "UNISON", { 779, 636, 100, 10 } }, { juce::String::fromUTF8 ("5\xe2\x85\x93"), { 469, 746, 36, 11 } },
    };
    for (const auto& [text, bounds] : captions)
    {
        auto* label = findAt<juce::Label> (editor, bounds);
        ASSERT_NE (label, nullptr) << text;
        EXPECT_EQ (label->getText(), text);
    }

    const std::vector<std::pair<juce::String, R>> buttons {
        { juce::String::fromUTF8 ("Manage \xe2\x96\xbe"), { 680, 15, 64, 28 } },
        { juce::String::fromUTF8 ("\xe2\x98\x85"), { 552, 15, 32, 28 } },
        { "Generate", { 748, 15, 68, 28 } }, { "Sampler", { 1040, 13, 68, 32 } },
        { "Match Sample", { 1148, 550, 106, 34 } }, { "On", { 338, 558, 46, 18 } },
        { "Mono", { 916, 16, 58, 26 } }, { "Sync", { 548, 504, 70, 16 } },
    };
    for (const auto& [text, bounds] : buttons)
    {
        auto* button = findAt<juce::Button> (editor, bounds);
        ASSERT_NE (button, nullptr) << text;
        EXPECT_EQ (button->getButtonText(), text);
    }

    auto* lfoDestination = findAt<juce::ComboBox> (editor, { 820, 327, 114, 20 });
    ASSERT_NE (lfoDestination, nullptr);
    EXPECT_EQ (lfoDestination->getNumItems(), 3);
    EXPECT_EQ (findAt<juce::ComboBox> (editor, { 1162, 723, 90, 20 })->getItemText (2), "Fast");
    EXPECT_EQ (findOnly<GateStepGrid> (editor)->getBounds(), R (30, 556, 300, 34));
    EXPECT_EQ (findOnly<VUMeter> (editor)->getBounds(), R (1101, 448, 150, 56));
    EXPECT_EQ (findAt<juce::Slider> (editor, { 1030, 463, 26, 26 })->getTooltip(), "Low shelf EQ (+/- dB)");
    EXPECT_EQ (findAt<juce::Slider> (editor, { 440, 638, 24, 106 })->getTooltip(), "Drawbar 16'");
}

// Every visible control of the Synth page lies inside the editor and inside its section, and no two
// controls share a pixel.
TEST_F (SynthPageTest, SynthPageControlsStayInTheirSectionsWithoutOverlapping)
{
    ASSERT_EQ (editor.getChildren().size() > 0, true);
    const auto editorArea = editor.getLocalBounds();
    const auto& sections = ControlLayout::synthSections();
    auto sectionOf = [&] (juce::Rectangle<int> bounds) -> const SectionSpec* {
        for (const auto& section : sections)
            if (section.bounds.contains (bounds))
                return &section;
        return nullptr;
    };

    for (const auto& spec : ControlLayout::controls())
    {
        SCOPED_TRACE (spec.parameterId.toStdString());
        EXPECT_TRUE (editorArea.contains (spec.bounds));
        if (spec.group == ControlGroup::everyPage)
            continue;
        const auto* section = sectionOf (spec.bounds);
        ASSERT_NE (section, nullptr);
        // A caption may be a pixel wider than its section (the last macro's); its text sits inside.
        if (! spec.captionBounds.isEmpty())
        {
            EXPECT_TRUE (section->bounds.contains (spec.captionBounds.getCentre())) << section->title;
        }
    }

    std::vector<juce::Component*> controls;
    for (auto* child : editor.getChildren())
        if (child->isVisible() && ! child->getBounds().isEmpty() && dynamic_cast<juce::Label*> (child) == nullptr)
            controls.push_back (child);
    ASSERT_GT (controls.size(), 100u);

    for (size_t a = 0; a < controls.size(); ++a)
    {
        EXPECT_TRUE (editorArea.contains (controls[a]->getBounds()));
        for (size_t b = a + 1; b < controls.size(); ++b)
            EXPECT_FALSE (controls[a]->getBounds().intersects (controls[b]->getBounds()))
                << controls[a]->getBounds().toString() << " and " << controls[b]->getBounds().toString();
    }

    // Captions sit beside their controls, never on another control.
    for (auto* child : editor.getChildren())
    {
        auto* label = dynamic_cast<juce::Label*> (child);
        if (label == nullptr || ! label->isVisible() || label->getBounds().isEmpty())
            continue;
        for (auto* control : controls)
        {
            EXPECT_FALSE (label->getBounds().intersects (control->getBounds()))
                << label->getText() << " on " << control->getBounds().toString();
        }
    }
}

TEST_F (SynthPageTest, DelaySyncSwapsTheKnobAndCaptionOnTheSynthPageOnly)
{
    auto* caption = findAt<juce::Label> (editor, { 548, 450, 40, 11 });
    ASSERT_NE (caption, nullptr);
    auto knobs = controlsAt<juce::Slider> ({ 548, 461, 40, 40 });
    ASSERT_EQ (knobs.size(), 2u);
    auto visibleKnob = [&] {
        juce::StringArray tips;
        for (auto* knob : knobs)
            if (knob->isVisible())
                tips.add (knob->getTooltip());
        return tips.joinIntoString ("|");
    };

    // The host switches sync: no click, yet the page follows.
    struct Case
    {
        int mode;
        float sync;
        const char* caption;
        const char* knob;
    };
    const Case cases[] {
        { 0, 0.0f, "TIME", "Delay time" },
        { 0, 1.0f, "BEATS", "Delay length in beats (when synced)" },
        { 0, 0.0f, "TIME", "Delay time" },
        { 2, 1.0f, "BEATS", "" },
        { 2, 0.0f, "TIME", "" },
        { 0, 1.0f, "BEATS", "Delay length in beats (when synced)" },
    };
    for (const auto& c : cases)
    {
        setMode ((float) c.mode);
        setRaw ("DELAY_SYNC", c.sync);
        EXPECT_EQ (caption->getText(), c.caption) << c.mode << " " << c.sync;
        EXPECT_EQ (visibleKnob(), c.knob) << c.mode << " " << c.sync;
    }

    // The toggle's callback also runs on hover; on the Drum page it must not bring the beats knob back.
    setMode (2.0f);
    auto* sync = findAt<juce::ToggleButton> (editor, { 548, 504, 70, 16 });
    sync->setState (juce::Button::buttonOver);
    sync->setState (juce::Button::buttonNormal);
    EXPECT_EQ (visibleKnob(), "");
}

// The arpeggiator's rate box is 44 pixels wide: its choice still reads at a legible size.
TEST_F (SynthPageTest, TheArpRateBoxDrawsItsChoiceLegibly)
{
    auto boxes = controlsAt<juce::ComboBox> (ControlLayout::find ("ARP_RATE")->bounds);
    ASSERT_EQ (boxes.size(), 1u);
    auto* box = boxes.front();
    box->setText ("1/16", juce::dontSendNotification);
    auto* text = findOnly<juce::Label> (*box);
    ASSERT_NE (text, nullptr);
    const auto inked = drawnArea (*text);
    EXPECT_GE (inked.getHeight(), 7) << inked.toString();
    EXPECT_GE (inked.getWidth(), 16) << inked.toString();
}

TEST_F (SynthPageTest, ModeTabsSetTheModeAndFollowTheHost)
{
    std::array<juce::TextButton*, 3> tabs { findButton (editor, "Synth"), findButton (editor, "Sampler"),
                                            findButton (editor, "Drum") };
    for (auto* tab : tabs)
        ASSERT_NE (tab, nullptr);
    auto* cutoff = findAt<juce::Slider> (editor, { 214, 191, 28, 150 });
    auto selectedTab = [&] {
        int selected = -1;
        for (int i = 0; i < 3; ++i)
            if (tabs[(size_t) i]->findColour (juce::TextButton::buttonColourId) == juce::Colour (0xffd4a555))
                selected = selected == -1 ? i : 99;
        return selected;
    };
    EXPECT_EQ (selectedTab(), 0);

    auto& mode = parameter ("MODE");
    for (int target : { 2, 1, 0 })
    {
        GestureCounter gestures (mode);
        tabs[(size_t) target]->onClick();
        EXPECT_EQ ((int) raw ("MODE"), target);
        EXPECT_EQ (gestures.begun, 1);
        EXPECT_EQ (selectedTab(), target);
        EXPECT_EQ (cutoff->isVisible(), target == 0);
    }

    // The current tab again: no write, the page stays, the colours are set again.
    {
        GestureCounter gestures (mode);
        tabs[0]->setColour (juce::TextButton::buttonColourId, juce::Colours::red);
        tabs[0]->onClick();
        EXPECT_EQ (gestures.changes, 0);
        EXPECT_EQ (selectedTab(), 0);
        EXPECT_TRUE (cutoff->isVisible());
    }

    // A host or preset changing MODE switches the page and the tab colours without a click, at the
    // next frame.
    setMode (2.0f);
    EXPECT_FALSE (cutoff->isVisible());
    EXPECT_EQ (selectedTab(), 2);
    setMode (0.0f);
    EXPECT_TRUE (cutoff->isVisible());
    EXPECT_EQ (selectedTab(), 0);
}

TEST_F (SynthPageTest, MacroKnobsAndFadersStayInStep)
{
    const std::vector<std::tuple<juce::String, juce::Rectangle<int>, juce::Rectangle<int>>> macros {
        { "MACRO_BRIGHT", { 360, 69, 68, 68 }, { 1156, 184, 18, 150 } },
        { "MACRO_MOTION", { 480, 69, 68, 68 }, { 1182, 184, 18, 150 } },
        { "MACRO_SPACE", { 805, 69, 68, 68 }, { 1208, 184, 18, 150 } },
        { "MACRO_PRESENCE", { 930, 69, 68, 68 }, { 1234, 184, 18, 150 } },
    };
    for (const auto& [id, knobBounds, faderBounds] : macros)
    {
        SCOPED_TRACE (id.toStdString());
        auto* knob = findAt<juce::Slider> (editor, knobBounds);
        auto* fader = findAt<juce::Slider> (editor, faderBounds);
        ASSERT_NE (knob, nullptr);
        ASSERT_NE (fader, nullptr);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (fader->getSliderStyle(), juce::Slider::LinearVertical);

        dragUp (*fader, 40.0f);
        EXPECT_NE (fader->getValue(), 0.5);
        EXPECT_DOUBLE_EQ (knob->getValue(), fader->getValue());
        knob->setValue (0.1, juce::sendNotificationSync);
        EXPECT_NEAR (fader->getValue(), 0.1, 1.0e-6);
        EXPECT_NEAR (raw (id), 0.1f, 1.0e-6f);
    }
}

TEST_F (SynthPageTest, FavouriteButtonTogglesTheSelectedPreset)
{
    ASSERT_TRUE (processor.presetManager.savePreset ("Lead - Fav"));
    AmbrelEditor withPreset (processor);
    auto* star = findButton (withPreset, juce::String::fromUTF8 ("\xe2\x98\x85"));
    ASSERT_NE (star, nullptr);
    for (bool expected : { true, false })
    {
        star->onClick();
        EXPECT_EQ (processor.presetManager.getPresetInfo ("Lead - Fav").favourite, expected);
    }
}

// The Synth page as a musician sees it, written for people to look at and sampled where the tables
// put some controls.
TEST_F (SynthPageTest, SnapshotShowsTheSynthPage)
{
    setRaw ("GATE_STEP_1", 3.0f);
    setRaw ("GATE_STEP_2", 1.0f);
    processor.outputLevel = 0.8f;
    for (int tick = 0; tick < 20; ++tick)
        editor.timerCallback();

    const auto image = snapshot (editor);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1280, 900));
    ASSERT_TRUE (writeSnapshot (image, "synth-page.png"));

    // Step 1's top row lit full, step 2's bottom row low, step 3 dark.
    const float rowHeight = (34.0f - 8.0f) / 3.0f;
    auto rowPixel = [&] (int step, int row) {
        return image.getPixelAt (30 + (int) (18.75f * (float) step + 9.0f),
                                 556 + (int) (8.0f + 1.0f + rowHeight * ((float) row + 0.5f)));
    };
    EXPECT_EQ (rowPixel (0, 0), juce::Colour (0xff4a9152));
    EXPECT_EQ (rowPixel (1, 2), juce::Colour (0xff2c5a36));
    EXPECT_EQ (rowPixel (2, 1), juce::Colour (0xff231c11));

    // The meter's pale face beside a dark bezel.
    const auto face = image.getPixelAt (1110, 460);
    EXPECT_GT (face.getBrightness(), 0.45f);
    EXPECT_LT (image.getPixelAt (1102, 449).getBrightness(), 0.1f);

    // A big macro knob is lighter than the wood around it.
    EXPECT_GT (image.getPixelAt (394, 75).getBrightness(), image.getPixelAt (450, 75).getBrightness());
}

// Typing into a fader's value box shows the whole text, not its middle band or its last letters.
TEST_F (SynthPageTest, AFadersValueBoxShowsTheWholeTextWhileItIsTyped)
{
    int faders = 0;
    for (auto* slider : findAll<juce::Slider> (editor))
    {
        if (! slider->isVisible() || slider->getSliderStyle() != juce::Slider::LinearVertical
            || slider->getTextBoxPosition() == juce::Slider::NoTextBox || ! slider->isTextBoxEditable())
            continue;
        ++faders;
        slider->showTextBox();
        auto* box = findOnly<juce::TextEditor> (*slider);
        ASSERT_NE (box, nullptr);
        for (const auto* typed : { "-12.5", "0.750" })
        {
            box->selectAll();
            box->insertTextAtCaret (typed);
            // The change message the framework posts, delivered here: the window is not on a screen, so
            // running the message loop would take the box's focus and close it.
            ASSERT_TRUE (box->onTextChange != nullptr);
            box->onTextChange();
            const auto text = box->getTextBounds ({ 0, box->getTotalNumChars() }).getBounds();
            EXPECT_TRUE (box->getLocalBounds().contains (text))
                << typed << " at " << text.toString() << " in a box of " << box->getLocalBounds().toString();
        }
        if (faders == 1)
        {
            EXPECT_TRUE (writeSnapshot (slider->createComponentSnapshot (slider->getLocalBounds(), true, 4.0f),
                                        "fader-value-box-typing.png"));
        }
        slider->hideTextBox (true);
    }
    EXPECT_GT (faders, 0);
}
