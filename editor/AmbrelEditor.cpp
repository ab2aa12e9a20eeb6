#include "editor/AmbrelEditor.h"
#include "editor/EmbeddedResources.h"
#include "editor/PresetMenu.h"
#include "engine/processor/AmbrelProcessor.h"

namespace
{
    const juce::StringArray macroIds { "MACRO_BRIGHT", "MACRO_MOTION", "MACRO_SPACE", "MACRO_PRESENCE" };
    const juce::StringArray sampleSliderIds { "SAMPLE_START", "SAMPLE_END", "SAMPLE_LOOP_START", "SAMPLE_LOOP_END",
                                              "SAMPLE_TUNE", "SAMPLE_PAN", "SAMPLE_LEVEL" };
    const juce::StringArray pickAndNoiseIds { "ATTACK_NOISE", "ATTACK_NOISE_DECAY", "ATTACK_NOISE_TONE",
                                              "FRET_NOISE", "SUB_DRIVE", "VELOCITY_TO_ATTACK",
                                              "VELOCITY_TO_DRIVE", "RELEASE_NOISE" };
    const juce::StringArray ampEnvelopeIds { "ATTACK", "DECAY", "SUSTAIN", "RELEASE" };
    const juce::StringArray filterEnvelopeIds { "FILT_ATTACK", "FILT_DECAY", "FILT_SUSTAIN", "FILT_RELEASE",
                                                "FILTER_ENV_AMT" };

    const juce::StringArray modeItems { "Synth", "Sampler", "Drum" };
    const juce::StringArray oscillatorItems { "Sine", "Saw", "Square", "Triangle", "Wavetable", "Terrain",
                                              "Organ", "Resynth", "String" };
    const juce::StringArray filterTypeItems { "LP24", "LP12", "HP24", "HP12", "BP24", "Notch" };
    const juce::StringArray lfo1WaveItems { "Sine", "Tri", "Saw", "Square", "S&H" };
    const juce::StringArray lfo1DestinationItems { "Filter", "Pitch", "Both" };
    const juce::StringArray glideModeItems { "Off", "On", "Legato" };
    const juce::StringArray arpModeItems { "Up", "Down", "Up/Down", "Random", "As Played" };
    const juce::StringArray arpRateItems { "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" };
    const juce::StringArray strumDirectionItems { "Up", "Down", "Alt" };
    const juce::StringArray unisonItems { "1", "2", "3", "4", "5", "6", "7" };
    const juce::StringArray lfo2WaveItems { "Sine", "Triangle", "Saw", "Square", "S&H" };
    const juce::StringArray lfo2DestinationItems { "Cutoff", "Pitch", "Both", "Osc Mix", "FM", "Tremolo", "PWM",
                                                   "WT Pos", "Sync" };
    const juce::StringArray filterModelItems { "Ladder", "Clean" };
    const juce::StringArray leslieItems { "Off", "Slow", "Fast" };

    const juce::StringArray categoryItems { "All", "Synth", "Samples", "Drums" };

    constexpr juce::uint32 barButtonColour = 0xff2a1a10;
    constexpr juce::uint32 presetInfoColour = 0xff8a7350;
    constexpr juce::uint32 downloadOnlyInfoColour = 0xffd08a55;
    constexpr float presetInfoFontHeight = 12.0f;

    const juce::StringArray panelSkinFiles { "panel_navy.png", "panel_teal.png", "panel_purple.png",
                                             "panel_maroon.png", "panel_bronze.png", "panel_charcoal.png",
                                             "panel_brushed_dark.png", "panel_carbon.png" };

    constexpr int keyboardArea = 884;
    constexpr int preferredKeyWidth = 20;
    constexpr int fewestVisibleKeys = 7;
    constexpr int lowestVisibleKey = 24;
}

