/*
 * Drives the arpeggiator offline through processInBlocks and checks four things: the note order of
 * each mode, whether random mode repeats for a given seed, the step grid and gate lengths across
 * block sizes, and the tempo and rate rules behind the step length. It also checks how releases,
 * resets and panics change what plays. ArpeggiatorRun holds one prepared arpeggiator with its
 * settings and tempo. Tests change those fields before calling run or holdFor. Returned positions
 * count from the start of the whole run, not from each block. At 120 BPM a sixteenth is 5512.5
 * samples, so expected step starts sit on or one sample next to multiples of that value.
 */
#include "engine/midi/Arpeggiator.h"
#include "support/MidiBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using testing_support::TimedEvent;

namespace
{
    constexpr double sampleRate = 44100.0;
    // 44100 * 60 / 120 / 4 = 5512.5 samples per sixteenth at 120 BPM; the half sample is why step
    // starts below alternate between rounding down and landing exactly.
    constexpr double sixteenthAt120 = 5512.5;

    juce::MidiMessage on (int note, int channel = 1, int velocity = 100)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    }

    juce::MidiMessage off (int note, int channel = 1)
    {
        return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0);
    }

    // Each test or case builds a fresh one, so held keys, the sounding note and the position in
    // the pattern never carry over from a previous case.
    struct ArpeggiatorRun
    {
        Arpeggiator arpeggiator { 1234 };
        Arpeggiator::Settings settings;
        double bpm = 120.0;

        // prepare sets the rate that stepSamples converts beats into samples with; the step length
        // test calls it again to use a host rate of 100 Hz.
        ArpeggiatorRun() { arpeggiator.prepare (sampleRate); }

        // Calls runArpeggiator once per block with the current settings and tempo; the arpeggiator
        // keeps its step position between blocks, so timing must not depend on where blocks split.
        std::vector<TimedEvent> run (const std::vector<TimedEvent>& input, juce::int64 totalSamples, int blockSize = 512)
        {
            return testing_support::processInBlocks (input, totalSamples, blockSize, [this] (juce::MidiBuffer& midi, int n) {
                arpeggiator.runArpeggiator (midi, n, settings, bpm);
            });
        }

        // Presses every note at sample 0 and stops just before the sample where step number steps
        // would start, so exactly steps note-ons come out: three sixteenths give ceil(3 * 5512.5)
        // - 1 = 16537 samples, and the step at 16537 is left out. Keys are never released, so the
        // last note may still be sounding at the end.
        std::vector<TimedEvent> holdFor (const std::vector<int>& notes, int steps)
        {
            std::vector<TimedEvent> input;
            for (const auto note : notes)
                input.push_back ({ 0, on (note) });
            return run (input, (juce::int64) std::ceil (steps * arpeggiator.stepSamples (settings, bpm)) - 1);
        }
    };

    // Keeps event order, so the k-th note-on and the k-th note-off line up with the k-th step when
    // each note ends before the next one starts.
    std::vector<juce::int64> positionsOf (const std::vector<TimedEvent>& events, bool noteOns)
    {
        std::vector<juce::int64> positions;
        for (const auto& event : events)
            if (noteOns ? event.message.isNoteOn() : event.message.isNoteOff())
                positions.push_back (event.position);
        return positions;
    }

    // expected lists the note-ons in order; its length is also the number of steps held, so the
    // final entries show where the pattern wraps back to its start.
    struct ModeCase
    {
        const char* name;
        ArpMode mode;
        int octaves;
        std::vector<int> heldInPressOrder;
        std::vector<int> expected;
    };

    // Octaves add 12 per octave above the held notes. Up and Down sort by pitch, while As Played
    // keeps press order in every octave. Up/Down turns without repeating the top or bottom note.
    // Out-of-range modes, octave counts and transposed notes are pulled back, e.g. 120 + 12 = 132
    // plays as 127.
    const std::vector<ModeCase> modeCases {
        { "Up over two octaves", ArpMode::Up, 2, { 64, 60, 67 }, { 60, 64, 67, 72, 76, 79, 60 } },
        { "Down over two octaves", ArpMode::Down, 2, { 64, 60, 67 }, { 79, 76, 72, 67, 64, 60, 79 } },
        { "As Played over two octaves", ArpMode::AsPlayed, 2, { 64, 60, 67 }, { 64, 60, 67, 76, 72, 79, 64 } },
        { "Up/Down turns at both ends", ArpMode::UpDown, 1, { 64, 60, 67 }, { 60, 64, 67, 64, 60, 64, 67, 64 } },
        { "Up/Down with one note repeats it", ArpMode::UpDown, 1, { 62 }, { 62, 62, 62 } },
        { "an unknown mode plays as played", static_cast<ArpMode> (9), 1, { 64, 60 }, { 64, 60, 64 } },
        { "octaves below one give one", ArpMode::Up, 0, { 64, 60 }, { 60, 64, 60 } },
        { "octaves above four give four", ArpMode::Up, 7, { 60 }, { 60, 72, 84, 96, 60 } },
        { "notes above 127 are held at 127", ArpMode::Up, 2, { 120 }, { 120, 127, 120 } },
    };
}

