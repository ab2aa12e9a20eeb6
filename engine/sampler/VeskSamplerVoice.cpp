/*
 * Plays a sample sound, one voice per note. startNote turns the note's pitch into a read step and
 * picks a start position. Each renderNextBlock then does three things: it routes source channels
 * to output channels with pan gains, works out the play and loop range from the current settings,
 * and runs a per-sample loop. In that loop, either a tremolo stroke drives the position, or loops
 * wrap and the end is tested. A linearly interpolated frame is then added at the combined gain.
 * The note is cleared through endNote when the sound is too short, the range or one-shot length is
 * used up, or the envelope finishes.
 */
#include "engine/sampler/VeskSamplerVoice.h"
#include "engine/sampler/VeskSamplerSound.h"

#include <cmath>

namespace
{
    // Used until the host sets a rate, so the step and envelope never work from a zero rate.
    constexpr double fallbackSampleRate = 44100.0;
    // Ranges and loops narrower than this many frames are treated as unusable by playRangeFor.
    constexpr int minimumPlayFrames = 8;
    // Loop width as a fraction of the sample; outside this band the range loop is off.
    constexpr float minLoopWidth = 0.02f, maxLoopWidth = 0.98f;

    // Whole frame below a position, kept inside -1..length so a runaway position never overflows.
    int frameIndex (double position, int length)
    {
        // The explicit check matters because (int) -0.3 would give 0. For example, 5.7 with length
        // 10 gives 5, 12.0 gives 10, and -0.3 gives -1.
        if (position < 0.0)
            return -1;
        return position >= (double) length ? length : (int) position;
    }
}

bool VeskSamplerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<VeskSamplerSound*> (sound) != nullptr;
}

double VeskSamplerVoice::effectiveSampleRate() const
{
    return getSampleRate() > 0.0 ? getSampleRate() : fallbackSampleRate;
}

void VeskSamplerVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    // Keeps envelope timings right when the rate changes between notes.
    envelope.setSampleRate (effectiveSampleRate());
}

void VeskSamplerVoice::startNote (int midiNoteNumber, float noteVelocity, juce::SynthesiserSound* soundToPlay, int)
{
    const auto* sound = dynamic_cast<const VeskSamplerSound*> (soundToPlay);
    if (sound == nullptr)
        return;

    const auto rate = effectiveSampleRate();
    // Example: note 64, root 60, zone tune 50 cents and settings tune 0 give 4.5 semitones. With
    // 48 kHz source and 44.1 kHz output, step is 2^(0.375) × 48000 / 44100, about 1.41.
    const auto semitones = midiNoteNumber - sound->rootNote + sound->tune / 100.0 + settings.tune;
    step = std::exp2 (semitones / 12.0) * sound->sourceSampleRate / rate;

    reverse = settings.reverse;
    // The floor of 1 keeps start and end positions meaningful for very short sounds.
    const auto last = (double) juce::jmax (sound->length - 1, 1);
    const auto start = settings.sampleStart * last, end = settings.sampleEnd * last;
    // Example: length 1001, sampleStart 0.1 and sampleEnd 0.9 give 100 and 900. Reverse starts at
    // 900; forward starts at 100, or at the zone offset if that is later.
    position = reverse ? juce::jmax (end, start) : juce::jmax ((double) sound->offset, juce::jmin (end, start));

    velocity = noteVelocity;
    released = false;
    oneShotFramesPlayed = 0.0;
    if (settings.tremoloOn)
        tremolo.start (rate, settings, random);

    envelope.setSampleRate (rate);
    envelope.setParameters (settings.envelope);
    envelope.noteOn();
}

void VeskSamplerVoice::stopNote (float, bool allowTailOff)
{
    // Setting released also stops a loopMode 2 sound from looping, so it plays on to its end.
    released = true;
    if (allowTailOff)
        envelope.noteOff();
    else
        endNote();
}

void VeskSamplerVoice::endNote()
{
    envelope.reset();
    clearCurrentNote();
}

VeskSamplerVoice::PlayRange VeskSamplerVoice::playRangeFor (const VeskSamplerSound& sound) const
{
    PlayRange range;
    range.length = sound.length;
    const auto last = sound.length - 1;
    // Example: length 1001 with sampleStart 0.25 and sampleEnd 0.255 gives 250 and 255. Since 250
    // + 8 >= 255, end falls back to 1000.
    range.start = (int) ((float) last * settings.sampleStart);
    range.end = (int) ((float) last * settings.sampleEnd);
    if (range.start + minimumPlayFrames >= range.end || range.end >= sound.length)
        range.end = last;

    const auto loopWidth = settings.loopEnd - settings.loopStart;
    range.loopStart = (int) ((float) last * settings.loopStart);
    range.loopEnd = (int) ((float) last * settings.loopEnd);
    // A one-shot note ignores note-offs, so it must never loop: it plays to its end.
    range.rangeLoop = ! settings.oneShot && loopWidth > minLoopWidth && loopWidth < maxLoopWidth
                      && range.loopStart + minimumPlayFrames < range.loopEnd;
    // Loop mode 1 loops regardless of note-off; mode 2 loops only until release.
    range.zoneLoop = ! settings.oneShot && (sound.loopMode == 1 || (sound.loopMode == 2 && ! released));
    // The settings' range loop wins; the zone's own loop points apply only when it is off.
    if (! range.rangeLoop && range.zoneLoop)
    {
        range.loopStart = sound.loopStart;
        range.loopEnd = sound.loopEnd;
    }
    return range;
}

