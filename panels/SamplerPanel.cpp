/*
 * Lists the processor's sample zones and edits the selected zone's root note, key range and
 * velocity range with inc/dec sliders. It also draws the velocity layers mapped to the last played
 * note and starts folder, library and SFZ imports. Slider edits go into a pending copy of the
 * zone, which shownZone reports in place of the processor's copy. processor.updateZone receives
 * that copy when a drag ends, when the timer finds no drag active, or before the selection moves.
 * handleNoteOn only stores a note in an atomic, and the timer shows it on the message thread.
 * refreshZoneList must follow any outside change to the zones, because it drops the pending copy
 * and clears a selection that ran past the list.
 */
#include "panels/SamplerPanel.h"
#include "content/SampleFolderImport.h"
#include "content/SampleLibraryImport.h"
#include "content/SfzInstrumentLoad.h"
#include "editor/FileChooserLauncher.h"
#include "editor/MidiNoteName.h"
#include "editor/UnreadableAudioMessage.h"
#include "engine/processor/AmbrelProcessor.h"
#include "engine/sampler/SampleFileExtensions.h"
#include "panels/ConfirmationBox.h"

namespace
{
    constexpr juce::uint32 accent = 0xff44aaaa;
    constexpr juce::uint32 dim = 0xff998866;
    constexpr juce::uint32 text = 0xffd0b880;
    constexpr juce::uint32 fieldBackground = 0xff15100c;
    constexpr juce::uint32 fieldOutline = 0xff3a2a1a;
    constexpr juce::uint32 buttonColour = 0xff2a2018;

    constexpr int velocityViewWidth = 84;
    constexpr int editRowsRightMargin = 92;

    const juce::String noSampleText ("(no sample selected)");

    // Builds a list row: the zone name, then its key or key range in note names, then its velocity
    // range. A one-key zone shows only its single note.
    juce::String keyRangeText (const SampleZone& zone)
    {
        auto keys = midiNoteName (zone.loKey);
        if (zone.hiKey != zone.loKey)
            keys << "-" << midiNoteName (zone.hiKey);
        return zone.name + "   [" + keys + "]  v" + juce::String (zone.loVel) + "-" + juce::String (zone.hiVel);
    }
}

// messageStamp reads the processor's loader generation; showMessage takes a stamp and
// clearOutlivedMessage clears the text once the stamp reports it outlived. importActivity is given
// the processor's content imports and the three import buttons.
SamplerPanel::SamplerPanel (AmbrelProcessor& processorToUse)
    : processor (processorToUse), messageStamp ([&processorToUse] { return processorToUse.getLoaderGeneration(); }),
      importActivity (processorToUse.getContentImports(), { &importFolderButton, &importLibraryButton, &loadSfzButton })
{
    importFolderButton.onClick = [this] { importFolder(); };
    importLibraryButton.onClick = [this] { importLibrary(); };
    loadSampleButton.onClick = [this] { loadSample(); };
    loadSfzButton.onClick = [this] { loadSfz(); };
    // Does nothing unless the owner has set onGetSounds.
    getSoundsButton.onClick = [this] {
        if (onGetSounds)
            onGetSounds();
    };
    clearAllButton.onClick = [this] { clearAll(); };
    removeButton.onClick = [this] { removeSelectedZone(); };

    // All seven buttons share the panel's colours and become visible here; resized places every
    // one except removeButton in the top row.
    for (auto* button : { &importFolderButton, &importLibraryButton, &loadSampleButton, &loadSfzButton,
                          &getSoundsButton, &clearAllButton, &removeButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (text));
        addAndMakeVisible (*button);
    }

    messageLabel.setFont (juce::Font (11.0f));
    messageLabel.setColour (juce::Label::textColourId, juce::Colour (dim));
    messageLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (messageLabel);

    zoneList.setModel (this);
    zoneList.setColour (juce::ListBox::backgroundColourId, juce::Colour (fieldBackground));
    zoneList.setColour (juce::ListBox::outlineColourId, juce::Colour (fieldOutline));
    zoneList.setOutlineThickness (1);
    zoneList.setRowHeight (20);
    addAndMakeVisible (zoneList);

    detailLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    detailLabel.setColour (juce::Label::textColourId, juce::Colour (accent));
    detailLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (detailLabel);

    // The key sliders show note names. The velocity sliders start at 1, which matches the 1-127
    // clamp used for clicks in the velocity view.
    configIntSlider (rootSlider, rootLabel, "Root", 0, 127, true);
    configIntSlider (loKeySlider, loKeyLabel, "Lo Key", 0, 127, true);
    configIntSlider (hiKeySlider, hiKeyLabel, "Hi Key", 0, 127, true);
    configIntSlider (loVelSlider, loVelLabel, "Lo Vel", 1, 127, false);
    configIntSlider (hiVelSlider, hiVelLabel, "Hi Vel", 1, 127, false);

    // Played notes choose what the velocity view shows; the destructor removes the listener again.
    processor.getKeyboardState().addListener (this);
    refreshZoneList();
    setZoneEditorEnabled (false);
    // The timer picks up played notes, hands over edits left pending and follows import progress.
    startTimer (notePickupMs);
}

