/*
 * Checks the drum classifiers against fixed tables of names, folder paths, synthetic audio and
 * note families, then checks how zones are built and the processor's own chain on real and
 * temporary files. Each row pairs an input with the note expected, and -1 means no note. The
 * synthetic hits come from makeHit, whose tone, decay and length steer the sound classifier. The
 * file test reads hydrogen-data's kits from /usr/share/hydrogen, so they must be installed.
 */
#include "content/DrumNameClassifier.h"
#include "content/DrumSoundClassifier.h"
#include "content/DrumZone.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    const juce::File hydrogenKits ("/usr/share/hydrogen/data/drumkits");
    constexpr double rate = 48000.0;

    // One table row: the input text and the note expected for it, -1 for none.
    struct Case
    {
        const char* text;
        int note;
    };

    // A decaying tone or noise: the decay sets how long it stays above 5 % of its peak.
    // A fresh buffer holds whatever its memory held; silence must be cleared.
    juce::AudioBuffer<float> silence (int numSamples)
    {
        juce::AudioBuffer<float> audio (1, numSamples);
        audio.clear();
        return audio;
    }

    // Writes a sine of toneHz with a 0.8 peak, or seeded noise when toneHz is 0, under an
    // exponential decay; a fixed seed repeats the same noise on every run. For toneHz 60,
    // audibleSeconds 0.15 and lengthSeconds 0.5, this gives 24000 samples and a decay of 20 per
    // second, so the envelope is down to exp(-3), about 0.05, at 0.15 s.
    juce::AudioBuffer<float> makeHit (double toneHz, double audibleSeconds, double lengthSeconds, juce::int64 noiseSeed)
    {
        juce::AudioBuffer<float> audio (1, (int) (lengthSeconds * rate));
        juce::Random noise (noiseSeed);
        // exp (-k t) falls to 5 % (about e^-3) at the audible length.
        const auto decayPerSecond = 3.0 / audibleSeconds;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto t = i / rate;
            const auto source = toneHz > 0.0 ? std::sin (juce::MathConstants<double>::twoPi * toneHz * t)
                                             : noise.nextDouble() * 2.0 - 1.0;
            audio.setSample (0, i, (float) (0.8 * source * std::exp (-decayPerSecond * t)));
        }
        return audio;
    }
}

