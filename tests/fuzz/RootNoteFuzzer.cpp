// Root-note detection of a sample whose name holds no note: any bytes, read as a WAV, an AIFF and a FLAC
// file in turn, through the sample-file gate and the framework's reader into the pitch estimate.
#include "FuzzSeeds.h"
#include "SampleFileInputs.h"

#include "content/RootNoteDetector.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

namespace
{
    struct Rig
    {
        Rig() { formats.registerBasicFormats(); }

        juce::AudioFormatManager formats;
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
        const auto tone = makeSine (440.0, 22050.0, 4096, 0.5f, 2);
        writeWav (corpus.getChildFile ("tone.wav"), tone, 22050.0, 16);
        writeAiff (corpus.getChildFile ("tone.aiff"), tone, 22050.0, 24);
        writeFlac (corpus.getChildFile ("tone.flac"), tone, 22050.0, 16);
        writeWav (corpus.getChildFile ("low.wav"), makeSine (110.0, 8000.0, 2500, 0.5f), 8000.0, 8);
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
    fuzzing::asEachSampleFile (r.folder.get(), data, size,
                               [&r] (const juce::File& file) { RootNoteDetector::detectRootNote (r.formats, file); });
    return 0;
}
