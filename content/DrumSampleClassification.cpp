#include "engine/processor/AmbrelProcessor.h"

#include "content/DrumNameClassifier.h"
#include "content/DrumSoundClassifier.h"
#include "engine/sampler/SampleFileReader.h"
#include "platform/FileKind.h"

namespace
{
    // The analysis looks at one second; half a second more keeps a late peak's decay in view.
    constexpr double secondsRead = 1.5;
}

int AmbrelProcessor::classifyDrumSample (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return -1;

    if (const auto note = drumNoteFromPath (path); note >= 0)
        return note;

    const juce::File file (path);
    if (const auto note = drumNoteFromName (file.getFileNameWithoutExtension()); note >= 0)
        return note;

    if (! Platform::isRegularFile (file))
        return -1;

    SampleFileReader sample (formatManager, file);
    if (sample.get() == nullptr)
        return -1;

    auto& reader = *sample.get();
    const auto count = juce::jmin (reader.lengthInSamples, (juce::int64) (reader.sampleRate * secondsRead));
    if (count <= 0)
        return -1;

    // Only channel 0 is analysed, so only channel 0 is decoded.
    juce::AudioBuffer<float> audio (1, (int) count);
    if (! reader.read (&audio, 0, (int) count, 0, true, false))
        return -1;
    return drumNoteFromAudio (audio, reader.sampleRate);
}
