// A DrumGizmo kit file as a downloaded drum pack brings it: found by DrumGizmoKit::find and read by
// parseDrumGizmoKit. The same bytes also lie in the kit's folder as pieces/self.xml, so a kit naming
// that file reads them as an instrument too (a kit naming itself gives no zone).
// Besides crashes and hangs, a zone whose sample lies outside the kit's folder is a finding.
#include "FuzzDataHome.h"
#include "FuzzSeeds.h"

#include "content/DrumGizmoKit.h"
#include "support/SampleFixtures.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    juce::File kitFolder;

    // The kit's folder with one good instrument file and its sample, and a sample outside the folder.
    void makeKitFolder()
    {
        const auto home = fuzzing::useScratchDataHome();
        kitFolder = home.getChildFile ("Kit");
        for (const auto& file : { kitFolder.getChildFile ("pieces/samples/Kick.wav"), home.getChildFile ("outside.wav") })
        {
            file.getParentDirectory().createDirectory();
            testing_support::writeWav (file, testing_support::makeRamp (32), 44100.0, 16);
        }
        kitFolder.getChildFile ("pieces/Kick.xml").replaceWithText (
            "<instrument version=\"2.0\"><samples><sample power=\"1\">"
            "<audiofile channel=\"Main\" file=\"samples/Kick.wav\" filechannel=\"1\"/></sample></samples></instrument>");
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::writeSeedsWhenAsked ([] (const juce::File& corpus)
    {
        fuzzing::writeSeed (corpus, "kit.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drumkit name=\"Fixture\"><instruments>"
            "<instrument name=\"Kick\" file=\"pieces/Kick.xml\"><channelmap in=\"OH\" out=\"OH\"/>"
            "<channelmap in=\"Main\" out=\"Main\" main=\"true\"/></instrument>"
            "<instrument name=\"Snare\" file=\"../outside.xml\"/><instrument name=\"Tom1\" file=\"/etc/passwd\"/>"
            "</instruments></drumkit>");
        // A kit that is also the instrument file it names.
        fuzzing::writeSeed (corpus, "self.xml",
            "<drumkit><instruments><instrument name=\"Snare\" file=\"pieces/self.xml\"/></instruments>"
            "<samples><sample power=\"0.5\"><audiofile channel=\"AmbL\" file=\"samples/Kick.wav\"/></sample>"
            "<sample power=\"0.9\"><audiofile channel=\"AmbR\" file=\"../../outside.wav\" filechannel=\"2\"/>"
            "<audiofile file=\"samples/Kick.wav\" filechannel=\"3\"/></sample></samples></drumkit>");
        fuzzing::writeSeed (corpus, "comments.xml",
            "<!-- kit --><drumkit><![CDATA[<x>]]><instruments><instrument name=\"Hat\" file=\"pieces/Kick.xml\"/>"
            "</instruments></drumkit>");
    });
    makeKitFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto kitFile = kitFolder.getChildFile ("kit.xml");
    kitFile.replaceWithData (data, size);
    kitFolder.getChildFile ("pieces/self.xml").replaceWithData (data, size);

    int mapped = 0, skipped = 0;
    const auto found = DrumGizmoKit::find (kitFolder);
    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    const auto zones = parseDrumGizmoKit (found.value_or (kitFile), formats, mapped, skipped, kitFolder);

    static const auto realFolder = fuzzing::realPathOf (kitFolder) + "/";
    for (const auto& zone : zones)
        if (! fuzzing::realPathOf (juce::File (zone.filePath)).startsWith (realFolder))
        {
            std::fprintf (stderr, "sample outside the kit: %s\n", zone.filePath.toRawUTF8());
            std::abort();
        }
    return 0;
}
