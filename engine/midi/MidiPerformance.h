#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/midi/Arpeggiator.h"
#include "engine/common/HostTiming.h"
#include "engine/midi/SoundingNotes.h"
#include "engine/midi/Strum.h"

// Rewrites the block's MIDI before the engines play it: the arpeggiator when it is on, else the strum
// when that is on. Switching between them never leaves a note that the engine sounds without a
// note-off to come.
class MidiPerformance
{
public:
    struct Settings
    {
        bool arpeggiatorOn = false;
        Arpeggiator::Settings arpeggiator;
        bool strumOn = false;
        Strum::Settings strum;
    };

    static Settings readSettings (const juce::AudioProcessorValueTreeState& parameters);

    MidiPerformance();

    void prepare (double sampleRate, int maximumBlockSize);
    void process (juce::MidiBuffer& midi, int numSamples, const Settings& settings, const HostTiming& timing);
    // For when the engines have just been silenced: waiting strum notes are dropped and nothing is sent;
    // the arpeggio goes on from the keys held and its place on the step grid.
    void reset();

    void setRandomSeed (juce::int64 seed) { arpeggiator.setRandomSeed (seed); }

private:
    void prependReleases (juce::MidiBuffer& midi);

    Arpeggiator arpeggiator;
    Strum strum;
    SoundingNotes engineNotes;
    bool arpeggiatorWasOn = false;

    juce::MidiBuffer releases;
    juce::MidiBuffer merged;
};