TEST (ArpeggiatorTest, PlaysEachModeInItsOrder)
{
    for (const auto& c : modeCases)
    {
        SCOPED_TRACE (c.name);
        ArpeggiatorRun run;
        run.settings.mode = c.mode;
        run.settings.octaves = c.octaves;
        // Only the numbers of the note-ons are compared, so gate lengths and exact positions do
        // not matter in this test.
        const auto played = testing_support::noteOnNumbers (run.holdFor (c.heldInPressOrder, (int) c.expected.size()));
        EXPECT_EQ (played, c.expected);
    }
}

TEST (ArpeggiatorTest, RandomModePicksHeldNotesAndRepeatsWithTheSameSeed)
{
    const auto playRandom = [] (juce::int64 seed) {
        ArpeggiatorRun run;
        // setRandomSeed replaces whatever the constructor set up, so two runs with seed 99 must
        // give the same 64 notes, and seed 100 must give a different list.
        run.arpeggiator.setRandomSeed (seed);
        run.settings.mode = ArpMode::Random;
        run.settings.octaves = 2;
        return testing_support::noteOnNumbers (run.holdFor ({ 64, 60, 67 }, 64));
    };

    const auto first = playRandom (99);
    ASSERT_EQ (first.size(), 64u);
    EXPECT_EQ (first, playRandom (99));
    EXPECT_NE (first, playRandom (100));

    const std::set<int> pattern { 60, 64, 67, 72, 76, 79 };
    // Over 64 steps every note of the two-octave pattern is drawn at least once, and nothing
    // outside it appears.
    EXPECT_EQ (std::set<int> (first.begin(), first.end()), pattern);
}

TEST (ArpeggiatorTest, SteppingAndGateHoldTheirTimingAcrossBlockBoundaries)
{
    constexpr int steps = 32;
    // Blocks of 1 sample up to a whole second check that a step or a note-off falling inside a
    // block, or across its boundary, lands at the same place.
    for (const auto blockSize : { 1, 64, 512, 1000, 44100 })
    {
        SCOPED_TRACE (blockSize);
        ArpeggiatorRun run;
        run.settings.rate = ArpRate::Sixteenth;
        run.settings.gate = 0.5f;
        // Guards the pinned positions below, which assume 5512.5-sample steps.
        ASSERT_DOUBLE_EQ (run.arpeggiator.stepSamples (run.settings, run.bpm), sixteenthAt120);

        // The step after the last one would fall on the last sample.
        const auto events = run.run ({ { 0, on (60) } }, (juce::int64) (steps * sixteenthAt120) - 1, blockSize);
        const auto starts = positionsOf (events, true);
        const auto ends = positionsOf (events, false);
        ASSERT_EQ (starts.size(), (size_t) steps);
        ASSERT_EQ (ends.size(), (size_t) steps);

        // k * 5512.5 gives 0, 5512.5, 11025, 16537.5 and 22050, and the steps start at 0, 5512,
        // 11024, 16537 and 22049 whatever the block size.
        EXPECT_EQ (std::vector<juce::int64> (starts.begin(), starts.begin() + 5),
                   (std::vector<juce::int64> { 0, 5512, 11024, 16537, 22049 }));
        for (size_t k = 0; k < starts.size(); ++k)
        {
            EXPECT_NEAR ((double) starts[k], (double) k * sixteenthAt120, 1.0) << "step " << k;
            // Gate 0.5 of 5512.5 is 2756.25 samples; every note is held 2757 samples, however its
            // start was rounded.
            EXPECT_EQ (ends[k] - starts[k], 2757) << "step " << k;
        }
    }
}

