/*
 * Keeps a 128-bit set of sounding notes for each MIDI channel. track reads each note event in
 * order and sets or clears its bit, contains checks both indices before reading a bit, and
 * releaseAll turns every set bit into a note-off and then empties all the sets.
 */
#include "engine/midi/SoundingNotes.h"
#include "engine/midi/NoteEvent.h"

void SoundingNotes::track (const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        const auto event = NoteEvent::read (metadata);
        // A note-on with velocity 0 reads as Off and clears the bit. A repeated note-on leaves the
        // bit set, so a single note-off ends the note.
        if (event.kind != NoteEvent::Kind::Other)
            notesByChannel[(size_t) event.channel - 1].set ((size_t) event.note, event.kind == NoteEvent::Kind::On);
    }
}

bool SoundingNotes::contains (int channel, int note) const noexcept
{
    return juce::isPositiveAndBelow (channel - 1, (int) notesByChannel.size())
           && juce::isPositiveAndBelow (note, (int) notesByChannel[0].size())
           && notesByChannel[(size_t) channel - 1].test ((size_t) note);
}

void SoundingNotes::releaseAll (juce::MidiBuffer& midi, int position)
{
    for (size_t channel = 0; channel < notesByChannel.size(); ++channel)
        for (size_t note = 0; note < notesByChannel[channel].size(); ++note)
            if (notesByChannel[channel].test (note))
                midi.addEvent (juce::MidiMessage::noteOff ((int) channel + 1, (int) note, (juce::uint8) 0), position);
    clear();
}

void SoundingNotes::clear() noexcept
{
    for (auto& notes : notesByChannel)
        notes.reset();
}