AmbrelEditor::AmbrelEditor (AmbrelProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      ambrelProcessor (processorToEdit),
      keyboard (processorToEdit.getKeyboardState(), juce::KeyboardComponentBase::horizontalKeyboard),
      aiStrip (*this, processorToEdit.aiGenerator)
{
    setResizable (false, false);
    setSize (editorWidth, editorHeight);
    setLookAndFeel (&lookAndFeel);

    // Without scroll buttons the framework shows its range from the start, so the range starts at
    // the lowest key to show.
    keyboard.setAvailableRange (lowestVisibleKey, 127);
    keyboard.setLowestVisibleKey (lowestVisibleKey);
    keyboard.setScrollButtonsVisible (false);
    addAndMakeVisible (keyboard);

    buildPanels();
    loadImages();
    buildPresetBar();
    buildOverlays();
    bindControls();
    buildModWheel();
    buildAIStrip();

    resized();
    startTimer (timerIntervalMs);
    startPromoShotsIfAsked();
}

AmbrelEditor::~AmbrelEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void AmbrelEditor::buildPanels()
{
    samplerPanel = std::make_unique<SamplerPanel> (ambrelProcessor);
    samplerPanel->setBounds (8, 68, 562, 240);
    samplerPanel->onPresetsChanged = [this] { refreshPresetList(); };
    addChildComponent (*samplerPanel);

    drumPanel = std::make_unique<DrumPanel> (ambrelProcessor);
    drumPanel->setBounds (8, 68, 1264, 240);
    drumPanel->onPresetsChanged = [this] { refreshPresetList(); };
    addChildComponent (*drumPanel);

    waveformView = std::make_unique<WaveformView> (ambrelProcessor);
    addChildComponent (*waveformView);
}

void AmbrelEditor::loadImages()
{
    backgroundImage = loadEmbeddedImage ("background1280x900-faded.png");
    for (size_t i = 0; i < panelSkins.size(); ++i)
        panelSkins[i] = loadEmbeddedImage (panelSkinFiles[(int) i]);
}

void AmbrelEditor::buildPresetBar()
{
    presetInfoLabel.setFont (juce::Font (presetInfoFontHeight, juce::Font::bold));
    presetInfoLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (presetCombo);
    addAndMakeVisible (presetInfoLabel);

    // Filled before its handler exists, so opening the editor loads nothing.
    refreshPresetList();
    presetCombo.onChange = [this] { loadSelectedPreset(); };

    categoryCombo.addItemList (categoryItems, 1);
    categoryCombo.setSelectedId (1, juce::dontSendNotification);
    categoryCombo.onChange = [this] { refreshPresetList(); };
    addAndMakeVisible (categoryCombo);

    previousPresetButton.onClick = [this] { selectPreviousPreset(); };
    nextPresetButton.onClick = [this] { selectNextPreset(); };
    for (auto* button : { &previousPresetButton, &nextPresetButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (barButtonColour));
        addAndMakeVisible (*button);
    }
}

void AmbrelEditor::refreshPresetList()
{
    auto& presets = ambrelProcessor.presetManager;
    presetCombo.clear (juce::dontSendNotification);
    presetNames = presets.getPresetNames();

    auto menu = PresetMenu::build (presetNames, [&presets] (const juce::String& name) {
        return presets.getPresetInfo (name);
    }, presets.currentPresetName.get());
    *presetCombo.getRootMenu() = std::move (menu.menu);
    if (menu.selectedId > 0)
        presetCombo.setSelectedId (menu.selectedId, juce::dontSendNotification);

    updatePresetInfoLabel();
    showMappedNotes();
}

void AmbrelEditor::updatePresetInfoLabel()
{
    const auto name = ambrelProcessor.presetManager.currentPresetName.get();
    const auto info = ambrelProcessor.presetManager.getPresetInfo (name);
    const auto group = PresetMenu::groupOf (name);
    auto text = PresetMenu::kindOfMode (info.mode) + juce::String::fromUTF8 ("  \xe2\x80\xa2  ")
                + (group.isEmpty() ? juce::String ("Misc") : group);

    const bool downloadOnly = info.isProtected && ! info.distributable;
    if (downloadOnly)
        text << "   (download-only)";
    presetInfoLabel.setColour (juce::Label::textColourId,
                               juce::Colour (downloadOnly ? downloadOnlyInfoColour : presetInfoColour));
    presetInfoLabel.setText (text, juce::dontSendNotification);
}

void AmbrelEditor::loadSelectedPreset()
{
    auto& presets = ambrelProcessor.presetManager;
    const int id = presetCombo.getSelectedId();
    auto name = (id >= 1 && id <= presetNames.size()) ? presetNames[id - 1] : juce::String();

    // A combo showing a text without an item still loads the preset file of exactly that name.
    if (name.isEmpty())
    {
        const auto shown = presetCombo.getText();
        if (shown.isNotEmpty() && presets.getPresetNames().contains (shown))
            name = shown;
    }

    if (name.isNotEmpty())
    {
        ambrelProcessor.resetRequested.exchange (true);
        presets.loadPreset (name);
    }

    if (samplerPanel != nullptr)
        samplerPanel->refreshZoneList();
    updatePresetInfoLabel();
    showMappedNotes();
}

void AmbrelEditor::selectPreviousPreset()
{
    ambrelProcessor.resetRequested.exchange (true);
    ambrelProcessor.presetManager.loadPreviousPreset();
    refreshAfterPresetStep();
}

void AmbrelEditor::selectNextPreset()
{
    ambrelProcessor.resetRequested.exchange (true);
    ambrelProcessor.presetManager.loadNextPreset();
    refreshAfterPresetStep();
}

void AmbrelEditor::refreshAfterPresetStep()
{
    refreshPresetList();
    if (samplerPanel != nullptr)
        samplerPanel->refreshZoneList();
}

void AmbrelEditor::showMappedNotes()
{
    keyboard.mappedNotes = ambrelProcessor.getMappedNotes();
    keyboard.repaint();
}

void AmbrelEditor::buildOverlays()
{
    aboutPanel = std::make_unique<AboutPanel>();
    helpPanel = std::make_unique<HelpPanel>();
    soundsPanel = std::make_unique<SoundsPanel> (ambrelProcessor);

    for (OverlayPanel* overlay : { (OverlayPanel*) aboutPanel.get(), (OverlayPanel*) helpPanel.get(),
                                   (OverlayPanel*) soundsPanel.get() })
    {
        addChildComponent (*overlay);
        overlay->setBounds (getLocalBounds());
        overlay->onClose = [overlay] { overlay->setVisible (false); };
    }

    aboutButton.onClick = [this] { showOverlay (*aboutPanel); };
    helpButton.onClick = [this] { showOverlay (*helpPanel); };
    addAndMakeVisible (aboutButton);
    addAndMakeVisible (helpButton);

    if (samplerPanel != nullptr)
        samplerPanel->onGetSounds = [this] { showOverlay (*soundsPanel); };

    // An installed pack brings new presets and may have changed the zones.
    soundsPanel->onInstalled = [this] {
        refreshPresetList();
        if (samplerPanel != nullptr)
            samplerPanel->refreshZoneList();
    };
}

void AmbrelEditor::showOverlay (juce::Component& overlay)
{
    overlay.setBounds (0, 0, getWidth(), getHeight());
    overlay.setVisible (true);
    overlay.toFront (true);
}

void AmbrelEditor::bind (juce::Slider& slider, Attachment& attachment, const juce::String& parameterId)
{
    addAndMakeVisible (slider);
    if (ambrelProcessor.parameters.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<SliderAttachment> (ambrelProcessor.parameters, parameterId, slider);
}

void AmbrelEditor::bind (juce::Button& button, ToggleAttachment& attachment, const juce::String& parameterId)
{
    addAndMakeVisible (button);
    if (ambrelProcessor.parameters.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<ButtonAttachment> (ambrelProcessor.parameters, parameterId, button);
}

void AmbrelEditor::bind (juce::ComboBox& combo, ComboAttachment& attachment, const juce::String& parameterId,
                         const juce::StringArray& items)
{
    combo.addItemList (items, 1);
    addAndMakeVisible (combo);
    attachment = std::make_unique<ChoiceComboAttachment> (ambrelProcessor.parameters, parameterId, combo);
}

void AmbrelEditor::bindControls()
{
    bindMacrosAndPerformanceRow();
    bindAdvancedControls();
    bindSynthSections();
}

void AmbrelEditor::bindMacrosAndPerformanceRow()
{
    for (size_t i = 0; i < smallMacroFaders.size(); ++i)
        bind (smallMacroFaders[i], smallMacroAttachments[i], macroIds[(int) i]);
    for (size_t i = 0; i < bigMacroKnobs.size(); ++i)
        bind (bigMacroKnobs[i], bigMacroAttachments[i], macroIds[(int) i]);

    bind (tremoloToggle, tremoloAttachment, "TREMOLO_ON");
    bind (tremoloRateSlider, tremoloRateAttachment, "TREMOLO_RATE");
    for (size_t i = 0; i < sampleSliders.size(); ++i)
        bind (sampleSliders[i], sampleSliderAttachments[i], sampleSliderIds[(int) i]);
    bind (sampleReverseToggle, sampleReverseAttachment, "SAMPLE_REVERSE");
    bind (sampleOneShotToggle, sampleOneShotAttachment, "SAMPLE_ONESHOT");

    bind (arpToggle, arpAttachment, "ARP_ON");
    bind (arpModeCombo, arpModeAttachment, "ARP_MODE", arpModeItems);
    bind (arpRateCombo, arpRateAttachment, "ARP_RATE", arpRateItems);
    bind (strumToggle, strumAttachment, "STRUM_ON");
    bind (strumDirectionCombo, strumDirectionAttachment, "STRUM_DIR", strumDirectionItems);
    bind (strumTimeSlider, strumTimeAttachment, "STRUM_TIME");
}

void AmbrelEditor::bindAdvancedControls()
{
    bind (fmKnob, fmAttachment, "FM_AMOUNT");
    bind (syncKnob, syncAttachment, "SYNC_AMOUNT");
    bind (octaveKnob, octaveAttachment, "OCTAVE_LEVEL");
    bind (pulseWidthKnob, pulseWidthAttachment, "PULSE_WIDTH");
    bind (wavetableKnob, wavetableAttachment, "WT_POSITION");
    bind (shimmerKnob, shimmerAttachment, "REVERB_SHIMMER");
    bind (bodyKnob, bodyAttachment, "BODY");
    bind (dispersionKnob, dispersionAttachment, "STRING_DISPERSION");
    bind (resonanceKnob, resonanceAttachment, "PIANO_RESONANCE");
    bind (tremoloLevelKnob, tremoloLevelAttachment, "TREMOLO_VOL_RAND");
    for (size_t i = 0; i < pickAndNoiseKnobs.size(); ++i)
        bind (pickAndNoiseKnobs[i], pickAndNoiseAttachments[i], pickAndNoiseIds[(int) i]);
    bind (lfo2RateKnob, lfo2RateAttachment, "LFO2_RATE");
    bind (lfo2DepthKnob, lfo2DepthAttachment, "LFO2_DEPTH");
    bind (lfo2WaveCombo, lfo2WaveAttachment, "LFO2_WAVE", lfo2WaveItems);
    bind (lfo2DestinationCombo, lfo2DestinationAttachment, "LFO2_DEST", lfo2DestinationItems);
    bind (filterModelCombo, filterModelAttachment, "FILTER_MODEL", filterModelItems);
    bind (leslieCombo, leslieAttachment, "LESLIE", leslieItems);

    // The drawbars belong to the organ oscillator and start hidden.
    for (size_t i = 0; i < drawbars.size(); ++i)
    {
        bind (drawbars[i], drawbarAttachments[i], "DRAWBAR_" + juce::String ((int) i + 1));
        drawbars[i].setVisible (false);
    }

    modMatrixPanel = std::make_unique<ModMatrixPanel> (ambrelProcessor.parameters);
    modMatrixPanel->setBounds (12, 548, 272, 152);
    addChildComponent (*modMatrixPanel);
}

void AmbrelEditor::bindSynthSections()
{
    bind (modeCombo, modeAttachment, "MODE", modeItems);
    bind (monoToggle, monoAttachment, "MONO_MODE");

    bind (osc1WaveCombo, osc1WaveAttachment, "OSC_WAVEFORM", oscillatorItems);
    bind (osc2WaveCombo, osc2WaveAttachment, "OSC2_WAVEFORM", oscillatorItems);
    bind (osc2PitchKnob, osc2PitchAttachment, "OSC2_PITCH");
    bind (osc2FineKnob, osc2FineAttachment, "OSC2_FINE");
    bind (oscMixKnob, oscMixAttachment, "OSC_MIX");
    bind (detuneKnob, detuneAttachment, "DETUNE");
    bind (subLevelKnob, subLevelAttachment, "SUB_LEVEL");
    bind (noiseLevelKnob, noiseLevelAttachment, "NOISE_LEVEL");

    bind (cutoffFader, cutoffAttachment, "FILTER_CUTOFF");
    bind (resonanceFader, resonanceFaderAttachment, "FILTER_RESONANCE");
    bind (filterDriveFader, filterDriveAttachment, "FILTER_DRIVE");
    bind (keyTrackFader, keyTrackAttachment, "FILTER_KEYTRACK");
    bind (filterTypeCombo, filterTypeAttachment, "FILTER_TYPE", filterTypeItems);
    for (size_t i = 0; i < ampEnvelopeFaders.size(); ++i)
        bind (ampEnvelopeFaders[i], ampEnvelopeAttachments[i], ampEnvelopeIds[(int) i]);
    for (size_t i = 0; i < filterEnvelopeFaders.size(); ++i)
        bind (filterEnvelopeFaders[i], filterEnvelopeAttachments[i], filterEnvelopeIds[(int) i]);

    bind (lfo1RateKnob, lfo1RateAttachment, "LFO1_RATE");
    bind (lfo1DepthKnob, lfo1DepthAttachment, "LFO1_DEPTH");
    bind (lfo1WaveCombo, lfo1WaveAttachment, "LFO1_WAVE", lfo1WaveItems);
    bind (lfo1DestinationCombo, lfo1DestinationAttachment, "LFO1_DEST", lfo1DestinationItems);
    bind (unisonCombo, unisonAttachment, "UNISON_VOICES", unisonItems);
    bind (unisonSpreadKnob, unisonSpreadAttachment, "UNISON_SPREAD");

    bind (vibratoRateKnob, vibratoRateAttachment, "VIBRATO_RATE");
    bind (vibratoDepthKnob, vibratoDepthAttachment, "VIBRATO_DEPTH");
    bind (glideKnob, glideAttachment, "GLIDE_TIME");
    bind (velocityDepthKnob, velocityDepthAttachment, "VELOCITY_DEPTH");
    bind (velocityToFilterKnob, velocityToFilterAttachment, "VELOCITY_TO_FILTER");
    bind (glideModeCombo, glideModeAttachment, "GLIDE_MODE", glideModeItems);

    bind (driveKnob, driveAttachment, "DRIVE");
    bind (chorusRateKnob, chorusRateAttachment, "CHORUS_RATE");
    bind (chorusDepthKnob, chorusDepthAttachment, "CHORUS_DEPTH");
    bind (chorusMixKnob, chorusMixAttachment, "CHORUS_MIX");
    bind (reverbSizeKnob, reverbSizeAttachment, "REVERB_SIZE");
    bind (reverbMixKnob, reverbMixAttachment, "REVERB_MIX");
    bind (delayTimeKnob, delayTimeAttachment, "DELAY_TIME");
    bind (delayDivisionKnob, delayDivisionAttachment, "DELAY_DIVISION");
    bind (delayFeedbackKnob, delayFeedbackAttachment, "DELAY_FEEDBACK");
    bind (delayMixKnob, delayMixAttachment, "DELAY_MIX");
    bind (delaySyncToggle, delaySyncAttachment, "DELAY_SYNC");

    gateStepGrid = std::make_unique<GateStepGrid> (ambrelProcessor.parameters);
    gateStepGrid->setBounds (780, 350, 188, 58);
    addAndMakeVisible (*gateStepGrid);
    bind (gateToggle, gateAttachment, "GATE_ON");

    bind (pitchEnvelopeAmountKnob, pitchEnvelopeAmountAttachment, "PITCH_ENV_AMT");
    bind (pitchEnvelopeDecayKnob, pitchEnvelopeDecayAttachment, "PITCH_ENV_DECAY");
    addAndMakeVisible (vuMeter);
    bind (gainKnob, gainAttachment, "GAIN");
    bind (compressionKnob, compressionAttachment, "COMP_AMOUNT");
    bind (widthKnob, widthAttachment, "STEREO_WIDTH");
    bind (masterTuneKnob, masterTuneAttachment, "MASTER_TUNE");
    bind (eqLowKnob, eqLowAttachment, "EQ_LOW");
    bind (eqHighKnob, eqHighAttachment, "EQ_HIGH");
}

void AmbrelEditor::buildModWheel()
{
    modWheel.setSliderStyle (juce::Slider::LinearVertical);
    modWheel.setRange (0.0, 1.0, 0.001);
    modWheel.setValue (0.0, juce::dontSendNotification);
    modWheel.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    modWheel.setColour (juce::Slider::trackColourId, juce::Colour (0xff35d0c0).withAlpha (0.7f));
    modWheel.setColour (juce::Slider::thumbColourId, juce::Colour (0xffd4a555));
    modWheel.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff241c14));
    modWheel.setTooltip (juce::String::fromUTF8 ("Mod wheel (CC1) \xe2\x80\x94 test Mod Wheel routings in the MOD "
                                                 "constellation"));
    // The wheel is a performance control, not a parameter: it reaches the synth as controller 1.
    modWheel.onValueChange = [this] {
        const int controllerValue = juce::jlimit (0, 127, juce::roundToInt (modWheel.getValue() * 127.0));
        ambrelProcessor.pendingModWheel.exchange (controllerValue);
    };
    addAndMakeVisible (modWheel);
}

void AmbrelEditor::buildAIStrip()
{
    // A generated preset may have changed MODE; the layout follows the mode.
    aiStrip.onPresetGenerated = [this] { resized(); };
}

void AmbrelEditor::startPromoShotsIfAsked()
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("AMBREL_SHOTS", {});
    if (folder.isEmpty())
        return;

    // The editor may be closed before the delay passes; the safe pointer then drops the call.
    juce::Timer::callAfterDelay (promoShotsDelayMs, [editor = juce::Component::SafePointer<AmbrelEditor> (this),
                                                     folder] {
        if (editor != nullptr)
            editor->capturePromoShots (juce::File (folder));
    });
}

