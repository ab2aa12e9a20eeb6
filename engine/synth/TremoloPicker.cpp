/*
 * Drives tremolo picking. A countdown in samples fires alternating strokes, and each stroke sets
 * an attack-then-decay envelope and a short upward pitch blip, and with strings it also replucks
 * them. start resets the state. next runs once per sample and returns that sample's gain and pitch
 * factor.
 */
#include "engine/synth/TremoloPicker.h"
#include "engine/synth/PluckedString.h"
#include "engine/synth/SynthVoiceSettings.h"
#include "engine/synth/VoiceRandom.h"

#include <cmath>

void TremoloPicker::start (const SynthVoiceSettings& settings, double sampleRate, juce::Random& random) noexcept
{
    // Delays the first stroke by a random part of one stroke period, scaled by tremoloTimeRand.
    // The rate is floored at 2 strokes per second.
    countdown = settings.tremoloTimeRand > 0.0f
                  ? randomUnit (random) * settings.tremoloTimeRand * sampleRate / std::max (settings.tremoloRate, 2.0f)
                  : 0.0;
    direction = false;
    firstStroke = true;
    envelope = 0.0f;
    attacking = false;
    filterFactor = 1.0f;
    onsetDelay = 0.0;
    blipCents = 0.0f;
    peak = 1.0f;
}

void TremoloPicker::fireStroke (const SynthVoiceSettings& settings, double sampleRate, float velocity,
                                PluckedString* strings, juce::Random& random) noexcept
{
    const auto previous = direction;
    attacking = true;
    direction = ! previous;
    // Strokes alternate. After a stroke with direction true, the next one attacks in about 1 ms
    // and is 6% louder. Otherwise it attacks in about 4 ms with filterFactor 0.9.
    attackCoefficient = 1.0f - (float) std::exp (-1.0 / ((previous ? 1.0 : 4.0) * 0.001 * sampleRate));
    decayFactor = (float) std::exp (-1.0 / (0.08 * sampleRate));
    filterFactor = previous ? 1.0f : 0.9f;
    const auto strength = firstStroke ? 1.0f : settings.tremoloVolRand;
    const auto wasFirst = firstStroke;
    firstStroke = false;
    const auto jitter = 1.0f + 0.12f * randomBipolar (random);
    peak = std::max (jitter * strength, 0.0f) * (previous ? 1.06f : 1.0f);

    // The first stroke leaves the strings as they are. Later strokes repluck both strings at a
    // level floored at 0.05.
    if (strings != nullptr && ! wasFirst)
    {
        const auto level = std::max ((previous ? 1.0f : 0.85f) * velocity * strength * jitter, 0.05f);
        const auto windowed = settings.stringDispersion > 0.2f;
        strings[0].repluck (level, level, random, windowed);
        strings[1].repluck (level, level, random, windowed);
    }

    onsetDelay = direction ? (2.0 + 2.0 * randomUnit (random)) * 0.001 * sampleRate : 0.0;
    blipCents = 15.0f + 15.0f * randomUnit (random);
    blipDecay = (float) std::exp (-1.0 / (0.012 * sampleRate));
    // The next stroke comes one period later, jittered by up to 0.45 times tremoloTimeRand. For
    // example, rate 9 at 44.1 kHz with tremoloTimeRand 0.2 gives 4900 samples, plus or minus 9%.
    countdown = (sampleRate / std::max (settings.tremoloRate, 2.0f))
              * (1.0 + 0.45 * settings.tremoloTimeRand * randomBipolar (random));
}

TremoloPicker::Stroke TremoloPicker::next (const SynthVoiceSettings& settings, double sampleRate, float velocity,
                                           PluckedString* strings, juce::Random& random) noexcept
{
    if (countdown <= 0.0)
        fireStroke (settings, sampleRate, velocity, strings, random);

    countdown -= 1.0;
    if (onsetDelay > 0.0)
    {
        onsetDelay -= 1.0;
    }
    else if (attacking)
    {
        envelope += (1.0f - envelope) * attackCoefficient;
        if (envelope > 0.99f)
            attacking = false;
    }
    else
    {
        envelope *= decayFactor;
    }

    Stroke stroke;
    // With strings, the repluck carries the stroke's loudness, so the gain stays at 1.
    stroke.gain = strings != nullptr ? 1.0f : peak * envelope;
    if (blipCents > 0.01f)
    {
        stroke.pitchFactor = std::exp2 (blipCents / 1200.0f);
        blipCents *= blipDecay;
    }
    return stroke;
}
