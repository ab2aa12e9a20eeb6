// A sample file from the world, as a kit, pack, folder or preset hands it to the loader: any bytes, read
// as a WAV, an AIFF and a FLAC file in turn, through the sample-file gate, the framework's reader and the
// loader (every channel, and one channel alone).
#include "FuzzSeeds.h"
#include "SampleFileInputs.h"
#include "SampleLoaderRig.h"

#include "support/Signals.h"

namespace
{
    void writeSeeds (const juce::File& corpus)
    {
        using namespace testing_support;
        const auto stereo = makeSine (441.0, 44100.0, 3000, 0.5f, 2);
        for (const auto bits : { 8, 16, 24, 32 })
            writeWav (corpus.getChildFile ("pcm" + juce::String (bits) + ".wav"), stereo, 44100.0, bits);
        for (const auto bits : { 8, 16, 24 })
            writeAiff (corpus.getChildFile ("pcm" + juce::String (bits) + ".aiff"), stereo, 44100.0, bits);
        writeWav (corpus.getChildFile ("metadata.wav"), makeSine (220.0, 48000.0, 2000, 0.5f), 48000.0, 16, loopAndCueMetadata());
        writeAiff (corpus.getChildFile ("metadata.aiff"), makeSine (220.0, 48000.0, 2000, 0.5f), 48000.0, 16, loopAndCueMetadata());
        for (const auto bits : { 16, 24 })
            writeFlac (corpus.getChildFile ("flac" + juce::String (bits) + ".flac"), stereo, 44100.0, bits);
        fuzzing::writeHostileSeeds (corpus);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::writeSeedsWhenAsked (writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rig = fuzzing::SampleLoaderRig::get();
    fuzzing::asEachSampleFile (rig.folder.get(), data, size, [&rig] (const juce::File& file) { rig.addZonesFor (file); });
    rig.loadZones();
    return 0;
}
