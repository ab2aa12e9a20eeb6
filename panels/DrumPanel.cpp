/*
 * Shows a grid of drum pads, each tied to one MIDI note, and lets the user audition, level, load,
 * clear and import samples through the processor. Mouse handlers find pads through padBounds,
 * which reads only the gridArea that resized() computes. paint() redraws each pad from the
 * processor's zone list and note gains. Note-ons from the keyboard-state listener only set an
 * atomic hit flag, written with release ordering and read with acquire. The timer turns these hits
 * into decaying flashes, repaints only the pads affected, and pulls import progress from
 * importActivity into the status label.
 */
#include "panels/DrumPanel.h"
#include "content/DrumKitImport.h"
#include "content/DrumLibraryImporter.h"
#include "editor/EmbeddedResources.h"
#include "editor/FileChooserLauncher.h"
#include "editor/UnreadableAudioMessage.h"
#include "engine/processor/AmbrelProcessor.h"
#include "engine/sampler/SampleFileExtensions.h"
#include "panels/ConfirmationBox.h"

namespace
{
    // The table order is the pad order: entry i is drawn at row i / padsPerRow and column i %
    // padsPerRow. padIndexOfNote searches it linearly and returns the first pad with the note.
    const std::array<DrumPadInfo, DrumPanel::numPads> pads { {
        { 35, "Acoustic Bass Drum", "35-acoustic-bass-drum.svg" },
        { 36, "Bass Drum 1", "36-bass-drum-1.svg" },
        { 37, "Side Stick", "37-side-stick.svg" },
        { 38, "Acoustic Snare", "38-acoustic-snare.svg" },
        { 39, "Hand Clap", "39-hand-clap.svg" },
        { 40, "Electric Snare", "40-electric-snare.svg" },
        { 41, "Low Floor Tom", "41-low-floor-tom.svg" },
        { 42, "Closed Hi-Hat", "42-closed-hi-hat.svg" },
        { 43, "High Floor Tom", "43-high-floor-tom.svg" },
        { 44, "Pedal Hi-Hat", "44-pedal-hi-hat.svg" },
        { 45, "Low Tom", "45-low-tom.svg" },
        { 46, "Open Hi-Hat", "46-open-hi-hat.svg" },
        { 47, "Low-Mid Tom", "47-low-mid-tom.svg" },
        { 48, "Hi-Mid Tom", "48-hi-mid-tom.svg" },
        { 49, "Crash Cymbal 1", "49-crash-cymbal-1.svg" },
        { 50, "High Tom", "50-high-tom.svg" },
        { 51, "Ride Cymbal 1", "51-ride-cymbal-1.svg" },
        { 52, "Chinese Cymbal", "52-chinese-cymbal.svg" },
        { 53, "Ride Bell", "53-ride-bell.svg" },
        { 60, "Hi Bongo", "60-hi-bongo.svg" },
    } };

    constexpr juce::uint32 darkBrown = 0xff2a2018;
    constexpr juce::uint32 lightGold = 0xffd0b880;
    constexpr juce::uint32 gold = 0xffd4a555;
    constexpr juce::uint32 white = 0xffffffff;
    constexpr juce::uint32 statusColour = 0xff998866;

    constexpr float auditionVelocity = 0.85f;
    // After a hit, a flash is multiplied by 0.82 each tick while above 0.01, then set to 0.
    // Starting from 1, that takes 24 ticks, since 0.82^23 ≈ 0.0104 and 0.82^24 ≈ 0.0085.
    constexpr float flashDecay = 0.82f;
    constexpr float flashFloor = 0.01f;
    // A wheel deltaY of 0.1 changes the gain by 0.16, which shows as 16 points on the 0 to 200%
    // scale.
    constexpr float wheelLevelStep = 1.6f;
    // Pad gain runs from 0 to 2. The level bar fills to half the gain, so a gain of 1 reaches the
    // white centre tick.
    constexpr float maxPadLevel = 2.0f;
    // An icon gets 46% of its free area's width and height.
    constexpr float iconShare = 0.46f;


    juce::Colour withAlpha (juce::uint32 colour, int alpha)
    {
        return juce::Colour (colour).withAlpha ((juce::uint8) alpha);
    }

