#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/AIStrip.h"
#include "editor/AmbrelLookAndFeel.h"
#include "editor/ChoiceComboAttachment.h"
#include "editor/GateStepGrid.h"
#include "editor/MappedKeyboard.h"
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
class AmbrelEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int editorWidth = 1280;
    static constexpr int editorHeight = 900;
    static constexpr int timerIntervalMs = 33;
    static constexpr int promoShotsDelayMs = 1400;

    explicit AmbrelEditor (AmbrelProcessor& processor);
    ~AmbrelEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Photographs the editor into the folder (started by the AMBREL_SHOTS environment variable).
    void capturePromoShots (const juce::File& folder);

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using Attachment = std::unique_ptr<SliderAttachment>;
    using ToggleAttachment = std::unique_ptr<ButtonAttachment>;
    using ComboAttachment = std::unique_ptr<ChoiceComboAttachment>;

    void timerCallback() override;

    void buildPanels();
    void loadImages();
    void buildOverlays();
    void bindControls();
    void bindMacrosAndPerformanceRow();
    void bindAdvancedControls();
    void bindSynthSections();
    void buildModWheel();
    void showOverlay (juce::Component& overlay);
    void startPromoShotsIfAsked();
    void buildAIStrip();

    void buildPresetBar();
    void refreshPresetList();
    void updatePresetInfoLabel();
    void loadSelectedPreset();
    void selectPreviousPreset();
    void selectNextPreset();
    void refreshAfterPresetStep();
    void showMappedNotes();

    void bind (juce::Slider& slider, Attachment& attachment, const juce::String& parameterId);
    void bind (juce::Button& button, ToggleAttachment& attachment, const juce::String& parameterId);
    void bind (juce::ComboBox& combo, ComboAttachment& attachment, const juce::String& parameterId,
               const juce::StringArray& items);

    AmbrelProcessor& ambrelProcessor;
    AmbrelLookAndFeel lookAndFeel;

    // Top strip: preset bar, macro faders, overlays, tooltips, mode and the big macro knobs.
    juce::ComboBox categoryCombo;
    juce::ComboBox presetCombo;
    juce::Label presetInfoLabel;
    std::array<juce::Slider, 4> smallMacroFaders;
    std::array<Attachment, 4> smallMacroAttachments;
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
    std::array<juce::Slider, 4> bigMacroKnobs;
    std::array<Attachment, 4> bigMacroAttachments;

    // Tremolo, mod wheel, Sampler page and the arpeggiator and strum row.
    juce::ToggleButton tremoloToggle { "Tremolo" };
    ToggleAttachment tremoloAttachment;
    juce::Slider tremoloRateSlider;
    Attachment tremoloRateAttachment;
    juce::Slider modWheel;
    std::array<juce::Slider, 7> sampleSliders;
    std::array<Attachment, 7> sampleSliderAttachments;
    juce::ToggleButton sampleReverseToggle { "Reverse" }, sampleOneShotToggle { "One-Shot" };
    ToggleAttachment sampleReverseAttachment, sampleOneShotAttachment;
    std::unique_ptr<WaveformView> waveformView;
    juce::ToggleButton arpToggle { "Arp" };
    juce::ComboBox arpModeCombo, arpRateCombo;
    juce::ToggleButton strumToggle { "Strum" };
    juce::ComboBox strumDirectionCombo;
    juce::Slider strumTimeSlider;
    ToggleAttachment arpAttachment, strumAttachment;
    ComboAttachment arpModeAttachment, arpRateAttachment, strumDirectionAttachment;
    Attachment strumTimeAttachment;

    // Advanced controls, shown and hidden together, and the modulation panel.
    juce::Slider fmKnob, syncKnob, octaveKnob, pulseWidthKnob, wavetableKnob, shimmerKnob;
    juce::Slider bodyKnob, dispersionKnob, resonanceKnob, tremoloLevelKnob;
    std::array<juce::Slider, 8> pickAndNoiseKnobs;
    juce::Slider lfo2RateKnob, lfo2DepthKnob;
    juce::ComboBox lfo2WaveCombo, lfo2DestinationCombo, filterModelCombo, leslieCombo;
    std::array<juce::Slider, 9> drawbars;
    Attachment fmAttachment, syncAttachment, octaveAttachment, pulseWidthAttachment, wavetableAttachment,
        shimmerAttachment, bodyAttachment, dispersionAttachment, resonanceAttachment, tremoloLevelAttachment;
    std::array<Attachment, 8> pickAndNoiseAttachments;
    Attachment lfo2RateAttachment, lfo2DepthAttachment;
    ComboAttachment lfo2WaveAttachment, lfo2DestinationAttachment, filterModelAttachment, leslieAttachment;
    std::array<Attachment, 9> drawbarAttachments;
    std::unique_ptr<ModMatrixPanel> modMatrixPanel;

    // Mode, Mono and the synth page's sections, effects, gate, meter and master.
    ComboAttachment modeAttachment;
    juce::ToggleButton monoToggle { "Mono" };
    ToggleAttachment monoAttachment;
    juce::ComboBox osc1WaveCombo, osc2WaveCombo;
    juce::Slider osc2PitchKnob, osc2FineKnob, oscMixKnob, detuneKnob, subLevelKnob, noiseLevelKnob;
    ComboAttachment osc1WaveAttachment, osc2WaveAttachment;
    Attachment osc2PitchAttachment, osc2FineAttachment, oscMixAttachment, detuneAttachment, subLevelAttachment,
        noiseLevelAttachment;
    juce::Slider cutoffFader, resonanceFader, filterDriveFader, keyTrackFader;
    juce::ComboBox filterTypeCombo;
    Attachment cutoffAttachment, resonanceFaderAttachment, filterDriveAttachment, keyTrackAttachment;
    ComboAttachment filterTypeAttachment;
    std::array<juce::Slider, 4> ampEnvelopeFaders;
    std::array<Attachment, 4> ampEnvelopeAttachments;
    std::array<juce::Slider, 5> filterEnvelopeFaders;
    std::array<Attachment, 5> filterEnvelopeAttachments;
    juce::Slider lfo1RateKnob, lfo1DepthKnob;
    juce::ComboBox lfo1WaveCombo, lfo1DestinationCombo;
    Attachment lfo1RateAttachment, lfo1DepthAttachment;
    ComboAttachment lfo1WaveAttachment, lfo1DestinationAttachment;
    juce::ComboBox unisonCombo;
    juce::Slider unisonSpreadKnob;
    ComboAttachment unisonAttachment;
    Attachment unisonSpreadAttachment;
    juce::Slider vibratoRateKnob, vibratoDepthKnob, glideKnob, velocityDepthKnob, velocityToFilterKnob;
    juce::ComboBox glideModeCombo;
    Attachment vibratoRateAttachment, vibratoDepthAttachment, glideAttachment, velocityDepthAttachment,
        velocityToFilterAttachment;
    ComboAttachment glideModeAttachment;
    juce::Slider driveKnob, chorusRateKnob, chorusDepthKnob, chorusMixKnob;
    Attachment driveAttachment, chorusRateAttachment, chorusDepthAttachment, chorusMixAttachment;
    juce::Slider reverbSizeKnob, reverbMixKnob;
    Attachment reverbSizeAttachment, reverbMixAttachment;
    juce::Slider delayTimeKnob, delayDivisionKnob, delayFeedbackKnob, delayMixKnob;
    juce::ToggleButton delaySyncToggle { "Sync" };
    Attachment delayTimeAttachment, delayDivisionAttachment, delayFeedbackAttachment, delayMixAttachment;
    ToggleAttachment delaySyncAttachment;
    std::unique_ptr<GateStepGrid> gateStepGrid;
    juce::ToggleButton gateToggle { "On" };
    ToggleAttachment gateAttachment;
    juce::Slider pitchEnvelopeAmountKnob, pitchEnvelopeDecayKnob;
    Attachment pitchEnvelopeAmountAttachment, pitchEnvelopeDecayAttachment;
    VUMeter vuMeter;
    juce::Slider gainKnob, compressionKnob, widthKnob, masterTuneKnob;
    Attachment gainAttachment, compressionAttachment, widthAttachment, masterTuneAttachment;
    juce::Slider eqLowKnob, eqHighKnob;
    Attachment eqLowAttachment, eqHighAttachment;

    // Sampler and drum panels and the keyboard.
    std::unique_ptr<SamplerPanel> samplerPanel;
    std::unique_ptr<DrumPanel> drumPanel;
    MappedKeyboard keyboard;

    // The AI prompt, its button and status line, bottom right in every mode.
    AIStrip aiStrip;

    juce::Image backgroundImage;
    std::array<juce::Image, 8> panelSkins;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbrelEditor)
};
