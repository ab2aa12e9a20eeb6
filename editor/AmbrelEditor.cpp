/*
 * Runs the plugin's window. The constructor builds every control once and binds each to its
 * parameter through attachments that share parameterFollowers. The Synth, Sampler and Drum pages
 * are shown by visibility and layout, never rebuilt. switchPage is the single path for a page
 * change. resized lays out the fixed positions and, on the Sampler page, moves some Synth controls
 * into Sampler places; restoreSynthStyles undoes their restyle. A timer polls the processor for
 * parameter values, mode changes from the host, the meter level, the gate step, sound changes and
 * the Sampler zone summary. Preset bar actions go to presetManager and PresetDialogs. An
 * environment variable can start a scripted run of screenshots.
 */
#include "editor/AmbrelEditor.h"
#include "engine/common/EngineTypes.h"
#include "editor/EmbeddedResources.h"
#include "editor/FileChooserLauncher.h"
#include "editor/UnreadableAudioMessage.h"
#include "engine/sampler/SampleFileExtensions.h"
#include "presets/PresetNames.h"
#include "editor/SamplerStatusLine.h"
#include "editor/SectionPainter.h"
#include "engine/processor/AmbrelProcessor.h"

namespace
{
    // addItemList with a first id of 1 gives these ids 1, 2 and 3, the same numbers selectMode and
    // the mode tabs (index + 1) use.
    const juce::StringArray modeItems { "Synth", "Sampler", "Drum" };

    constexpr juce::uint32 barButtonColour = 0xff2a1a10;
    constexpr juce::uint32 tabColour = 0xff2a2018;
    constexpr juce::uint32 tabTextColour = 0xffd0b880;
    constexpr juce::uint32 selectedTabColour = 0xffd4a555;
    constexpr juce::uint32 selectedTabTextColour = 0xff201810;
    constexpr juce::uint32 presetInfoColour = 0xff8a7350;
    constexpr juce::uint32 downloadOnlyInfoColour = 0xffd08a55;
    constexpr float presetInfoFontHeight = 12.0f;
    constexpr const char* unsavedSoundInfo = "  \xe2\x80\xa2  not saved";

    constexpr juce::uint32 captionColour = 0xffc0a070;
    constexpr juce::uint32 drawbarCaptionColour = 0xff9a8255;
    constexpr juce::uint32 textBoxTextColour = 0xff998866;
    constexpr juce::uint32 toggleTextColour = 0xffd0b880;
    constexpr juce::uint32 toggleTickColour = 0xffd4a555;
    constexpr juce::uint32 drawbarBackground = 0xff1a140e;
    constexpr float captionFontHeight = 9.5f;
    constexpr float smallCaptionFontHeight = 9.0f;

    const juce::StringArray panelSkinFiles { "panel_navy.png", "panel_teal.png", "panel_purple.png",
                                             "panel_maroon.png", "panel_bronze.png", "panel_charcoal.png",
                                             "panel_brushed_dark.png", "panel_carbon.png" };

    // The keyboard's width in pixels. With preferredKeyWidth, layOutLowerStrip fits 884 / 20 = 44
    // white keys; fewestVisibleKeys is the floor for narrower settings.
    constexpr int keyboardArea = 884;
    constexpr int preferredKeyWidth = 20;
    constexpr int fewestVisibleKeys = 7;
    constexpr int lowestVisibleKey = 24;

    const juce::Rectangle<int> modMatrixBounds { 28, 632, 194, 152 };
    const juce::Rectangle<int> gateGridBounds { 30, 556, 300, 34 };
    const juce::Rectangle<int> meterBounds { 1101, 448, 150, 56 };
    const juce::Rectangle<int> matchSampleBounds { 1148, 550, 106, 34 };

    // The Synth page's text boxes under knobs and faders.
    constexpr int knobBoxWidth = 50, knobBoxHeight = 14;
    constexpr int faderBoxWidth = 44, faderBoxHeight = 12;

    // The knob look: rotary, dragged either way, an editable text box below.
    void makeKnob (juce::Slider& slider)
    {
        // Fader-style table controls are also made as knobs first; finishFaders turns them
        // vertical afterwards.
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobBoxWidth, knobBoxHeight);
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (textBoxTextColour));
    }

    // Changes a slider's look only where it differs, so a layout pass that repeats itself costs nothing.
    void restyleSlider (juce::Slider& slider, juce::Slider::SliderStyle style, int boxWidth, int boxHeight)
    {
        if (slider.getSliderStyle() != style)
            slider.setSliderStyle (style);
        // A slider is restyled when its box size, its position or its editability differs. Every
        // restyle puts the box below and makes it editable.
        if (slider.getTextBoxWidth() != boxWidth || slider.getTextBoxHeight() != boxHeight
            || slider.getTextBoxPosition() != juce::Slider::TextBoxBelow || ! slider.isTextBoxEditable())
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, boxWidth, boxHeight);
    }

    constexpr juce::uint32 sampleSliderTextColour = 0xffd0b880;
    constexpr juce::uint32 sampleSliderTrackColour = 0xff8a6a30;
    constexpr juce::uint32 sampleSliderThumbColour = 0xffd4a555;
    constexpr juce::uint32 sampleSliderBackground = 0xff1a1410;

    // Any style other than the two combos and the toggle is built as a slider, so a new slider
    // style needs no change here.
    bool isSliderStyle (ControlStyle style)
    {
        return style != ControlStyle::combo && style != ControlStyle::stripCombo && style != ControlStyle::toggle;
    }

    bool isComboStyle (ControlStyle style)
    {
        return style == ControlStyle::combo || style == ControlStyle::stripCombo;
    }
}

// The AI strip counts sound changes by the processor's loader generation, the same count
// followSoundChanges follows.
AmbrelEditor::AmbrelEditor (AmbrelProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      ambrelProcessor (processorToEdit),
      keyboard (processorToEdit.getKeyboardState(), juce::KeyboardComponentBase::horizontalKeyboard),
      aiStrip (*this, processorToEdit.aiGenerator, [&processor = processorToEdit] { return processor.getLoaderGeneration(); })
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

    // The build order matters. buildPanels comes before buildOverlays, which hooks the sampler
    // panel's "get sounds" only if the panel exists. finishFaders comes last, turning the faders
    // that buildTableControls made as knobs into vertical sliders.
    buildPanels();
    loadImages();
    buildPresetBar();
    buildOverlays();
    buildModeTabs();
    buildTableControls();
    buildPerformanceExtras();
    buildSamplerControls();
    buildModMatrixPanel();
    buildWidgets();
    buildModWheel();
    buildAIStrip();
    finishFaders();

    // Only now is everything there that a page switch touches.
    switchPage();
    // From here the timer polls the processor; see timerCallback.
    startTimer (timerIntervalMs);
    startPromoShotsIfAsked();
}

AmbrelEditor::~AmbrelEditor()
{
    // The timer is stopped first, so no tick runs against members being torn down.
    stopTimer();
    // An import belongs to the window that shows it: a closed window or a quit stops it at its next
    // file, keeping the presets it wrote and the sound as it was.
    ambrelProcessor.getContentImports().stop();
    // The look-and-feel is a member destroyed with the editor, so the editor and its children stop
    // using it first.
    setLookAndFeel (nullptr);
}