SamplerPanel::~SamplerPanel()
{
    processor.getKeyboardState().removeListener (this);
    // Detaches the list from this model before the panel's members are destroyed.
    zoneList.setModel (nullptr);
}

void SamplerPanel::configIntSlider (juce::Slider& slider, juce::Label& label, const juce::String& caption,
                                    int minimum, int maximum, bool showNoteNames)
{
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setRange (minimum, maximum, 1.0);
    slider.setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, true, 56, 20);
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (text));
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (fieldBackground));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (fieldOutline));
    if (showNoteNames)
        slider.textFromValueFunction = [] (double value) { return midiNoteName (juce::roundToInt (value)); };

    // Every press of the buttons is wrapped in a drag by the slider, so an edit is handed over once
    // the mouse is released.
    slider.onValueChange = [this] { applyZoneEdit(); };
    // While this flag is set, applyZoneEdit only stores the pending copy; onDragEnd clears the
    // flag and commits.
    slider.onDragStart = [this] { zoneDragActive = true; };
    slider.onDragEnd = [this] {
        zoneDragActive = false;
        commitZoneEdit();
    };
    addAndMakeVisible (slider);

    label.setText (caption, juce::dontSendNotification);
    label.setFont (juce::Font (11.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (dim));
    label.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (label);
}

int SamplerPanel::zoneCount() const
{
    // zones is read under zoneListLock, as in shownZone.
    const juce::ScopedLock lock (processor.zoneListLock);
    return (int) processor.zones.size();
}

SampleZone SamplerPanel::shownZone (int index) const
{
    // The uncommitted edit of its zone wins over the processor's copy, so the list row and the
    // velocity bands show the edit in progress.
    if (hasPendingEdit && index == pendingEditIndex)
        return pendingEdit;
    const juce::ScopedLock lock (processor.zoneListLock);
    // An index out of range yields a default SampleZone instead of reading past the vector.
    return juce::isPositiveAndBelow (index, (int) processor.zones.size()) ? processor.zones[(size_t) index]
                                                                          : SampleZone();
}

void SamplerPanel::applyZoneEdit()
{
    // Nothing happens while no zone is selected or the selection has run past the zone list.
    if (! juce::isPositiveAndBelow (selectedZone, zoneCount()))
        return;

    // Starts from the shown zone, so fields the sliders don't set, such as the name, come from the
    // pending copy or the processor.
    auto zone = shownZone (selectedZone);
    zone.rootNote = juce::roundToInt (rootSlider.getValue());
    zone.loKey = juce::roundToInt (loKeySlider.getValue());
    zone.hiKey = juce::roundToInt (hiKeySlider.getValue());
    zone.loVel = juce::roundToInt (loVelSlider.getValue());
    zone.hiVel = juce::roundToInt (hiVelSlider.getValue());

    // Keeps hi at or above lo by pulling the upper bound up: lo key 60 with hi key 55 becomes
    // 60-60. The slider moves without notification, so onValueChange does not run again.
    if (zone.hiKey < zone.loKey)
    {
        zone.hiKey = zone.loKey;
        hiKeySlider.setValue (zone.hiKey, juce::dontSendNotification);
    }
    if (zone.hiVel < zone.loVel)
    {
        zone.hiVel = zone.loVel;
        hiVelSlider.setValue (zone.hiVel, juce::dontSendNotification);
    }

    pendingEdit = zone;
    pendingEditIndex = selectedZone;
    hasPendingEdit = true;
    // Outside a drag, for instance after a typed value, the edit goes to the processor at once.
    // During a drag it waits for onDragEnd.
    if (! zoneDragActive)
        commitZoneEdit();

    zoneList.repaintRow (selectedZone);
    // Expanded by 12 pixels above and below, so the caption drawn above the view is repainted too.
    repaint (velocityArea.expanded (0, 12));
}

