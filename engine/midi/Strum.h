#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/common/EngineTypes.h"
#include "engine/midi/NoteEvent.h"

#include <array>
#include <vector>

// Spreads the note-ons of each block in time like a strummed chord and sends them on channel 1.
// A note-off cancels its note while the note still waits for its turn; once the note has sounded,
// the note-off is also sent on channel 1, so notes played on other channels are released too. An All
// Notes Off or All Sound Off does the same for every note of its channel.
class Strum
{
public:
    struct Settings
    {
        float timeMs = 35.0f;
        StrumDirection direction = StrumDirection::Up;
    };

    static constexpr int outputChannel = 1;
    // Pending note-ons beyond this are dropped; their note-offs then reach the engine unanswered.
    static constexpr size_t maxQueuedNotes = 1024;

    Strum();

    void prepare (double sampleRate);

    void applyStrum (juce::MidiBuffer& midi, int numSamples, const Settings& settings);
    // While the strum is off, note-offs of notes it sent still have to reach channel 1.
    void followNoteOffs (juce::MidiBuffer& midi, int numSamples);
    // Forgets notes that have not had their turn yet; they never reach the engine.
    void dropQueuedNotes() noexcept { queue.clear(); }
    bool hasStrummedNotes() const noexcept;
    // Back to the start, for when the engine's notes have been released by other means.
    void reset() noexcept;

private:
    struct QueuedNote
    {
        int note;
        float velocity;
        double time;   // samples from the current block's start
        int channel;   // the channel it was played on
        int order;     // index of its note-on in the block's MIDI; -1 once carried into a later block
    };

    static int turnOf (const QueuedNote& entry) { return (int) entry.time; }
    static bool isBefore (const QueuedNote& entry, int position, int order);

    void queueChord (const juce::MidiBuffer& midi, int numSamples, const Settings& settings);
    void emitDueNotesBefore (int position, int order, int numSamples);
    void cancelWaitingNotes (int note, int beforeOrder);
    void cancelWaitingNotesOf (int channel, int beforeOrder);
    void releaseNotesStrummedFrom (int channel, int position);
    void passNoteOff (const juce::MidiMessageMetadata& metadata, const NoteEvent& event, int position);
    void carryOverWaitingNotes (int numSamples);
    void copyBack (juce::MidiBuffer& midi) const;

    double sampleRate = 44100.0;
    bool alternateGoesUp = true;

    std::vector<QueuedNote> queue;
    size_t nextToEmit = 0;
    // Per note, one bit per source channel whose strummed note sounds on channel 1.
    std::array<juce::uint16, 128> strummedFrom {};
    juce::MidiBuffer rebuilt;
};