    // How far each channel of a pad's gradient lies below white; a flash shrinks the distance.
    struct PadShade
    {
        int top[3];
        int bottom[3];
    };

    // Smaller distances from white make loaded pads lighter than empty ones.
    constexpr PadShade loadedShade { { 24, 35, 63 }, { 60, 75, 110 } };
    constexpr PadShade emptyShade { { 87, 97, 119 }, { 115, 125, 143 } };

    juce::Colour shadeColour (const int (&distance)[3], float closeness)
    {
        // Each channel is 255 minus the distance scaled by closeness.
        auto channel = [closeness] (int c) { return (juce::uint8) (int) (255.0f - (float) c * closeness); };
        return juce::Colour (channel (distance[0]), channel (distance[1]), channel (distance[2]));
    }

    // A library imported again saves nothing new: the count says its kits are there, not that they failed.
    juce::String kitsAlreadyThereNote (int kits)
    {
        // Zero or fewer kits add nothing, so the remark drops out of the status line.
        if (kits <= 0)
            return {};
        return "; " + juce::String (kits) + (kits == 1 ? " kit was" : " kits were") + " there already";
    }
}

// statusStamp reads the processor's loader generation through this closure. importActivity is
// given both import buttons.
DrumPanel::DrumPanel (AmbrelProcessor& processorToUse)
    : processor (processorToUse), statusStamp ([&processorToUse] { return processorToUse.getLoaderGeneration(); }),
      importActivity (processorToUse.getContentImports(), { &importKitButton, &importLibraryButton })
{
    importKitButton.onClick = [this] { importKit(); };
    importLibraryButton.onClick = [this] { importLibrary(); };
    loadSampleButton.onClick = [this] { loadSample(); };
    clearButton.onClick = [this] { clearKit(); };
    for (auto* button : { &importKitButton, &importLibraryButton, &loadSampleButton, &clearButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (darkBrown));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (lightGold));
        addAndMakeVisible (*button);
    }

    statusLabel.setFont (juce::Font (11.0f));
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (statusColour));
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (statusLabel);

    // Icons are looked up among the embedded resources by SVG file name. When a lookup fails, that
    // pad's icon stays empty and paintPad skips it.
    for (size_t i = 0; i < pads.size(); ++i)
    {
        int byteCount = 0;
        if (auto* data = findEmbeddedResourceByFileName (pads[i].svgFile, byteCount))
            padIcons[i] = juce::Drawable::createFromImageData (data, (size_t) byteCount);
    }

    // Listening to the shared keyboard state makes pads flash for every note-on, not just clicks.
    // The destructor removes this listener.
    processor.getKeyboardState().addListener (this);
    startTimer (flashTickMs);
}

DrumPanel::~DrumPanel()
{
    processor.getKeyboardState().removeListener (this);
}

const std::array<DrumPadInfo, DrumPanel::numPads>& DrumPanel::getPads()
{
    return pads;
}

// Returns -1 for a note that has no pad.
int DrumPanel::padIndexOfNote (int note)
{
    for (size_t i = 0; i < pads.size(); ++i)
        if (pads[i].note == note)
            return (int) i;
    return -1;
}

juce::String DrumPanel::drumPadName (int note)
{
    const int pad = padIndexOfNote (note);
    return pad >= 0 ? juce::String (pads[(size_t) pad].name) : juce::String();
}

void DrumPanel::resized()
{
    // The layout is an 8 px margin and a 16 px strip under the DRUM KIT caption, then a 26 px
    // button row. The status label takes whatever the 92 + 104 + 92 + 60 px of buttons and 26 px
    // of gaps leave.
    auto inner = getLocalBounds().reduced (8);
    inner.removeFromTop (16);

    auto row = inner.removeFromTop (26);
    importKitButton.setBounds (row.removeFromLeft (92));
    row.removeFromLeft (6);
    importLibraryButton.setBounds (row.removeFromLeft (104));
    row.removeFromLeft (6);
    loadSampleButton.setBounds (row.removeFromLeft (92));
    row.removeFromLeft (6);
    clearButton.setBounds (row.removeFromLeft (60));
    row.removeFromLeft (8);
    statusLabel.setBounds (row);

    inner.removeFromTop (6);
    // gridArea is the only layout input padBounds reads, so no pad can be hit or drawn before the
    // first resized().
    gridArea = inner;
}