void SamplerPanel::commitZoneEdit()
{
    if (! hasPendingEdit)
        return;

    // Cleared first, so an edit is handed over at most once. An edit whose zone index no longer
    // exists is dropped rather than applied.
    hasPendingEdit = false;
    if (juce::isPositiveAndBelow (pendingEditIndex, zoneCount()))
        processor.updateZone (pendingEditIndex, pendingEdit);
}

void SamplerPanel::showSelectedZone()
{
    // A selection out of range disables the editor and shows the no-sample text.
    if (! juce::isPositiveAndBelow (selectedZone, zoneCount()))
    {
        setZoneEditorEnabled (false);
        return;
    }

    const auto zone = shownZone (selectedZone);
    detailLabel.setText (zone.name, juce::dontSendNotification);
    // Values are set without notification, so showing a zone does not count as an edit and write
    // it back.
    rootSlider.setValue (zone.rootNote, juce::dontSendNotification);
    loKeySlider.setValue (zone.loKey, juce::dontSendNotification);
    hiKeySlider.setValue (zone.hiKey, juce::dontSendNotification);
    loVelSlider.setValue (zone.loVel, juce::dontSendNotification);
    hiVelSlider.setValue (zone.hiVel, juce::dontSendNotification);
    setZoneEditorEnabled (true);
}

void SamplerPanel::setZoneEditorEnabled (bool enabled)
{
    // The casts put five sliders and one button into a single initializer list of Component
    // pointers.
    for (auto* control : { (juce::Component*) &rootSlider, (juce::Component*) &loKeySlider,
                           (juce::Component*) &hiKeySlider, (juce::Component*) &loVelSlider,
                           (juce::Component*) &hiVelSlider, (juce::Component*) &removeButton })
        control->setEnabled (enabled);

    if (! enabled)
        detailLabel.setText (noSampleText, juce::dontSendNotification);
}

void SamplerPanel::refreshZoneList()
{
    // Whoever changed the zones from outside replaced what an unfinished edit was based on.
    hasPendingEdit = false;
    zoneList.updateContent();

    // updateContent rereads getNumRows. A selection now past the end is cleared.
    if (selectedZone >= zoneCount())
    {
        selectedZone = -1;
        zoneList.deselectAllRows();
    }

    if (selectedZone < 0)
        setZoneEditorEnabled (false);
    else
        showSelectedZone();
    repaint();
}

int SamplerPanel::getNumRows()
{
    return zoneCount();
}

juce::String SamplerPanel::getRowText (int row) const
{
    // Goes through shownZone, so the selected row shows a pending edit before it is committed.
    return juce::isPositiveAndBelow (row, zoneCount()) ? keyRangeText (shownZone (row)) : juce::String();
}

void SamplerPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Rows past the end are skipped, since the list can repaint after the zones shrink and before
    // updateContent runs.
    if (! juce::isPositiveAndBelow (row, zoneCount()))
        return;

    if (rowIsSelected)
        g.fillAll (juce::Colour (accent).withAlpha ((juce::uint8) 0x40));

    g.setColour (juce::Colour (text));
    g.setFont (juce::Font (11.0f));
    g.drawText (getRowText (row), 6, 0, width - 10, height, juce::Justification::centredLeft, true);
}

void SamplerPanel::selectedRowsChanged (int lastRowSelected)
{
    // The pending edit belongs to the previously selected row, so it is handed over before
    // selectedZone changes.
    commitZoneEdit();
    selectedZone = lastRowSelected;
    showSelectedZone();
    repaint (velocityArea);
}

