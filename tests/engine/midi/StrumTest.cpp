/*
 * Runs the strum offline through processInBlocks at 48000 Hz. It checks that chord notes are
 * spread 30 ms apart onto channel 1 in the chosen direction, each keeping the velocity it was
 * pressed with. Other events pass unchanged. A released key's note-off passes on its own channel.
 * When the strum had sounded that key, the note-off is followed by one on channel 1; a key
 * released before its turn never starts. Panics on a channel act only on that channel's notes.
 * StrumRun holds one prepared strum whose settings tests change before run. Waiting notes carry
 * across blocks, so the spacing must hold for any block size.
 */
#include "engine/midi/Strum.h"
#include "support/MidiBlocks.h"

#include <gtest/gtest.h>

using testing_support::TimedEvent;

namespace
{
    constexpr double sampleRate = 48000.0;
    // 0.030 * 48000 = 1440 samples between successive strummed notes.
    constexpr int gap30ms = 1440;

    juce::MidiMessage on (int note, int channel, int velocity = 100)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    }

    juce::MidiMessage off (int note, int channel)
    {
        return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0);
    }

    // What reached the engine, in a form that compares and prints well.
    struct Note
    {
        juce::int64 position;
        bool isOn;
        int channel;
        int note;
        bool operator== (const Note& other) const
        {
            return position == other.position && isOn == other.isOn && channel == other.channel && note == other.note;
        }
        friend std::ostream& operator<< (std::ostream& out, const Note& n)
        {
            return out << (n.isOn ? "on " : "off ") << n.note << " ch" << n.channel << " @" << n.position;
        }
    };

    // Controllers, pitch wheel and other messages are left out, so comparisons cover notes only.
    std::vector<Note> notesOf (const std::vector<TimedEvent>& events)
    {
        std::vector<Note> notes;
        for (const auto& e : events)
            if (e.message.isNoteOnOrOff())
                notes.push_back ({ e.position, e.message.isNoteOn(), e.message.getChannel(), e.message.getNoteNumber() });
        return notes;
    }

    struct StrumRun
    {
        Strum strum;
        // Defaults for every test: 30 ms between notes, going up.
        Strum::Settings settings { 30.0f, StrumDirection::Up };

        StrumRun() { strum.prepare (sampleRate); }

        std::vector<TimedEvent> run (const std::vector<TimedEvent>& input, juce::int64 totalSamples, int blockSize = 512)
        {
            return testing_support::processInBlocks (input, totalSamples, blockSize, [this] (juce::MidiBuffer& midi, int n) {
                strum.applyStrum (midi, n, settings);
            });
        }
    };
}

TEST (StrumTest, SpreadsAChordByTheStrumTimeInItsDirection)
{
    struct Case { const char* name; StrumDirection direction; std::vector<int> order; };
    const Case cases[] {
        { "up", StrumDirection::Up, { 60, 64, 67 } },
        { "down", StrumDirection::Down, { 67, 64, 60 } },
        { "alternate starts up", StrumDirection::Alternate, { 60, 64, 67 } },
    };
    for (const auto& c : cases)
        for (const auto blockSize : { 64, 512, 8192 })
        {
            SCOPED_TRACE (c.name + std::string (", block ") + std::to_string (blockSize));
            StrumRun run;
            run.settings.direction = c.direction;
            // Keys come in on channel 2 out of pitch order with velocities 40, 50 and 60. The
            // output order depends only on the direction and the pitches.
            const auto events = run.run ({ { 100, on (64, 2, 40) }, { 100, on (60, 2, 50) }, { 100, on (67, 2, 60) } },
                                         8192, blockSize);
            EXPECT_EQ (notesOf (events), (std::vector<Note> { { 100, true, 1, c.order[0] },
                                                               { 100 + gap30ms, true, 1, c.order[1] },
                                                               { 100 + 2 * gap30ms, true, 1, c.order[2] } }));
            // Exactly three events means no note-offs are made up. The middle note is E in every
            // direction, and it keeps the velocity 40 it was pressed with.
            ASSERT_EQ (events.size(), 3u);
            EXPECT_EQ (events[1].message.getVelocity(), 40);
        }
}

TEST (StrumTest, AlternateDirectionFlipsWithEveryChord)
{
    StrumRun run;
    run.settings.direction = StrumDirection::Alternate;
    std::vector<TimedEvent> input;
    // Chords are 10000 samples apart, far more than the 1440-sample gap, so each chord finishes
    // before the next starts and the order flips each time: up, down, up, down.
    for (const juce::int64 start : { 0, 10000, 20000, 30000 })
        for (const auto note : { 60, 67 })
            input.push_back ({ start, on (note, 1) });

    EXPECT_EQ (testing_support::noteOnNumbers (run.run (input, 40000)),
               (std::vector<int> { 60, 67, 67, 60, 60, 67, 67, 60 }));
}

