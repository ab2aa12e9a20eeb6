/*
 * Shows the user guide compiled into the program inside the overlay box that getBoxBounds gives.
 * The constructor sets up, once, a read-only scrollable text editor holding guideText and a Close
 * button. resized then places both inside the box, and paint draws the dimmed backdrop with a
 * title row above the editor. The numbers in resized and paint depend on each other: the editor
 * starts below the title row and ends above the button band, so moving one means checking the
 * others.
 */
#include "panels/HelpPanel.h"

// This is a raw string literal, so the guide keeps its line breaks and the spaces that align its
// columns exactly as typed. The columns only stay lined up because the editor draws the text in a
// monospaced font. A line wider than the editor wraps (see setMultiLine below) and then loses its
// alignment.
const char* const HelpPanel::guideText = R"(QUICK START
  1. Pick a mode with the tabs at the top right: Synth, Sampler or Drum.
  2. Browse presets with the < and > arrows or the preset menu. Press
     Generate to create new synth presets offline (200 by default).
  3. Play a MIDI keyboard or the on-screen keys.
  4. Turn the knobs. Hover any control for a tooltip that explains it.

PRESET BAR (top)
  < >           previous / next preset of the same kind (synth, sample or
                drum kit) as the preset in the box, whichever tab is shown
                (synth when the box names none); with a kind picked in the
                filter left of the box, within the presets it lists
  Preset menu   grouped: INSTRUMENTS, SYNTH, SAMPLES and DRUMS, each with
                sub-groups
  Save          store the current sound under a name ("Group - Name")
  Edit          rename the selected preset or move it to another group
  Del           delete the selected preset (asks first)
  Star          mark a favourite; favourites survive generating new presets
  Manage        rename or move to a group, delete a whole group, clear all
                sample presets or all drum kits
  Generate      the preset generator: how many, a free-text vibe ("dark
                metallic"), type, drum genre, brightness, detune, width,
                space, movement, character and punch, and whether to
                replace the presets it made before or add to them
  About / Help  the splash screen and this guide
  Mono          one note at a time

MODES
  Synth     two-oscillator subtractive and additive engine
  Sampler   sample zones mapped across the keyboard, with velocity layers
  Drum      a pad grid of one-shot drums

THE SYNTH PANEL (left to right)
  SOURCES       two oscillators with nine waveforms each. Wavetable morphs
                through frames, Terrain scans a surface, Organ uses the
                drawbars, Resynth plays the partials of a matched sample,
                String is a plucked string model. PITCH and FINE tune
                OSC 2, MIX blends the two, DETUNE thickens them; SUB adds
                an oscillator one octave down and NOISE white noise.
  FILTER        CUTOFF, RESO, DRIVE, KEY TRK and TYPE; the filter model is
                the FILTER choice in PITCH ENV
  AMP ENV       attack, decay, sustain, release of the volume
  FILTER ENV    ADSR plus a bipolar AMOUNT on the cutoff
  LFO           RATE, DEPTH, WAVE and DEST (filter, pitch or both)
  PERFORMANCE   vibrato (VIB R, VIB D), GLIDE with PORTA (Off / On /
                Legato), VEL DEPTH, and VEL>FLT: velocity opens the filter
  MACROS        small faders for the four macros
  GLOBAL        UNISON voices and their SPREAD
  PITCH ENV     P.ENV and P.DEC: a pitch sweep at the start of each note

ADVANCED controls (always shown on the Synth page)
  FM, SYNC, OCT, PWM and WT in ENGINE; SHIMMER in REVERB; BODY, DISP,
  RESO and T RND in ADV TONE; pick, fret and release noises, sub drive and
  velocity to attack and drive in PICK & NOISE; the nine organ DRAWBARS;
  the second LFO in LFO 2; in PITCH ENV the FILTER model (Ladder or Clean)
  and the LESLIE rotary speaker (Off, Slow, Fast).

MOD - the Modulation Constellation (bottom left of the Synth page)
  Click a source node, then a destination node, to wire them into one of
  six slots. Click a wire to select it and set its depth with the slider
  below; a negative depth inverts it. Remove takes the selected wire out.
  Routings from the mod wheel can be tried with the MOD wheel left of the
  keys.

EFFECTS ROW
  DRIVE     oversampled saturation, in QUICK FX
  CHORUS    RATE, DEPTH and MIX, in QUICK FX
  REVERB    SIZE, MIX and SHIMMER
  DELAY     TIME, FDBK and MIX; Sync turns TIME into BEATS, a length in
            beats of the host tempo
  GATE      a 16-step grid with its On switch. The top row switches a step
            between retrigger and sustain; the three rows below set its
            level or turn it off. The gate follows the host tempo.

MASTER
  VOLUME, COMP, WIDTH, TUNE, the EQ LO and EQ HI shelves and the level
  meter. The four macros BRIGHT, MOTION, SPACE and PRESENCE shape the whole
  sound; 0.5 is neutral.

PERFORMANCE STRIP (ARP / STRUM / TREMOLO)
  Arp       on/off, modes Up, Down, Up/Down, Random, As Played, and the rate
  Strum     direction (Up, Down, Alt) and time between the notes of a chord
  Tremolo   re-plucks held notes, 3 to 32 times a second; T RND sets how
            loud the repeats are
  Match Sample, at the right end of this row, builds a synth preset that
  imitates an audio file.

SAMPLER MODE
  Import Folder   map a folder of samples across the keyboard by their
                  root notes
  Import Library  save one preset per sub-folder of a library
  Load Sample     put an audio file on the note played last
  Load SFZ        velocity layers and key zones. The .sfz file and its
                  sample folder can sit anywhere; the effects apply on top.
                  Round robins use one sample per cell.
  Get Sounds      download free instrument packs
  Clear All       remove every zone
  Click a zone in the list to set its root note, keys and velocities, or
  to remove it.

DRUM MODE
  The 5 x 4 pad grid shows each pad's drum and sample name. Click a pad to
  hear it. Load Sample assigns a file to the selected pad; right-click a
  pad to clear it. Import Kit sorts a folder of one-shots into a kit.
  Import Library makes one loudness-matched kit preset per collection.

TIPS
  Every knob has a tooltip. Generated and imported presets are
  loudness-normalised, so switching presets keeps the level. Mark your
  favourites before regenerating. The version is shown at the top right.
SUPPORT
  Ambrel is free. If you enjoy it, a $20 donation is appreciated.
  Donate:  https://zeltmark.example/donate
  Contact: mira@zeltmark.example  -  support@zeltmark.example
)";

