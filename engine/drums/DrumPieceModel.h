#pragma once

// A synthesised drum piece: the complete set of voice values that a synth voice plays instead of its
// own settings when a drum kit is selected.
struct DrumPieceModel
{
    int waveform = 0;          // OscWaveform of both oscillators
    float subLevel = 0.0f;
    float noiseLevel = 0.0f;
    float frequency = 0.0f;    // Hz, replaces the key's pitch
    float attack = 0.001f;     // s
    float decay = 0.0f;        // s
    float sustain = 0.0f;
    float release = 0.0f;      // s
    float pitchEnvAmount = 0.0f; // semitones
    float pitchEnvDecay = 0.05f; // s
    int filterType = 0;        // FilterType
    float cutoff = 0.0f;       // Hz
    float resonance = 0.0f;
    float drive = 0.0f;        // ladder drive
    float gain = 0.0f;
    float metallicLevel = 0.0f;
    float metallicFrequency = 320.0f; // Hz
};

// The piece that a key plays in a kit (1..12, clamped), spread by the kit variation (0..1).
DrumPieceModel makeDrumPieceModel (int note, int kit, float variation);