void AmbrelEditor::buildPanels()
{
    // The panels are added hidden and given temporary bounds; updateModeVisibility shows one and
    // resized places it.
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
    // Every repaint of any part of the window draws the background under it: scaled to the window
    // once here, each repaint copies its pixels rather than resampling the picture again.
    backgroundImage = loadEmbeddedImage ("background1280x900-faded.png");
    if (backgroundImage.isValid())
        backgroundImage = backgroundImage.rescaled (editorWidth, editorHeight, juce::Graphics::mediumResamplingQuality);
    // The eight skins keep the order of panelSkinFiles, which is how PanelSkins indexes them.
    std::array<juce::Image, 8> skins;
    for (size_t i = 0; i < skins.size(); ++i)
        skins[i] = loadEmbeddedImage (panelSkinFiles[(int) i]);
    panelSkins = std::make_unique<PanelSkins> (std::move (skins));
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

    // Category ids also start at 1, which presetCategory relies on when it casts an id to
    // PresetMenu::Category.
    categoryCombo.addItemList (PresetMenu::categoryNames, 1);
    categoryCombo.setSelectedId ((int) PresetMenu::Category::all, juce::dontSendNotification);
    categoryCombo.onChange = [this] { refreshPresetList(); };
    addAndMakeVisible (categoryCombo);

    favouriteButton.setButtonText (juce::String::fromUTF8 ("\xe2\x98\x85"));
    manageButton.setButtonText (juce::String::fromUTF8 ("Manage \xe2\x96\xbe"));
    favouriteButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff0c040));
    previousPresetButton.onClick = [this] { selectPreviousPreset(); };
    nextPresetButton.onClick = [this] { selectNextPreset(); };

    savePresetButton.setTooltip ("Save the current sound as a preset");
    editPresetButton.setTooltip ("Rename / move the selected preset");
    deletePresetButton.setTooltip ("Delete the selected preset");
    favouriteButton.setTooltip ("Favorite the selected preset (kept when generating)");
    manageButton.setTooltip ("Rename / move / delete presets, manage groups, clear sample & drum-kit presets");
    generateButton.setTooltip ("Generate synth presets (count, type, brightness, detune, effects)");

    // These buttons share the bar colour; the generator button gets its own just below.
    for (auto* button : { &previousPresetButton, &nextPresetButton, &savePresetButton, &editPresetButton,
                          &deletePresetButton, &favouriteButton, &manageButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (barButtonColour));
        addAndMakeVisible (*button);
    }
    generateButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a3a18));
    addAndMakeVisible (generateButton);
    buildPresetDialogs();
    tellUnfinishedFactoryInstall();
}

void AmbrelEditor::tellUnfinishedFactoryInstall()
{
    // Nothing is reported when the install left no problem.
    const auto problem = ambrelProcessor.presetManager.takeFactoryInstallProblem();
    if (problem.isEmpty())
        return;
    // Once the editor is on screen, so that the message opens over it.
    juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<AmbrelEditor> (this), problem] {
        if (editor != nullptr)
            editor->presetDialogs->tell ("Factory Presets", "The factory presets could not all be installed.\n\n" + problem
                                                                + "\n\nThe install is tried again at the next start.");
    });
}

juce::String AmbrelEditor::selectedPresetName() const
{
    // A sound that no preset holds (cleared, imported, deleted) offers no preset to delete or rename.
    auto& presets = ambrelProcessor.presetManager;
    // The name and its unsaved flag are read together, so the flag matches the name.
    const auto [current, unsaved] = presets.currentPresetName.getWhole();
    // A name whose preset file is gone counts as no selection, so rename and delete act only on an
    // existing file.
    return ! unsaved && presets.presetFileExists (current) ? current : juce::String();
}

void AmbrelEditor::updatePresetButtons()
{
    // Rename, delete and favourite need a selected preset; save works on any sound.
    const auto selected = selectedPresetName().isNotEmpty();
    for (auto* button : { &editPresetButton, &deletePresetButton, &favouriteButton })
        button->setEnabled (selected);
}

void AmbrelEditor::buildPresetDialogs()
{
    PresetDialogs::Hooks hooks;
    hooks.selectedName = [this] { return selectedPresetName(); };
    // A save, rename, delete or favourite is the next action: an AI outcome shown before is past.
    hooks.presetsChanged = [this] {
        refreshPresetList();
        aiStrip.clearOutcome();
    };
    hooks.zonesChanged = [this] {
        if (samplerPanel != nullptr)
            samplerPanel->refreshZoneList();
    };
    hooks.drumKitsChanged = [this] {
        if (drumPanel != nullptr)
            drumPanel->repaint();
    };
    hooks.generate = [this] (const GeneratorOptions& options) { runGenerator (options); };
    // The dialogs get the processor's reset flag, so loads they start reset the sound as the
    // editor's own loads do.
    presetDialogs = std::make_unique<PresetDialogs> (*this, ambrelProcessor.presetManager, ambrelProcessor.resetRequested,
                                                     std::move (hooks));

    savePresetButton.onClick = [this] { presetDialogs->showSavePresetDialog(); };
    editPresetButton.onClick = [this] { presetDialogs->showEditPresetDialog(); };
    deletePresetButton.onClick = [this] { presetDialogs->confirmDeletePreset(); };
    favouriteButton.onClick = [this] { presetDialogs->toggleFavourite(); };
    manageButton.onClick = [this] { presetDialogs->showManageMenu (manageButton); };
    generateButton.onClick = [this] { presetDialogs->showGeneratorDialog(); };
}

void AmbrelEditor::runGenerator (const GeneratorOptions& options)
{
    // Each run gets a new progress object; the one before it, if any, is released here.
    generatorProgress = std::make_unique<GeneratorProgress> (ambrelProcessor.presetManager, options);
    generatorProgress->onFinished = [this] {
        refreshPresetList();
        if (const auto problems = generatorProgress->describeProblems(); problems.isNotEmpty())
            presetDialogs->tell ("Generate Synth Presets", problems);
        // The run is still on the call stack: it is released once the message loop is back.
        juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<AmbrelEditor> (this)] {
            // Released only if the run held is still the one that ended; a newer run started in
            // between is kept.
            if (editor != nullptr && editor->generatorProgress != nullptr && editor->generatorProgress->hasEnded())
                editor->generatorProgress.reset();
        });
    };
    generatorProgress->start();
}

void AmbrelEditor::refreshPresetList()
{
    auto& presets = ambrelProcessor.presetManager;
    // Cleared and refilled without notifications, so rebuilding the list never triggers
    // loadSelectedPreset.
    presetCombo.clear (juce::dontSendNotification);
    presetNames = presets.getPresetNames();

    // The menu is built from the names, their infos, the current name and the chosen category. A
    // selectedId of 0 or less means the current preset is not among the items, and the box keeps
    // no selection.
    auto menu = PresetMenu::build (presetNames, presetInfoLookup(), presets.currentPresetName.get(), presetCategory());
    *presetCombo.getRootMenu() = std::move (menu.menu);
    if (menu.selectedId > 0)
        presetCombo.setSelectedId (menu.selectedId, juce::dontSendNotification);

    updatePresetInfoLabel();
    updatePresetButtons();
    showMappedNotes();
}