// The base overlay is given the name "Help". Everything else is built here once, since guideText
// is constant and never changes at run time.
HelpPanel::HelpPanel() : OverlayPanel ("Help")
{
    // The second argument turns on word wrap, so a line too long for the editor's width continues
    // on the next row instead of needing a horizontal scrollbar.
    guideEditor.setMultiLine (true, true);
    // Read-only, with no caret and no right-click menu, the editor acts as a scrollable viewer
    // that cannot alter the guide.
    guideEditor.setReadOnly (true);
    guideEditor.setScrollbarsShown (true);
    guideEditor.setCaretVisible (false);
    guideEditor.setPopupMenuEnabled (false);
    // The background is set dark and the outlines transparent in both focus states, so clicking
    // into the editor to scroll draws no focus frame.
    guideEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff140f0a));
    guideEditor.setColour (juce::TextEditor::textColourId, juce::Colour (bodyColour));
    guideEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    guideEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // Monospaced, so the guide's columns line up.
    guideEditor.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain));
    // The text is loaded once, without a change notification. resized only moves the editor and
    // never touches its text.
    guideEditor.setText (guideText, false);
    addAndMakeVisible (guideEditor);

    // The styling and closing come from shared OverlayPanel helpers.
    styleCloseButton (closeButton);
    // The lambda captures this. That is sound because the button is a member, so it is destroyed
    // along with the panel it calls into.
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
}

void HelpPanel::resized()
{
    // The box is reread on each call, so the layout follows the panel's current size.
    const auto box = getBoxBounds();
    // The editor is inset 24 px on both sides and starts 70 px below the box top, under the title
    // row that paint draws from 12 to 38 px. Subtracting 138 leaves a 68 px band below it for the
    // Close button. For a box at (100, 50) sized 860 by 640, the editor lands at (124, 120), 812
    // by 502. jmax keeps both sizes at zero when the box is smaller than the insets.
    guideEditor.setBounds (box.getX() + 24, box.getY() + 70, juce::jmax (box.getWidth() - 48, 0),
                           juce::jmax (box.getHeight() - 138, 0));
    // The 78 by 26 button ends 20 px inside the right edge and 12 px above the bottom. Its top, 38
    // px above the bottom, lies inside the 68 px band the editor leaves free.
    closeButton.setBounds (box.getRight() - 98, box.getBottom() - 38, 78, 26);
}

void HelpPanel::paint (juce::Graphics& g)
{
    // The dimmed backdrop and box are painted first so the text below lands on top of them. The
    // editor and button are child components and paint over all of this.
    paintDimmedBox (g);
    const auto box = getBoxBounds();

    // The title and the scroll hint share the row above the editor. The title is left-justified 12
    // px down and the hint sits top-right 14 px down, both 24 px in from the box sides.
    g.setColour (juce::Colour (titleColour));
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    // The final true lets the title end in an ellipsis when it does not fit its width.
    g.drawText ("Ambrel - Help & User Guide", box.getX() + 24, box.getY() + 12, box.getWidth() - 48, 26,
                juce::Justification::centredLeft, true);

    // The hint does not depend on the guide's length or the editor's scroll position; it is
    // painted with the panel and not updated while the editor scrolls.
    g.setColour (juce::Colour (mutedColour));
    g.setFont (juce::Font (12.0f));
    g.drawText ("scroll for more", box.getX() + 24, box.getY() + 14, box.getWidth() - 48, 22,
                juce::Justification::topRight, true);
}
