#include "engine/synth/VeskSynthesiser.h"
#include "engine/common/PedalReset.h"
#include "engine/synth/SynthVoice.h"

#include <array>

VeskSynthesiser::VeskSynthesiser()
{
    // Reserved once here so that pushing and removing notes on the audio thread never allocates.
    heldNotes.ensureStorageAllocated (maxHeldNotes);
}

void VeskSynthesiser::pushHeldNote (int midiNoteNumber)
{
    heldNotes.removeAllInstancesOf (midiNoteNumber);
    heldNotes.add (midiNoteNumber);
}

// Removes the note from the stack; true when it was the most recent held note.
bool VeskSynthesiser::releaseHeldNote (int midiNoteNumber)
{
    const auto wasTop = ! heldNotes.isEmpty() && heldNotes.getLast() == midiNoteNumber;
    heldNotes.removeAllInstancesOf (midiNoteNumber);
    return wasTop;
}

bool VeskSynthesiser::anyVoiceSounding() const
{
    const juce::ScopedLock sl (lock);
    for (auto* voice : voices)
        if (voice->isVoiceActive())
            return true;
    return false;
}

void VeskSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // Legato is tested first: it plays legato whatever the mono flag says.
    if (legatoMode)
    {
        const auto notesHeldBefore = heldNotes.size();
        pushHeldNote (midiNoteNumber);
        lastVelocity = velocity;
        if (notesHeldBefore > 0 && anyVoiceSounding())
        {
            glideToNote (midiNoteNumber);
            return;
        }
    }
    else if (monoMode)
    {
        pushHeldNote (midiNoteNumber);
        lastVelocity = velocity;
        stopAllVoices();
    }
    else
    {
        // Polyphonic play keeps no stack, so a switch to mono mid-phrase starts afresh.
        heldNotes.clearQuick();
    }

    juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
}

void VeskSynthesiser::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    if (! legatoMode && ! monoMode)
    {
        juce::Synthesiser::noteOff (midiChannel, midiNoteNumber, velocity, allowTailOff);
        return;
    }

    const auto wasTop = releaseHeldNote (midiNoteNumber);
    if (heldNotes.isEmpty())
    {
        stopAllVoices();
        return;
    }
    if (! wasTop)
        return;

    if (legatoMode)
    {
        glideToNote (heldNotes.getLast());
        return;
    }

    // Back to the previous held note with a fresh attack, at the velocity of the latest note-on.
    stopAllVoices();
    juce::Synthesiser::noteOn (midiChannel, heldNotes.getLast(), lastVelocity);
}

void VeskSynthesiser::allNotesOff (int midiChannel, bool allowTailOff)
{
    heldNotes.clearQuick();
    juce::Synthesiser::allNotesOff (midiChannel, allowTailOff);
}

void VeskSynthesiser::glideToNote (int midiNoteNumber)
{
    const juce::ScopedLock sl (lock);
    for (auto* voice : voices)
        if (auto* synthVoice = dynamic_cast<SynthVoice*> (voice); synthVoice != nullptr && voice->isVoiceActive())
            synthVoice->glideTo (midiNoteNumber);
}

void VeskSynthesiser::stopAllVoices()
{
    const juce::ScopedLock sl (lock);
    for (auto* voice : voices)
    {
        // A voice already in its release is left alone: releasing it again would restart its release
        // (and its release noise) from the current level and stretch the tail.
        if (! voice->isVoiceActive() || voice->isPlayingButReleased())
            continue;
        voice->setKeyDown (false);
        stopVoice (voice, 1.0f, true);
    }
}

void VeskSynthesiser::renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;
    std::array<SynthVoice*, maxStagedVoices> staged {};
    std::array<VoiceLadderPass::Voice, maxStagedVoices> ladderParts {};
    int numStaged = 0, numLadderParts = 0;

    for (auto* voice : voices)
    {
        auto* synthVoice = dynamic_cast<SynthVoice*> (voice);
        if (synthVoice == nullptr || numStaged == maxStagedVoices || ! synthVoice->canRenderInStages (numSamples))
            continue;
        staged[(size_t) numStaged++] = synthVoice;
        if (const auto part = synthVoice->startChunk (numSamples); part.ladder != nullptr)
            ladderParts[(size_t) numLadderParts++] = part;
    }

    VoiceLadderPass::process (ladderParts.data(), numLadderParts, numSamples);

    // Voices that were not staged render whole in their turn, so the output sums in voice order.
    int next = 0;
    for (auto* voice : voices)
    {
        if (next < numStaged && voice == staged[(size_t) next])
            staged[(size_t) next++]->finishChunk (output, startSample, numSamples);
        else
            voice->renderNextBlock (output, startSample, numSamples);
    }
}

void VeskSynthesiser::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    releasePedalsOnReset (*this, midiChannel, controllerNumber);
    juce::Synthesiser::handleController (midiChannel, controllerNumber, controllerValue);
}
