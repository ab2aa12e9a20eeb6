#pragma once

// What the LFOs and the modulation slots add to a voice during one block.
struct VoiceModulation
{
    float cutoffOctaves = 0.0f;
    float pitchFactor = 1.0f;
    float mixOffset = 0.0f;
    float fmOffset = 0.0f;
    float tremoloFactor = 1.0f;
    float pulseOffset = 0.0f;
    float positionOffset = 0.0f;
    float syncOffset = 0.0f;
    float resonanceOffset = 0.0f;
    float ampOffset = 0.0f;

    // Routes a source value to a destination (the numbering of ModDestination, whose first nine
    // values are also those of LfoDestination) with an amount; amounts below 0.0001 do nothing.
    void apply (float source, int destination, float amount) noexcept;
};
