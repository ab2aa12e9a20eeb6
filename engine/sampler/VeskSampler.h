#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/sampler/HeldNoteStack.h"
#include "engine/sampler/RetiredSounds.h"
#include "engine/sampler/VeskSamplerSound.h"
#include "engine/sampler/VeskSamplerVoice.h"

#include <array>

// The sampler and drum engine: matches notes to the loaded sounds itself (velocity layers with soft
// edges or cross-fades, round robin, release triggers), plays mono or one-shot, and in Drum mode
// ignores note-offs. The play flags are set by the processor every block.
class VeskSampler : public juce::Synthesiser
{
public:
    static constexpr int numNotes = 128;

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;

    // The sounds held now, taken under the lock the loader adds them with (other threads may read
    // them while a load runs).
    juce::ReferenceCountedArray<juce::SynthesiserSound> copySounds() const
    {
        const juce::ScopedLock sl (lock);
        return sounds;
    }

    // Starts every sound that matches the note, velocity and kind; the caller holds the lock.
    void startMatchingSounds (int midiChannel, int midiNoteNumber, float velocity, bool releaseTrigger);

    // Releases every sounding voice with tail-off.
    void stopAllVoices();

    // Message thread, or the host's thread during a state restore: takes every sound out of the sampler, so
    // new notes find only the sounds added afterwards. Voices still playing one play on to their natural
    // end; a sound is freed on the message thread once no voice holds it.
    void retireAllSounds();

    // Message thread: the gain (limited to 0..4) of every loaded sound that serves the note, heard at once.
    void setGainForNote (int midiNoteNumber, float gain);

    // Message thread: frees retired sounds that no voice holds any more (also done by a timer).
    void freeRetiredSounds() { retiredSounds.freeUnused(); }
    int getNumRetiredSounds() const { return retiredSounds.size(); }

    bool monoMode = false;
    bool drumMode = false;
    bool oneShot = false;

private:
    void stopVoicesPlaying (int midiChannel, int midiNoteNumber, const juce::SynthesiserSound* sound);

    HeldNoteStack heldNotes;
    float lastVelocity = 1.0f;
    int lastChannel = 1;
    std::array<int, numNotes> roundRobinCounter {};
    std::array<float, numNotes> noteVelocity {};
    RetiredSounds retiredSounds;
};
