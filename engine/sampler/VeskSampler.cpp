/*
 * Replaces juce::Synthesiser's note matching. startMatchingSounds picks sounds by kind (normal or
 * release trigger), note, channel, velocity layer gain and round-robin turn, and gives each voice
 * its layer gain. noteOn and noteOff add mono behaviour with a held-note stack and fire release
 * triggers on note-off. retireAllSounds swaps the sound list out under the lock and hands it to
 * the retired set, which frees sounds later. The noteVelocity and roundRobinCounter arrays are
 * per-note state shared between noteOn and noteOff.
 */
#include "engine/sampler/VeskSampler.h"
#include "engine/common/PedalReset.h"

#include <cmath>
#include <optional>

namespace
{
    // Velocity steps within 12 of a layer's edge still sound, with gain rising towards the edge.
    constexpr int softEdgeSteps = 12;
    constexpr float minCrossfadeGain = 0.001f;
    constexpr float maxSoundGain = 4.0f;

    bool isMidiNote (int note) { return note >= 0 && note < VeskSampler::numNotes; }

    // Example: a velocity of 0.5 maps to step 64 (63.5 rounded), and 0 maps to 1.
    int velocityStep (float velocity) { return juce::jlimit (1, 127, juce::roundToInt (velocity * 127.0f)); }

    bool hasCrossfade (const VeskSamplerSound& sound)
    {
        return sound.xfinLo != 0 || sound.xfinHi != 0 || sound.xfoutLo != 0 || sound.xfoutHi != 0;
    }

    // Example: with a fade-in from 20 to 40, velocity 30 weighs 0.5; with a fade-out from 100 to
    // 120, velocity 110 halves that weight again. A fade-in whose low end is not below its high
    // end counts as no fade-in.
    float crossfadeWeight (const VeskSamplerSound& s, int v)
    {
        float w = 0.0f;
        if (s.xfinLo >= s.xfinHi || v >= s.xfinHi)
            w = 1.0f;
        else if (v > s.xfinLo)
            w = (float) (v - s.xfinLo) / (float) (s.xfinHi - s.xfinLo);

        if (s.xfoutLo < s.xfoutHi && v > s.xfoutLo)
            w *= v < s.xfoutHi ? (float) (s.xfoutHi - v) / (float) (s.xfoutHi - s.xfoutLo) : 0.0f;
        return w;
    }

    // Layer gain of a sound for a velocity step, or nothing when the sound does not sound at it.
    std::optional<float> layerGain (const VeskSamplerSound& sound, int v, bool releaseRequest)
    {
        // Release requests use the hard velocity range, with no soft edges or cross-fades.
        if (releaseRequest)
            return sound.loVel <= v && v <= sound.hiVel ? std::optional<float> (1.0f) : std::nullopt;

        if (hasCrossfade (sound))
        {
            // The square root gives equal-power fades: two layers at weight 0.5 each play at gain
            // 0.707.
            const auto t = std::sqrt (juce::jlimit (0.0f, 1.0f, crossfadeWeight (sound, v)));
            return t > minCrossfadeGain ? std::optional<float> (t) : std::nullopt;
        }

        if (v < sound.loVel - softEdgeSteps || v > sound.hiVel + softEdgeSteps)
            return std::nullopt;
        // Example: with loVel 64, velocity 58 gives (58 − 64 + 12) / 12 = 0.5, which plays at gain
        // 0.707.
        if (v < sound.loVel)
            return std::sqrt (juce::jlimit (0.0f, 1.0f, (float) (v - sound.loVel + softEdgeSteps) / softEdgeSteps));
        if (v > sound.hiVel)
            return std::sqrt (juce::jlimit (0.0f, 1.0f, (float) (sound.hiVel - v + softEdgeSteps) / softEdgeSteps));
        return 1.0f;
    }

    bool isRoundRobinTurn (const VeskSamplerSound& sound, int counter)
    {
        // Example: with length 3 and position 2, the sound plays when the counter is 1, 4, 7 and
        // so on, that is, on the second of every three note-ons of that key.
        return sound.seqLength <= 1 || sound.seqPosition == counter % sound.seqLength + 1;
    }
}

void VeskSampler::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (! isMidiNote (midiNoteNumber))
        return;

    const juce::ScopedLock sl (lock);
    // The velocity is kept so that this note's release triggers play at the velocity it was struck
    // with.
    noteVelocity[(size_t) midiNoteNumber] = velocity;
    // In mono mode (never in Drum mode), every sounding voice is released and the channel and
    // velocity are kept, so that a note uncovered when a later one is lifted can be restarted with
    // them.
    if (monoMode && ! drumMode)
    {
        heldNotes.push (midiNoteNumber);
        lastVelocity = velocity;
        lastChannel = midiChannel;
        stopAllVoices();
    }
    else
        heldNotes.clear();

    startMatchingSounds (midiChannel, midiNoteNumber, velocity, false);
}

