// A sample file from the world, as a kit, pack, folder or preset hands it to the loader: any bytes, read
// as a WAV, an AIFF and a FLAC file in turn, through the sample-file gate, the framework's reader and the
// loader (every channel, and one channel alone).
#include "FuzzSeeds.h"
#include "SampleFileInputs.h"

#include "engine/sampler/SampleLoader.h"
#include "engine/sampler/VeskSamplerVoice.h"
#include "platform/PhysicalMemory.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

namespace
{
    struct Rig
    {
        Rig()
        {
            formats.registerBasicFormats();
            sampler.addVoice (new VeskSamplerVoice());
            Platform::setPhysicalMemoryReaderForTests ([] { return std::uint64_t (2) << 30; });
        }

        juce::AudioFormatManager formats;
        VeskSampler sampler;
        std::atomic<int> generation { 1 };
        SampleLoader loader { formats, sampler, generation };
        TempFolder folder { "ambrel-fuzz" };
    };

    Rig& rig()
    {
        static Rig instance;
        return instance;
    }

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
    auto& r = rig();
    std::vector<SampleZone> zones;
    fuzzing::asEachSampleFile (r.folder.get(), data, size, [&zones] (const juce::File& file)
    {
        for (const auto channel : { -1, 0 })
        {
            SampleZone zone;
            zone.filePath = file.getFullPathName();
            zone.name = "input";
            zone.sourceChannel = channel;
            zones.push_back (zone);
        }
    });
    r.loader.run (SampleLoader::planTask (zones, r.generation.load()));
    r.sampler.clearSounds();
    return 0;
}