void SamplerPanel::handleNoteOn (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    // This can run on whatever thread feeds the keyboard state, so it only stores the note. Notes
    // arriving between timer ticks overwrite each other, and only the latest is shown.
    playedNote.store (midiNoteNumber, std::memory_order_release);
}

void SamplerPanel::timerCallback()
{
    // exchange takes the note and marks it consumed in one step, so each stored note is shown
    // once.
    const int note = playedNote.exchange (-1, std::memory_order_acquire);
    if (note >= 0)
        showPlayedNote (note);

    // Hands over any edit still pending once no drag is active.
    if (hasPendingEdit && ! zoneDragActive)
        commitZoneEdit();

    // follow yields text only when there is progress to show.
    if (const auto progress = importActivity.follow())
        showMessage (*progress);
}

void SamplerPanel::showPlayedNote (int note)
{
    currentNote = note;
    // Selecting a row runs selectedRowsChanged, which commits any pending edit and shows the zone.
    // A note with no zones leaves the selection as it was.
    const auto indices = processor.getZonesForNote (note);
    if (! indices.empty())
        zoneList.selectRow (indices.front());
    repaint (velocityArea.expanded (0, 12));
}

void SamplerPanel::mouseDown (const juce::MouseEvent& event)
{
    // The height check guards the division below.
    if (! velocityArea.contains (event.getPosition()) || velocityArea.getHeight() <= 0)
        return;

    // Maps the click's height to a velocity, with the top at 127 and the bottom at 1. In a
    // 100-pixel view, a click 25 pixels down gives share 0.75 and velocity (int) 95.25 = 95.
    const float share = 1.0f - (float) (event.y - velocityArea.getY()) / (float) velocityArea.getHeight();
    const int velocity = juce::jlimit (1, 127, (int) (share * 127.0f));
    // Selects the first zone on currentNote whose velocity range holds the clicked velocity. A
    // click in a gap between layers changes nothing.
    for (int index : processor.getZonesForNote (currentNote))
    {
        const auto zone = shownZone (index);
        if (zone.loVel <= velocity && velocity <= zone.hiVel)
        {
            zoneList.selectRow (index);
            return;
        }
    }
}

void SamplerPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    area.removeFromTop (16);

    auto row = area.removeFromTop (26);
    // Buttons sit left to right at fixed widths with 4-pixel gaps. On a narrow panel the last ones
    // get only what width is left, down to none.
    const std::pair<juce::TextButton*, int> buttons[] { { &importFolderButton, 86 }, { &importLibraryButton, 94 },
                                                        { &loadSampleButton, 78 },   { &loadSfzButton, 66 },
                                                        { &getSoundsButton, 84 },    { &clearAllButton, 62 } };
    for (const auto& [button, width] : buttons)
    {
        button->setBounds (row.removeFromLeft (width));
        row.removeFromLeft (4);
    }

    messageLabel.setBounds (area.removeFromTop (16));
    area.removeFromTop (6);

    zoneList.setBounds (area.removeFromLeft (250));
    area.removeFromLeft (10);

    auto column = area;
    // The velocity view is right-aligned in the column, at most velocityViewWidth wide, and starts
    // 26 pixels down, below the detail label and the caption drawn 12 pixels above it. Its height
    // never goes below zero.
    velocityArea = juce::Rectangle<int> (column.getRight() - juce::jmin (velocityViewWidth, column.getWidth()),
                                         column.getY() + 26, juce::jmin (velocityViewWidth, column.getWidth()),
                                         juce::jmax (0, column.getHeight() - 28));

    detailLabel.setBounds (column.removeFromTop (20));
    column.removeFromTop (4);
    // The edit rows stop editRowsRightMargin short of the right edge, which leaves an 8-pixel gap
    // before the 84-pixel velocity view.
    auto rows = column.withTrimmedRight (editRowsRightMargin);
    const std::pair<juce::Slider*, juce::Label*> editRows[] { { &rootSlider, &rootLabel },   { &loKeySlider, &loKeyLabel },
                                                              { &hiKeySlider, &hiKeyLabel }, { &loVelSlider, &loVelLabel },
                                                              { &hiVelSlider, &hiVelLabel } };
    for (const auto& [slider, label] : editRows)
    {
        auto editRow = rows.removeFromTop (22);
        label->setBounds (editRow.removeFromLeft (56));
        editRow.removeFromLeft (4);
        slider->setBounds (editRow);
        rows.removeFromTop (4);
    }
    rows.removeFromTop (4);
    removeButton.setBounds (rows.removeFromTop (24).removeFromLeft (100));
}

