#pragma once

// Values of the choice parameters, by index: a choice's raw value truncated to int is one of these.

enum class EngineMode : int { Synth = 0, Sampler = 1, Drum = 2 };

enum class OscWaveform : int { Sine = 0, Saw, Square, Triangle, Wavetable, Terrain, Organ, Resynth, String };

enum class FilterType : int { LP24 = 0, LP12, HP24, HP12, BP24, Notch };

enum class FilterModel : int { Ladder = 0, Clean };

enum class LfoWaveform : int { Sine = 0, Triangle, Saw, Square, SampleAndHold };

enum class LfoDestination : int { Cutoff = 0, Pitch, Both, OscMix, FM, Tremolo, PWM, WTPos, Sync };

enum class GlideMode : int { Off = 0, On, Legato };

enum class LeslieMode : int { Off = 0, Slow, Fast };

enum class ModSource : int { None = 0, Lfo1, Lfo2, FilterEnvelope, AmpEnvelope, Velocity, ModWheel, Random };

enum class ModDestination : int
{
    Cutoff = 0, Pitch, CutoffAndPitch, OscMix, FM, Tremolo, PulseWidth, WavetablePosition, Sync, Resonance, Amplitude
};

enum class DrumKitStyle : int
{
    Off = 0, Rock, Pop, Rap, Trap, Jazz, Classical, Funk, House, Techno, Electronic, Latin, Metal
};

enum class ArpRate : int { Quarter = 0, Eighth, EighthTriplet, Sixteenth, SixteenthTriplet, ThirtySecond };

enum class ArpMode : int { Up = 0, Down, UpDown, Random, AsPlayed };

enum class StrumDirection : int { Up = 0, Down, Alternate };

// A mode parameter's raw value maps 0 to Synth, 1 to Sampler and anything else to Drum.
inline EngineMode engineModeFromRaw (float raw)
{
    const auto m = static_cast<int> (raw);
    return m == 0 ? EngineMode::Synth : (m == 1 ? EngineMode::Sampler : EngineMode::Drum);
}