void AmbrelEditor::showCurrentPresetInBox()
{
    auto& presets = ambrelProcessor.presetManager;
    const auto current = presets.currentPresetName.get();
    // Item ids are list positions plus 1, as PresetMenu builds them.
    if (const auto index = presetNames.indexOf (current); index >= 0)
        presetCombo.setSelectedId (index + 1, juce::dontSendNotification);
    else
        // A preset written since the menu was built (a generator run's) is named until whoever wrote
        // it rebuilds the menu.
        presetCombo.setText (presets.presetFileExists (current) ? current : juce::String(), juce::dontSendNotification);
}

void AmbrelEditor::updatePresetInfoLabel()
{
    const auto [name, unsaved] = ambrelProcessor.presetManager.currentPresetName.getWhole();
    // The name stays after an AI reply or an import, but the sound is none of its preset's.
    if (unsaved)
    {
        // MODE holds the mode as a 0-based number, one less than the tab and combo id;
        // loadPromoPreset adds the 1 back.
        const auto playing = (int) ambrelProcessor.parameters.getRawParameterValue ("MODE")->load();
        presetInfoLabel.setColour (juce::Label::textColourId, juce::Colour (downloadOnlyInfoColour));
        presetInfoLabel.setText (PresetMenu::kindOfMode (playing) + juce::String::fromUTF8 (unsavedSoundInfo),
                                 juce::dontSendNotification);
        return;
    }

    const auto info = ambrelProcessor.presetManager.getPresetInfo (name);
    const auto group = PresetMenu::groupOf (name);
    // The kind is the sound's as it plays, which an import may have made other than its preset's.
    const auto playing = (int) ambrelProcessor.parameters.getRawParameterValue ("MODE")->load();
    auto text = PresetMenu::kindOfMode (playing) + juce::String::fromUTF8 ("  \xe2\x80\xa2  ")
                + (group.isEmpty() ? juce::String ("Misc") : group);

    // Download-only means protected and not distributable; the label then takes the warning
    // colour.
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
    // Ids outside 1..presetNames.size(), such as 0 when only a text shows, fall through to the
    // text check below.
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
        // The reset flag is raised before the load, so the processor sees both together.
        ambrelProcessor.resetRequested.exchange (true);
        presets.loadPreset (name);
    }

    // A preset that could not be loaded leaves the box on the one that plays.
    showCurrentPresetInBox();
    followSoundChanges();
    showMappedNotes();
}

PresetMenu::Category AmbrelEditor::presetCategory() const
{
    const auto id = categoryCombo.getSelectedId();
    // Any id outside the category list, including 0 for no selection, counts as all categories.
    return id >= 1 && id <= PresetMenu::categoryNames.size() ? (PresetMenu::Category) id : PresetMenu::Category::all;
}

PresetMenu::InfoLookup AmbrelEditor::presetInfoLookup()
{
    // The lookup holds a reference to the preset manager, which lives as long as the processor and
    // so outlasts the editor.
    return [&presets = ambrelProcessor.presetManager] (const juce::String& name) { return presets.getPresetInfo (name); };
}

void AmbrelEditor::stepPreset (int direction)
{
    auto& presets = ambrelProcessor.presetManager;
    ambrelProcessor.resetRequested.exchange (true);
    // With every category shown, the step runs over the presets of the current mode. Otherwise it
    // runs over the names the chosen category shows. An empty neighbour loads nothing.
    const auto list = presetCategory() == PresetMenu::Category::all
                          ? presets.getPresetNamesForCurrentMode()
                          : PresetMenu::shownNames (presets.getPresetNames(), presetInfoLookup(), presetCategory());
    if (const auto target = PresetNames::neighbour (list, presets.currentPresetName.get(), direction); target.isNotEmpty())
        presets.loadPreset (target);

    // The list is rebuilt even when nothing loaded, so the box and the label stay in step.
    refreshPresetList();
    followSoundChanges();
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

    // Cast to OverlayPanel so the three panels can share the onClose hook.
    for (OverlayPanel* overlay : { (OverlayPanel*) aboutPanel.get(), (OverlayPanel*) helpPanel.get(),
                                   (OverlayPanel*) soundsPanel.get() })
    {
        addChildComponent (*overlay);
        overlay->setBounds (getLocalBounds());
        // Closing only hides a panel; it is kept for the next time it opens.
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
    // The bounds are set again each time, so the overlay covers the whole window.
    overlay.setBounds (0, 0, getWidth(), getHeight());
    overlay.setVisible (true);
    overlay.toFront (true);
}

void AmbrelEditor::buildModeTabs()
{
    aboutButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffc89a3a));
    aboutButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff1a1208));
    aboutButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff1a1208));
    aboutButton.setTooltip (juce::String::fromUTF8 ("About Ambrel \xe2\x80\x94 features & contact"));
    helpButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff223a3a));
    helpButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff9fe6dd));
    helpButton.setTooltip ("Open the user guide / documentation");

    modeCombo.addItemList (modeItems, 1);
    addAndMakeVisible (modeCombo);
    // The mode combo is the MODE parameter's control; the tabs only set its id, and the host's
    // changes reach it through parameterFollowers.
    modeAttachment = std::make_unique<ChoiceComboAttachment> (ambrelProcessor.parameters, "MODE", modeCombo,
                                                             parameterFollowers);
    modeLabel.setText ("Mode", juce::dontSendNotification);
    modeLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (modeLabel);

    for (int i = 0; i < (int) modeTabs.size(); ++i)
    {
        auto& tab = modeTabs[(size_t) i];
        // Tab i selects mode id i + 1, matching the combo's ids.
        tab.onClick = [this, mode = i + 1] { selectMode (mode); };
        addAndMakeVisible (tab);
    }
    updateModeTabColours();
}

void AmbrelEditor::selectMode (int mode)
{
    // Synchronous: the attachment writes MODE, and a click shows its page at once.
    modeCombo.setSelectedId (mode, juce::sendNotificationSync);
    // The page changes in the same call, so the click never waits for the next timer tick.
    switchPage();
}

void AmbrelEditor::switchPage()
{
    // Every page switch ends here: the Sampler page shows its controls only through its layout, so
    // a page switch without the layout pass would leave it half empty.
    shownPage = modeCombo.getSelectedId();

    // A control that moves while it shows asks the window system, one round trip each, whether its
    // window is minimised; dozens move on a switch to or from the Sampler page. Hidden, the editor's
    // controls move without asking, and nothing is drawn before it shows again at the end of this
    // call. Hiding it would take the keyboard focus from a field being typed in, and hiding an editor
    // that is a window of its own would unmap the window, so then it stays.
    const bool layOutHidden = isVisible() && ! isOnDesktop() && ! hasKeyboardFocus (true);
    if (layOutHidden)
        setVisible (false);
    updateModeVisibility();
    updatePresetInfoLabel();
    // resized runs while hidden, so on the Sampler page layOutSamplerPage moves its controls
    // without asking the window system.
    resized();
    if (layOutHidden)
        setVisible (true);
    // The background depends on the mode, so the whole window repaints.
    repaint();
}

void AmbrelEditor::switchPageIfModeChanged()
{
    // A host may move the mode many times between two frames, on any thread: only the last one is
    // shown, once.
    if (modeCombo.getSelectedId() != shownPage)
        switchPage();
}