void SamplerPanel::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (juce::Colour (accent).withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, 3.0f, 2.0f);

    g.setColour (juce::Colour (accent).withAlpha ((juce::uint8) 0xd9));
    g.setFont (juce::Font (10.0f));
    g.drawText ("SAMPLE MAPPING", 14, 5, width - 28, 13, juce::Justification::centredLeft, true);

    // The header is still drawn when the panel is too small to hold a velocity view.
    if (velocityArea.isEmpty())
        return;

    const auto area = velocityArea.toFloat();
    g.setColour (juce::Colour (fieldBackground));
    g.fillRect (area);
    g.setColour (juce::Colour (fieldOutline));
    g.drawRect (area, 1.0f);

    g.setColour (juce::Colour (dim));
    g.setFont (juce::Font (9.0f));
    g.drawText ("VEL @ " + midiNoteName (currentNote), velocityArea.getX(), velocityArea.getY() - 12,
                velocityArea.getWidth(), 11, juce::Justification::centredLeft, true);

    // Each zone on the current note becomes a band running from hiVel at the top to loVel at the
    // bottom, on a scale of 127. With loVel 1 and hiVel 64 in a 127-pixel view, the band spans
    // from 63 to 126 pixels down. The selected zone is drawn in the accent colour.
    for (int index : processor.getZonesForNote (currentNote))
    {
        const auto zone = shownZone (index);
        const float top = area.getY() + (1.0f - (float) zone.hiVel / 127.0f) * area.getHeight();
        const float bottom = area.getY() + (1.0f - (float) zone.loVel / 127.0f) * area.getHeight();
        const juce::Rectangle<float> band (area.getX() + 2.0f, top, area.getWidth() - 4.0f, bottom - top);
        const auto colour = juce::Colour (index == selectedZone ? accent : dim);

        g.setColour (colour.withAlpha ((juce::uint8) 0x73));
        g.fillRect (band);
        g.setColour (colour);
        g.drawRect (band, 1.0f);

        g.setColour (juce::Colour (text));
        g.setFont (juce::Font (8.5f));
        // The label box is clamped at zero size, so thin bands do not produce a negative
        // rectangle.
        g.drawText (juce::String (zone.loVel) + "-" + juce::String (zone.hiVel),
                    juce::Rectangle<float> (area.getX() + 4.0f, top + 2.0f, juce::jmax (area.getWidth() - 8.0f, 0.0f),
                                            juce::jmax (band.getHeight() - 4.0f, 0.0f)),
                    juce::Justification::topLeft, false);
    }
}

void SamplerPanel::importFolder()
{
    // The callback does nothing unless the chosen file is a directory.
    FileChooserLauncher::launch (chooser, "Choose a folder of samples to auto-map", {}, FileChooserLauncher::openFolder,
                                 [this] (const juce::File& folder) {
                                     if (! folder.isDirectory())
                                         return;
                                     // The show callback receives the panel and the import. It
                                     // reports the added and skipped counts and refreshes the
                                     // list, since the zones changed.
                                     startImport (std::make_unique<SampleFolderImport> (processor, folder), folder.getFileName(),
                                                  [] (SamplerPanel& panel, const SampleFolderImport& import) {
                                                      panel.showMessage ("Imported " + juce::String (import.getAdded())
                                                                         + ", skipped " + juce::String (import.getSkipped()));
                                                      panel.refreshZoneList();
                                                  });
                                 });
}

template <typename Import, typename Show>
void SamplerPanel::startImport (std::unique_ptr<Import> import, const juce::String& what, Show show)
{
    // When start returns a message, that message replaces the one shown.
    if (const auto text = importActivity.start (*this, std::move (import), what, std::move (show)))
        showMessage (*text);
}