TEST (StrumTest, NoteOffCancelsAWaitingNoteAndFollowsASoundedOneToChannelOne)
{
    StrumRun run;
    // C sounds at 0 and E at 1440; G would follow at 2880.
    const auto events = run.run ({ { 0, on (60, 3) }, { 0, on (64, 3) }, { 0, on (67, 3) },
                                   { 2000, off (64, 3) }, { 2000, off (67, 3) }, { 5000, off (60, 3) } },
                                 6000);
    // At 2000 E has sounded, so its channel 3 release is followed by one on channel 1. G had not
    // sounded, so only its channel 3 release passes and it never starts.
    EXPECT_EQ (notesOf (events), (std::vector<Note> { { 0, true, 1, 60 },
                                                      { gap30ms, true, 1, 64 },
                                                      { 2000, false, 3, 64 },
                                                      { 2000, false, 1, 64 },
                                                      { 2000, false, 3, 67 },
                                                      { 5000, false, 3, 60 },
                                                      { 5000, false, 1, 60 } }));
}

TEST (StrumTest, NotesPlayedAndReleasedInOneBlockKeepTheirOrder)
{
    // Blocks of 1024: a short note and a second chord note whose turn would come after its own
    // release; then a key struck, and in a later block released and struck again at one position.
    StrumRun run;
    // 60 sounds at 10, and 62 would follow at 1450, but both keys go up at 100 inside the first
    // 1024-sample block. 62 is dropped, so only its channel 2 release comes out.
    const auto events = run.run ({ { 10, on (60, 2) }, { 10, on (62, 2) },
                                   { 100, off (60, 2) }, { 100, off (62, 2) },
                                   { 3000, on (65, 2) }, { 3400, off (65, 2) }, { 3400, on (65, 2) },
                                   { 3500, off (65, 2) } },
                                 4096, 1024);
    // At 3400 the release of 65 is written before its new start, as in the input, so the key
    // sounds again instead of being cut by its own release.
    EXPECT_EQ (notesOf (events), (std::vector<Note> { { 10, true, 1, 60 },
                                                      { 100, false, 2, 60 },
                                                      { 100, false, 1, 60 },
                                                      { 100, false, 2, 62 },
                                                      { 3000, true, 1, 65 },
                                                      { 3400, false, 2, 65 },
                                                      { 3400, false, 1, 65 },
                                                      { 3400, true, 1, 65 },
                                                      { 3500, false, 2, 65 },
                                                      { 3500, false, 1, 65 } }));
}

TEST (StrumTest, OtherEventsPassAtTheirPositions)
{
    StrumRun run;
    // The controller shares position 5 with the note-on and stays ahead of it. The lone note
    // starts at once, and the pitch wheel keeps position 300.
    const auto events = run.run ({ { 5, juce::MidiMessage::controllerEvent (4, 64, 127) }, { 5, on (60, 1) },
                                   { 300, juce::MidiMessage::pitchWheel (4, 9000) } },
                                 512);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_TRUE (events[0].message.isController());
    EXPECT_EQ (events[0].position, 5);
    EXPECT_TRUE (events[1].message.isNoteOn());
    EXPECT_TRUE (events[2].message.isPitchWheel());
    EXPECT_EQ (events[2].position, 300);
}

TEST (StrumTest, WhileOffStrummedNotesStillGetTheirNoteOffsOnChannelOne)
{
    StrumRun run;
    // With the strum on, the lone note on channel 5 sounds on channel 1, leaving the strum one
    // sounded note to follow.
    run.run ({ { 0, on (60, 5) } }, 512);
    ASSERT_TRUE (run.strum.hasStrummedNotes());

    juce::MidiBuffer midi;
    midi.addEvent (off (62, 5), 20);
    midi.addEvent (off (60, 5), 30);
    // followNoteOffs only deals with releases. 62 was never strummed, so its release passes alone.
    // 60 passes and is also released on channel 1, after which nothing strummed is left.
    run.strum.followNoteOffs (midi, 512);

    std::vector<TimedEvent> events;
    for (const auto metadata : midi)
        events.push_back ({ metadata.samplePosition, metadata.getMessage() });
    EXPECT_EQ (notesOf (events), (std::vector<Note> { { 20, false, 5, 62 }, { 30, false, 5, 60 }, { 30, false, 1, 60 } }));
    EXPECT_FALSE (run.strum.hasStrummedNotes());
}

TEST (StrumTest, APanicCancelsItsChannelsWaitingNotesAndReleasesItsSoundedOnesOnChannelOne)
{
    // One chord of a note on channel 2 and three on channel 3; at 2000 the two lowest have sounded.
    const std::vector<Note> panicked { { 0, true, 1, 55 }, { gap30ms, true, 1, 60 }, { 2000, false, 1, 60 } };
    struct Case { const char* name; int controller; int channel; std::vector<Note> expected; };
    const Case cases[] {
        { "All Notes Off", 123, 3, panicked },
        { "All Sound Off", 120, 3, panicked },
        { "another channel", 123, 4, { { 0, true, 1, 55 }, { gap30ms, true, 1, 60 }, { 2 * gap30ms, true, 1, 64 },
                                       { 3 * gap30ms, true, 1, 67 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StrumRun run;
        // Pitch order puts 55 (channel 2) at 0, 60 at 1440, 64 at 2880 and 67 at 4320. A panic on
        // channel 3 drops the waiting 64 and 67 and releases 60 on channel 1, while 55 keeps
        // sounding. On channel 4 the whole chord plays on.
        const auto events = run.run ({ { 0, on (55, 2) }, { 0, on (60, 3) }, { 0, on (64, 3) }, { 0, on (67, 3) },
                                       { 2000, juce::MidiMessage::controllerEvent (c.channel, c.controller, 0) } },
                                     6000);
        EXPECT_EQ (notesOf (events), c.expected);
    }
}