void AmbrelEditor::updateModeTabColours()
{
    for (int i = 0; i < (int) modeTabs.size(); ++i)
    {
        // The tab whose id equals the current mode gets the selected colours; the others get the
        // plain ones.
        const bool selected = currentMode() == i + 1;
        modeTabs[(size_t) i].setColour (juce::TextButton::buttonColourId,
                                        juce::Colour (selected ? selectedTabColour : tabColour));
        modeTabs[(size_t) i].setColour (juce::TextButton::textColourOffId,
                                        juce::Colour (selected ? selectedTabTextColour : tabTextColour));
    }
}

void AmbrelEditor::styleCaption (juce::Label& caption, const juce::String& captionText, float fontHeight,
                                 juce::uint32 colour)
{
    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (juce::Font (fontHeight));
    caption.setColour (juce::Label::textColourId, juce::Colour (colour));
    addAndMakeVisible (caption);
}

void AmbrelEditor::setupKnob (juce::Slider& slider, juce::Label& caption, const juce::String& captionText)
{
    makeKnob (slider);
    addAndMakeVisible (slider);
    styleCaption (caption, captionText, captionFontHeight, captionColour);
}

void AmbrelEditor::setupCombo (juce::ComboBox& combo, juce::Label& caption, const juce::String& captionText,
                               const juce::StringArray& items)
{
    combo.addItemList (items, 1);
    addAndMakeVisible (combo);
    styleCaption (caption, captionText, captionFontHeight, captionColour);
}

void AmbrelEditor::buildTableControls()
{
    // Each spec is routed by its style; toggles are whatever is neither a slider nor a combo.
    for (const auto& spec : ControlLayout::controls())
    {
        if (isSliderStyle (spec.style))
            buildSliderControl (spec);
        else if (isComboStyle (spec.style))
            buildComboControl (spec);
        else
            buildToggleControl (spec);
    }

    // Kept as pointers because the delay label and the division knob's visibility are updated
    // often. sliderFor and toggleFor only assert on a missing id.
    delayTimeControl = &sliderFor ("DELAY_TIME");
    delayDivisionControl = &sliderFor ("DELAY_DIVISION");
    delaySyncControl = &toggleFor ("DELAY_SYNC");
    // Runs on hover and press as well as on a toggle: it only looks at the toggle state and the mode.
    delaySyncControl->button.onStateChange = [this] { updateDelayTimeLabel(); };
    updateDelayTimeLabel();
    // The advanced controls start hidden; updateModeVisibility shows them on the Synth page.
    setAdvancedVisible (false);
}

void AmbrelEditor::buildSliderControl (const ControlSpec& spec)
{
    auto control = std::make_unique<SliderControl> (spec);
    auto& slider = control->slider;
    auto& caption = control->caption;

    // fader first becomes a knob here; finishFaders, at the end of the constructor, makes it
    // vertical with its own box size.
    switch (spec.style)
    {
        case ControlStyle::knob:
        case ControlStyle::fader:
            setupKnob (slider, caption, spec.caption);
            break;
        case ControlStyle::bigKnob:
            setupKnob (slider, caption, spec.caption);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            break;
        case ControlStyle::macroFader:
            slider.setSliderStyle (juce::Slider::LinearVertical);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            addAndMakeVisible (slider);
            styleCaption (caption, spec.caption, smallCaptionFontHeight, captionColour);
            break;
        case ControlStyle::drawbar:
            slider.setSliderStyle (juce::Slider::LinearVertical);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider.setColour (juce::Slider::backgroundColourId, juce::Colour (drawbarBackground));
            slider.setColour (juce::Slider::trackColourId, juce::Colour (spec.colour));
            slider.setColour (juce::Slider::thumbColourId, juce::Colour (spec.colour).brighter (0.25f));
            // Drawbars and their captions are added hidden; only the visibility passes for their
            // group show them.
            addChildComponent (slider);
            styleCaption (caption, spec.caption, smallCaptionFontHeight, drawbarCaptionColour);
            caption.setVisible (false);
            break;
        case ControlStyle::stripSlider:
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, spec.textBoxWidth, 16);
            slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (textBoxTextColour));
            addAndMakeVisible (slider);
            break;
        case ControlStyle::combo:
        case ControlStyle::stripCombo:
        case ControlStyle::toggle:
            // buildTableControls sends these styles to the combo and toggle builders, so this case
            // is only reached if a spec is routed wrongly.
            jassertfalse;
            break;
    }

    slider.setTooltip (spec.tooltip);
    // A spec whose parameter id is not found still gets a visible control, just without an
    // attachment.
    if (auto* parameter = ambrelProcessor.parameters.getParameter (spec.parameterId))
        control->attachment = std::make_unique<FollowedSliderAttachment> (*parameter, slider, parameterFollowers);
    sliderControls.push_back (std::move (control));
}

void AmbrelEditor::buildComboControl (const ControlSpec& spec)
{
    auto control = std::make_unique<ComboControl> (spec);
    if (spec.style == ControlStyle::combo)
    {
        setupCombo (control->combo, control->caption, spec.caption, spec.items);
    }
    else
    {
        control->combo.addItemList (spec.items, 1);
        addAndMakeVisible (control->combo);
    }
    control->combo.setTooltip (spec.tooltip);
    control->attachment = std::make_unique<ChoiceComboAttachment> (ambrelProcessor.parameters, spec.parameterId,
                                                                   control->combo, parameterFollowers);
    comboControls.push_back (std::move (control));
}

void AmbrelEditor::buildToggleControl (const ControlSpec& spec)
{
    auto control = std::make_unique<ToggleControl> (spec);
    auto& button = control->button;
    // A colour of 0 in the spec means the default toggle colours.
    button.setColour (juce::ToggleButton::textColourId, juce::Colour (spec.colour != 0 ? spec.colour
                                                                                        : toggleTextColour));
    button.setColour (juce::ToggleButton::tickColourId, juce::Colour (spec.tickColour != 0 ? spec.tickColour
                                                                                           : toggleTickColour));
    button.setTooltip (spec.tooltip);
    addAndMakeVisible (button);
    styleCaption (control->caption, spec.caption, captionFontHeight, captionColour);
    // Toggle captions stay hidden: layOutTableControls gives them empty bounds, and their text is
    // on the button.
    control->caption.setVisible (false);
    if (auto* parameter = ambrelProcessor.parameters.getParameter (spec.parameterId))
        control->attachment = std::make_unique<FollowedToggleAttachment> (*parameter, button, parameterFollowers);
    toggleControls.push_back (std::move (control));
}

void AmbrelEditor::buildPerformanceExtras()
{
    tremoloRateLabel.setText ("RATE", juce::dontSendNotification);
    tremoloRateLabel.setJustificationType (juce::Justification::centredRight);
    tremoloRateLabel.setFont (juce::Font (captionFontHeight));
    tremoloRateLabel.setColour (juce::Label::textColourId, juce::Colour (captionColour));
    addAndMakeVisible (tremoloRateLabel);

    matchSampleButton.setColour (juce::TextButton::buttonColourId, juce::Colour (tabColour));
    matchSampleButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd4a555));
    matchSampleButton.setTooltip ("Analyze an audio file (harmonics + envelope) and build a synth preset that "
                                  "approximates it");
    matchSampleButton.onClick = [this] { matchSample(); };
    addAndMakeVisible (matchSampleButton);
}