juce::Rectangle<int> DrumPanel::padBounds (int pad) const
{
    if (gridArea.isEmpty() || ! juce::isPositiveAndBelow (pad, numPads))
        return {};

    // Integer division gives equal cells and leaves any remainder unused at the right and bottom.
    // Each pad is inset 3 px on every side. A cell narrower or shorter than 7 px gets a zero size,
    // and paint() skips it.
    const int cellWidth = gridArea.getWidth() / padsPerRow;
    const int cellHeight = gridArea.getHeight() / (numPads / padsPerRow);
    return { gridArea.getX() + cellWidth * (pad % padsPerRow) + 3, gridArea.getY() + cellHeight * (pad / padsPerRow) + 3,
             cellWidth < 7 ? 0 : cellWidth - 6, cellHeight < 7 ? 0 : cellHeight - 6 };
}

juce::Rectangle<float> DrumPanel::levelBarBounds (int pad) const
{
    const auto bounds = padBounds (pad).toFloat();
    // The bar runs along the pad's top, inset 4 px, and is at most 9 px tall.
    return { bounds.getX() + 4.0f, bounds.getY() + 4.0f, juce::jmax (bounds.getWidth() - 8.0f, 0.0f),
             juce::jmin (juce::jmax (bounds.getHeight() - 8.0f, 0.0f), 9.0f) };
}

int DrumPanel::padIndexAt (juce::Point<int> position) const
{
    for (int pad = 0; pad < numPads; ++pad)
        if (padBounds (pad).contains (position))
            return pad;
    return -1;
}

bool DrumPanel::padIsLoaded (int pad) const
{
    // A pad counts as loaded when the processor returns any zone for its note.
    return ! processor.getZonesForNote (pads[(size_t) pad].note).empty();
}

void DrumPanel::setStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
    // Each new message renews the stamp that clearOutlivedStatus() tests.
    statusStamp.take();
}

void DrumPanel::clearOutlivedStatus()
{
    if (statusStamp.outlived())
        statusLabel.setText ({}, juce::dontSendNotification);
}

// x maps linearly across the bar, with the left edge (pad x + 4) giving 0 and the right edge
// giving 1. The gain is twice that share, so the bar's middle sets 1.0, shown as 100%. jmax keeps
// the divisor at least 1.
void DrumPanel::setPadLevelFromX (int pad, int x)
{
    if (! padIsLoaded (pad))
        return;

    const auto bounds = padBounds (pad);
    const float share = juce::jlimit (0.0f, 1.0f, (float) (x - (bounds.getX() + 4))
                                                      / (float) juce::jmax (bounds.getWidth() - 8, 1));
    processor.setNoteGain (pads[(size_t) pad].note, maxPadLevel * share);
    setStatus (juce::String (pads[(size_t) pad].name) + " level: " + juce::String (juce::roundToInt (200.0f * share))
               + "%");
    repaint();
}

void DrumPanel::emptyPad (int note)
{
    removeZones (processor.getZonesForNote (note));
}

void DrumPanel::removeZones (const std::vector<int>& indices)
{
    for (auto index = indices.rbegin(); index != indices.rend(); ++index)
        processor.removeZone (*index);
}

void DrumPanel::mouseDown (const juce::MouseEvent& event)
{
    // A left click on a loaded pad's level bar starts a level drag. A right click empties the pad,
    // and any other click auditions it.
    const int pad = padIndexAt (event.getPosition());
    if (pad < 0)
        return;

    // Every click on a pad, right clicks included, selects it, and loadSample() acts on the
    // selected pad.
    selectedPad = pad;
    const auto& info = pads[(size_t) pad];
    const bool rightButton = event.mods.isRightButtonDown();

    if (! rightButton && levelBarBounds (pad).contains (event.position) && padIsLoaded (pad))
    {
        dragPad = pad;
        setPadLevelFromX (pad, event.x);
        return;
    }

    if (rightButton)
    {
        emptyPad (info.note);
        setStatus ("Cleared " + juce::String (info.name) + " pad");
        repaint();
        return;
    }

    const auto indices = processor.getZonesForNote (info.note);
    juce::String sampleName = "(empty)";
    if (! indices.empty())
    {
        // The first index is checked against the list size under the lock, so an index from the
        // unlocked query never reads past the end.
        const juce::ScopedLock lock (processor.zoneListLock);
        if (juce::isPositiveAndBelow (indices.front(), (int) processor.zones.size()))
            sampleName = processor.zones[(size_t) indices.front()].name;
    }
    setStatus (juce::String (info.name) + ":  " + sampleName);

    // auditionNote lets mouseUp send the matching note-off. This note-on also reaches handleNoteOn
    // through the listener, which flashes the pad.
    auditionNote = info.note;
    processor.getKeyboardState().noteOn (1, info.note, auditionVelocity);
    repaint();
}