// The rows are tried in a fixed order, so a name can match an earlier row first. "Open Hat 01"
// gives 46 but "OpenHat_01" only the plain hat 42. "hhx" matches no short token. "Trim" holds
// "rim" and gives 37. "Low-Mid Tom" is caught as 47 before "Mid Tom" can give 48.
TEST (DrumClassification, NamesFollowTheOrderedRows)
{
    const Case cases[] = {
        { "Kick_808", 35 }, { "Rimshot", 37 }, { "Open Hat 01", 46 }, { "OpenHat_01", 42 }, { "hh", 42 },
        { "sd", 38 }, { "bd", 36 }, { "hhx", -1 }, { "Ride Bell", 53 }, { "Ride", 51 }, { "China 18", 52 },
        { "Crash", 49 }, { "Floor Tom", 43 }, { "Hi Tom", 50 }, { "Tom 3", 47 }, { "Trim", 37 },
        { "Pedal HiHat", 44 }, { "HAND CLAP", 39 }, { "E Snare 2", 40 }, { "Low-Mid Tom", 47 }, { "Mid Tom", 48 },
        { "Low Tom", 45 }, { "SubKick", 35 }, { "kik_04", 36 }, { "Tambourine", 60 }, { "Vox_sd_1", 38 },
        { "", -1 }, { "Pad", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (drumNoteFromName (c.text), c.note) << c.text;
}

TEST (DrumClassification, RealKitNamesLandWhereTheRowsPutThem)
{
    // hydrogen-data's own names, quirks included: "Cowbell" holds "bell" (53) and "808" takes clave,
    // conga and shaker to the sub kick (35) before their own rows are reached; "HatOpen" has no blank,
    // so only the generic hat test matches; "SnareRimshot" is a rim shot before it is a snare.
    const Case cases[] = {
        { "Kick-Hard", 36 }, { "Snare-Med", 38 }, { "SnareRimshot-Soft", 37 }, { "SideStick-Hard", 37 },
        { "HatClosed-Soft", 42 }, { "HatOpen-Hard", 42 }, { "HatPedal-Med", 42 }, { "Crash-Hardest", 49 },
        { "Ride-Med", 51 }, { "24Ride-3", 51 }, { "Bell-Soft", 53 }, { "Cowbell-Hard", 53 }, { "Tom1-Med", 47 },
        { "TomFloor-Hard", 47 }, { "HandClap", 39 }, { "Splash-Med", -1 }, { "808_Kick_Long", 35 },
        { "808_Clave", 35 }, { "808_Conga", 35 }, { "808_Shaker", 35 }, { "808_Hat_Open", 42 },
        { "808_Snare_1", 38 }, { "808_Tom_Hi", 47 }, { "808_Cowbell", 53 }, { "808_Cymbal", 49 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (drumNoteFromName (c.text), c.note) << c.text;
}

// The folders above the file outrank its name: a Snare folder turns "Kick.wav" into 38, and a
// Kicks folder two levels up still gives 36. Within a family folder the file name refines the
// note, such as pedal or open under Hats. "/lib/Kit/Kick.wav" expects -1 from the path alone.
TEST (DrumClassification, FoldersDecideBeforeFileNames)
{
    const Case cases[] = {
        { "/lib/Rock/Snare/Kick.wav", 38 },        { "/lib/Hats/Pedal_02.wav", 44 },
        { "/lib/Hats/Open_02.wav", 46 },           { "/lib/Hats/x.wav", 42 },
        { "/lib/Cymbals/Ride_Edge.wav", 51 },       { "/lib/Cymbals/China_1.wav", 52 },
        { "/lib/Cymbals/Splash.wav", 49 },          { "/lib/Kit/Crash_2.wav", 49 },
        { "/lib/Bass Drum/x.wav", 36 },             { "/lib/Kicks/Rock/clap.wav", 36 },
        { "/lib/Kit/Clap_1.wav", 39 },              { "/lib/Toms/x.wav", 47 },
        { "/lib/Rim Shots/x.wav", 37 },             { "/lib/World/x.wav", 60 },
        { "/lib/Kit/Kick.wav", -1 },                { "/lib/Snare Kit/Ride.wav", 38 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (drumNoteFromPath (c.text), c.note) << c.text;
}

// A short 60 Hz tone is taken as 36, short noise as 42, and noise that rings for 0.6 s as 49,
// while a low tone ringing for 0.8 s matches nothing. Silence, a buffer of about 63 samples, a
// zero sample rate and a buffer with no channel all expect -1.
TEST (DrumClassification, SoundsTellKickHatCrashFromLengthCrossingsAndLowEnergy)
{
    struct SoundCase
    {
        const char* what;
        juce::AudioBuffer<float> audio;
        double sampleRate;
        int note;
    };
    const SoundCase cases[] = {
        { "thump", makeHit (60.0, 0.15, 0.5, 0), rate, 36 },
        { "burst", makeHit (0.0, 0.1, 0.5, 1), rate, 42 },
        { "ring", makeHit (0.0, 0.6, 1.2, 2), rate, 49 },
        { "long low tone", makeHit (60.0, 0.8, 1.2, 0), rate, -1 },
        { "silence", silence (48000), rate, -1 },
        { "63 samples", makeHit (0.0, 0.1, 63.0 / rate, 3), rate, -1 },
        { "no rate", makeHit (60.0, 0.15, 0.5, 0), 0.0, -1 },
        { "no channel", juce::AudioBuffer<float> (0, 4800), rate, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (drumNoteFromAudio (c.audio, c.sampleRate), c.note) << c.what;
}

// drumFamilyNote folds a note onto its family's note: 35 to 36, 40 to 38, 44 to 42, 43 and 50 to
// 47, 52 to 49 and 53 to 51. 46 stays itself, while -1 and 41 fall to 60. The table reuses Case by
// parsing the text as an integer.
TEST (DrumClassification, FamiliesAndZones)
{
    const Case families[] = { { "35", 36 }, { "40", 38 }, { "44", 42 }, { "43", 47 }, { "50", 47 }, { "46", 46 },
                              { "52", 49 }, { "53", 51 }, { "60", 60 }, { "-1", 60 }, { "41", 60 } };
    for (const auto& c : families)
        EXPECT_EQ (drumFamilyNote (juce::String (c.text).getIntValue()), c.note) << c.text;

    // One file maps to one key. Root, low and high key all take the given note, the velocity range
    // is the full 1 to 127, the source channel is -1, normalizing is on, and the name is the file
    // name without its folder or extension.
    const auto zone = makeDrumZone ("/kits/Rock/Snare-Med.wav", 38);
    EXPECT_EQ (zone.filePath, "/kits/Rock/Snare-Med.wav");
    EXPECT_EQ (zone.name, "Snare-Med");
    EXPECT_EQ (zone.rootNote, 38);
    EXPECT_EQ (zone.loKey, 38);
    EXPECT_EQ (zone.hiKey, 38);
    EXPECT_EQ (zone.loVel, 1);
    EXPECT_EQ (zone.hiVel, 127);
    EXPECT_EQ (zone.sourceChannel, -1);
    EXPECT_TRUE (zone.normalize);
}

// classifyDrumSample tries the path, then the name, and reads the audio only when both fail. The
// broken files show this order: "Kick broken.wav" is settled by its name, while "take broken.wav"
// has nothing to go on but its unreadable audio.
TEST (DrumClassification, SampleFilesArePathThenNameThenSound)
{
    AmbrelProcessor processor;
    TempFolder temp;
    // Two folders of fixed, neutral names: the path test reads the two folders above a sample, and the
    // temporary folder's random letters must not take part.
    const auto takes = temp.child ("plain/takes");
    takes.createDirectory();
    const auto path = [&takes] (const char* name) { return takes.getChildFile (name).getFullPathName(); };
    testing_support::writeWav (takes.getChildFile ("take 1.wav"), makeHit (60.0, 0.15, 0.5, 0), rate);
    testing_support::writeWav (takes.getChildFile ("take 2.wav"), makeHit (0.0, 0.1, 0.5, 1), rate);
    takes.getChildFile ("Kick broken.wav").replaceWithText ("RIFF but not a wave");
    takes.getChildFile ("take broken.wav").replaceWithText ("RIFF but not a wave");
    const auto silence = juce::File ("/usr/share/hydrogen/data/emptySample.wav");

    const Case cases[] = {
        { "GMRockKit/Kick-Hard.wav", 36 },
        { "GMRockKit/24Ride-2.wav", 51 },
        { "GMRockKit/Cowbell-Med.wav", 53 },
        { "TR808EmulationKit/808_Hat_Pedal.flac", 42 },
    };
    // Real kit samples are settled by name, so 808_Hat_Pedal lands on the generic hat 42, as in
    // the name table.
    for (const auto& c : cases)
        EXPECT_EQ (processor.classifyDrumSample (hydrogenKits.getChildFile (c.text).getFullPathName()), c.note) << c.text;

    EXPECT_EQ (processor.classifyDrumSample (path ("take 1.wav")), 36);
    EXPECT_EQ (processor.classifyDrumSample (path ("take 2.wav")), 42);
    EXPECT_EQ (processor.classifyDrumSample (path ("Kick broken.wav")), 36); // the name decides before the file is read
    EXPECT_EQ (processor.classifyDrumSample (path ("take broken.wav")), -1);
    // A file that does not exist gives -1, not an error.
    EXPECT_EQ (processor.classifyDrumSample (path ("take missing.wav")), -1);
    EXPECT_EQ (processor.classifyDrumSample (silence.getFullPathName()), -1);
}