void AmbrelEditor::matchSample()
{
    FileChooserLauncher::launch (fileChooser, "Select an audio file to match...", SampleFileExtensions::chooserPatterns(),
                                 FileChooserLauncher::openFile, [this] (const juce::File& file) {
                                     // A chooser closed without a file, or a path that is no
                                     // longer a file, changes nothing.
                                     if (! file.existsAsFile())
                                         return;
                                     auto saved = juce::Result::ok();
                                     const auto name = ambrelProcessor.matchSoundToFile (file.getFullPathName(), &saved);
                                     // An empty name means matchSoundToFile could not read the
                                     // file; the reason is shown in the AI strip's line.
                                     if (name.isEmpty())
                                     {
                                         aiStrip.showFailure (unreadableAudioMessage (file));
                                         return;
                                     }
                                     // A failed save is shown, but the sound is already matched
                                     // and its name is current.
                                     if (saved.failed())
                                         aiStrip.showFailure ("Could not save " + name + ": " + saved.getErrorMessage());
                                     else
                                         aiStrip.clearOutcome();
                                     // The matched patch is now the current preset, in Synth mode.
                                     refreshPresetList();
                                     switchPage();
                                 });
}

void AmbrelEditor::buildSamplerControls()
{
    const auto& sliderSpecs = SamplerPageLayout::sampleSliders();
    // sampleSliders, their captions, their attachments and SamplerPageLayout::sampleSliders are
    // all indexed alike.
    for (size_t i = 0; i < sampleSliders.size(); ++i)
    {
        auto& slider = sampleSliders[i];
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 44, 16);
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (sampleSliderTextColour));
        slider.setColour (juce::Slider::trackColourId, juce::Colour (sampleSliderTrackColour));
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (sampleSliderThumbColour));
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (sampleSliderBackground));
        addAndMakeVisible (slider);
        if (auto* parameter = ambrelProcessor.parameters.getParameter (sliderSpecs[i].parameterId))
            sampleSliderAttachments[i] = std::make_unique<FollowedSliderAttachment> (*parameter, slider, parameterFollowers);

        auto& caption = sampleSliderCaptions[i];
        styleCaption (caption, sliderSpecs[i].caption, captionFontHeight, captionColour);
        caption.setJustificationType (juce::Justification::centredLeft);
    }

    const auto& toggleSpecs = SamplerPageLayout::sampleToggles();
    // Paired with the toggle specs by index: reverse first, then one-shot.
    const std::array<std::pair<juce::ToggleButton*, ToggleAttachment*>, 2> toggles {
        { { &sampleReverseToggle, &sampleReverseAttachment }, { &sampleOneShotToggle, &sampleOneShotAttachment } } };
    for (size_t i = 0; i < toggles.size(); ++i)
    {
        auto& [toggle, attachment] = toggles[i];
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colour (toggleTextColour));
        toggle->setColour (juce::ToggleButton::tickColourId, juce::Colour (toggleTickColour));
        addAndMakeVisible (*toggle);
        if (auto* parameter = ambrelProcessor.parameters.getParameter (toggleSpecs[i].parameterId))
            *attachment = std::make_unique<FollowedToggleAttachment> (*parameter, *toggle, parameterFollowers);
    }
}

void AmbrelEditor::buildModMatrixPanel()
{
    modMatrixPanel = std::make_unique<ModMatrixPanel> (ambrelProcessor.parameters, parameterFollowers);
    modMatrixPanel->setBounds (12, 548, 272, 152);
    addChildComponent (*modMatrixPanel);
    // The matrix starts hidden; updateModeVisibility shows it on the Synth page.
    setModMatrixVisible (false);
}

void AmbrelEditor::buildWidgets()
{
    gateStepGrid = std::make_unique<GateStepGrid> (ambrelProcessor.parameters);
    gateStepGrid->setBounds (780, 350, 188, 58);
    gateStepGrid->setTooltip ("Each step retriggers at its row volume (top full / mid / low), synced to BPM");
    addAndMakeVisible (*gateStepGrid);
    // The grid paints its steps from their parameters: it repaints when one of them changes.
    for (int step = 1; step <= ParameterLayoutFamilies::numGateSteps; ++step)
        for (const auto& id : { ParameterLayoutFamilies::gateStepId (step), ParameterLayoutFamilies::gateRetrigId (step) })
            if (auto* parameter = ambrelProcessor.parameters.getParameter (id))
                gateStepFollowers.push_back (std::make_unique<FollowedParameter> (*parameter, parameterFollowers,
                                                                                  [this] (float) { gateStepGrid->repaint(); }));
    addAndMakeVisible (vuMeter);
}

void AmbrelEditor::buildModWheel()
{
    modWheelCaption.setText ("MOD", juce::dontSendNotification);
    modWheelCaption.setJustificationType (juce::Justification::centred);
    modWheelCaption.setFont (juce::Font (10.0f));
    modWheelCaption.setColour (juce::Label::textColourId, juce::Colour (0xff8a7350));
    addAndMakeVisible (modWheelCaption);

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
        // The 0..1 wheel becomes a 0..127 controller value: 0.5 gives roundToInt(63.5) = 64. The
        // processor picks up the pending value.
        const int controllerValue = juce::jlimit (0, 127, juce::roundToInt (modWheel.getValue() * 127.0));
        ambrelProcessor.pendingModWheel.exchange (controllerValue);
    };
    addAndMakeVisible (modWheel);
}

void AmbrelEditor::buildAIStrip()
{
    // A generated preset may have changed MODE: the page is rebuilt and laid out as a tab click does.
    aiStrip.onPresetGenerated = [this] { switchPage(); };
}

void AmbrelEditor::finishFaders()
{
    // Vertical with the fader box size; restyleEqKnobs and restoreSynthStyles bring faders back to
    // these values later.
    for (auto& control : sliderControls)
        if (control->spec.style == ControlStyle::fader)
        {
            control->slider.setSliderStyle (juce::Slider::LinearVertical);
            control->slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, faderBoxWidth, faderBoxHeight);
        }
}

SliderControl& AmbrelEditor::sliderFor (const juce::String& parameterId)
{
    for (auto& control : sliderControls)
        if (control->spec.parameterId == parameterId)
            return *control;
    // Searches by parameter id; a missing id asserts in debug builds and returns the first
    // control.
    jassertfalse;
    return *sliderControls.front();
}

ComboControl& AmbrelEditor::comboFor (const juce::String& parameterId)
{
    for (auto& control : comboControls)
        if (control->spec.parameterId == parameterId)
            return *control;
    jassertfalse;
    return *comboControls.front();
}

ToggleControl& AmbrelEditor::toggleFor (const juce::String& parameterId)
{
    for (auto& control : toggleControls)
        if (control->spec.parameterId == parameterId)
            return *control;
    jassertfalse;
    return *toggleControls.front();
}