void DrumPanel::mouseDrag (const juce::MouseEvent& event)
{
    if (dragPad >= 0)
        setPadLevelFromX (dragPad, event.x);
}

void DrumPanel::mouseUp (const juce::MouseEvent&)
{
    // Ends any level drag and any audition. After a drag or a right click, auditionNote is -1 and
    // no note-off is sent.
    dragPad = -1;
    if (auditionNote >= 0)
    {
        processor.getKeyboardState().noteOff (1, auditionNote, 0.0f);
        auditionNote = -1;
    }
}

void DrumPanel::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const int pad = padIndexAt (event.getPosition());
    if (pad < 0 || ! padIsLoaded (pad))
        return;

    const auto& info = pads[(size_t) pad];
    // The gain moves by deltaY × 1.6 and is clamped to 0..2, shown as 0 to 200%.
    const float level = juce::jlimit (0.0f, maxPadLevel, processor.getNoteGain (info.note) + wheel.deltaY * wheelLevelStep);
    processor.setNoteGain (info.note, level);
    selectedPad = pad;
    setStatus (juce::String (info.name) + " level: " + juce::String (juce::roundToInt (100.0f * level)) + "%");
    repaint();
}

void DrumPanel::handleNoteOn (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    const int pad = padIndexOfNote (midiNoteNumber);
    // The listener only raises the flag. The timer alone changes padFlash and repaints.
    if (pad >= 0)
        padHit[(size_t) pad].store (true, std::memory_order_release);
}

void DrumPanel::timerCallback()
{
    // Any import progress text replaces the status.
    if (const auto progress = importActivity.follow())
        setStatus (*progress);

    // Only the pads whose flash moved are repainted: a whole panel this size repainted thirty times a
    // second while one pad fades is most of what an editor on the Drum page paints while notes play.
    for (size_t i = 0; i < padFlash.size(); ++i)
    {
        auto& flash = padFlash[i];
        // A flash above the floor decays and marks its pad for repaint. A flash at or below the
        // floor is zeroed without a repaint.
        bool changed = flash > flashFloor;
        flash = flash > flashFloor ? flash * flashDecay : 0.0f;

        // exchange clears the flag as it reads it, so each hit flashes once. A hit within the tick
        // restarts the flash at full strength.
        if (padHit[i].exchange (false, std::memory_order_acquire))
        {
            flash = 1.0f;
            changed = true;
        }

        // The selected pad's outline reaches a pixel past its bounds.
        if (changed)
            repaint (padBounds ((int) i).expanded (2));
    }
}

void DrumPanel::importKit()
{
    FileChooserLauncher::launch (chooser, "Choose a drum kit folder", {}, FileChooserLauncher::openFolder,
                                 [this] (const juce::File& folder) {
                                     // A cancelled dialog, or anything that is not a directory,
                                     // does nothing.
                                     if (! folder.isDirectory())
                                         return;
                                     // The result lambda captures nothing and receives the panel
                                     // from importActivity as an argument.
                                     startImport (std::make_unique<DrumKitImport> (processor, folder.getFullPathName()),
                                                  folder.getFileName(), [] (DrumPanel& panel, const DrumKitImport& import) {
                                                      panel.setStatus ("Assigned " + juce::String (import.getMapped()) + " pads, skipped "
                                                                       + juce::String (import.getSkipped())
                                                                       + skippedDrumFilesReason (import.getSkipped(), import.getNotAudio()));
                                                      panel.repaint();
                                                  });
                                 });
}

