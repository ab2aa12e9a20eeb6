#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Tells a kick, snare, closed hat or crash from the sound of a one-shot: its audible length, how often
// it crosses zero (noise crosses often, a thump rarely) and how much of its energy lies below 200 Hz.
// Reads channel 0 and at most the first second; -1 for silence, fewer than 64 samples, no channel or a
// sample rate that is not positive, and for sounds that fit none of the four.
int drumNoteFromAudio (const juce::AudioBuffer<float>& audio, double sampleRate);