void AmbrelEditor::updateModeVisibility()
{
    const int mode = currentMode();
    const bool synth = mode == synthMode;
    const bool sampler = mode == samplerMode;
    const bool drum = mode == drumMode;

    updateModeTabColours();
    for (auto& slider : sampleSliders)
        slider.setVisible (sampler);
    for (auto& caption : sampleSliderCaptions)
        caption.setVisible (sampler);
    sampleReverseToggle.setVisible (sampler);
    sampleOneShotToggle.setVisible (sampler);
    restyleEqKnobs (sampler);
    // Leaving the Sampler page takes its zone summary away; an outcome in the line stays.
    if (! sampler)
        aiStrip.clearSummary();

    setAdvancedVisible (synth);
    setModMatrixVisible (synth);

    // Only controls of the Synth page group follow the page here; controls in other groups keep
    // their state.
    for (auto& control : sliderControls)
        if (control->spec.group == ControlGroup::synthPage)
        {
            control->slider.setVisible (synth);
            control->caption.setVisible (synth);
        }
    for (auto& control : comboControls)
        if (control->spec.group == ControlGroup::synthPage)
        {
            control->combo.setVisible (synth);
            control->caption.setVisible (synth);
        }
    for (auto& control : toggleControls)
        if (control->spec.group == ControlGroup::synthPage)
        {
            control->button.setVisible (synth);
            control->caption.setVisible (false);
        }
    vuMeter.setVisible (synth);
    matchSampleButton.setVisible (synth);
    tremoloRateLabel.setVisible (synth);

    if (waveformView != nullptr)
        waveformView->setVisible (sampler);
    if (gateStepGrid != nullptr)
        gateStepGrid->setVisible (synth);

    // The division knob is hidden first; updateDelayTimeLabel shows it again on the Synth page,
    // and layOutSamplerPage does so on the Sampler page, when sync is on.
    delayDivisionControl->slider.setVisible (false);
    if (synth)
        updateDelayTimeLabel();

    if (samplerPanel != nullptr)
    {
        samplerPanel->setVisible (sampler);
        if (sampler)
        {
            // Brought to the front so the panel draws above the table controls it shares the area
            // with.
            samplerPanel->toFront (false);
            samplerPanel->refreshZoneList();
        }
    }
    if (drumPanel != nullptr)
    {
        drumPanel->setVisible (drum);
        if (drum)
        {
            drumPanel->toFront (false);
            drumPanel->repaint();
        }
    }

    // No page's panel may cover what every page plays with.
    if (! synth)
        for (juce::Component* component : { (juce::Component*) &keyboard, (juce::Component*) &modWheel,
                                            (juce::Component*) &aiStrip.promptEditor,
                                            (juce::Component*) &aiStrip.aiGenerateButton,
                                            (juce::Component*) &aiStrip.changeKeyButton })
            component->toFront (false);

    repaint();
}

void AmbrelEditor::restyleEqKnobs (bool asFaders)
{
    // On the Sampler page the two EQ knobs become vertical faders with a 40-pixel box; elsewhere
    // they return to the knob look.
    for (const auto* id : { "EQ_LOW", "EQ_HIGH" })
        restyleSlider (sliderFor (id).slider,
                       asFaders ? juce::Slider::LinearVertical : juce::Slider::RotaryHorizontalVerticalDrag,
                       asFaders ? 40 : knobBoxWidth, asFaders ? 12 : knobBoxHeight);
}

void AmbrelEditor::setAdvancedVisible (bool shouldBeVisible)
{
    advancedVisible = shouldBeVisible;
    for (auto& control : sliderControls)
        if (control->spec.group == ControlGroup::advanced)
        {
            control->slider.setVisible (shouldBeVisible);
            control->caption.setVisible (shouldBeVisible);
        }
    for (auto& control : comboControls)
        if (control->spec.group == ControlGroup::advanced)
        {
            control->combo.setVisible (shouldBeVisible);
            control->caption.setVisible (shouldBeVisible);
        }
}

void AmbrelEditor::setModMatrixVisible (bool shouldBeVisible)
{
    modMatrixVisible = shouldBeVisible;
    if (modMatrixPanel != nullptr)
        modMatrixPanel->setVisible (shouldBeVisible);
}

void AmbrelEditor::updateDelayTimeLabel()
{
    // The caption says BEATS while synced, otherwise TIME.
    const bool sync = delaySyncControl->button.getToggleState();
    delayTimeControl->caption.setText (sync ? "BEATS" : "TIME", juce::dontSendNotification);

    // The Synth and Sampler pages show the time knob or, while synced, the beats knob in its place.
    if (currentMode() != synthMode && currentMode() != samplerMode)
    {
        delayDivisionControl->slider.setVisible (false);
        return;
    }
    delayTimeControl->slider.setVisible (! sync);
    delayDivisionControl->slider.setVisible (sync);
}

float AmbrelEditor::smoothMeterLevel (float shownLevel, float outputLevel)
{
    // The level moves a fraction of the way toward the target each tick: meterRise when rising,
    // meterFall when falling. Shown 0.2 and target 0.6 move to 0.2 + meterRise × 0.4. A negative
    // output counts as 0, and anything above meterClamp as meterClamp.
    const float target = outputLevel < 0.0f ? 0.0f : juce::jmin (outputLevel, meterClamp);
    const float rate = target > shownLevel ? meterRise : meterFall;
    return shownLevel + rate * (target - shownLevel);
}

void AmbrelEditor::timerCallback()
{
    // Parameter values are shown first, so a MODE change from the host reaches the combo before
    // switchPageIfModeChanged compares it.
    parameterFollowers.showChangedValues();
    switchPageIfModeChanged();

    // Below a thousandth of the scale the needle does not move a pixel: settle there, so an idle
    // editor stops repainting the meter.
    static constexpr float settledLevel = 1.0e-3f;
    auto level = smoothMeterLevel (vuMeter.level, ambrelProcessor.outputLevel.load());
    if (level < settledLevel)
        level = 0.0f;
    // The meter repaints only when its level changed.
    if (level != vuMeter.level)
    {
        vuMeter.level = level;
        vuMeter.repaint();
    }

    if (gateStepGrid != nullptr)
    {
        const int step = ambrelProcessor.playingGateStep.load();
        // The grid repaints only when the playing step moves.
        if (step != gateStepGrid->currentStep)
        {
            gateStepGrid->currentStep = step;
            gateStepGrid->repaint();
        }
    }

    followSoundChanges();
    // The tint also follows the engine the audio thread plays, which may change after the zones did.
    if (ambrelProcessor.getMappedNotes() != keyboard.mappedNotes)
        showMappedNotes();

    // Outside the Sampler page the zone summary is not built.
    if (currentMode() == samplerMode)
        showZoneSummary();
}

void AmbrelEditor::showZoneSummary()
{
    juce::String summary;
    const auto sampleRate = ambrelProcessor.getSampleRate();
    // While the host restores zones on its own thread, the line keeps its text until the next tick.
    if (ambrelProcessor.readZonesWithoutWaiting ([&summary, sampleRate] (const std::vector<SampleZone>& zones) {
            summary = SamplerStatusLine::describe (zones, sampleRate);
        }))
        aiStrip.showSummary (summary, juce::Time::getMillisecondCounter());
}

void AmbrelEditor::followSoundChanges()
{
    auto& current = ambrelProcessor.presetManager.currentPresetName;
    // Compares the loader generation, the current name with its unsaved flag, and the
    // load-and-save count against what was last shown. changes.zones covers the zones; any()
    // covers every part.
    const auto changes = shownSound.follow ({ ambrelProcessor.getLoaderGeneration(), current.getWhole(), current.getLoadsAndSaves() });
    // The zone list and the pads show the zones; texts that told of the sound before go with it.
    if (changes.zones)
    {
        if (samplerPanel != nullptr)
        {
            samplerPanel->refreshZoneList();
            samplerPanel->clearOutlivedMessage();
        }
        if (drumPanel != nullptr)
        {
            drumPanel->clearOutlivedStatus();
            drumPanel->repaint();
        }
        aiStrip.clearOutlivedOutcome();
    }
    if (changes.any())
    {
        showCurrentPresetInBox();
        updatePresetInfoLabel();
        updatePresetButtons();
    }
}