void VeskSampler::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    // Drum and one-shot play ignore note-offs completely, including release triggers.
    if (drumMode || oneShot || ! isMidiNote (midiNoteNumber))
        return;

    const juce::ScopedLock sl (lock);
    if (! monoMode)
    {
        juce::Synthesiser::noteOff (midiChannel, midiNoteNumber, velocity, allowTailOff);
        // Polyphonic play releases the note's voices first, then starts its release sounds.
        startMatchingSounds (midiChannel, midiNoteNumber, noteVelocity[(size_t) midiNoteNumber], true);
        return;
    }

    // The check must come before remove, which changes the top.
    const auto wasTop = heldNotes.top() == midiNoteNumber;
    heldNotes.remove (midiNoteNumber);
    // When the last held note is lifted, everything stops and that note's release sounds play.
    if (heldNotes.isEmpty())
    {
        stopAllVoices();
        startMatchingSounds (midiChannel, midiNoteNumber, noteVelocity[(size_t) midiNoteNumber], true);
    }
    else if (wasTop)
    {
        stopAllVoices();
        startMatchingSounds (lastChannel, heldNotes.top(), lastVelocity, false);
    }
}

void VeskSampler::allNotesOff (int midiChannel, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);
    heldNotes.clear();
    juce::Synthesiser::allNotesOff (midiChannel, allowTailOff);
}

void VeskSampler::startMatchingSounds (int midiChannel, int midiNoteNumber, float velocity, bool releaseTrigger)
{
    if (! isMidiNote (midiNoteNumber))
        return;

    // There is one counter per key, shared by every round-robin group on it. It advances once per
    // note-on, however many sounds matched.
    auto& counter = roundRobinCounter[(size_t) midiNoteNumber];
    const auto v = velocityStep (velocity);

    for (auto* sound : sounds)
    {
        auto* sampleSound = dynamic_cast<VeskSamplerSound*> (sound);
        // A sound that is not a VeskSamplerSound counts as a normal sound and plays at gain 1.
        const auto isReleaseSound = sampleSound != nullptr && sampleSound->releaseTrigger;
        if (isReleaseSound != releaseTrigger || ! sound->appliesToNote (midiNoteNumber)
            || ! sound->appliesToChannel (midiChannel))
            continue;

        auto gain = 1.0f;
        if (sampleSound != nullptr)
        {
            const auto layer = layerGain (*sampleSound, v, releaseTrigger);
            if (! layer.has_value() || ! isRoundRobinTurn (*sampleSound, counter))
                continue;
            gain = *layer;
        }

        // Restriking a note cuts this sound's earlier voice, and any retired sound's voice, on the
        // same note. Release sounds add layers instead.
        if (! releaseTrigger)
            stopVoicesPlaying (midiChannel, midiNoteNumber, sound);

        if (auto* voice = findFreeVoice (sound, midiChannel, midiNoteNumber, isNoteStealingEnabled()))
        {
            if (auto* sampleVoice = dynamic_cast<VeskSamplerVoice*> (voice))
                sampleVoice->zoneGain = gain;
            startVoice (voice, sound, midiChannel, midiNoteNumber, velocity);
        }
    }

    if (! releaseTrigger)
        ++counter;
}

void VeskSampler::stopVoicesPlaying (int midiChannel, int midiNoteNumber, const juce::SynthesiserSound* sound)
{
    // A sound that has left the sampler has been replaced by the one starting now: a voice still playing
    // it would otherwise ring on beside its successor (for ever, for a drum pad that loops).
    const auto replaces = [sound] (const juce::SynthesiserSound* playing)
    {
        const auto* sampleSound = dynamic_cast<const VeskSamplerSound*> (playing);
        // A retired sound counts as replaced whatever sound is starting now.
        return playing == sound || (sampleSound != nullptr && sampleSound->isRetired());
    };

    for (auto* voice : voices)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel)
            && replaces (voice->getCurrentlyPlayingSound().get()))
        {
            voice->setKeyDown (false);
            // Voices are released with full velocity and a tail-off, not cut.
            stopVoice (voice, 1.0f, true);
        }
}

void VeskSampler::stopAllVoices()
{
    for (auto* voice : voices)
        if (voice->isVoiceActive())
        {
            voice->setKeyDown (false);
            stopVoice (voice, 1.0f, true);
        }
}

void VeskSampler::retireAllSounds()
{
    juce::ReferenceCountedArray<juce::SynthesiserSound> removed;
    {
        const juce::ScopedLock sl (lock);
        // After the swap, noteOn sees an empty list at once. The sounds stay referenced by the
        // removed array and by any voice playing them.
        sounds.swapWith (removed);
        for (auto* sound : removed)
            if (auto* sampleSound = dynamic_cast<VeskSamplerSound*> (sound))
                sampleSound->retire();
    }
    // The sounds are handed over outside the lock, so the sampler's lock is held only for the
    // swap.
    retiredSounds.take (removed);
}

void VeskSampler::setGainForNote (int midiNoteNumber, float gain)
{
    // A non-finite gain becomes 1 and is then limited to 0..4 before the lock is taken.
    const auto limited = juce::jlimit (0.0f, maxSoundGain, std::isfinite (gain) ? gain : 1.0f);
    const juce::ScopedLock sl (lock);
    for (auto* sound : sounds)
        if (auto* sampleSound = dynamic_cast<VeskSamplerSound*> (sound); sampleSound != nullptr
                                                                          && sampleSound->appliesToNote (midiNoteNumber))
            sampleSound->gain = limited;
}

void VeskSampler::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    // The pedal reset runs before the base class handles the controller.
    releasePedalsOnReset (*this, midiChannel, controllerNumber);
    juce::Synthesiser::handleController (midiChannel, controllerNumber, controllerValue);
}