void DrumPanel::importLibrary()
{
    FileChooserLauncher::launch (
        chooser, juce::String::fromUTF8 ("Choose a drum library \xe2\x80\x94 each sub-folder becomes a kit preset"), {},
        FileChooserLauncher::openFolder, [this] (const juce::File& folder) {
            if (! folder.isDirectory())
                return;
            startImport (std::make_unique<DrumLibraryImporter> (processor, folder.getFullPathName()), folder.getFileName(),
                         [] (DrumPanel& panel, const DrumLibraryImporter& import) {
                             // The status joins the saved count with optional remarks about kits
                             // already there, unreadable audio and anything not written.
                             // onPresetsChanged is then called so listeners can pick up the new
                             // presets.
                             const auto notWritten = import.describeNotWritten();
                             panel.setStatus ("Saved " + juce::String (import.getPresetsSaved()) + " kits as presets"
                                              + kitsAlreadyThereNote (import.getAlreadyThere())
                                              + unreadableAudioNote (import.getNotAudio())
                                              + (notWritten.isEmpty() ? juce::String() : "; " + notWritten));
                             panel.repaint();
                             if (panel.onPresetsChanged)
                                 panel.onPresetsChanged();
                         });
        });
}

template <typename Import, typename Show>
void DrumPanel::startImport (std::unique_ptr<Import> import, const juce::String& what, Show show)
{
    // importActivity decides whether the import starts. Any text it returns is shown at once.
    if (const auto text = importActivity.start (*this, std::move (import), what, std::move (show)))
        setStatus (*text);
}

void DrumPanel::loadSample()
{
    // With no pad selected in range, no chooser opens.
    if (! juce::isPositiveAndBelow (selectedPad, numPads))
        return;

    const auto& info = pads[(size_t) selectedPad];
    FileChooserLauncher::launch (chooser, "Load a sample onto " + juce::String (info.name), SampleFileExtensions::chooserPatterns(),
                                 FileChooserLauncher::openFile, [this, &info] (const juce::File& file) {
                                     if (file == juce::File() || file.isDirectory())
                                         return;
                                     // The pad keeps its sample until the new one has been read.
                                     const auto previous = processor.getZonesForNote (info.note);
                                     const auto name = file.getFileNameWithoutExtension();
                                     // The pad's note is passed for all three note arguments. A
                                     // negative result means the file could not be read, and the
                                     // pad keeps its old zones.
                                     if (processor.addZoneFromFile (file.getFullPathName(), info.note, info.note, info.note) < 0)
                                     {
                                         setStatus (unreadableAudioMessage (file));
                                         return;
                                     }
                                     // The old zones are removed only after the new one is added,
                                     // using the indices captured before the add.
                                     removeZones (previous);
                                     setStatus ("Loaded " + name + " on " + juce::String (info.name));
                                     repaint();
                                 });
}

void DrumPanel::clearKit()
{
    // The kit is cleared only when the user clicks Clear and the panel still exists, because
    // Return answers Cancel.
    ConfirmationBox::askDefaultCancel (*this, "Clear kit", "Remove the samples from every pad?", "Clear", [this] {
        processor.clearZones();
        setStatus ("Cleared kit");
        repaint();
    });
}

void DrumPanel::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (withAlpha (gold, 0x80));
    g.fillRoundedRectangle (0.0f, 0.0f, width, 3.0f, 2.0f);

    g.setColour (withAlpha (gold, 0xd9));
    g.setFont (juce::Font (10.0f));
    // The caption sits in the 16 px strip that resized() reserves above the buttons.
    g.drawText ("DRUM KIT", juce::Rectangle<int> (14, 5, getWidth() - 28, 13), juce::Justification::centredLeft, true);

    for (int pad = 0; pad < numPads; ++pad)
        if (! padBounds (pad).isEmpty())
            paintPad (g, pad);
}