void AmbrelEditor::startPromoShotsIfAsked()
{
    // Runs only when AMBREL_SHOTS names a folder; otherwise the editor works as usual.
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
    promoShotFolder = folder;

    const auto names = ambrelProcessor.presetManager.getPresetNames();
    // Returns the first name, in list order, whose lowercased form contains any keyword. With
    // names "Big Bass" and "Soft Pad" and keywords "pad" and "warm", the result is "Soft Pad". No
    // match gives an empty name.
    const auto pick = [names] (const juce::StringArray& keywords) { return pickPresetByKeywords (names, keywords); };
    // The name is picked when the steps are built; each step's lambda holds it for later.
    const auto synthPreset = [this, pick] (const juce::StringArray& keywords) {
        return [this, preset = pick (keywords)] {
            selectMode (synthMode);
            loadPromoPreset (preset);
        };
    };

    // Each step pairs an output file name with the setup that arranges the window for it.
    promoShotSteps = {
        { "01_synth_lead.png", synthPreset ({ "lead", "pluck", "saw", "super" }) },
        { "02_synth_pad.png", synthPreset ({ "pad", "warm", "atmos", "dream" }) },
        { "03_synth_bass.png", synthPreset ({ "bass", "sub", "808" }) },
        { "04_synth_keys.png", synthPreset ({ "rhodes", "ep ", "electric piano", "key" }) },
        { "05_synth_organ.png", synthPreset ({ "organ", "gospel", "leslie", "drawbar" }) },
        { "06_advanced_panel.png", [this] {
             selectMode (synthMode);
             setAdvancedVisible (true);
         } },
        { "07_mod_constellation.png", [this] {
             selectMode (synthMode);
             setModMatrixVisible (true);
         } },
        { "08_sampler_mode.png", [this, preset = pick ({ "pianos -", "guitars -", "grand", "upright", "strings -" })] {
             if (preset.isNotEmpty())
                 loadPromoPreset (preset);
             else
                 selectMode (samplerMode);
         } },
        { "09_drum_pads.png", [this, preset = pick ({ "expansion - kit", "rock kit", "kit 0" })] {
             loadPromoPreset (preset);
             // Drum mode is forced only if the loaded preset did not already set it.
             if ((int) ambrelProcessor.parameters.getRawParameterValue ("MODE")->load() != (int) EngineMode::Drum)
                 selectMode (drumMode);
         } },
        { "10_help_guide.png", [this] {
             selectMode (synthMode);
             showOverlayForShot (helpPanel.get());
         } },
        { "11_get_sounds.png", [this] { showOverlayForShot (soundsPanel.get()); } },
        { "12_about.png", [this] { showOverlayForShot (aboutPanel.get()); } },
    };
    runPromoShotStep (0);
}

juce::String AmbrelEditor::pickPresetByKeywords (const juce::StringArray& names, const juce::StringArray& keywords)
{
    for (const auto& name : names)
    {
        const auto lower = name.toLowerCase();
        for (const auto& keyword : keywords)
            if (lower.contains (keyword))
                return name;
    }
    return {};
}

void AmbrelEditor::runPromoShotStep (size_t index)
{
    // Past the last step the run ends: a standalone program quits, a plugin stays open.
    if (index >= promoShotSteps.size())
    {
        // Only the standalone program has an application object; a host is never asked to quit.
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
        return;
    }

    // Each step starts from closed overlays, applies its setup, lays out and repaints, then waits
    // promoShotSettleMs before the snapshot.
    hideOverlays();
    promoShotSteps[index].setup();
    resized();
    repaint();

    // The editor may close while the run waits; the safe pointer then ends the run.
    juce::Timer::callAfterDelay (promoShotSettleMs, [editor = juce::Component::SafePointer<AmbrelEditor> (this), index] {
        if (editor != nullptr)
            editor->savePromoShot (index);
    });
}

void AmbrelEditor::savePromoShot (size_t index)
{
    const auto image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    const auto file = promoShotFolder.getChildFile (promoShotSteps[index].fileName);
    // A FileOutputStream writes after any existing content, so the old file is deleted first to
    // make the PNG replace it.
    file.deleteFile();
    {
        // The stream is closed at the end of this block, so the file is complete before it is
        // logged.
        juce::FileOutputStream stream (file, 16384);
        if (stream.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, stream);
    }
    juce::Logger::writeToLog ("Saved promo shot: " + file.getFullPathName());

    // The next step starts after promoShotGapMs, again through the safe pointer.
    juce::Timer::callAfterDelay (promoShotGapMs, [editor = juce::Component::SafePointer<AmbrelEditor> (this), index] {
        if (editor != nullptr)
            editor->runPromoShotStep (index + 1);
    });
}

void AmbrelEditor::hideOverlays()
{
    for (juce::Component* overlay : { (juce::Component*) helpPanel.get(), (juce::Component*) aboutPanel.get(),
                                      (juce::Component*) soundsPanel.get() })
        if (overlay != nullptr)
            overlay->setVisible (false);
}

void AmbrelEditor::showOverlayForShot (juce::Component* overlay)
{
    if (overlay != nullptr)
        showOverlay (*overlay);
}

void AmbrelEditor::loadPromoPreset (const juce::String& name)
{
    if (name.isEmpty())
        return;

    ambrelProcessor.resetRequested.exchange (true);
    ambrelProcessor.presetManager.loadPreset (name);
    // The preset sets MODE, and the page follows it: the 0-based mode plus 1 is the tab id.
    selectMode ((int) ambrelProcessor.parameters.getRawParameterValue ("MODE")->load() + 1);
    refreshPresetList();
}

void AmbrelEditor::paint (juce::Graphics& g)
{
    // The backdrop is drawn per mode; paintBackdrop is the callback that draws it.
    backdrop.draw (g, currentMode(), getLocalBounds(), [this] (juce::Graphics& pageGraphics) { paintBackdrop (pageGraphics); });
}

void AmbrelEditor::paintBackdrop (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff1a1410), 0.0f, juce::Colour (0xff120e0a),
                                                       (float) getHeight()));
    g.fillAll();
    // The image was scaled to the window in loadImages, so it is drawn at 0, 0 without scaling.
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);

    SectionPainter::drawVersion (g, getWidth());
    SectionPainter::drawMacroCaptions (g, currentMode());
    SectionPainter::drawConstellation (g);
    SectionPainter::drawPanels (g, currentMode(), [this] (const SectionPainter::SectionPanel& panel) {
        // Each panel's skin is requested at that panel's exact size.
        return panelSkins->scaledTo (panel.skin, panel.bounds.getWidth(), panel.bounds.getHeight());
    });
}

