/*
 * Feeds a timed MIDI stream through a block-processing callback the way a host would, then puts
 * what comes out back onto the absolute timeline. noteOnNumbers reduces that output to its note
 * numbers, so tests can compare them.
 */
#include "support/MidiBlocks.h"

namespace testing_support
{
    std::vector<TimedEvent> processInBlocks (const std::vector<TimedEvent>& input, juce::int64 totalSamples,
                                             int blockSize, const ProcessMidiBlock& process)
    {
        std::vector<TimedEvent> output;
        juce::MidiBuffer midi;
        // next walks the input once across all blocks, so the input must be sorted by position for
        // each event to land in its own block.
        size_t next = 0;
        for (juce::int64 start = 0; start < totalSamples; start += blockSize)
        {
            // The last block is the shorter remainder. For example, 1000 samples in blocks of 256
            // give 256, 256, 256 and 232.
            const auto length = (int) juce::jmin ((juce::int64) blockSize, totalSamples - start);
            midi.clear();
            for (; next < input.size() && input[next].position < start + length; ++next)
                midi.addEvent (input[next].message, (int) (input[next].position - start));

            // The callback may add, drop or move events in midi. Whatever is left in it is what
            // gets collected, with positions relative to start.
            process (midi, length);
            for (const auto metadata : midi)
                output.push_back ({ start + metadata.samplePosition, metadata.getMessage() });
        }
        return output;
    }

    std::vector<int> noteOnNumbers (const std::vector<TimedEvent>& events)
    {
        std::vector<int> notes;
        for (const auto& event : events)
            if (event.message.isNoteOn())
                notes.push_back (event.message.getNoteNumber());
        return notes;
    }
}
