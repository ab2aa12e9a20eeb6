#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The synth engine's synthesiser: the framework's polyphonic voice allocation, plus monophonic and
// legato play over a stack of held notes. The block sets the two play flags before rendering.
class VeskSynthesiser : public juce::Synthesiser
{
public:
    VeskSynthesiser();

    // The lock that guards the voices and sounds, for callers that touch a voice between renders.
    const juce::CriticalSection& getVoiceLock() const noexcept { return lock; }

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;

    // Retunes every sounding voice to the note without restarting its envelopes.
    void glideToNote (int midiNoteNumber);

    // Releases, with tail-off, every voice whose key or pedal still holds it.
    void stopAllVoices();

    bool monoMode = false;
    bool legatoMode = false;

protected:
    // Renders the synth voices in stages: every voice's oscillators, then one ladder pass over all of them,
    // then every voice's amplitude stage, each voice adding to the output in voice order as before.
    void renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

private:
    // Voices beyond this many render one after another, as any voice does that cannot render in stages.
    static constexpr int maxStagedVoices = 32;

    // MIDI notes are 0..127 and each is held at most once, so the stack never outgrows this.
    static constexpr int maxHeldNotes = 128;

    void pushHeldNote (int midiNoteNumber);
    bool releaseHeldNote (int midiNoteNumber);
    bool anyVoiceSounding() const;

    juce::Array<int, juce::DummyCriticalSection, maxHeldNotes> heldNotes;
    float lastVelocity = 1.0f;
};
