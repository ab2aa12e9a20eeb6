/*
 * A voice that plays a sine through a fixed amplitude envelope and adds the same sample to every
 * output channel. startNote and glideTo set the phase step from the note's frequency; only
 * startNote restarts the envelopes. The filter envelope is advanced in step with the amplitude
 * envelope, but its output is not used. A voice frees itself once the amplitude envelope finishes.
 */
#include "engine/SynthVoice.h"
#include "engine/SynthSound.h"

void SynthVoice::prepare (double sampleRate, int, int)
{
    setCurrentPlaybackSampleRate (sampleRate);
    ampEnvelope.setSampleRate (sampleRate);
    filterEnvelope.setSampleRate (sampleRate);
    // The ADSR parameters are attack, decay and release in seconds plus a sustain level; both
    // envelopes use these fixed shapes.
    ampEnvelope.setParameters ({ 0.01f, 0.1f, 0.8f, 0.3f });
    filterEnvelope.setParameters ({ 0.001f, 0.1f, 0.5f, 0.3f });
}

bool SynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SynthSound*> (sound) != nullptr;
}

void SynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    // Falls back to 44.1 kHz before a playback rate is set, so the division below never uses zero.
    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    // The step is cycles per sample; for example, note 69 at 48 kHz steps 440 / 48000 = 0.00917
    // per sample.
    phaseIncrement = juce::MidiMessage::getMidiNoteInHertz (midiNoteNumber) / rate;
    velocityGain = velocity;
    keyDown = true;
    ampEnvelope.noteOn();
    filterEnvelope.noteOn();
}

void SynthVoice::stopNote (float, bool allowTailOff)
{
    keyDown = false;
    if (allowTailOff)
    {
        ampEnvelope.noteOff();
        filterEnvelope.noteOff();
        return;
    }
    // A hard stop drops the envelopes and frees the voice at once, skipping the release stage.
    ampEnvelope.reset();
    filterEnvelope.reset();
    ampLevel = 0.0f;
    clearCurrentNote();
}

void SynthVoice::glideTo (int midiNoteNumber)
{
    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    phaseIncrement = juce::MidiMessage::getMidiNoteInHertz (midiNoteNumber) / rate;
}

void SynthVoice::retriggerEnvelopes()
{
    ampEnvelope.noteOn();
    filterEnvelope.noteOn();
}

void SynthVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (! isVoiceActive())
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        ampLevel = ampEnvelope.getNextSample();
        filterEnvelope.getNextSample();
        const auto sample = (float) std::sin (juce::MathConstants<double>::twoPi * phase) * ampLevel * velocityGain * 0.25f;
        phase += phaseIncrement;
        // Keeps the phase in [0, 1) so the double does not grow without bound over long notes.
        phase -= std::floor (phase);
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            output.addSample (channel, startSample + i, sample);
    }

    // Once the release has finished, clearing the note lets the synthesiser allocate this voice
    // again.
    if (! ampEnvelope.isActive())
    {
        ampLevel = 0.0f;
        clearCurrentNote();
    }
}
