#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/common/EngineTypes.h"

#include <array>
#include <vector>

// Replaces the played notes by a timed arpeggio of the held notes. The step grid runs freely from the
// moment the arpeggiator starts; every generated note goes out on channel 1 and is always released:
// by its gate, by the next step, when the last key is let go, or by a reset.
class Arpeggiator
{
public:
    struct Settings
    {
        ArpRate rate = ArpRate::Sixteenth;
        ArpMode mode = ArpMode::Up;
        int octaves = 1;
        float gate = 0.6f;
    };

    static constexpr int outputChannel = 1;
    static constexpr double minimumStepSamples = 8.0;

    explicit Arpeggiator (juce::int64 randomSeed = juce::Time::getHighResolutionTicks());

    void prepare (double sampleRate);
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }

    void runArpeggiator (juce::MidiBuffer& midi, int numSamples, const Settings& settings, double bpm);
    // Stops the arpeggio; a sounding note gets its note-off at the start of the given block.
    void resetArpeggiator (juce::MidiBuffer& midi);
    bool holdsNotesOrSounds() const noexcept { return ! arpHeldNotes.empty() || soundingNote >= 0; }

    double stepSamples (const Settings& settings, double bpm) const;

private:
    static constexpr int maxHeldNotes = 128;
    static constexpr int maxOctaves = 4;

    void takeHeldNotes (juce::MidiBuffer& midi, int numSamples);
    void forgetHeldNote (int note);
    void forgetHeldNotesOf (int channel);
    void buildArpPattern (ArpMode mode, int octaves);
    int nextPatternIndex (ArpMode mode);
    void releaseSoundingNote (int position);

    double sampleRate = 44100.0;

    // Every note appears at most once, so both lists fit the storage reserved at construction. They
    // are vectors because a juce::Array gives memory back (reallocating) when elements are removed.
    std::vector<int> arpHeldNotes;
    std::vector<int> arpPattern;
    // The channel of each held note's latest note-on, for an All Notes Off that ends that channel's keys.
    std::array<int, maxHeldNotes> heldChannel {};
    juce::MidiBuffer rebuilt;

    double stepCountdown = 0.0;
    int stepCount = 0;
    int soundingNote = -1;
    double noteOffCountdown = 0.0;
    float lastVelocity = 0.8f;
    juce::Random random;
};
