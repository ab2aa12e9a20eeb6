#include "panels/HelpPanel.h"

const char* const HelpPanel::guideText = R"(QUICK START
  1. Pick a mode with the tabs at the top right: Synth, Sampler or Drum.
  2. Browse presets with the < and > arrows or the preset menu. Press Gen to
     create 200 new synth presets offline, in a few seconds.
  3. Play a MIDI keyboard or the on-screen keys.
  4. Turn the knobs. Hover any control for a tooltip that explains it.

PRESET BAR (top)
  < >           previous / next preset within the current mode's section
  Preset menu   grouped: SYNTH, SAMPLES and DRUMS, each with sub-groups
  Save          store the current sound under a name ("Group - Name")
  Del           delete the selected preset (asks first)
  Star          mark a favourite; favourites survive generating and clearing
  Manage        rename or move to a group, delete a whole group, clear all
                sample presets or all drum kits
  Gen           the preset generator: count, type, brightness, movement,
                character, space and a free-text vibe ("dark metallic")
  About / Help  the splash screen and this guide

MODES
  Synth     two-oscillator subtractive and additive engine
  Sampler   one audio file played pitched across the keyboard
  Drum      a pad grid of one-shot drums

THE SYNTH PANEL (left to right)
  OSCILLATORS   nine waveforms. Wavetable morphs through frames, Terrain
                scans a surface, Organ uses the drawbars, Resynth plays the
                partials of a sample, String is a plucked string model.
                OSC 2 pitch and fine, OSC MIX and DETUNE set the blend.
  MIXER         sub oscillator one octave down, and noise
  FILTER        cutoff, resonance, drive, key tracking, velocity to filter
                and type; the filter model is on the advanced page
  AMP ENV       attack, decay, sustain, release of the volume
  FILTER ENV    ADSR plus a bipolar amount on the cutoff
  LFO / UNISON  rate, depth and target; unison voices and their spread
  PERFORMANCE   vibrato, glide (Off / On / Legato), velocity depth, tune

ADVANCED panel (button above the keyboard)
  FM, hard sync, wavetable position, octave layer, pulse width, the second
  LFO, shimmer, body resonator, tremolo repeat level, string inharmonicity,
  sympathetic resonance, the filter model (Ladder or Clean), the rotary
  speaker (Off, Slow, Fast) and the nine organ drawbars.

MOD - the Modulation Constellation (button above the keyboard)
  Drag from a source node to a destination node to wire them. Click a wire
  to select it and set its depth with the slider; a negative depth inverts
  it. Remove a selected wire with its button. Routings from the mod wheel
  can be tried with the on-screen mod wheel left of the keys.

EFFECTS ROW
  DRIVE     oversampled saturation
  CHORUS    rate, depth and mix
  REVERB    size, damping and mix; shimmer is on the advanced page
  DELAY     time, feedback and mix; Sync switches to beat divisions
  EQ        low, mid and high bands
  GATE      a 16-step grid. The top row switches a step between retrigger
            and sustain; the three rows below set its level or turn it off.
            The gate follows the host tempo.

MASTER
  Volume, compressor, stereo width, tune and the level meter. The four
  macros Bright, Motion, Space and Presence shape the whole sound; 0.5 is
  neutral.

PERFORMANCE STRIP (above the keyboard)
  ARP       on/off, modes Up, Down, UpDown, Random, AsPlayed, and the rate
  STRUM     direction and time between the notes of a chord
  TREMOLO   re-plucks held notes up to 32 Hz; its level and speed spread
            are on the advanced page

SAMPLER MODE
  Load Sample    play any audio file pitched across the keyboard
  Match Sample   build a synth preset that imitates an audio file
  Load SFZ       velocity layers and key zones. The .sfz file and its sample
                 folder can sit anywhere; the effects apply on top. Round
                 robins use one sample per cell.

DRUM MODE
  The 5 x 4 pad grid shows each pad's drum and sample name. Click a pad to
  hear it. Load Sample assigns a file to the selected pad; right-click a
  pad to clear it. Import Kit sorts a folder of one-shots into a kit.
  Import Library makes one loudness-matched kit preset per collection.

TIPS
  Every knob has a tooltip. Generated and imported presets are
  loudness-normalised, so switching presets keeps the level. Mark your
  favourites before regenerating. The version is shown in the title at the
  top left.

SUPPORT
  Ambrel is free. If you enjoy it, a $20 donation is appreciated.
  Donate:  https://zeltmark.example/donate
  Contact: mira@zeltmark.example  -  support@zeltmark.example
)";

HelpPanel::HelpPanel() : OverlayPanel ("Help")
{
    guideEditor.setMultiLine (true, true);
    guideEditor.setReadOnly (true);
    guideEditor.setScrollbarsShown (true);
    guideEditor.setCaretVisible (false);
    guideEditor.setPopupMenuEnabled (false);
    guideEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff140f0a));
    guideEditor.setColour (juce::TextEditor::textColourId, juce::Colour (bodyColour));
    guideEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    guideEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    guideEditor.setFont (juce::Font (14.0f));
    guideEditor.setText (guideText, false);
    addAndMakeVisible (guideEditor);

    styleCloseButton (closeButton);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
}

void HelpPanel::resized()
{
    const auto box = getBoxBounds();
    guideEditor.setBounds (box.getX() + 24, box.getY() + 70, juce::jmax (box.getWidth() - 48, 0),
                           juce::jmax (box.getHeight() - 138, 0));
    closeButton.setBounds (box.getRight() - 98, box.getBottom() - 38, 78, 26);
}

void HelpPanel::paint (juce::Graphics& g)
{
    paintDimmedBox (g);
    const auto box = getBoxBounds();

    g.setColour (juce::Colour (titleColour));
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText ("Ambrel - Help & User Guide", box.getX() + 24, box.getY() + 12, box.getWidth() - 48, 26,
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (mutedColour));
    g.setFont (juce::Font (12.0f));
    g.drawText ("scroll for more", box.getX() + 24, box.getY() + 14, box.getWidth() - 48, 22,
                juce::Justification::topRight, true);
}
