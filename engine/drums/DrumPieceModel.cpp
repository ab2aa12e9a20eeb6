/*
 * Builds the synthesised drum piece that a key plays in a kit. A key's pitch class picks one of
 * the piece recipes. The kit's character row feeds the kick, snare and hat recipes; the other
 * pieces are the same in every kit. A positive variation then scales several of the piece's values
 * by factors taken from a repeatable hash of the note and the variation amount, so equal inputs
 * always give the same piece.
 */
#include "engine/drums/DrumPieceModel.h"
#include "engine/common/EngineTypes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace
{
    // What sets one kit apart from another: its kick, snare and hi-hat character.
    struct KitCharacter
    {
        // The kick and snare values feed kick() and snare() directly, where some are raised to
        // floors there.
        float kickDecay, kickPitchEnv, kickSub, kickDrive, kickFrequency;
        float snareNoise, snareDecay, snareFrequency, snareDrive;
        // In seconds: the closed hat decays over twice this and the open hat over eight times it.
        float hatTime;
        // In Hz: the closed hat filters at this minus 2000, the open hat at this minus 2500.
        int hatCutoffBase;
    };

    // One row per kit, in DrumKitStyle order from Rock (1) to Metal (12).
    constexpr std::array<KitCharacter, 12> kits { {
        { 0.24f, 14.0f, 0.30f, 0.18f, 52.0f, 0.70f, 0.18f, 200.0f, 0.18f, 0.050f, 8500 },  // Rock
        { 0.26f, 16.0f, 0.30f, 0.06f, 55.0f, 0.65f, 0.16f, 210.0f, 0.10f, 0.050f, 9000 },  // Pop
        { 0.60f, 24.0f, 0.55f, 0.10f, 46.0f, 0.55f, 0.13f, 180.0f, 0.16f, 0.040f, 9000 },  // Rap
        { 0.72f, 26.0f, 0.62f, 0.06f, 44.0f, 0.50f, 0.12f, 235.0f, 0.12f, 0.035f, 9500 },  // Trap
        { 0.26f, 8.0f,  0.18f, 0.00f, 60.0f, 0.50f, 0.22f, 175.0f, 0.05f, 0.050f, 8000 },  // Jazz
        { 0.36f, 8.0f,  0.20f, 0.00f, 58.0f, 0.42f, 0.26f, 180.0f, 0.04f, 0.070f, 6500 },  // Classical
        { 0.20f, 12.0f, 0.25f, 0.08f, 56.0f, 0.60f, 0.15f, 215.0f, 0.12f, 0.040f, 8800 },  // Funk
        { 0.30f, 16.0f, 0.35f, 0.10f, 50.0f, 0.70f, 0.14f, 225.0f, 0.12f, 0.060f, 9000 },  // House
        { 0.28f, 18.0f, 0.42f, 0.22f, 48.0f, 0.62f, 0.13f, 230.0f, 0.18f, 0.050f, 9500 },  // Techno
        { 0.22f, 18.0f, 0.40f, 0.15f, 50.0f, 0.80f, 0.12f, 240.0f, 0.14f, 0.050f, 10000 }, // Electronic
        { 0.18f, 11.0f, 0.15f, 0.05f, 60.0f, 0.45f, 0.14f, 200.0f, 0.08f, 0.045f, 9000 },  // Latin
        { 0.16f, 18.0f, 0.32f, 0.34f, 54.0f, 0.78f, 0.13f, 245.0f, 0.24f, 0.040f, 9500 },  // Metal
    } };

    // DrumPieceModel stores waveform and filter type as plain ints, so the enum values are taken
    // once here.
    constexpr int triangle = static_cast<int> (OscWaveform::Triangle);
    constexpr int highPass = static_cast<int> (FilterType::HP24);
    constexpr int bandPass = static_cast<int> (FilterType::BP24);

    DrumPieceModel kick (const KitCharacter& k)
    {
        DrumPieceModel p;
        p.subLevel = k.kickSub; p.noiseLevel = 0.03f; p.frequency = k.kickFrequency;
        p.decay = k.kickDecay; p.release = 0.07f; p.pitchEnvAmount = k.kickPitchEnv; p.pitchEnvDecay = 0.04f;
        // Drive has a floor of 0.08, so Jazz and Classical, whose kickDrive is 0, still get 0.08.
        p.cutoff = 6000.0f; p.drive = juce::jmax (k.kickDrive, 0.08f); p.gain = 0.92f;
        return p;
    }

    DrumPieceModel rim()
    {
        DrumPieceModel p;
        p.waveform = triangle; p.noiseLevel = 0.8f; p.frequency = 210.0f; p.decay = 0.1f; p.release = 0.05f;
        p.pitchEnvAmount = 4.0f; p.pitchEnvDecay = 0.02f; p.filterType = highPass; p.cutoff = 220.0f;
        p.resonance = 0.12f; p.drive = 0.22f; p.gain = 0.7f;
        return p;
    }

    DrumPieceModel snare (const KitCharacter& k)
    {
        DrumPieceModel p;
        // Noise has a floor of 0.6, and drive is halved with a floor of 0.05: Rock's 0.18 gives
        // 0.09, Classical's 0.04 gives 0.02 and is raised to 0.05.
        p.waveform = triangle; p.noiseLevel = juce::jmax (k.snareNoise, 0.6f); p.frequency = k.snareFrequency;
        p.decay = k.snareDecay; p.release = 0.06f; p.pitchEnvAmount = 6.0f; p.pitchEnvDecay = 0.03f;
        p.cutoff = 9000.0f; p.resonance = 0.12f; p.drive = juce::jmax (0.5f * k.snareDrive, 0.05f); p.gain = 0.9f;
        return p;
    }

    DrumPieceModel clap()
    {
        DrumPieceModel p;
        p.noiseLevel = 0.85f; p.frequency = 800.0f; p.decay = 0.13f; p.release = 0.08f;
        p.filterType = bandPass; p.cutoff = 2200.0f; p.resonance = 0.25f; p.gain = 0.78f;
        return p;
    }

    // Low, middle and high toms use this recipe at 95, 142 and 190 Hz, each with a shorter decay
    // than the one below.
    DrumPieceModel tom (float sub, float frequency, float decay, float release, float pitchEnv, float pitchDecay,
                        float cutoff)
    {
        DrumPieceModel p;
        p.subLevel = sub; p.noiseLevel = 0.04f; p.frequency = frequency; p.decay = decay; p.release = release;
        p.pitchEnvAmount = pitchEnv; p.pitchEnvDecay = pitchDecay; p.cutoff = cutoff; p.resonance = 0.12f;
        p.drive = 0.05f; p.gain = 0.82f;
        return p;
    }

    DrumPieceModel hat (float decay, float release, float cutoff, float gain)
    {
        DrumPieceModel p;
        p.noiseLevel = 0.95f; p.frequency = 400.0f; p.decay = decay; p.release = release; p.filterType = bandPass;
        p.cutoff = cutoff; p.resonance = 0.12f; p.drive = 0.1f; p.gain = gain; p.metallicLevel = 0.35f;
        return p;
    }

    DrumPieceModel crash()
    {
        DrumPieceModel p;
        p.noiseLevel = 0.85f; p.frequency = 900.0f; p.attack = 0.003f; p.decay = 1.6f; p.release = 1.0f;
        p.filterType = bandPass; p.cutoff = 3800.0f; p.resonance = 0.1f; p.drive = 0.05f; p.gain = 1.1f;
        p.metallicLevel = 0.5f; p.metallicFrequency = 360.0f;
        return p;
    }

    DrumPieceModel ride()
    {
        DrumPieceModel p;
        p.noiseLevel = 0.7f; p.frequency = 250.0f; p.decay = 1.6f; p.release = 0.7f; p.filterType = bandPass;
        p.cutoff = 2000.0f; p.resonance = 0.1f; p.drive = 0.06f; p.gain = 1.15f; p.metallicLevel = 0.55f;
        p.metallicFrequency = 280.0f;
        return p;
    }

    DrumPieceModel cowbell()
    {
        DrumPieceModel p;
        p.waveform = triangle; p.subLevel = 0.1f; p.noiseLevel = 0.12f; p.frequency = 220.0f; p.decay = 0.3f;
        p.release = 0.15f; p.pitchEnvAmount = 5.0f; p.pitchEnvDecay = 0.04f; p.cutoff = 3500.0f;
        p.resonance = 0.12f; p.drive = 0.04f; p.gain = 0.7f;
        return p;
    }

    DrumPieceModel pieceForPitchClass (int pitchClass, const KitCharacter& k)
    {
        // The caller passes 0..11; 11 (and any other value) falls to the cowbell.
        switch (pitchClass)
        {
            case 0:  return kick (k);
            case 1:  return rim();
            case 2:  return snare (k);
            case 3:  return clap();
            case 4:  return tom (0.12f, 95.0f, 0.55f, 0.2f, 12.0f, 0.07f, 4000.0f);
            case 5:  return tom (0.1f, 142.0f, 0.46f, 0.18f, 11.0f, 0.07f, 4500.0f);
            // Closed hat: Rock's hatTime of 0.05 gives a 0.1 s decay and a 6500 Hz cutoff; Trap's
            // 0.035 gives 0.07, raised to the 0.09 floor.
            case 6:  return hat (juce::jmax (2.0f * k.hatTime, 0.09f), k.hatTime, (float) (k.hatCutoffBase - 2000), 1.6f);
            case 7:  return tom (0.08f, 190.0f, 0.38f, 0.16f, 10.0f, 0.06f, 5000.0f);
            // Open hat: Rock gives a 0.4 s decay, a 0.25 s release and a 6000 Hz cutoff.
            case 8:  return hat (8.0f * k.hatTime, 5.0f * k.hatTime, (float) (k.hatCutoffBase - 2500), 1.5f);
            case 9:  return crash();
            case 10: return ride();
            default: return cowbell();
        }
    }

    // A repeatable pseudo-random value in 0..1. The sine's argument and the large product need double
    // precision: in float the fractional part is rounding noise that differs between builds.
    double hash (double z)
    {
        // Scaling the sine by a large constant makes its fractional part change quickly with z,
        // which gives a value in 0..1.
        const auto product = std::sin (12.9898 * z) * 43758.547;
        return product - std::floor (product);
    }

    // Spreads the pieces of different keys apart, deterministically per note and variation amount.
    void applyVariation (DrumPieceModel& p, int note, double variation)
    {
        const auto v = (double) note;
        // a to d each lie in -1..1. b moves frequency and cutoff together, a moves decay and
        // noise, c moves pitch depth and sub, and d moves pitch decay and drive.
        const auto a = (float) (2.0 * hash (1.7 * variation + v) - 1.0);
        const auto b = (float) (2.0 * hash (3.1 * variation + v) - 1.0);
        const auto c = (float) (2.0 * hash (5.3 * variation + 0.7 * v) - 1.0);
        const auto d = (float) (2.0 * hash (8.9 * variation + 1.3 * v) - 1.0);

        // Frequency, decay, pitch depth and cutoff are not clamped. Their factors stay between 0.6
        // and 1.4, so these values never change sign.
        p.frequency *= 1.0f + 0.16f * b;
        p.decay *= 1.0f + 0.4f * a;
        p.pitchEnvAmount *= 1.0f + 0.4f * c;
        p.cutoff *= 1.0f + 0.22f * b;
        // Pitch decay keeps a 5 ms floor. Sub and drive stay in 0..1, and noise in 0..1.2.
        p.pitchEnvDecay = juce::jmax (0.005f, p.pitchEnvDecay * (1.0f + 0.35f * d));
        p.subLevel = juce::jlimit (0.0f, 1.0f, p.subLevel * (1.0f + 0.3f * c));
        p.noiseLevel = juce::jlimit (0.0f, 1.2f, p.noiseLevel * (1.0f + 0.25f * a));
        p.drive = juce::jlimit (0.0f, 1.0f, p.drive * (1.0f + 0.55f * d));
    }
}

DrumPieceModel makeDrumPieceModel (int note, int kit, float variation)
{
    // Negative notes wrap too: -1 gives ((-1 + 12) % 12) = 11.
    const auto pitchClass = ((note % 12) + 12) % 12;
    // Kit numbers outside 1..12 clamp: 0 plays Rock and 13 plays Metal.
    const auto& character = kits[(size_t) (juce::jlimit (1, (int) kits.size(), kit) - 1)];

    auto piece = pieceForPitchClass (pitchClass, character);
    // A variation of 0 or below leaves the kit's base recipe unchanged.
    if (variation > 0.0f)
        applyVariation (piece, note, (double) variation);
    return piece;
}
