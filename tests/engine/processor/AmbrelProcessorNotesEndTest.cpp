// Notes that must end whatever the host does: its panic messages, a one-shot picked in tremolo, tempos
// no music has. Rendered through the processor and measured.
#include "engine/processor/AmbrelProcessor.h"
#include "support/FakePlayHead.h"
#include "support/OfflineRender.h"
#include "support/Parameters.h"
#include "support/SampleFixtures.h"
#include "support/SharedFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <limits>

using namespace testing_support;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int second = 44100;
    constexpr float silence = 1.0e-3f;
    constexpr int heldChannel = 3;

    void set (AmbrelProcessor& processor, const char* id, float raw) { setRawParameter (processor.parameters, id, raw); }

    // A sampler zone over every key: a sine of the given length, loaded before this returns.
    void loadSineZone (AmbrelProcessor& processor, const TempFolder& folder, double seconds)
    {
        const auto file = folder.child ("sine.wav");
        writeWav (file, makeSine (220.0, rate, (int) (seconds * rate), 0.5f, 1), rate);
        ASSERT_EQ (processor.addZoneFromFile (file.getFullPathName(), 0, 127, 57), 0);
        ASSERT_TRUE (waitUntil ([&] { return processor.getSampler().copySounds().size() == 1; }));
    }

    struct PanicCase
    {
        const char* name;
        EngineMode mode;
        const char* performance; // the switch of the arpeggiator or the strum, or none
        bool effects;
        bool sustain;   // the pedal is down and the keys let go: only the pedal holds the notes
        int controller; // sent on the notes' channel one second in, with no note-offs
    };

    std::string nameOf (const testing::TestParamInfo<PanicCase>& info) { return info.param.name; }

    class HostPanicTest : public testing::TestWithParam<PanicCase> {};
}

TEST_P (HostPanicTest, LeavesSilenceWithinTwoSeconds)
{
    const auto& c = GetParam();
    AmbrelProcessor processor;
    const TempFolder folder;
    set (processor, "MODE", (float) c.mode);
    if (c.mode != EngineMode::Synth)
        loadSineZone (processor, folder, 0.4);
    if (c.performance != nullptr)
        set (processor, c.performance, 1.0f);
    set (processor, "ARP_GATE", 1.0f);
    if (c.effects)
        for (const auto& [id, value] : shared_fixtures::everyEffectStageOn())
            set (processor, id, value);
    processor.setRandomSeeds (5);
    processor.prepareToPlay (rate, blockSize);

    const auto sentAt = second - second % blockSize;
    const auto audio = renderOffline (processor, 2, 4 * second, blockSize, [&] (juce::MidiBuffer& midi, int start, int)
    {
        if (start == 0)
        {
            if (c.sustain)
                midi.addEvent (juce::MidiMessage::controllerEvent (heldChannel, 64, 127), 0);
            for (const auto note : { 48, 52, 55, 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (heldChannel, note, (juce::uint8) 100), 1);
        }
        if (c.sustain && start == sentAt / 2)
            for (const auto note : { 48, 52, 55, 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOff (heldChannel, note), 0);
        if (start == sentAt)
            midi.addEvent (juce::MidiMessage::controllerEvent (heldChannel, c.controller, 0), 0);
    }).audio;

    EXPECT_GT (peakOf (audio, sentAt - second / 4, second / 4), 0.01f) << "playing before the message";
    EXPECT_LT (peakOf (audio, sentAt + 2 * second), silence);
    // All Sound Off cuts the release and the effects' tails at once.
    if (c.controller == 120)
    {
        EXPECT_LT (peakOf (audio, sentAt + second / 20), silence);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, HostPanicTest, testing::Values (
    PanicCase { "SynthArpAllNotesOff", EngineMode::Synth, "ARP_ON", false, false, 123 },
    PanicCase { "SynthArpAllSoundOff", EngineMode::Synth, "ARP_ON", false, false, 120 },
    PanicCase { "SamplerArpAllNotesOff", EngineMode::Sampler, "ARP_ON", false, false, 123 },
    PanicCase { "SamplerArpAllSoundOff", EngineMode::Sampler, "ARP_ON", false, false, 120 },
    PanicCase { "DrumArpAllNotesOff", EngineMode::Drum, "ARP_ON", false, false, 123 },
    PanicCase { "DrumArpAllSoundOff", EngineMode::Drum, "ARP_ON", false, false, 120 },
    PanicCase { "SynthArpEffectsAllSoundOff", EngineMode::Synth, "ARP_ON", true, false, 120 },
    PanicCase { "SynthStrumAllNotesOff", EngineMode::Synth, "STRUM_ON", false, false, 123 },
    PanicCase { "SynthSustainResetAllControllers", EngineMode::Synth, nullptr, false, true, 121 }), nameOf);

TEST (AmbrelProcessorNotesEndTest, AOneShotPickedInTremoloEndsWithItsSample)
{
    AmbrelProcessor processor;
    const TempFolder folder;
    processor.applySampleModeDefaults();
    set (processor, "MODE", (float) EngineMode::Sampler);
    loadSineZone (processor, folder, 0.1);
    set (processor, "SAMPLE_ONESHOT", 1.0f);
    set (processor, "TREMOLO_ON", 1.0f);
    processor.prepareToPlay (rate, blockSize);

    // Four short notes, let go at once: a one-shot ignores the note-offs and plays its sample through.
    const auto audio = renderOffline (processor, 2, 2 * second, blockSize, [] (juce::MidiBuffer& midi, int start, int)
    {
        for (const auto note : { 57, 60, 64, 69 })
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
            if (start == blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        }
    }).audio;

    EXPECT_GT (peakOf (audio, 0, second / 20), 0.05f);
    // The lowest note plays the sample at its own pitch, for 0.1 s; the effects' tails follow.
    EXPECT_LT (lastAudibleSample (audio, silence), second / 2);
    const auto& sampler = processor.getSampler();
    for (int i = 0; i < sampler.getNumVoices(); ++i)
        EXPECT_FALSE (sampler.getVoice (i)->isVoiceActive()) << "voice " << i;
}

TEST (AmbrelProcessorNotesEndTest, TemposNoMusicHasRenderFinite)
{
    for (const auto bpm : { 1.0e40, 1.0e-40, 1.0e6, std::numeric_limits<double>::max() })
    {
        SCOPED_TRACE (bpm);
        AmbrelProcessor processor;
        // Every rate the tempo drives: the arpeggio, a synced LFO on the pitch, the delay and the gate.
        for (const auto& [id, value] : shared_fixtures::everyEffectStageOn())
            set (processor, id, value);
        set (processor, "ARP_ON", 1.0f);
        set (processor, "LFO2_SYNC", 1.0f);
        set (processor, "LFO2_DEPTH", 1.0f);
        set (processor, "LFO2_DEST", (float) LfoDestination::Pitch);
        set (processor, "LFO1_SYNC", 1.0f);
        set (processor, "LFO1_DEPTH", 1.0f);
        FakePlayHead head;
        head.bpm = bpm;
        head.playing = true;
        processor.setPlayHead (&head);
        processor.prepareToPlay (rate, blockSize);

        const auto result = renderOffline (processor, 2, second, blockSize, [] (juce::MidiBuffer& midi, int start, int)
        {
            if (start == 0)
                for (const auto note : { 48, 60, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        });
        processor.setPlayHead (nullptr);
        EXPECT_TRUE (result.allFinite);
        EXPECT_GT (peakOf (result.audio), 0.01f);
        EXPECT_LE (peakOf (result.audio), 1.0f);
    }
}
