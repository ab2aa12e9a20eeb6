#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>

// The notes a stream of MIDI leaves on, such as those the engine is sounding as far as the MIDI that
// reaches it tells: a note-on starts a channel's note, a note-off ends it, as the synthesisers
// themselves treat them.
class SoundingNotes
{
public:
    void track (const juce::MidiBuffer& midi);
    // Channel 1..16, note 0..127.
    bool contains (int channel, int note) const noexcept;
    // Adds a note-off for every sounding note at the given position and forgets them.
    void releaseAll (juce::MidiBuffer& midi, int position);
    void clear() noexcept;

private:
    std::array<std::bitset<128>, 16> notesByChannel;
};