TEST (ArpeggiatorTest, StepLengthFollowsTempoAndRateWithFallbacksAndAFloor)
{
    struct Case { const char* name; double bpm; ArpRate rate; double expected; double hostRate = sampleRate; };
    // Lengths are seconds per step times the host rate. Eighth triplets at 90 BPM are 60 / 90 / 3
    // * 44100 = 9800 samples, and sixteenth triplets at 120 BPM are 60 / 120 / 6 * 44100 = 3675.
    // In the last case 60 / 999 / 8 * 100 = 0.75 samples, which is raised to the 8-sample floor.
    const Case cases[] {
        { "quarter notes at 120", 120.0, ArpRate::Quarter, 22050.0 },
        { "eighth triplets at 90", 90.0, ArpRate::EighthTriplet, 60.0 / 90.0 / 3.0 * sampleRate },
        { "sixteenth triplets at 120", 120.0, ArpRate::SixteenthTriplet, 3675.0 },
        { "thirty-seconds at 120", 120.0, ArpRate::ThirtySecond, 2756.25 },
        { "no tempo plays at 120", 0.0, ArpRate::Sixteenth, sixteenthAt120 },
        { "a negative tempo plays at 120", -60.0, ArpRate::Sixteenth, sixteenthAt120 },
        { "a tempo that is not a number plays at 120", std::nan (""), ArpRate::Sixteenth, sixteenthAt120 },
        { "a rate beyond the list is the fastest", 120.0, static_cast<ArpRate> (12), 2756.25 },
        { "tempos beyond 999 play at 999", 100000.0, ArpRate::ThirtySecond, 60.0 / 999.0 / 8.0 * sampleRate },
        { "a tempo of 1e40 plays at 999", 1.0e40, ArpRate::Quarter, 60.0 / 999.0 * sampleRate },
        { "tempos below 1 play at 1", 1.0e-40, ArpRate::ThirtySecond, 60.0 / 8.0 * sampleRate },
        { "very fast steps are held at 8 samples", 999.0, ArpRate::ThirtySecond, 8.0, 100.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpeggiatorRun run;
        // Re-preparing with the case's rate only matters for the 100 Hz case; the others keep
        // 44100.
        run.arpeggiator.prepare (c.hostRate);
        run.bpm = c.bpm;
        run.settings.rate = c.rate;
        EXPECT_DOUBLE_EQ (run.arpeggiator.stepSamples (run.settings, run.bpm), c.expected);
        // The grid keeps running: a held note is played again on the next step.
        const auto starts = positionsOf (run.run ({ { 0, on (60) } }, (juce::int64) c.expected + 2), true);
        // A run of expected + 2 samples holds the step at 0 and the step one length later, but not
        // a third.
        EXPECT_EQ (starts.size(), 2u);
    }
}

TEST (ArpeggiatorTest, LegatoGateReleasesEachNoteWhenTheNextStarts)
{
    ArpeggiatorRun run;
    run.settings.gate = 1.0f;
    // Three steps of 60 and 64 give on 60, off 60, on 64, off 64 and on 60; the last 60 is still
    // held when the run ends, which makes five events.
    const auto events = run.holdFor ({ 60, 64 }, 3);
    ASSERT_EQ (events.size(), 5u);
    EXPECT_TRUE (events[1].message.isNoteOff());
    EXPECT_EQ (events[1].message.getNoteNumber(), 60);
    EXPECT_TRUE (events[2].message.isNoteOn());
    // With gate 1.0 a note's release and the next start share a sample, and the release is written
    // first.
    EXPECT_EQ (events[1].position, events[2].position);
}

TEST (ArpeggiatorTest, NotesGoOutOnChannelOneWithTheLastVelocityAndOtherEventsPass)
{
    ArpeggiatorRun run;
    const auto controller = juce::MidiMessage::controllerEvent (5, 7, 99);
    // Keys arrive on channels 3 and 9 with velocities 20 and 90, both inside the first 512-sample
    // block, and a controller on channel 5 follows at 100.
    const auto events = run.run ({ { 0, on (60, 3, 20) }, { 10, on (64, 9, 90) }, { 100, controller } }, 6000);

    ASSERT_EQ (events.size(), 4u);
    EXPECT_TRUE (events[0].message.isNoteOn());
    EXPECT_EQ (events[0].message.getChannel(), 1);
    // The step at sample 0 already carries velocity 90 from the press at sample 10, so a block's
    // presses are all taken in before its first step plays.
    EXPECT_EQ (events[0].message.getVelocity(), 90);
    EXPECT_EQ (events[1].position, 100);
    EXPECT_TRUE (events[1].message.isController());
    EXPECT_EQ (events[1].message.getChannel(), 5);
    EXPECT_EQ (events[3].message.getChannel(), 1);
}

TEST (ArpeggiatorTest, ReleasingAllKeysRestartsThePatternOnlyWhenANoteWasCutShort)
{
    // Steps fall at 0 (C), 5512 (E), 11024 (nothing held), 16537 and 22049. All keys go up at 6000,
    // the chord comes back at 12000.
    struct Case { const char* name; float gate; std::vector<int> expected; std::vector<juce::int64> releases; };
    // With gate 0.9 notes last 4962 samples (0.9 * 5512.5 = 4961.25), so E is still sounding when
    // the keys go up at 6000. E is cut at 6143, the last sample of the block 5632 to 6143, and the
    // pattern starts again from C at 16537. With gate 0.1 notes last 552 samples, so E has already
    // ended at 6064, and Up carries on with G.
    const Case cases[] {
        { "E still sounds: released at the block end", 0.9f, { 60, 64, 60, 64 }, { 4962, 6143, 16537 + 4962 } },
        { "E ended by its gate: the count goes on", 0.1f, { 60, 64, 67, 60 }, { 552, 5512 + 552, 16537 + 552 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpeggiatorRun run;
        run.settings.gate = c.gate;
        const auto events = run.run ({ { 0, on (60) }, { 0, on (64) }, { 0, on (67) },
                                       { 6000, off (60) }, { 6000, off (64) }, { 6000, off (67) },
                                       { 12000, on (60) }, { 12000, on (64) }, { 12000, on (67) } },
                                     23000, 512);
        EXPECT_EQ (testing_support::noteOnNumbers (events), c.expected);
        const auto offs = positionsOf (events, false);
        EXPECT_EQ (std::vector<juce::int64> (offs.begin(), offs.begin() + 3), c.releases);
    }
}

TEST (ArpeggiatorTest, ResetReleasesTheSoundingNoteAtTheBlockStartAndStartsOver)
{
    ArpeggiatorRun run;
    run.settings.gate = 1.0f;
    // With gate 1.0 and a single step, C is still sounding when holdFor returns, which gives reset
    // a note to release.
    run.holdFor ({ 60, 64 }, 1);
    ASSERT_TRUE (run.arpeggiator.holdsNotesOrSounds());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 3), 0);
    // resetArpeggiator writes into the block it is handed. Its release goes at sample 0, after the
    // controller that was already there.
    run.arpeggiator.resetArpeggiator (midi);
    EXPECT_FALSE (run.arpeggiator.holdsNotesOrSounds());

    ASSERT_EQ (midi.getNumEvents(), 2);
    const auto release = (*std::next (midi.begin())).getMessage();
    EXPECT_TRUE (release.isNoteOff());
    EXPECT_EQ (release.getNoteNumber(), 60);
    EXPECT_EQ ((*std::next (midi.begin())).samplePosition, 0);

    // The next start plays its first step at once.
    const auto again = run.run ({ { 0, on (67) } }, 10);
    ASSERT_FALSE (again.empty());
    EXPECT_EQ (again.front().position, 0);
}

TEST (ArpeggiatorTest, APanicLetsGoOfTheKeysOfItsChannelOnly)
{
    // Keys on channels 1 and 3, never released; a panic on channel 3 one step in. What is left steps on.
    struct Case { const char* name; int controller; int channel; std::vector<int> afterwards; };
    // Controllers 123 and 120 on channel 3 drop that channel's keys 64 and 67, leaving only the
    // channel 1 key; controller 121, or 123 on channel 2, leaves all three cycling.
    const Case cases[] {
        { "All Notes Off", 123, 3, { 60 } },
        { "All Sound Off", 120, 3, { 60 } },
        { "on another channel", 123, 2, { 60, 64, 67 } },
        { "another controller", 121, 3, { 60, 64, 67 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpeggiatorRun run;
        // One step rounded up to 5513 samples; the panic at step + 10 lands just after the second
        // step has started.
        const auto step = (juce::int64) std::ceil (sixteenthAt120);
        const auto events = run.run ({ { 0, on (60, 1) }, { 0, on (64, 3) }, { 0, on (67, 3) },
                                       { step + 10, juce::MidiMessage::controllerEvent (c.channel, c.controller, 0) } },
                                     7 * step);
        std::set<int> played;
        for (const auto& event : events)
            if (event.message.isNoteOn() && event.position > 2 * step)
                played.insert (event.message.getNoteNumber());
        EXPECT_EQ (played, std::set<int> (c.afterwards.begin(), c.afterwards.end()));
        // The message itself passes on to the engine.
        EXPECT_TRUE (std::any_of (events.begin(), events.end(), [&] (const TimedEvent& e) { return e.message.isController(); }));
    }
}
