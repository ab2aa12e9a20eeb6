#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Finds the key at which a sample sounds at its recorded pitch: from a note written in its file name,
// else from an autocorrelation pitch estimate of its first seconds.
namespace RootNoteDetector
{
    // A note such as C4, Bb3, Fs2 or d1 in the name (the last one that stands after a non-letter, else
    // the last one anywhere), else a number of at most 127 ending the name after "_", "-" or "."; -1
    // when the name holds neither.
    int noteFromFileName (const juce::String& nameWithoutExtension);

    // The MIDI note of the pitch between 50 Hz and 2 kHz; -1 when the audio is too short, silent or
    // has no clear period.
    int estimateRootNote (const juce::AudioBuffer<float>& audio, double sampleRate);

    // The name first, then the first four seconds of the file's sound; -1 when neither gives a note or
    // the file cannot be read as audio.
    int detectRootNote (juce::AudioFormatManager& formats, const juce::File& file);
}
