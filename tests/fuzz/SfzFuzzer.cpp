// An SFZ instrument inside a downloaded pack, as the importer reads it: preprocessor, parser, zone
// mapper and sample path resolver. Besides crashes and hangs, a zone whose sample lies outside the
// pack, a place watched for samples outside it, or ranges out of order, is a finding.
#include "FuzzDataHome.h"
#include "FuzzSeeds.h"

#include "content/PackFolder.h"
#include "content/SamplePathResolver.h"
#include "content/SfzParser.h"
#include "content/SfzPreprocessor.h"
#include "content/SfzZoneMapper.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/SampleFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
    juce::File pack;

    void writeSample (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        testing_support::writeWav (file, testing_support::makeRamp (32), 44100.0, 16);
    }

    // A pack with samples in several letter cases and folders, a link leading out of it, a loose
    // sample beside it in the Instruments folder and one outside the Instruments folder.
    void makePack()
    {
        const auto home = fuzzing::useScratchDataHome();
        const auto instruments = AmbrelProcessor::getInstrumentsFolder();
        pack = instruments.getChildFile ("Pack");
        for (const auto* name : { "a.wav", "Samples/B.WAV", "samples/c.wav", "Sub/d.wav", "Sub/Deeper/e.flac" })
            writeSample (pack.getChildFile (name));
        writeSample (instruments.getChildFile ("loose.wav"));
        writeSample (instruments.getChildFile ("Other/other.wav"));
        writeSample (home.getChildFile ("outside.wav"));
        ::symlink (home.getFullPathName().toRawUTF8(), pack.getChildFile ("out").getFullPathName().toRawUTF8());
    }

    void fail (const char* what, const SampleZone& zone)
    {
        std::fprintf (stderr, "%s: %s keys %d..%d root %d vel %d..%d\n", what, zone.filePath.toRawUTF8(), zone.loKey,
                      zone.hiKey, zone.rootNote, zone.loVel, zone.hiVel);
        std::abort();
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::writeSeedsWhenAsked ([] (const juce::File& corpus)
    {
        fuzzing::writeSeed (corpus, "keys.sfz", "<region> sample=a.wav key=60\n<region> sample=a.wav lokey=c4 hikey=g#5 pitch_keycenter=e4");
        fuzzing::writeSeed (corpus, "levels.sfz",
            "<global> volume=-6 pan=150\n<group> lovel=64 hivel=127 seq_length=3 seq_position=2\n"
            "<region> sample=..\\Samples\\b.wav tune=-20 transpose=1 offset=100 xfin_lovel=1 xfin_hivel=64\n"
            "<region> sample=SAMPLES/C.WAV trigger=release loop_mode=loop_continuous loop_start=0 loop_end=20");
        fuzzing::writeSeed (corpus, "defines.sfz",
            "// comment\n#define $LO 36\n#define $K 1\n#define $K10 70\n/* block\ncomment */\n"
            "<control> default_path=..\\Sub\\\n<region> lokey=$LO hikey=$K10 sample=Deeper/E.FLAC\n#include \"x.sfz\"");
        fuzzing::writeSeed (corpus, "escapes.sfz",
            "<region> sample=/etc/passwd\n<region> sample=../../Other/other.wav\n<region> sample=../../loose.wav\n"
            "<region> sample=out/outside.wav\n<region> sample=~/outside.wav\n<region> sample=d.wav sw_last=60");
        fuzzing::writeSeed (corpus, "spaces.sfz", "<Region> SAMPLE=My Piano\\C4 soft.wav key=60 <region>sample=a.wav");
    });
    makePack();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The importer reads the file as text the way this does (ContentFiles::readTextFile).
    const auto text = juce::String::createStringFromData (data, (int) size).toStdString();
    const auto preprocessed = SfzPreprocessor::process (text);
    const auto instrument = preprocessed ? SfzParser::parse (*preprocessed) : std::nullopt;
    if (! instrument)
        return 0;

    // The instrument lies one folder down, so that ".." may climb to the pack folder and no further.
    const SamplePathResolver samples (pack.getChildFile ("Sub"), PackFolder::packFolderOf (pack.getChildFile ("Sub/x.sfz")));
    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    SampleOpenCheck audio (formats);
    auto mapped = SfzZoneMapper::map (*instrument, samples, audio);
    SfzZoneMapper::widenOuterRanges (mapped.zones);
    static const auto realPack = fuzzing::realPathOf (pack) + "/";
    for (const auto& place : mapped.samples.placesToWatch)
        if (! (fuzzing::realPathOf (juce::File (place)) + "/").startsWith (realPack))
            fail ("watched place outside the pack", SampleZone { place });
    for (const auto& zone : mapped.zones)
    {
        if (! fuzzing::realPathOf (juce::File (zone.filePath)).startsWith (realPack))
            fail ("sample outside the pack", zone);
        if (zone.loKey < 0 || zone.loKey > zone.hiKey || zone.hiKey > 127 || zone.rootNote < 0 || zone.rootNote > 127
            || zone.loVel < 1 || zone.loVel > zone.hiVel || zone.hiVel > 127)
            fail ("ranges out of order", zone);
    }
    return 0;
}
