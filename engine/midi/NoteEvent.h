#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A note-on or note-off read straight from an event's bytes. Copying the event into a MidiMessage
// would allocate for long system-exclusive events, which the audio thread must not do.
struct NoteEvent
{
    enum class Kind { Other, On, Off };

    Kind kind = Kind::Other;
    int channel = 0;   // 1..16
    int note = 0;
    int velocity = 0;

    static NoteEvent read (const juce::MidiMessageMetadata& metadata) noexcept
    {
        if (metadata.numBytes < 3)
            return {};

        const auto status = metadata.data[0] & 0xf0;
        const auto velocity = metadata.data[2] & 0x7f;
        const auto kind = status == 0x90 && velocity > 0 ? Kind::On
                        : (status == 0x80 || status == 0x90) ? Kind::Off
                        : Kind::Other;
        return { kind, (metadata.data[0] & 0x0f) + 1, metadata.data[1] & 0x7f, velocity };
    }

    static constexpr int allSoundOffController = 120, allNotesOffController = 123;

    // The channel (1..16) of an All Notes Off or an All Sound Off, which end every note of their
    // channel, the held ones included; 0 for any other event.
    static int panicChannel (const juce::MidiMessageMetadata& metadata) noexcept
    {
        if (metadata.numBytes < 3 || (metadata.data[0] & 0xf0) != 0xb0)
            return 0;
        const auto controller = metadata.data[1];
        return controller == allSoundOffController || controller == allNotesOffController ? (metadata.data[0] & 0x0f) + 1 : 0;
    }

    static bool isAllSoundOff (const juce::MidiMessageMetadata& metadata) noexcept
    {
        return panicChannel (metadata) != 0 && metadata.data[1] == allSoundOffController;
    }
};
