#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/AIStrip.h"
#include "editor/AmbrelLookAndFeel.h"
#include "editor/ChoiceComboAttachment.h"
#include "editor/ClosedWindowRepainter.h"
#include "editor/ComboControl.h"
#include "editor/ControlLayout.h"
#include "editor/EditorBackdrop.h"
#include "editor/GateStepGrid.h"
#include "editor/GeneratorProgress.h"
#include "editor/MappedKeyboard.h"
#include "editor/PanelSkins.h"
#include "editor/ParameterFollowers.h"
#include "editor/PresetDialogs.h"
#include "editor/PresetMenu.h"
#include "editor/SamplerPageLayout.h"
#include "editor/ShownSound.h"
#include "editor/SliderControl.h"
#include "editor/ToggleControl.h"
#include "editor/VUMeter.h"
#include "editor/WaveformView.h"
#include "panels/AboutPanel.h"
#include "panels/DrumPanel.h"
#include "panels/HelpPanel.h"
#include "panels/ModMatrixPanel.h"
#include "panels/SamplerPanel.h"
#include "panels/SoundsPanel.h"

#include <array>

class AmbrelProcessor;

// The instrument's window: a fixed 1280 x 900 component that owns every control, binds them to the
// processor's parameters, hosts the panels and overlays, and drives them from one 33 ms timer.
//
// Members are declared in the order they must be built: the look and feel before every control so it
// outlives them, each attachment after the control it binds so it is released first, images last.
// Most parameter-bound controls are built from the tables of ControlLayout.
class AmbrelEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int editorWidth = 1280;
    static constexpr int editorHeight = 900;
    static constexpr int timerIntervalMs = 33;
    static constexpr int promoShotsDelayMs = 1400;

    // The editor's mode is the Mode combo's selected id.
    enum Mode
    {
        synthMode = 1,
        samplerMode = 2,
        drumMode = 3
    };

    explicit AmbrelEditor (AmbrelProcessor& processor);
    ~AmbrelEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Photographs the editor into the folder (started by the AMBREL_SHOTS environment variable): twelve
    // views, one PNG each, then the standalone program quits.
    void capturePromoShots (const juce::File& folder);

    // The first name (in list order) that contains any of the lower-case keywords, ignoring case;
    // empty when none does.
    static juce::String pickPresetByKeywords (const juce::StringArray& names, const juce::StringArray& keywords);

    static constexpr int promoShotSettleMs = 900;
    static constexpr int promoShotGapMs = 250;

    // One tick of the editor's timer: the controls whose parameters changed off the message thread,
    // the page of the mode chosen since the last tick, the meter, the gate grid's playing step and, in
    // Sampler mode, the zone summary. Public so that tests and benchmarks can tick it without waiting.
    void timerCallback() override;

    // The page shown follows the Mode combo at the next tick, however often the mode changed in
    // between (a tab click switches at once); these apply it.
    void updateModeVisibility();
    void setAdvancedVisible (bool shouldBeVisible);
    void setModMatrixVisible (bool shouldBeVisible);
    bool isAdvancedVisible() const noexcept { return advancedVisible; }
    bool isModMatrixVisible() const noexcept { return modMatrixVisible; }

    // The level meter's needle: rises by this share of the gap per tick, falls by the other, and
    // never goes beyond the clamp.
    static constexpr float meterRise = 0.55f;
    static constexpr float meterFall = 0.18f;
    static constexpr float meterClamp = 1.3f;
    static float smoothMeterLevel (float shownLevel, float outputLevel);