void AmbrelEditor::resized()
{
    categoryCombo.setBounds (16, 15, 140, 28);
    presetCombo.setBounds (165, 15, 185, 28);
    previousPresetButton.setBounds (360, 15, 24, 28);
    nextPresetButton.setBounds (390, 15, 24, 28);
    savePresetButton.setBounds (430, 15, 38, 28);
    editPresetButton.setBounds (470, 15, 38, 28);
    deletePresetButton.setBounds (510, 15, 38, 28);
    favouriteButton.setBounds (552, 15, 32, 28);
    manageButton.setBounds (680, 15, 64, 28);
    generateButton.setBounds (748, 15, 68, 28);
    aboutButton.setBounds (820, 15, 46, 28);
    helpButton.setBounds (870, 15, 42, 28);
    modeTabs[0].setBounds (978, 13, 58, 32);
    modeTabs[1].setBounds (1040, 13, 68, 32);
    modeTabs[2].setBounds (1112, 13, 52, 32);
    // The tabs stand for the Mode combo, which keeps no place on screen.
    modeCombo.setBounds ({});
    modeLabel.setBounds ({});
    presetInfoLabel.setBounds (18, 58, 320, 22);

    // Overlays always cover the whole window.
    for (juce::Component* overlay : { (juce::Component*) aboutPanel.get(), (juce::Component*) helpPanel.get(),
                                      (juce::Component*) soundsPanel.get() })
        if (overlay != nullptr)
            overlay->setBounds (getLocalBounds());

    layOutTableControls();
    if (gateStepGrid != nullptr)
        gateStepGrid->setBounds (gateGridBounds);
    vuMeter.setBounds (meterBounds);
    // The tremolo rate label gets no place in this layout.
    tremoloRateLabel.setBounds ({});
    matchSampleButton.setBounds (matchSampleBounds);
    layOutLowerStrip();

    if (samplerPanel != nullptr)
        samplerPanel->setBounds (SamplerPageLayout::samplerPanelElsewhere);
    // The drum panel is the one page that follows the editor's width.
    if (drumPanel != nullptr)
        drumPanel->setBounds (20, 145, getWidth() - 40, 450);

    // The Sampler page restyles and moves some Synth controls; every other page gets their Synth
    // looks back.
    if (currentMode() == samplerMode)
        layOutSamplerPage();
    else
        restoreSynthStyles();
}

juce::Component* AmbrelEditor::movedControl (const SamplerPlacement& placement, juce::Label*& caption)
{
    // Sliders and toggles report their caption; combos report none.
    caption = nullptr;
    for (auto& control : sliderControls)
        if (control->spec.parameterId == placement.parameterId)
        {
            caption = &control->caption;
            return &control->slider;
        }
    for (auto& control : comboControls)
        if (control->spec.parameterId == placement.parameterId)
            return &control->combo;
    for (auto& control : toggleControls)
        if (control->spec.parameterId == placement.parameterId)
        {
            caption = &control->caption;
            return &control->button;
        }
    return nullptr;
}

void AmbrelEditor::layOutSamplerPage()
{
    if (samplerPanel != nullptr)
    {
        samplerPanel->setBounds (SamplerPageLayout::samplerPanel);
        samplerPanel->setVisible (true);
        samplerPanel->toFront (false);
    }
    if (waveformView != nullptr)
        waveformView->setBounds (SamplerPageLayout::waveformView);

    const auto& sliderSpecs = SamplerPageLayout::sampleSliders();
    for (size_t i = 0; i < sampleSliders.size(); ++i)
    {
        sampleSliderCaptions[i].setBounds (sliderSpecs[i].captionBounds);
        sampleSliders[i].setBounds (sliderSpecs[i].bounds);
    }
    sampleReverseToggle.setBounds (SamplerPageLayout::sampleToggles()[0].bounds);
    sampleOneShotToggle.setBounds (SamplerPageLayout::sampleToggles()[1].bounds);

    for (const auto& placement : SamplerPageLayout::movedControls())
    {
        juce::Label* caption = nullptr;
        auto* control = movedControl (placement, caption);
        if (control == nullptr)
            continue;

        // Only sliders are restyled; asPlaced keeps a slider's current look and only moves it.
        if (auto* slider = dynamic_cast<juce::Slider*> (control))
        {
            switch (placement.style)
            {
                case SamplerControlStyle::fader26:
                    restyleSlider (*slider, juce::Slider::LinearVertical, 26, 12);
                    break;
                case SamplerControlStyle::knob44:
                    restyleSlider (*slider, juce::Slider::RotaryHorizontalVerticalDrag, 44, 12);
                    break;
                case SamplerControlStyle::knob48:
                    restyleSlider (*slider, juce::Slider::RotaryHorizontalVerticalDrag, 48, 12);
                    break;
                case SamplerControlStyle::asPlaced:
                    break;
            }
        }
        control->setBounds (placement.bounds);
        control->setVisible (true);
        // A caption moves and shows only when its placement gives caption bounds; otherwise it
        // keeps its table place.
        if (caption != nullptr && ! placement.captionBounds.isEmpty())
        {
            caption->setBounds (placement.captionBounds);
            caption->setVisible (true);
        }
    }

    // Decides which of the time and beats knobs shows on this page.
    updateDelayTimeLabel();
    vuMeter.setBounds (SamplerPageLayout::vuMeter);
    vuMeter.setVisible (true);
    // On the Sampler page the AI status line moves; the prompt and the button keep their places.
    aiStrip.statusLabel.setBounds (SamplerPageLayout::aiStatusLine);
}

void AmbrelEditor::restoreSynthStyles()
{
    for (const auto& placement : SamplerPageLayout::movedControls())
    {
        // asPlaced controls were never restyled on the Sampler page, so nothing needs to be undone
        // for them.
        if (placement.style == SamplerControlStyle::asPlaced)
            continue;
        for (auto& control : sliderControls)
            if (control->spec.parameterId == placement.parameterId)
            {
                // Each control returns to the look its spec gives it on the Synth page: fader or
                // knob.
                if (control->spec.style == ControlStyle::fader)
                    restyleSlider (control->slider, juce::Slider::LinearVertical, faderBoxWidth, faderBoxHeight);
                else
                    restyleSlider (control->slider, juce::Slider::RotaryHorizontalVerticalDrag, knobBoxWidth,
                                   knobBoxHeight);
            }
    }
}

void AmbrelEditor::layOutTableControls()
{
    for (auto& control : sliderControls)
    {
        control->caption.setBounds (control->spec.captionBounds);
        control->slider.setBounds (control->spec.bounds);
    }
    for (auto& control : comboControls)
    {
        control->caption.setBounds (control->spec.captionBounds);
        control->combo.setBounds (control->spec.bounds);
    }
    for (auto& control : toggleControls)
    {
        // Toggle captions get empty bounds, matching their hidden state.
        control->caption.setBounds ({});
        control->button.setBounds (control->spec.bounds);
    }
}

void AmbrelEditor::layOutLowerStrip()
{
    if (modMatrixPanel != nullptr)
        modMatrixPanel->setBounds (modMatrixBounds);

    // The AI strip (prompt, "AI Generate" and the status line below them) takes the area
    // 960, 800, 300, 90 right of the keyboard.

    const int visibleKeys = juce::jmax (fewestVisibleKeys, keyboardArea / preferredKeyWidth);
    const float keyWidth = (float) keyboardArea / (float) visibleKeys;
    // Set only when the width differs, so a layout pass that repeats itself does not reset the
    // keyboard.
    if (! juce::approximatelyEqual (keyboard.getKeyWidth(), keyWidth))
        keyboard.setKeyWidth (keyWidth);
    keyboard.setBounds (68, 808, keyboardArea, 82);
    modWheelCaption.setBounds (16, 798, 44, 10);
    modWheel.setBounds (20, 810, 36, 78);
    aiStrip.layOut();
}
