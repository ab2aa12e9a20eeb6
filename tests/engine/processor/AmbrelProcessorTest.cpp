/*
 * Drives the instrument processor the way a host would and checks the results. The tests cover its
 * reported properties and bus layouts, its latency once prepared, and rendering with odd block
 * sizes and rates. They also cover the meter, reset and mod-wheel hand-offs, mode changes, zone
 * key mapping, and rendering without heap allocation. Most tests prepare a processor, then call
 * processBlock directly or through renderOffline, whose per-block callback adds MIDI or changes
 * state at chosen sample offsets. Fixed random seeds let two renders of the same input be compared
 * sample for sample. The last two tests share one helper that renders a tempo-synced arpeggio with
 * a reset request in its middle.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "support/AllocationCounter.h"
#include "support/FakePlayHead.h"
#include "support/SampleFixtures.h"
#include "support/OfflineRender.h"

#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

namespace
{
    // Builds a layout of one input bus and one output bus, the shape isBusesLayoutSupported is
    // asked about below; a disabled set stands for no input.
    juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet input, juce::AudioChannelSet output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    // One held middle C from the first block on.
    void heldNote (juce::MidiBuffer& midi, int blockStart, int)
    {
        // The note-on is added only to the block starting at sample 0, at its first frame, and no
        // note-off follows, so the note stays held for the whole render; the block size argument
        // is ignored.
        if (blockStart == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    }
}

TEST (AmbrelProcessorTest, AnswersTheHostAsAnInstrument)
{
    // A default-constructed processor must already report an instrument's shape: MIDI in, no MIDI
    // out, no input channels and one stereo bus named Output.
    AmbrelProcessor processor;
    EXPECT_EQ (processor.getName(), "Ambrel");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST (AmbrelProcessorTest, SupportsMonoOrStereoOutputOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set input, output; bool supported; };
    // Mono and stereo outputs are accepted, while a 5.1 output or a 5.1 input is refused; each
    // failing case prints its layout pair.
    const Case cases[] {
        { Set::disabled(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::disabled(), Set::create5point1(), false },
        { Set::create5point1(), Set::stereo(), false },
    };
    AmbrelProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (layoutOf (c.input, c.output)), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
}

TEST (AmbrelProcessorTest, ReportsTheOversamplerLatencyOnlyOncePrepared)
{
    AmbrelProcessor processor;
    // Latency must read zero until the processor has been prepared.
    EXPECT_EQ (processor.getLatencySamples(), 0);

    processor.prepareToPlay (44100.0, 512);
    // The expected figure comes from an oversampler built here with the same shape: two channels,
    // one 2x stage, half-band polyphase IIR filters, maximum quality and non-integer latency,
    // rounded to whole samples.
    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing (512);
    EXPECT_EQ (processor.getLatencySamples(), juce::roundToInt (reference.getLatencyInSamples()));
}

TEST (AmbrelProcessorTest, RepeatedPreparationWithTheSameSettingsChangesNothing)
{
    // Renders 40 blocks of 256 samples of a held note; with prepareAgainMidway the processor is
    // prepared again, with unchanged rate and size, at the start of block 20, and the output must
    // stay identical to the unbroken render.
    auto render = [] (bool prepareAgainMidway)
    {
        AmbrelProcessor processor;
        processor.setRandomSeeds (1);
        processor.prepareToPlay (44100.0, 256);
        return testing_support::renderOffline (processor, 2, 256 * 40, 256,
                                               [&] (juce::MidiBuffer& midi, int start, int size)
                                               {
                                                   heldNote (midi, start, size);
                                                   if (prepareAgainMidway && start == 256 * 20)
                                                       processor.prepareToPlay (44100.0, 256);
                                               });
    };
    const auto plain = render (false);
    const auto prepared = render (true);
    // Only channel 0 is compared; ASSERT stops at the first differing sample instead of flooding
    // the log.
    for (int i = 0; i < plain.audio.getNumSamples(); ++i)
        ASSERT_EQ (plain.audio.getSample (0, i), prepared.audio.getSample (0, i)) << "sample " << i;
}

TEST (AmbrelProcessorTest, BlocksLongerThanPreparedRenderLikeTheirPieces)
{
    // Both processors are prepared for 256-sample blocks; one then gets 512-sample blocks, twice
    // the announced size, and must sound exactly like the other fed the same material in
    // 256-sample halves.
    AmbrelProcessor whole, pieces;
    whole.setRandomSeeds (1);
    pieces.setRandomSeeds (1);
    whole.prepareToPlay (44100.0, 256);
    pieces.prepareToPlay (44100.0, 256);

    const auto long1 = testing_support::renderOffline (whole, 2, 512 * 20, 512, heldNote);
    const auto short1 = testing_support::renderOffline (pieces, 2, 512 * 20, 256, heldNote);
    // A finite, audible render is required first, since two silent renders would match trivially.
    EXPECT_TRUE (long1.allFinite);
    EXPECT_GT (testing_support::peakOf (long1.audio), 0.01f);
    for (int i = 0; i < long1.audio.getNumSamples(); ++i)
        ASSERT_FLOAT_EQ (long1.audio.getSample (1, i), short1.audio.getSample (1, i)) << "sample " << i;
}

TEST (AmbrelProcessorTest, SurvivesOddHostCalls)
{
    // Each case is a host misbehaving: 1- or 7-frame blocks, 4096 after announcing 512, 192 kHz,
    // zero output channels, 512 after announcing 64, no prepare at all, a mono buffer, and a zero
    // or negative announced size.
    struct Case { double sampleRate; int preparedBlock; int block; int channels; bool prepare; };
    const Case cases[] {
        { 44100.0, 512, 1, 2, true },   { 44100.0, 512, 7, 2, true },   { 44100.0, 512, 4096, 2, true },
        { 192000.0, 512, 512, 2, true }, { 48000.0, 64, 512, 0, true }, { 44100.0, 512, 333, 2, false },
        { 44100.0, 512, 512, 1, true }, { 44100.0, 0, 512, 2, true },     { 44100.0, -5, 300, 2, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, block " + juce::String (c.block) + ", channels "
                      + juce::String (c.channels));
        AmbrelProcessor processor;
        if (c.prepare)
        {
            // Preparing twice in a row must leave the processor as usable as preparing once.
            processor.prepareToPlay (c.sampleRate, c.preparedBlock);
            processor.prepareToPlay (c.sampleRate, c.preparedBlock);
        }
        // Eight blocks per case give the held note time to sound; every render must stay finite
        // and within full scale.
        const auto result = testing_support::renderOffline (processor, c.channels, c.block * 8, c.block, heldNote);
        EXPECT_TRUE (result.allFinite);
        EXPECT_LE (testing_support::peakOf (result.audio), 1.0f);
    }
}

// Under VST3 the framework's wrapper hands the processor a buffer of its own, as long as the block the
// host announced; a host that then passes longer blocks must find nothing written past it.
TEST (AmbrelProcessorTest, UnderTheVst3WrapperNoFrameBeyondTheAnnouncedBlockIsTouched)
{
    // Announced sizes of 512 and 64 against longer blocks, and 0, where nothing at all may be
    // written.
    struct Case { int announced; int block; };
    for (const auto c : { Case { 512, 1024 }, Case { 64, 4096 }, Case { 0, 512 } })
    {
        SCOPED_TRACE (juce::String (c.announced) + " announced, " + juce::String (c.block) + " passed");
        // The wrapper type is taken when a processor is constructed, so it is set just before and
        // restored right after, keeping later tests on the undefined type.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        AmbrelProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        // As the wrapper prepares its instrument.
        processor.setRateAndBufferSizeDetails (44100.0, c.announced);
        processor.prepareToPlay (44100.0, c.announced);
        // The writable span is the block size recorded by setRateAndBufferSizeDetails, clamped at
        // zero: with 512 announced and 1024 passed, frames 0 to 511 are rendered and 512 to 1023
        // must keep the sentinel.
        const auto writable = juce::jmax (processor.getBlockSize(), 0);

        // Written frames are checked to lie within ±1, so this sentinel far above full scale can't
        // be mistaken for output.
        constexpr float untouched = 12345.0f;
        juce::AudioBuffer<float> buffer (2, c.block);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int block = 0; block < 40; ++block)
        {
            midi.clear();
            // The note-on sits on the last frame of the passed block, beyond the writable span
            // whenever the block exceeds the announced size.
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), c.block - 1);
            // Refilled each block so every check sees only the current block's writes.
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), untouched, c.block);
            processor.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < c.block; ++i)
                {
                    const auto sample = buffer.getSample (channel, i);
                    if (i >= writable)
                    {
                        ASSERT_EQ (sample, untouched) << "frame " << i;
                        continue;
                    }
                    ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) <= 1.0f) << "frame " << i;
                    peak = std::max (peak, std::abs (sample));
                }
        }
        // The note placed past the announced block plays at its last frame.
        if (writable > 0)
        {
            // With nothing writable no sound can appear, so the peak is only checked when some
            // frames were rendered.
            EXPECT_GT (peak, 0.001f);
        }
    }
}

TEST (AmbrelProcessorTest, MeterFallsSmoothlyOverSilentBlocks)
{
    AmbrelProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // Starting at 1.0 makes the decay visible: each block on silence multiplies the meter by 0.85,
    // 1.0 → 0.85 → 0.7225, and the zero-length block still counts as one step.
    processor.outputLevel = 1.0f;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> silent (2, 64), empty (2, 0);

    processor.processBlock (silent, midi);
    EXPECT_NEAR (processor.outputLevel.load(), 0.85f, 1.0e-6f);
    processor.processBlock (empty, midi);
    EXPECT_NEAR (processor.outputLevel.load(), 0.7225f, 1.0e-6f);
}

TEST (AmbrelProcessorTest, ResetRequestSilencesOnceAndIsConsumed)
{
    AmbrelProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // Four blocks with a held note leave a voice sounding for the reset to cut.
    testing_support::renderOffline (processor, 2, 512 * 4, 512, heldNote);

    // Setting the flag twice is still one request, and processBlock clears it once acted on.
    processor.resetRequested = true;
    processor.resetRequested = true;
    const auto afterReset = testing_support::renderOffline (processor, 2, 512 * 4, 512);
    EXPECT_FALSE (processor.resetRequested.load());
    // Measured from the second block on, the output must be near silent even though no note-off
    // was sent.
    EXPECT_LT (testing_support::peakOf (afterReset.audio, 512), 1.0e-4f);
}

TEST (AmbrelProcessorTest, ModWheelWaitsForTheSynthEngine)
{
    AmbrelProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Sampler);
    // A value of 0 is parked as pending; one block in sampler mode leaves it there, while a block
    // in synth mode takes it and leaves -1.
    processor.pendingModWheel = 0;
    testing_support::renderOffline (processor, 2, 512, 512);
    EXPECT_EQ (processor.pendingModWheel.load(), 0);

    testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Synth);
    testing_support::renderOffline (processor, 2, 512, 512);
    EXPECT_EQ (processor.pendingModWheel.load(), -1);
}

TEST (AmbrelProcessorTest, SynthHearsNotesAtTheirPositionsThroughTheOversampler)
{
    constexpr int notePosition = 400;
    AmbrelProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    const auto latency = processor.getLatencySamples();
    // A4 at full velocity 400 frames into the first block; the first audible sample must fall at
    // 400 plus the reported latency, within 12 samples, not at the block start.
    const auto result = testing_support::renderOffline (processor, 1, 2048, 512, [] (juce::MidiBuffer& midi, int start, int)
    {
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), notePosition);
    });

    int onset = -1;
    // The onset is the first sample of channel 0 above 1e-5.
    for (int i = 0; i < result.audio.getNumSamples() && onset < 0; ++i)
        if (std::abs (result.audio.getSample (0, i)) > 1.0e-5f)
            onset = i;
    EXPECT_NEAR (onset, notePosition + latency, 12);
}

TEST (AmbrelProcessorTest, ChangingModeReleasesTheEngineThatIsLeft)
{
    AmbrelProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // A note is held in synth mode, the mode goes to sampler for four blocks and back; one second
    // later the last block must be silent, so the synth voice did not resume when its mode
    // returned.
    testing_support::renderOffline (processor, 2, 512 * 4, 512, heldNote);

    testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Sampler);
    testing_support::renderOffline (processor, 2, 512 * 4, 512);
    testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Synth);
    const auto back = testing_support::renderOffline (processor, 2, 44100, 512);
    EXPECT_LT (testing_support::peakOf (back.audio, 44100 - 512), 1.0e-4f);
}

TEST (AmbrelProcessorTest, MapsNotesOfZonesOutsideTheSynthMode)
{
    AmbrelProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // A zone on keys 36 to 38 with no file; while the mode is synth no note counts as mapped.
    SampleZone zone;
    zone.loKey = 36;
    zone.hiKey = 38;
    processor.zones.push_back (zone);

    EXPECT_TRUE (processor.getMappedNotes().isZero());

    testing_support::setRawParameter (processor.parameters, "MODE", (float) EngineMode::Sampler);
    // Read after one block has rendered in sampler mode, the map holds exactly the zone's three
    // keys.
    testing_support::renderOffline (processor, 2, 512, 512);
    const auto notes = processor.getMappedNotes();
    EXPECT_EQ (notes.countNumberOfSetBits(), 3);
    EXPECT_TRUE (notes[36] && notes[37] && notes[38]);
}

TEST (AmbrelProcessorTest, RendersWithoutAllocatingOncePrepared)
{
    {
        // Proves the counter sees allocations at all, so the zero at the end can't come from a
        // counter that never counts.
        testing_support::ScopedAllocationCounter counterWorks;
        auto probe = std::make_unique<int> (1);
        ASSERT_EQ (counterWorks.count(), 1u);
    }

    // The performance stage (arpeggiator or strum, or none) also sees the panic below with notes held.
    struct Case { EngineMode mode; int blockSize; const char* performance; };
    for (const auto c : { Case { EngineMode::Synth, 512, nullptr }, Case { EngineMode::Synth, 2048, nullptr },
                          Case { EngineMode::Sampler, 512, nullptr }, Case { EngineMode::Drum, 64, nullptr },
                          Case { EngineMode::Synth, 512, "ARP_ON" }, Case { EngineMode::Synth, 333, "STRUM_ON" } })
    {
        SCOPED_TRACE (juce::String ((int) c.mode) + " " + (c.performance != nullptr ? c.performance : ""));
        AmbrelProcessor processor;
        testing_support::setRawParameter (processor.parameters, "MODE", (float) c.mode);
        if (c.performance != nullptr)
            testing_support::setRawParameter (processor.parameters, c.performance, 1.0f);
        // Parameters go in before prepareToPlay, and one block renders before counting starts, so
        // first-use work falls outside the counted span; blocks of 2048 and 333 differ from the
        // prepared 512.
        processor.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, c.blockSize);
        juce::MidiBuffer midi;
        // Reserving room in the MidiBuffer keeps adding the test's events from allocating inside
        // the counted span.
        midi.ensureSize (4096);
        processor.processBlock (buffer, midi);

        testing_support::ScopedAllocationCounter allocations;
        // Over 64 blocks a four-note chord, moved up a semitone every eight blocks, starts at
        // offset block % 5 and stops when block % 8 is 6; an on-screen key goes down at block 20
        // and a panic arrives at block 40.
        for (int block = 0; block < 64; ++block)
        {
            midi.clear();
            if (block % 8 == 0)
                for (int note : { 48, 52, 55, 59 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note + block / 8, (juce::uint8) 100), block % 5);
            if (block % 8 == 6)
                for (int note : { 48, 52, 55, 59 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, note + block / 8), 3);
            if (block == 20)
                processor.getKeyboardState().noteOn (1, 72, 0.8f);
            if (block == 40) // a host's panic: Reset All Controllers, All Notes Off, All Sound Off
                for (const auto controller : { 121, 123, 120 })
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 2);
            processor.processBlock (buffer, midi);
        }
        EXPECT_EQ (allocations.count(), 0u);
    }
}

namespace
{
    // A sine arpeggio of short plucks over a chord held on the host's MIDI (and a key of the on-screen
    // keyboard, when given), at 150 BPM, with a reset requested 444 samples into the eleventh step.
    struct ArpeggioAcrossReset
    {
        // At 44100 Hz and 150 BPM a sixteenth is 0.1 s, 4410 samples a step, and 20 steps make the
        // render; resetAt is sample 44544, 444 samples past the start of step 10 at 44100.
        static constexpr int step = 4410, steps = 20, resetAt = 87 * 512;

        explicit ArpeggioAcrossReset (std::optional<int> onScreenKey = {})
        {
            processor.applySampleModeDefaults(); // no effects to smear the steps
            // Raw values go straight into the parameter tree, all before prepareToPlay.
            const auto set = [this] (const char* id, float raw) { testing_support::setRawParameter (processor.parameters, id, raw); };
            set ("MODE", (float) EngineMode::Synth);
            set ("OSC_WAVEFORM", (float) OscWaveform::Sine);
            set ("DECAY", 0.03f);
            set ("SUSTAIN", 0.0f);
            set ("RELEASE", 0.01f);
            set ("ARP_ON", 1.0f);
            set ("ARP_RATE", (float) ArpRate::Sixteenth);
            set ("ARP_MODE", (float) ArpMode::Up);
            processor.setRandomSeeds (3);
            head.bpm = 150.0; // a sixteenth is 0.1 s
            // The play head is attached before rendering so the arpeggiator follows its tempo.
            processor.setPlayHead (&head);
            processor.prepareToPlay (44100.0, 512);

            // The on-screen key goes down before rendering, so it joins the chord from the first
            // step.
            if (onScreenKey.has_value())
                processor.getKeyboardState().noteOn (1, *onScreenKey, 0.8f);
            // The callback adds the host chord in the first block and raises the reset flag at the
            // block starting at resetAt, which lies on a 512 boundary.
            audio = testing_support::renderOffline (processor, 2, steps * step, 512, [this] (juce::MidiBuffer& midi, int start, int)
            {
                if (start == 0)
                    for (const auto note : { 60, 64, 67 })
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                if (start == resetAt)
                    processor.resetRequested = true;
            }).audio;
            // Members are destroyed in reverse order, head before processor, so the processor must
            // not keep a pointer to it.
            processor.setPlayHead (nullptr);
        }

        // Expected start of step k in the output: step 3 begins at 13230 plus the processor's
        // latency.
        int onsetOf (int k) const { return k * step + processor.getLatencySamples(); }

        AmbrelProcessor processor;
        testing_support::FakePlayHead head;
        juce::AudioBuffer<float> audio;
    };
}

TEST (AmbrelProcessorTest, AnArpeggioFromAHeldMidiChordKeepsSteppingAtTheHostTempoAcrossAResetRequest)
{
    const ArpeggioAcrossReset run;

    // Every step sounds where the tempo puts it, the ones after the reset included, and the note of
    // each step has died away before the next begins.
    const auto loudest = testing_support::peakOf (run.audio);
    ASSERT_GT (loudest, 0.01f);
    for (int k = 0; k < run.steps; ++k)
    {
        // Within 441 samples (10 ms) of each onset the step must reach half the loudest peak.
        EXPECT_GT (testing_support::peakOf (run.audio, run.onsetOf (k), 441), loudest * 0.5f) << "step " << k;
        if (k > 0)
        {
            // The 390 samples ending 10 before each onset must stay under 5% of the peak: the
            // previous pluck has died away.
            EXPECT_LT (testing_support::peakOf (run.audio, run.onsetOf (k) - 400, 390), loudest * 0.05f) << "step " << k;
        }
    }
}

TEST (AmbrelProcessorTest, AResetLetsTheOnScreenKeysGoButNotTheKeysTheHostHolds)
{
    ArpeggioAcrossReset run (72);
    // The on-screen key 72 is released by the reset, while the three notes the host sent and never
    // released still count as held.
    EXPECT_FALSE (run.processor.getKeyboardState().isNoteOn (1, 72));
    for (const auto note : { 60, 64, 67 })
        EXPECT_TRUE (run.processor.getKeyboardState().isNoteOn (1, note)) << note;

    // Up over four keys before the reset; the arpeggio goes on over the three the host holds, the step
    // count carrying on: step 11 plays the third of the pattern.
    const auto noteAt = [&run] (int k)
    {
        // Pitch is read from 20 samples into each step over 800 samples and rounded to the nearest
        // MIDI note, 440 Hz being note 69.
        const auto hz = testing_support::measureFrequency (run.audio, 0, run.onsetOf (k) + 20, 800, 44100.0);
        return juce::roundToInt (69.0 + 12.0 * std::log2 (hz / 440.0));
    };
    // Steps 0 to 9 cycle up over 60, 64, 67, 72, so step 5 plays 64; step 10, cut by the reset, is
    // not checked.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (noteAt (k), (std::array<int, 4> { 60, 64, 67, 72 }[(size_t) k % 4])) << "step " << k;
    // From step 11 the cycle runs over three notes indexed by k % 3: step 11 plays 67, step 12
    // plays 60.
    for (int k = 11; k < run.steps; ++k)
        EXPECT_EQ (noteAt (k), (std::array<int, 3> { 60, 64, 67 }[(size_t) k % 3])) << "step " << k;
}