private:
    using Attachment = std::unique_ptr<FollowedSliderAttachment>;
    using ToggleAttachment = std::unique_ptr<FollowedToggleAttachment>;

    // What the page shows under its controls: drawn once per page and kept (EditorBackdrop).
    void paintBackdrop (juce::Graphics& g);
    void buildPanels();
    void loadImages();
    void buildOverlays();
    void buildTableControls();
    void buildSliderControl (const ControlSpec& spec);
    void buildComboControl (const ControlSpec& spec);
    void buildToggleControl (const ControlSpec& spec);
    void buildModeTabs();
    void buildPerformanceExtras();
    void buildSamplerControls();
    void buildModMatrixPanel();
    void buildWidgets();
    void buildModWheel();
    void finishFaders();
    void showOverlay (juce::Component& overlay);
    void startPromoShotsIfAsked();
    void runPromoShotStep (size_t index);
    void savePromoShot (size_t index);
    void hideOverlays();
    void loadPromoPreset (const juce::String& name);
    void showOverlayForShot (juce::Component* overlay);
    void buildAIStrip();

    void setupKnob (juce::Slider& slider, juce::Label& caption, const juce::String& captionText);
    void setupCombo (juce::ComboBox& combo, juce::Label& caption, const juce::String& captionText,
                     const juce::StringArray& items);
    void styleCaption (juce::Label& caption, const juce::String& captionText, float fontHeight,
                       juce::uint32 colour);

    void buildPresetBar();
    void refreshPresetList();
    void updatePresetInfoLabel();
    void loadSelectedPreset();
    void selectPreviousPreset() { stepPreset (-1); }
    void selectNextPreset() { stepPreset (1); }
    // Within the current preset's kind (its file's mode, whichever page is shown; synth for a name
    // without a file) when the filter shows all presets, else within what the filter shows.
    void stepPreset (int direction);
    PresetMenu::Category presetCategory() const;
    PresetMenu::InfoLookup presetInfoLookup();
    // The preset that Edit, Del and the star act on: the current one, while the sound is its file's.
    juce::String selectedPresetName() const;
    // The buttons that act on the selected preset work only while one is.
    void updatePresetButtons();
    // The box names the current preset, or nothing when no preset file has that name.
    void showCurrentPresetInBox();
    void buildPresetDialogs();
    // A factory install that left the set incomplete is told once, in the first editor opened.
    void tellUnfinishedFactoryInstall();
    void runGenerator (const GeneratorOptions& options);
    void showMappedNotes();
    void followSoundChanges();
    void showZoneSummary();

    // The page shown; the Mode combo may already hold another mode, shown at the next tick.
    int currentMode() const { return shownPage; }
    void selectMode (int mode);
    // Shows the page of the Mode combo's mode: visibility, layout and one repaint.
    void switchPage();
    void switchPageIfModeChanged();
    void updateModeTabColours();
    void updateDelayTimeLabel();
    void restyleEqKnobs (bool asFaders);
    void matchSample();

    void layOutTableControls();
    void layOutLowerStrip();
    // The Sampler page moves and restyles Synth-page controls; the Synth page takes its styles back.
    void layOutSamplerPage();
    void restoreSynthStyles();
    juce::Component* movedControl (const SamplerPlacement& placement, juce::Label*& caption);

    SliderControl& sliderFor (const juce::String& parameterId);
    ComboControl& comboFor (const juce::String& parameterId);
    ToggleControl& toggleFor (const juce::String& parameterId);

    AmbrelProcessor& ambrelProcessor;
    AmbrelLookAndFeel lookAndFeel;
    // Every bound control, brought up to date by the timer; outlives the controls' attachments.
    ParameterFollowers parameterFollowers;

    // Top strip: preset bar, overlays, tooltips, mode and its tabs.
    juce::ComboBox categoryCombo;
    juce::ComboBox presetCombo;
    juce::Label presetInfoLabel;
    juce::TextButton savePresetButton { "Save" };
    juce::TextButton editPresetButton { "Edit" };
    juce::TextButton deletePresetButton { "Del" };
    juce::TextButton favouriteButton;
    juce::TextButton manageButton;
    juce::TextButton generateButton { "Generate" };
    std::unique_ptr<PresetDialogs> presetDialogs;
    std::unique_ptr<GeneratorProgress> generatorProgress;
    juce::TextButton aboutButton { "About" };
    juce::TextButton helpButton { "Help" };
    std::unique_ptr<AboutPanel> aboutPanel;
    std::unique_ptr<HelpPanel> helpPanel;
    std::unique_ptr<SoundsPanel> soundsPanel;
    juce::TooltipWindow tooltipWindow { nullptr, 500 };
    juce::TextButton previousPresetButton { "<" };
    juce::TextButton nextPresetButton { ">" };
    // The names behind the preset combo's items: item id = index + 1.
    juce::StringArray presetNames;
    juce::ComboBox modeCombo;
    juce::Label modeLabel;
    std::array<juce::TextButton, 3> modeTabs { juce::TextButton ("Synth"), juce::TextButton ("Sampler"),
                                               juce::TextButton ("Drum") };

    // Performance extras, mod wheel and the Sampler page's own controls.
    juce::Label tremoloRateLabel;
    juce::TextButton matchSampleButton { "Match Sample" };
    juce::Label modWheelCaption;
    juce::Slider modWheel;
    std::array<juce::Slider, 7> sampleSliders;
    std::array<juce::Label, 7> sampleSliderCaptions;
    std::array<Attachment, 7> sampleSliderAttachments;
    juce::ToggleButton sampleReverseToggle { "Reverse" }, sampleOneShotToggle { "One-Shot" };
    ToggleAttachment sampleReverseAttachment, sampleOneShotAttachment;
    std::unique_ptr<WaveformView> waveformView;

    // Advanced controls are shown and hidden together; the modulation panel beside them.
    // The sound as the pads, the zone list and the preset bar show it.
    ShownSound shownSound;
    bool advancedVisible = false;
    bool modMatrixVisible = false;
    std::unique_ptr<ModMatrixPanel> modMatrixPanel;

    // Mode, then every table-built control with its caption and binding, in table order.
    std::unique_ptr<ChoiceComboAttachment> modeAttachment;
    std::vector<std::unique_ptr<SliderControl>> sliderControls;
    std::vector<std::unique_ptr<ComboControl>> comboControls;
    std::vector<std::unique_ptr<ToggleControl>> toggleControls;
    SliderControl* delayTimeControl = nullptr;
    SliderControl* delayDivisionControl = nullptr;
    ToggleControl* delaySyncControl = nullptr;
    std::unique_ptr<GateStepGrid> gateStepGrid;
    std::vector<std::unique_ptr<FollowedParameter>> gateStepFollowers;
    VUMeter vuMeter;

    // Sampler and drum panels and the keyboard.
    std::unique_ptr<SamplerPanel> samplerPanel;
    std::unique_ptr<DrumPanel> drumPanel;
    MappedKeyboard keyboard;
    // The AI prompt, its button and status line, bottom right in every mode.
    AIStrip aiStrip;
    // The chooser of the last Match Sample click.
    std::unique_ptr<juce::FileChooser> fileChooser;

    struct PromoShotStep
    {
        juce::String fileName;
        std::function<void()> setup;
    };
    std::vector<PromoShotStep> promoShotSteps;
    juce::File promoShotFolder;

    juce::Image backgroundImage;
    std::unique_ptr<PanelSkins> panelSkins;
    EditorBackdrop backdrop;
    int shownPage = 0;

    ClosedWindowRepainter closedWindowRepainter { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbrelEditor)
};