void AmbrelEditor::capturePromoShots (const juce::File& folder)
{
    folder.createDirectory();
}

void AmbrelEditor::timerCallback() {}

void AmbrelEditor::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff1a1410), 0.0f, juce::Colour (0xff120e0a),
                                                       (float) getHeight()));
    g.fillAll();
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat());
}

void AmbrelEditor::resized()
{
    categoryCombo.setBounds (16, 15, 140, 28);
    presetCombo.setBounds (165, 15, 185, 28);
    previousPresetButton.setBounds (360, 15, 24, 28);
    nextPresetButton.setBounds (390, 15, 24, 28);
    presetInfoLabel.setBounds (18, 58, 320, 22);

    for (juce::Component* overlay : { (juce::Component*) aboutPanel.get(), (juce::Component*) helpPanel.get(),
                                      (juce::Component*) soundsPanel.get() })
        if (overlay != nullptr)
            overlay->setBounds (getLocalBounds());

    const int visibleKeys = juce::jmax (fewestVisibleKeys, keyboardArea / preferredKeyWidth);
    const float keyWidth = (float) keyboardArea / (float) visibleKeys;
    if (! juce::approximatelyEqual (keyboard.getKeyWidth(), keyWidth))
        keyboard.setKeyWidth (keyWidth);
    keyboard.setBounds (68, 808, keyboardArea, 82);
    modWheel.setBounds (20, 810, 36, 78);
    aiStrip.layOut();
}
