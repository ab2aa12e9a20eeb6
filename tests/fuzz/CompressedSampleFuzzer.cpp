// A compressed sample file from the world, as a kit, pack, folder or preset hands it to the loader: any
// bytes, read as an Ogg Vorbis and as an MP3 file through the sample-file gate (header check, decoder,
// decoded reader), read out whole, then through the loader (every channel, and one channel alone).
#include "FuzzSeeds.h"
#include "SampleFileInputs.h"
#include "SampleLoaderRig.h"

#include "engine/sampler/SampleFileReader.h"
#include "support/Mp3Fixtures.h"
#include "support/Signals.h"

namespace
{
    // What the gate may decode one input into here: enough for every seed, far below the fuzzer's limit.
    constexpr juce::int64 maxDecodedBytes = 64 << 20;

    void writeSeeds (const juce::File& corpus)
    {
        using namespace testing_support;
        for (const auto channels : { 1, 2 })
            for (const auto quality : { 0, 5, 10 })
                writeOgg (corpus.getChildFile ("tone" + juce::String (channels) + "q" + juce::String (quality) + ".ogg"),
                          makeSine (441.0, 22050.0, 2000, 0.5f, channels), 22050.0, quality);
        writeOgg (corpus.getChildFile ("six.ogg"), makeSine (220.0, 8000.0, 1000, 0.5f, 6), 8000.0);
        writeOgg (corpus.getChildFile ("eight.ogg"), makeSine (220.0, 8000.0, 1000, 0.5f, 8), 8000.0);
        // A chain whose second link changes channels and rate.
        const auto chain = corpus.getChildFile ("chain.ogg"), link = corpus.getChildFile ("link.ogg");
        writeOgg (chain, makeSine (441.0, 22050.0, 1500, 0.5f), 22050.0);
        writeOgg (link, makeSine (441.0, 8000.0, 1000, 0.5f, 2), 8000.0);
        juce::MemoryBlock linkBytes;
        link.loadFileAsData (linkBytes);
        chain.appendData (linkBytes.getData(), linkBytes.getSize());
        const auto bomb = corpus.getChildFile ("bomb.ogg");
        writeOgg (bomb, makeSine (441.0, 8000.0, 1500, 0.5f), 8000.0);
        rewriteOggClaims (bomb, 64, 768000, 0x7fffffff);
        for (const auto channels : { 1, 2 })
            for (const auto rate : { 22050, 44100 })
                writeMp3 (corpus.getChildFile ("tone" + juce::String (channels) + "r" + juce::String (rate) + ".mp3"),
                          makeSine (441.0, rate, 4000, 0.5f, channels), rate);
        const auto claimingMp3 = corpus.getChildFile ("claims.mp3");
        writeMp3 (claimingMp3, makeSine (441.0, 22050.0, 4000, 0.5f), 22050);
        claimMp3Frames (claimingMp3, 0xffffffffu);
        const auto intensityStereo = intensityStereoMp3();
        corpus.getChildFile ("istereo.mp3").replaceWithData (intensityStereo.getData(), intensityStereo.getSize());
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
    fuzzing::asEachSampleFile (rig.folder.get(), data, size, [&rig] (const juce::File& file)
    {
        {
            SampleFileReader sample (rig.formats, file, maxDecodedBytes);
            if (auto* reader = sample.get())
            {
                juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
                reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
            }
        }
        rig.addZonesFor (file);
    }, fuzzing::compressedExtensions);
    rig.loadZones();
    return 0;
}