void SamplerPanel::importLibrary()
{
    FileChooserLauncher::launch (
        chooser, juce::String::fromUTF8 ("Choose a library folder \xe2\x80\x94 each sub-folder becomes a preset"), {},
        FileChooserLauncher::openFolder, [this] (const juce::File& folder) {
            if (! folder.isDirectory())
                return;
            startImport (std::make_unique<SampleLibraryImport> (processor, folder), folder.getFileName(),
                         [] (SamplerPanel& panel, const SampleLibraryImport& import) {
                             panel.showMessage ("Saved " + juce::String (import.getPresetsSaved()) + " banks ("
                                                + juce::String (import.getSamplesMapped()) + " samples) as presets");
                             panel.refreshZoneList();
                             // Saved presets change the preset list, so the owner is told when it
                             // has set onPresetsChanged.
                             if (panel.onPresetsChanged)
                                 panel.onPresetsChanged();
                         });
        });
}

void SamplerPanel::loadSample()
{
    // The note is captured now, so the sample lands on the note current when the chooser opened,
    // even if another note is played before it closes.
    const int note = currentNote;
    FileChooserLauncher::launch (chooser, "Load a sample onto " + midiNoteName (note), SampleFileExtensions::chooserPatterns(),
                                 FileChooserLauncher::openFile, [this, note] (const juce::File& file) {
                                     if (! file.existsAsFile())
                                         return;
                                     // Maps the file to a one-key zone with that note as root and
                                     // as both key bounds. A negative index means the file could
                                     // not be added.
                                     const int index = processor.addZoneFromFile (file.getFullPathName(), note, note, note);
                                     const auto name = file.getFileNameWithoutExtension();
                                     showMessage (index >= 0 ? "Added " + name + " on " + midiNoteName (note)
                                                             : unreadableAudioMessage (file));
                                     refreshZoneList();
                                     // The new row is selected only after refreshZoneList, so the
                                     // list already holds it.
                                     if (index >= 0)
                                         zoneList.selectRow (index);
                                 });
}

void SamplerPanel::loadSfz()
{
    FileChooserLauncher::launch (chooser, "Load an SFZ multisample instrument", "*.sfz", FileChooserLauncher::openFile,
                                 [this] (const juce::File& file) {
                                     if (! file.existsAsFile())
                                         return;
                                     startImport (std::make_unique<SfzInstrumentLoad> (processor, file),
                                                  file.getFileNameWithoutExtension(),
                                                  [] (SamplerPanel& panel, const SfzInstrumentLoad& load) {
                                                      panel.showMessage (panel.sfzLoadMessage (load.getFile(), load.getRegions()));
                                                      panel.refreshZoneList();
                                                  });
                                 });
}

void SamplerPanel::showMessage (const juce::String& text)
{
    messageLabel.setText (text, juce::dontSendNotification);
    // Taking a stamp marks the moment this message was shown, for clearOutlivedMessage to compare
    // against.
    messageStamp.take();
}

void SamplerPanel::clearOutlivedMessage()
{
    if (messageStamp.outlived())
        messageLabel.setText ({}, juce::dontSendNotification);
}

juce::String SamplerPanel::sfzLoadMessage (const juce::File& file, int regions) const
{
    // With regions, the message reports success plus a note on zones dropped for unreadable files.
    // With no regions, unreadable files get their own message; otherwise processor.sfzError is
    // shown.
    const auto unreadable = processor.sfzSamples.unreadableFiles;
    if (regions > 0)
        return "Loaded " + file.getFileNameWithoutExtension() + " (" + juce::String (regions) + " regions"
             + droppedZonesNote (unreadable) + ")";
    return unreadable > 0 ? unreadableInstrumentMessage (file) : "SFZ load failed: " + processor.sfzError;
}

void SamplerPanel::clearAll()
{
    // The zones are cleared only if the user confirms.
    ConfirmationBox::askDefaultCancel (*this, "Clear All", "Remove every sample zone from the sampler?", "Clear All", [this] {
        processor.clearZones();
        showMessage ("Cleared all samples");
        refreshZoneList();
    });
}

void SamplerPanel::removeSelectedZone()
{
    if (selectedZone < 0)
        return;

    // The pending edit is dropped, not committed, since its zone is about to go. The selection is
    // cleared before refreshZoneList so the editor ends up disabled.
    hasPendingEdit = false;
    processor.removeZone (selectedZone);
    selectedZone = -1;
    zoneList.deselectAllRows();
    refreshZoneList();
}
