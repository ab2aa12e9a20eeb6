/*
 * Checks MidiPerformance, which passes notes straight through, strums them or arpeggiates them
 * depending on its switches, and checks what reaches the engine as those switches change between
 * blocks. The Performance helper processes one block per call and keeps all state between calls,
 * so each test is an ordered series of blocks. One test reads the settings from the processor's
 * parameters. The last test feeds random presses, releases, pedal moves and switch changes for
 * many blocks. It tracks which notes are sounding on each channel and checks that every started
 * note is ended.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "engine/midi/MidiPerformance.h"

#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <random>
#include <set>

namespace
{
    constexpr double sampleRate = 48000.0;

    juce::MidiMessage on (int note, int channel)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100);
    }

    juce::MidiMessage off (int note, int channel)
    {
        return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0);
    }

    struct Performance
    {
        MidiPerformance performance;
        MidiPerformance::Settings settings;
        HostTiming timing;

        // Prepared once with 48000 Hz and 512; HostTiming is left at its defaults in these block
        // tests.
        Performance() { performance.prepare (sampleRate, 512); }

        // One block; returns what reaches the engine as "on/off note chN @position".
        std::vector<std::string> block (const std::vector<std::pair<int, juce::MidiMessage>>& input, int numSamples = 512)
        {
            juce::MidiBuffer midi;
            for (const auto& [position, message] : input)
                midi.addEvent (message, position);
            // process rewrites midi in place, so the strings built below describe the output, not
            // the input.
            performance.process (midi, numSamples, settings, timing);

            std::vector<std::string> notes;
            for (const auto metadata : midi)
            {
                const auto message = metadata.getMessage();
                if (message.isNoteOnOrOff())
                    notes.push_back ((message.isNoteOn() ? "on " : "off ") + std::to_string (message.getNoteNumber())
                                     + " ch" + std::to_string (message.getChannel()) + " @"
                                     + std::to_string (metadata.samplePosition));
            }
            return notes;
        }
    };

    using Notes = std::vector<std::string>;
}

TEST (MidiPerformanceTest, TurningTheArpeggiatorOffReleasesItsNoteFirstInTheNextBlock)
{
    Performance p;
    p.settings.arpeggiatorOn = true;
    // The arpeggiated note goes out on channel 1, though the key came in on channel 2.
    EXPECT_EQ (p.block ({ { 0, on (60, 2) } }), (Notes { "on 60 ch1 @0" }));

    p.settings.arpeggiatorOn = false;
    // With the arpeggiator off the new key passes straight through on its own channel. The
    // arpeggiated C still sounding from the previous block is released at sample 0, ahead of it.
    EXPECT_EQ (p.block ({ { 0, on (60, 1) } }), (Notes { "off 60 ch1 @0", "on 60 ch1 @0" }));
}

TEST (MidiPerformanceTest, TurningTheArpeggiatorOnReleasesNotesPlayedStraightOrStrummed)
{
    Performance p;
    // A straight note keeps its channel and its position within the block.
    EXPECT_EQ (p.block ({ { 3, on (60, 4) } }), (Notes { "on 60 ch4 @3" }));
    p.settings.strumOn = true;
    // A strummed note goes out on channel 1; as the only note of its chord it starts at its own
    // position.
    EXPECT_EQ (p.block ({ { 5, on (62, 2) } }), (Notes { "on 62 ch1 @5" }));

    // The arpeggiator would keep these keys' note-offs to itself.
    p.settings.arpeggiatorOn = true;
    // Switching the arpeggiator on first releases both notes still sounding, the strummed one
    // before the straight one, all at sample 0.
    EXPECT_EQ (p.block ({ { 0, on (67, 1) } }), (Notes { "off 62 ch1 @0", "off 60 ch4 @0", "on 67 ch1 @0" }));
    EXPECT_EQ (p.block ({ { 7, off (60, 4) }, { 7, off (62, 2) } }), Notes {});
}

TEST (MidiPerformanceTest, StoppingTheStrumDropsWaitingNotesAndStillReleasesSoundedOnes)
{
    Performance p;
    p.settings.strumOn = true;
    // 100 ms is 4800 samples at 48000 Hz, so only the first note of the chord starts inside this
    // 512-sample block, and E is left waiting.
    p.settings.strum = { 100.0f, StrumDirection::Up };
    EXPECT_EQ (p.block ({ { 0, on (60, 3) }, { 0, on (64, 3) } }), (Notes { "on 60 ch1 @0" }));

    p.settings.strumOn = false;
    // Turning the strum off drops E. The twenty blocks after it, 10240 samples, run well past the
    // time E was due, so it is never played.
    EXPECT_EQ (p.block ({}), Notes {});
    p.settings.strumOn = true;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (p.block ({}), Notes {}) << "the waiting E must never start";

    p.settings.strumOn = false;
    // The releases pass on channel 3. C is also released on channel 1, where the strum played it,
    // but E gets no channel 1 release because it never sounded.
    EXPECT_EQ (p.block ({ { 9, off (60, 3) }, { 9, off (64, 3) } }),
               (Notes { "off 60 ch3 @9", "off 60 ch1 @9", "off 64 ch3 @9" }));
}

TEST (MidiPerformanceTest, ReadsItsSettingsFromTheParameters)
{
    AmbrelProcessor processor;
    const auto set = [&] (const char* id, float raw) { testing_support::setRawParameter (processor.parameters, id, raw); };
    set ("ARP_ON", 1.0f);
    // Raw choice values map straight onto the enums: rate 5 is ThirtySecond, mode 2 is UpDown and
    // direction 2 is Alternate.
    set ("ARP_RATE", 5.0f);
    set ("ARP_MODE", 2.0f);
    set ("ARP_OCTAVES", 3.0f);
    set ("ARP_GATE", 0.25f);
    set ("STRUM_ON", 1.0f);
    set ("STRUM_TIME", 80.0f);
    set ("STRUM_DIR", 2.0f);

    // readSettings is called on the class with the parameter tree alone, so this test needs no
    // prepared MidiPerformance and no processed block.
    const auto settings = MidiPerformance::readSettings (processor.parameters);
    EXPECT_TRUE (settings.arpeggiatorOn);
    EXPECT_EQ (settings.arpeggiator.rate, ArpRate::ThirtySecond);
    EXPECT_EQ (settings.arpeggiator.mode, ArpMode::UpDown);
    EXPECT_EQ (settings.arpeggiator.octaves, 3);
    EXPECT_NEAR (settings.arpeggiator.gate, 0.25f, 1.0e-6f);
    EXPECT_TRUE (settings.strumOn);
    EXPECT_FLOAT_EQ (settings.strum.timeMs, 80.0f);
    EXPECT_EQ (settings.strum.direction, StrumDirection::Alternate);
}

// Random presses and releases on three channels while the arpeggiator and the strum are switched on
// and off and their settings change; every note the engine starts must be ended by a note-off.
TEST (MidiPerformanceTest, NoNoteIsLeftSoundingWhateverIsPlayedAndSwitched)
{
    constexpr int runs = 60;
    constexpr int blocksPerRun = 300;
    int totalNoteOns = 0;

    for (int run = 0; run < runs; ++run)
    {
        SCOPED_TRACE ("run " + std::to_string (run));
        // Both the test's generator and the performance are seeded with the run index, so the run
        // number in a failure trace replays that run exactly.
        std::mt19937 random ((unsigned) run);
        const auto chance = [&] (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; };
        const auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

        MidiPerformance performance;
        performance.setRandomSeed (run);
        performance.prepare (sampleRate, 512);
        MidiPerformance::Settings settings;
        HostTiming timing;
        // The tempo is fixed for a run at 60, 120 or 400 BPM.
        timing.bpm = std::array<double, 3> { 60.0, 120.0, 400.0 }[(size_t) pick (0, 2)];

        const auto randomiseSettings = [&] {
            // Fills the aggregates in order: for the arpeggiator, rate 0-5, mode 0-4, octaves 0-4
            // and gate 0.10-1.00; for the strum, time 2-140 ms and direction 0-2. Octave 0 is
            // among the values the arpeggiator raises to one.
            settings.arpeggiator = { static_cast<ArpRate> (pick (0, 5)), static_cast<ArpMode> (pick (0, 4)), pick (0, 4),
                                     (float) pick (10, 100) / 100.0f };
            settings.strum = { (float) pick (2, 140), static_cast<StrumDirection> (pick (0, 2)) };
        };
        randomiseSettings();

        std::set<std::pair<int, int>> keysDown;               // channel, note
        // One bit per note for channels 1 to 16, with index 0 unused. A note-on sets a bit and any
        // note-off clears it, so a key struck twice still needs only one note-off.
        std::array<std::bitset<128>, 17> engine;              // by channel 1..16
        juce::MidiBuffer midi;

        const auto play = [&] (int numSamples) {
            performance.process (midi, numSamples, settings, timing);
            for (const auto metadata : midi)
            {
                ASSERT_GE (metadata.samplePosition, 0);
                // Every output position must lie inside its block; a 0-sample block still allows
                // position 0, since its input events are placed there.
                ASSERT_LT (metadata.samplePosition, juce::jmax (numSamples, 1));
                const auto message = metadata.getMessage();
                if (message.isNoteOnOrOff())
                    engine[(size_t) message.getChannel()].set ((size_t) message.getNoteNumber(), message.isNoteOn());
                totalNoteOns += message.isNoteOn() ? 1 : 0;
            }
        };

        for (int block = 0; block < blocksPerRun; ++block)
        {
            if (chance (0.04)) settings.arpeggiatorOn = ! settings.arpeggiatorOn;
            if (chance (0.04)) settings.strumOn = ! settings.strumOn;
            if (chance (0.03)) randomiseSettings();
            if (chance (0.005))
            {
                // The editor's reset request silences the engines first.
                performance.reset();
                for (auto& notes : engine)
                    notes.reset();
            }

            // Blocks of 0 to 512 samples, each holding up to four events at sorted positions; in
            // an empty block they all sit at 0.
            const auto numSamples = pick (0, 512);
            midi.clear();
            std::vector<int> positions ((size_t) pick (0, 4));
            for (auto& position : positions)
                position = pick (0, juce::jmax (numSamples - 1, 0));
            std::sort (positions.begin(), positions.end());

            for (const auto position : positions)
            {
                // Half the time a held key is released; a fifth of those releases are note-ons
                // with velocity 0.
                if (! keysDown.empty() && chance (0.5))
                {
                    auto key = keysDown.begin();
                    std::advance (key, pick (0, (int) keysDown.size() - 1));
                    const auto [channel, note] = *key;
                    midi.addEvent (chance (0.2) ? juce::MidiMessage::noteOn (channel, note, (juce::uint8) 0)
                                                : off (note, channel), position);
                    keysDown.erase (key);
                }
                else if (chance (0.1))
                {
                    // Sustain pedal moves (controller 64) on channels 1 to 3 are mixed in with the
                    // notes.
                    midi.addEvent (juce::MidiMessage::controllerEvent (pick (1, 3), 64, pick (0, 127)), position);
                }
                else
                {
                    // A key already down is struck again now and then, as some hosts send.
                    const std::pair<int, int> key { pick (1, 3), pick (36, 84) };
                    midi.addEvent (on (key.second, key.first), position);
                    // Inserting a key that is already down leaves the set unchanged, so that key
                    // gets a single release at the end.
                    keysDown.insert (key);
                }
            }
            play (numSamples);
        }

        // Let every key go, then give anything still waiting its chance to play.
        midi.clear();
        // All the releases go at sample 0 of the first closing block; midi is cleared after every
        // block, so they are sent only once.
        for (const auto& [channel, note] : keysDown)
            midi.addEvent (off (note, channel), 0);
        for (int block = 0; block < 100; ++block)
        {
            // From block 20 the arpeggiator is off, which releases any note it still sounds, and
            // the strum is on for the remaining 80 blocks.
            if (block == 20)
            {
                settings.arpeggiatorOn = false;
                settings.strumOn = true;
            }
            play (512);
            midi.clear();
        }

        // A bit still set is a note the engine started and never got a note-off for.
        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                EXPECT_FALSE (engine[(size_t) channel].test ((size_t) note)) << "note " << note << " on channel " << channel;
    }
    // Over 1200 note-ons in all, so the check above cannot pass only because little was played.
    EXPECT_GT (totalNoteOns, runs * 20);
}