void VeskSamplerVoice::wrapLoops (const PlayRange& range)
{
    // The range loop wraps in both directions, but the zone loop wraps only forward, so a reversed
    // note ignores the zone loop.
    const auto width = (double) (range.loopEnd - range.loopStart);
    if (range.rangeLoop)
    {
        if (! reverse && position >= range.loopEnd)
            position -= width;
        else if (reverse && position <= range.loopStart)
            position += width;
    }
    else if (range.zoneLoop && ! reverse && position >= range.loopEnd)
        position -= width;
}

bool VeskSamplerVoice::reachedEnd (const PlayRange& range) const
{
    const auto index = frameIndex (position, range.length);
    // Forward play stops once the next frame needed for interpolation reaches the end; reverse
    // play stops at or before start.
    return reverse ? index <= range.start : index + 1 >= range.end;
}

bool VeskSamplerVoice::oneShotPlayedThrough (const PlayRange& range) const
{
    return settings.oneShot && oneShotFramesPlayed + 1.0 >= (double) (range.end - range.start);
}

float VeskSamplerVoice::oneShotEndFade (const PlayRange& range, double fadeFrames) const
{
    if (! settings.oneShot)
        return 1.0f;
    const auto framesLeft = (double) (range.end - range.start) - oneShotFramesPlayed;
    // Example: with a 240-frame fade and 120 frames left, the fade gain is 0.5.
    return (float) juce::jlimit (0.0, 1.0, framesLeft / fadeFrames);
}

void VeskSamplerVoice::addFrame (const OutputFrame& frame, int sampleIndex, const VeskSamplerSound& sound, float gain) const
{
    const auto index = frameIndex (position, sound.length);
    // Interpolation reads index + 1, so positions before 0 or on the last frame add nothing.
    if (index < 0 || index + 1 >= sound.length)
        return;

    const auto fraction = (float) (position - index);
    for (int channel = 0; channel < frame.numChannels; ++channel)
    {
        const auto* source = frame.sources[(size_t) channel];
        const auto x = source[index] + (source[index + 1] - source[index]) * fraction;
        frame.destinations[(size_t) channel][sampleIndex] += x * gain * frame.panGains[(size_t) channel];
    }
}

VeskSamplerVoice::OutputFrame VeskSamplerVoice::outputFrameFor (juce::AudioBuffer<float>& output,
                                                                const VeskSamplerSound& sound) const
{
    // Total pan, clamped to -1..1, maps to 0..π/2 for an equal-power law. At centre both gains are
    // about 0.707; at -1 the left gain is 1 and the right gain is 0.
    const auto panAngle = (juce::jlimit (-1.0f, 1.0f, sound.pan + settings.pan) * 0.5f + 0.5f)
                          * juce::MathConstants<float>::halfPi;
    OutputFrame frame;
    frame.numChannels = juce::jmin (output.getNumChannels(), maxOutputChannels);
    const auto lastSource = sound.audio.getNumChannels() - 1;
    for (int channel = 0; channel < frame.numChannels; ++channel)
    {
        frame.destinations[(size_t) channel] = output.getWritePointer (channel);
        // Output channels beyond the sound's channels reuse its last channel, so a mono sound
        // feeds every output.
        frame.sources[(size_t) channel] = sound.audio.getReadPointer (juce::jmin (channel, lastSource));
        frame.panGains[(size_t) channel] = frame.numChannels < 2 ? 1.0f
                                           : channel == 0    ? std::cos (panAngle)
                                                             : std::sin (panAngle);
    }
    return frame;
}

void VeskSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    auto* sound = dynamic_cast<VeskSamplerSound*> (getCurrentlyPlayingSound().get());
    if (sound == nullptr)
        return;

    // Interpolation needs at least two frames.
    if (sound->length < 2)
    {
        endNote();
        return;
    }

    // Envelope parameters are re-read each block so edits reach notes already playing.
    envelope.setParameters (settings.envelope);
    const auto frame = outputFrameFor (output, *sound);
    const auto noteGain = settings.level * velocity * sound->gain * sound->normGain * zoneGain * settings.sampleLevel;
    const auto range = playRangeFor (*sound);
    // Under tremolo, playback always runs forward; reverse only affects where a non-tremolo note
    // starts.
    const auto direction = reverse && ! settings.tremoloOn ? -1.0 : 1.0;
    // Measured in source frames, as oneShotFramesPlayed is: output frames for the fade time times
    // step.
    const auto endFadeFrames = juce::jmax (1.0, step * getSampleRate() * oneShotEndFadeSeconds);

    for (int n = 0; n < numSamples; ++n)
    {
        SamplerTremolo::Step stroke;
        if (settings.tremoloOn)
        {
            // One-shot notes ignore note-offs, and the strokes restart the sample for ever.
            if (oneShotPlayedThrough (range))
            {
                endNote();
                return;
            }
            stroke = tremolo.next (settings, random);
            if (stroke.restart)
                position = 0.0;
            stroke.gain *= oneShotEndFade (range, endFadeFrames);
        }
        else
        {
            wrapLoops (range);
            if (reachedEnd (range))
            {
                endNote();
                return;
            }
        }

        const auto env = envelope.getNextSample();
        addFrame (frame, startSample + n, *sound, noteGain * env * stroke.gain);
        position += step * stroke.blipFactor * direction;
        // Counted without direction and never reset by restarts, so it tracks the total frames
        // played.
        oneShotFramesPlayed += step * stroke.blipFactor;

        // Tested after the frame is written, so the envelope's final value is still heard.
        if (! envelope.isActive())
        {
            endNote();
            return;
        }
    }
}
