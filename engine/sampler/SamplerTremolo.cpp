/*
 * Drives the tremolo for one voice. start resets the state at note start, and next is called once
 * per frame. When the countdown reaches zero, next fires stroke, which flips the direction, sets a
 * new peak, attack, onset delay and pitch blip, and schedules the next stroke. next then advances
 * the envelope and returns its gain and blip factor.
 */
#include "engine/sampler/SamplerTremolo.h"

#include <cmath>

namespace
{
    constexpr float minRate = 2.0f;
    constexpr double strokeDecaySeconds = 0.1;
    constexpr double blipDecaySeconds = 0.012;
    constexpr float jitterDepth = 0.12f;
    constexpr float timingDepth = 0.45f;
    constexpr float upstrokeAccent = 1.06f;
}

void SamplerTremolo::start (double rate, const SamplerVoiceSettings& settings, juce::Random& random)
{
    sampleRate = rate;
    // Example: at 9 strokes per second, a time randomness of 0.2 and 44100 Hz, a period is 4900
    // frames, so the first stroke waits up to 980 frames. With zero randomness the first call to
    // next strokes at once.
    countdown = settings.tremoloTimeRand > 0.0f
                    ? random.nextFloat() * settings.tremoloTimeRand * sampleRate / juce::jmax (settings.tremoloRate, minRate)
                    : 0.0;
    direction = false;
    firstStroke = true;
    envelope = 0.0f;
    attacking = false;
    onsetDelay = 0.0;
    blipCents = 0.0f;
    peak = 1.0f;
}

void SamplerTremolo::stroke (const SamplerVoiceSettings& settings, juce::Random& random)
{
    const auto previous = direction;
    attacking = true;
    direction = ! previous;
    // The attack time constant is 1 ms when the previous direction was true and 4 ms otherwise.
    attackCoefficient = 1.0f - (float) std::exp (-1.0 / ((previous ? 1.0 : 4.0) * 0.001 * sampleRate));
    decayFactor = (float) std::exp (-1.0 / (strokeDecaySeconds * sampleRate));

    // The first stroke always has full strength; later strokes are scaled by tremoloVolRand.
    const auto strength = firstStroke ? 1.0f : settings.tremoloVolRand;
    firstStroke = false;
    const auto jitter = 1.0f + jitterDepth * (2.0f * random.nextFloat() - 1.0f);
    // The ±12 % jitter can only be negative with a negative strength, hence the clamp at 0.
    // Strokes that follow a true direction get a 6 % accent.
    peak = juce::jmax (jitter * strength, 0.0f) * (previous ? upstrokeAccent : 1.0f);

    // Only strokes whose direction is true wait 2 to 4 ms before their attack.
    onsetDelay = direction ? (2.0 + 2.0 * random.nextFloat()) * 0.001 * sampleRate : 0.0;
    blipCents = 15.0f + 15.0f * random.nextFloat();
    blipDecay = (float) std::exp (-1.0 / (blipDecaySeconds * sampleRate));
    // Example: 9 Hz at 44100 Hz gives 4900 frames; a time randomness of 0.2 varies this by ±9 %,
    // giving 4459 to 5341 frames.
    countdown = (sampleRate / juce::jmax (settings.tremoloRate, minRate))
                * (1.0 + timingDepth * settings.tremoloTimeRand * (2.0 * random.nextFloat() - 1.0));
}

SamplerTremolo::Step SamplerTremolo::next (const SamplerVoiceSettings& settings, juce::Random& random)
{
    Step step;
    if (countdown <= 0.0)
    {
        stroke (settings, random);
        step.restart = true;
    }

    countdown -= 1.0;
    if (onsetDelay > 0.0)
        onsetDelay -= 1.0;
    else if (attacking)
    {
        envelope += (1.0f - envelope) * attackCoefficient;
        // The attack ends once the envelope passes 0.99; after that it decays with a 0.1 s time
        // constant.
        attacking = envelope <= 0.99f;
    }
    else
        envelope *= decayFactor;

    step.gain = peak * envelope;
    if (blipCents > 0.01f)
    {
        // A blip of 15 to 30 cents raises the rate by about 0.9 % to 1.7 %. It decays with a 12 ms
        // time constant, and below 0.01 cents the factor stays 1.
        step.blipFactor = std::exp2 (blipCents / 1200.0f);
        blipCents *= blipDecay;
    }
    return step;
}