void DrumPanel::paintPad (juce::Graphics& g, int pad)
{
    const auto bounds = padBounds (pad).toFloat();
    const auto& info = pads[(size_t) pad];
    const float flash = padFlash[(size_t) pad];

    juce::String sampleName;
    bool loaded = false;
    {
        const juce::ScopedLock lock (processor.zoneListLock);
        for (const auto& zone : processor.zones)
            if (zone.loKey <= info.note && info.note <= zone.hiKey)
            {
                loaded = true;
                sampleName = zone.name;
                break;
            }
    }
    const float level = loaded ? processor.getNoteGain (info.note) : 1.0f;

    // closeness = 1 / (1 + flash / 2), so it is 1 with no flash and 2/3 at a fresh hit. A loaded
    // pad's top red distance of 24 then shrinks to 16, and the channel brightens from 231 to 239.
    const float closeness = 1.0f / (0.5f * flash + 1.0f);
    const auto& shade = loaded ? loadedShade : emptyShade;
    g.setGradientFill (juce::ColourGradient (shadeColour (shade.top, closeness), bounds.getX(), bounds.getY(),
                                             shadeColour (shade.bottom, closeness), bounds.getX(), bounds.getBottom(),
                                             false));
    g.fillRoundedRectangle (bounds, 5.0f);

    // The selected pad gets a 2 px gold outline and the others a 1 px dark one.
    if (pad == selectedPad)
    {
        g.setColour (juce::Colour (gold));
        g.drawRoundedRectangle (bounds, 5.0f, 2.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xcc2a2018));
        g.drawRoundedRectangle (bounds, 5.0f, 1.0f);
    }

    if (flash > flashFloor)
    {
        // At a fresh hit the flash outline's alpha is 255 × 0.7 ≈ 179, and it fades with the
        // flash.
        g.setColour (withAlpha (gold, juce::jlimit (0, 255, juce::roundToInt (255.0f * 0.7f * flash))));
        g.drawRoundedRectangle (bounds.reduced (1.0f), 5.0f, 2.0f);
    }

    const auto bar = levelBarBounds (pad);
    if (loaded)
    {
        g.setColour (juce::Colour (0x55000000));
        g.fillRoundedRectangle (bar, 2.0f);
        g.setColour (withAlpha (gold, 0xeb));
        // The fill width is the gain over 2, clamped to 1. The white tick at the bar's middle
        // marks a gain of 1.
        g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * juce::jlimit (0.0f, 1.0f, level * 0.5f)), 2.0f);
        g.setColour (withAlpha (white, 0x73));
        g.fillRect (bar.getX() + bar.getWidth() / 2.0f - 0.5f, bar.getY(), 1.0f, bar.getHeight());
    }

    // A sample name adds a second line, which grows the label strip from 14 to 25 px.
    const bool twoLines = loaded && sampleName.isNotEmpty();
    const float strip = twoLines ? 25.0f : 14.0f;
    const float bottom = bounds.getBottom();

    if (auto& icon = padIcons[(size_t) pad])
    {
        // The icon area runs from 2 px under the bar (less on a very short pad) to 2 px above the
        // label strip. The icon fills 46% of it each way, centred.
        const float iconTop = bar.getBottom() + juce::jmin (2.0f, juce::jmax (0.0f, bottom - bar.getBottom()));
        const juce::Rectangle<float> area (bar.getX(), iconTop, bar.getWidth(),
                                           juce::jmax (0.0f, bottom - strip - 2.0f - iconTop));
        icon->drawWithin (g, area.withSizeKeepingCentre (area.getWidth() * iconShare, area.getHeight() * iconShare),
                          juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (juce::Colour (0x66000000));
    g.fillRoundedRectangle (bounds.getX() + 1.0f, bottom - strip + 1.0f, bounds.getWidth() - 2.0f, strip - 2.0f, 3.0f);

    g.setColour (loaded ? withAlpha (white, 0xeb) : withAlpha (lightGold, 0xcc));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    const float textX = bounds.getX() + 3.0f;
    const float textWidth = bounds.getWidth() - 6.0f;
    if (twoLines)
    {
        // In two-line mode the pad name takes the strip's top 12 px, and the sample name takes 12
        // px below it (25 - 12 - 1).
        const float nameHeight = juce::jmin (strip, 12.0f);
        g.drawText (info.name, juce::Rectangle<float> (textX, bottom - strip, textWidth, nameHeight),
                    juce::Justification::centred, true);
        g.setColour (withAlpha (gold, 0xf2));
        g.setFont (juce::Font (9.0f));
        g.drawText (sampleName, juce::Rectangle<float> (textX, bottom - strip + nameHeight, textWidth, strip - nameHeight - 1.0f),
                    juce::Justification::centred, true);
    }
    else
    {
        g.drawText (info.name, juce::Rectangle<float> (textX, bottom - strip + 1.0f, textWidth, strip - 2.0f),
                    juce::Justification::centred, true);
    }
}
