#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace testing_support
{
    // A MIDI event at an absolute sample position of a stream that is processed in blocks.
    struct TimedEvent
    {
        juce::int64 position;
        juce::MidiMessage message;
    };

    using ProcessMidiBlock = std::function<void (juce::MidiBuffer& midi, int numSamples)>;

    // Cuts the input into blocks, lets the unit under test rewrite each block's MIDI and returns what
    // came out, at absolute positions.
    std::vector<TimedEvent> processInBlocks (const std::vector<TimedEvent>& input, juce::int64 totalSamples,
                                             int blockSize, const ProcessMidiBlock& process);

    // The note numbers of the note-ons, in order.
    std::vector<int> noteOnNumbers (const std::vector<TimedEvent>& events);
}
