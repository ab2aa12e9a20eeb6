/*
 * Checks how SampleLoader sizes its memory budget and primed ceiling from physical memory, how
 * planTask picks and orders zones, and what outcome each zone gets when a planned task is run over
 * real kits and crafted files. The fixture registers the basic formats, gives the sampler one
 * voice and fakes 2 GiB of physical memory, so every fixture test starts with the 2457 MiB budget.
 * load plans at the current generation, so the run is not cut off, and returns one outcome per
 * zone in zone order. Several tests cap the process's address space so that large allocations
 * really fail.
 */
#include "engine/sampler/SampleLoader.h"
#include "platform/PhysicalMemory.h"
#include "support/AddressSpaceLimit.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>


using namespace testing_support;
using Outcome = SampleLoader::Outcome;

namespace
{
    // LoadsRealKitsInWavAndFlac reads its files from here and fails unless it finds more than 20.
    const juce::File drumkits ("/usr/share/hydrogen/data/drumkits");

    // Each zone covers one key and uses that key as its root note, and the velocity range keeps
    // SampleZone's defaults. loadedNames reports the file name without its extension.
    SampleZone zoneFor (const juce::File& file, int key)
    {
        SampleZone zone;
        zone.filePath = file.getFullPathName();
        zone.name = file.getFileNameWithoutExtension();
        zone.loKey = zone.hiKey = zone.rootNote = key;
        return zone;
    }

    // A zone with no file, only key and velocity ranges and the release flag. It is passed only to
    // planTask, which the plan tests run without reading any file.
    SampleZone layer (int loKey, int hiKey, int loVel, int hiVel, bool release = false)
    {
        SampleZone zone;
        zone.loKey = loKey;
        zone.hiKey = hiKey;
        zone.loVel = loVel;
        zone.hiVel = hiVel;
        zone.release = release;
        return zone;
    }

    // Frames of a constant level, for files whose content does not matter.
    juce::AudioBuffer<float> someFrames (int channels, int count)
    {
        // The buffer is filled channel by channel so no frame is left unset.
        juce::AudioBuffer<float> audio (channels, count);
        for (int channel = 0; channel < channels; ++channel)
            juce::FloatVectorOperations::fill (audio.getWritePointer (channel), 0.25f, count);
        return audio;
    }

    class SampleLoaderTest : public ::testing::Test
    {
    protected:
        SampleLoaderTest()
        {
            formats.registerBasicFormats();
            sampler.addVoice (new VeskSamplerVoice());
            // 2 GiB maps to the 2457 MiB budget shown in TheBudgetFollowsPhysicalMemory.
            Platform::setPhysicalMemoryReaderForTests ([] { return std::uint64_t (2) << 30; });
        }

        // An empty function hands the reader back, so later tests see no fake memory size.
        ~SampleLoaderTest() override { Platform::setPhysicalMemoryReaderForTests ({}); }

        std::vector<Outcome> load (const std::vector<SampleZone>& zones)
        {
            // The task carries the current generation, so only a test that raises the generation
            // first can stop the run.
            loader.run (SampleLoader::planTask (zones, generation.load()));
            return loader.getOutcomes();
        }

        juce::StringArray loadedNames()
        {
            juce::StringArray names;
            // The cast takes every sound the sampler holds to be a VeskSamplerSound.
            for (int i = 0; i < sampler.getNumSounds(); ++i)
                names.add (dynamic_cast<VeskSamplerSound*> (sampler.getSound (i).get())->name);
            return names;
        }

        juce::AudioFormatManager formats;
        VeskSampler sampler;
        std::atomic<int> generation { 1 };
        // Declared after formats, sampler and generation, so those are built before the loader
        // that is given them.
        SampleLoader loader { formats, sampler, generation };
        TempFolder folder;
    };
}

TEST (SampleLoaderBudgetTest, TheBudgetFollowsPhysicalMemory)
{
    struct Case { std::uint64_t gib; int expectedMiB; };
    // Machines of 2 GiB or less all get 2457 MiB, and from 64 GiB up the budget stays at 16000
    // MiB.
    const Case cases[] { { 0, 2457 }, { 2, 2457 }, { 4, 2458 }, { 8, 4915 }, { 16, 9831 }, { 64, 16000 }, { 1024, 16000 } };
    for (const auto& c : cases)
        EXPECT_EQ (SampleLoader::memoryBudgetMiB (c.gib << 30), c.expectedMiB) << c.gib << " GiB";
}

TEST (SampleLoaderBudgetTest, PrimedZonesStopAtTwiceTheBudgetOrAGibibyteShortOfPhysicalMemory)
{
    constexpr std::int64_t mib = 1 << 20;
    struct Case { std::uint64_t physicalMiB; std::int64_t expectedMiB; };
    // The ceiling is the lesser of twice the budget and physical memory less 1 GiB, and never
    // below zero. At 2048 MiB it is 2048 − 1024 = 1024. At 65536 MiB it is 2 × 16000 = 32000. At
    // 512 MiB, 512 − 1024 is negative, so it is 0.
    const Case cases[] { { 512, 0 }, { 2048, 1024 }, { 4096, 3072 }, { 8192, 7168 }, { 16384, 15360 }, { 65536, 32000 } };
    for (const auto& c : cases)
        EXPECT_EQ (SampleLoader::primedCeilingBytes (c.physicalMiB << 20), c.expectedMiB * mib) << c.physicalMiB << " MiB";
}

TEST (SampleLoaderPlanTest, EachKeyRangePrimesTheLayerNearestAMediumTouchAndReleasesComeLast)
{
    const std::vector<SampleZone> zones {
        layer (36, 36, 1, 64),           // middle 32
        layer (36, 36, 65, 127, true),   // a release trigger is never primed
        layer (36, 36, 65, 127),         // middle 96: primed for 36..36
        layer (38, 40, 1, 127),          // middle 64: primed for 38..40
        layer (38, 40, 96, 127),         // middle 111, further from 80
        layer (38, 40, 33, 127),         // middle 80: strictly closer, replaces the choice for 38..40
    };
    // A layer's closeness is how far the middle of its velocity range lies from 80.
    const auto task = SampleLoader::planTask (zones, 7);
    EXPECT_EQ (task.generation, 7);
    EXPECT_EQ (task.primed, (std::vector<bool> { false, false, true, false, false, true }));
    // Primed zones come first in zone order (2, 5), then the other unprimed zones (0, 3, 4), and
    // release zones come last (1).
    EXPECT_EQ (task.order, (std::vector<int> { 2, 5, 0, 3, 4, 1 }));
}

TEST (SampleLoaderPlanTest, ALaterZoneEquallyCloseDoesNotReplaceThePrimedOne)
{
    const auto task = SampleLoader::planTask ({ layer (0, 127, 70, 90), layer (0, 127, 70, 90) }, 1);
    // On a tie the first zone keeps the primed place.
    EXPECT_EQ (task.primed, (std::vector<bool> { true, false }));
}

TEST_F (SampleLoaderTest, LoadsRealKitsInWavAndFlac)
{
    std::vector<SampleZone> zones;
    int key = 0;
    for (const auto& kit : { "GMRockKit", "TR808EmulationKit" })
        for (const auto& file : drumkits.getChildFile (kit).findChildFiles (juce::File::findFiles, false, "*.wav;*.flac"))
            zones.push_back (zoneFor (file, key++ % 128));
    ASSERT_GT (zones.size(), 20u) << "hydrogen-data is installed by the setup script";

    const auto outcomes = load (zones);
    EXPECT_EQ (std::count (outcomes.begin(), outcomes.end(), Outcome::loaded), (long) zones.size());
    EXPECT_EQ (sampler.getNumSounds(), (int) zones.size());
    EXPECT_TRUE (loader.hasFinished (generation.load()));

    for (int i = 0; i < sampler.getNumSounds(); ++i)
    {
        const auto* sound = dynamic_cast<VeskSamplerSound*> (sampler.getSound (i).get());
        ASSERT_NE (sound, nullptr);
        EXPECT_GT (sound->length, 0) << sound->name;
        // A sound that loaded but holds only silence would fail here.
        EXPECT_GT (sound->audio.getMagnitude (0, sound->length), 0.0f) << sound->name;
    }
}

TEST_F (SampleLoaderTest, DamagedFilesAreSkippedAndTheOtherZonesLoad)
{
    const auto good = folder.child ("good.wav");
    writeWav (good, makeSine (441.0, 48000.0, 4800, 0.5f), 48000.0);

    const auto corrupt = folder.child ("corrupt.wav");
    juce::MemoryBlock noise (4096);
    // The fixed seed makes the corrupt file the same on every run.
    juce::Random (3).fillBitsRandomly (noise.getData(), noise.getSize());
    corrupt.replaceWithData (noise.getData(), noise.getSize());

    // 30 seconds of 64 channels at 768 kHz would exceed the whole budget.
    const auto huge = folder.child ("huge.wav");
    // The data size is 64 × 2 × 768000 × 30 = 2,949,120,000 bytes, about 2812 MiB. That is more
    // than the fixture's 2457 MiB budget before any byte is read.
    writeSparseWav (huge, 64, 768000, 64u * 2u * 768000u * 30u);

    const auto notAudio = folder.child ("notes.txt");
    notAudio.replaceWithText ("hello");

    const auto outcomes = load ({ zoneFor (corrupt, 37), zoneFor (huge, 38), zoneFor (folder.child ("missing.wav"), 39),
                                  zoneFor (notAudio, 40), zoneFor (good, 41), zoneFor (good, 42) });
    // A missing file and a text file both count as unreadable. The good file listed twice gives
    // two sounds.
    EXPECT_EQ (outcomes, (std::vector<Outcome> { Outcome::unreadable, Outcome::tooLarge, Outcome::unreadable,
                                                 Outcome::unreadable, Outcome::loaded, Outcome::loaded }));
    EXPECT_EQ (loadedNames(), juce::StringArray ({ "good", "good" }));
}

TEST_F (SampleLoaderTest, FilesWhoseDataEndsEarlyLoadTheFramesTheyHoldAndNoMore)
{
    const auto sine = makeSine (441.0, 48000.0, 48000, 0.5f, 2);
    struct Case
    {
        const char* name;
        const char* extension;
        std::function<void (const juce::File&)> write;
        int expectedFrames;
        const juce::AudioBuffer<float>* content;
    };
    // Eight real frames of 64 channels, at the constant 0.25, behind a header that claims far
    // more.
    const auto claimed = someFrames (64, 8);
    const Case cases[] {
        // 24-bit stereo is 6 bytes a frame: 10,000 bytes take the last 1667 frames, one of them in part.
        { "wav cut 10,000 bytes short", ".wav", [&] (const juce::File& f) { writeWav (f, sine, 48000.0); cutShort (f, 10000); }, 46333, &sine },
        { "wav cut in half", ".wav", [&] (const juce::File& f) { writeWav (f, sine, 48000.0); cutShort (f, 144000); }, 24000, &sine },
        { "aiff cut 10,000 bytes short", ".aiff", [&] (const juce::File& f) { writeAiff (f, sine, 48000.0, 16); cutShort (f, 10000); }, 45500, &sine },
        // 30 seconds of 64 channels at 768 kHz would take 5.9 GB.
        { "wav claiming 4 GB", ".wav", [&] (const juce::File& f) { writeWavClaiming (f, claimed, 768000, 0xffffffc0u); }, 8, &claimed },
    };

    std::vector<SampleZone> zones;
    for (const auto& c : cases)
    {
        const auto file = folder.child ("case-" + juce::String (zones.size()) + c.extension);
        c.write (file);
        // Each file gets its own key from 60 up, and sound i is checked against case i.
        zones.push_back (zoneFor (file, 60 + (int) zones.size()));
    }

    std::vector<Outcome> outcomes;
    {
        // The address space is capped at 256 MiB only while loading. A loader that allocated what
        // the headers claim would fail here instead of loading.
        const AddressSpaceLimit limit (256u << 20);
        ASSERT_TRUE (limit.applied);
        outcomes = load (zones);
    }
    ASSERT_EQ (outcomes, std::vector<Outcome> (zones.size(), Outcome::loaded));
    ASSERT_EQ (sampler.getNumSounds(), (int) zones.size());

    for (int i = 0; i < (int) zones.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        const auto* sound = dynamic_cast<VeskSamplerSound*> (sampler.getSound (i).get());
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->length, c.expectedFrames);
        // Each sound holds guardFrames extra frames past its length.
        EXPECT_EQ (sound->audio.getNumSamples(), c.expectedFrames + VeskSamplerSound::guardFrames);
        for (int frame = 0; frame < c.expectedFrames; frame += 97)
            ASSERT_NEAR (sound->audio.getSample (1, frame), c.content->getSample (1, frame), 1.0e-4f) << frame;
    }
}

// Two primed zones of 30 seconds of 16 channels at 768 kHz (1406 MiB each), whose allocations fail in the
// address space left to the test, then a small primed zone and a small unprimed one.
TEST_F (SampleLoaderTest, PrimedZonesLoadBeyondTheBudgetOnlyUpToTheCeiling)
{
    const auto big = folder.child ("big.wav");
    // On disk this is 737,280,000 bytes. As float it is 16 × 4 × 768000 × 30 = 1,474,560,000
    // bytes, the 1406 MiB each big zone costs.
    writeSparseWav (big, 16, 768000, 16u * 2u * 768000u * 30u);
    const auto good = folder.child ("good.wav");
    writeWav (good, makeSine (441.0, 48000.0, 4800, 0.5f), 48000.0);
    std::vector<SampleZone> zones { zoneFor (big, 36), zoneFor (big, 37), zoneFor (good, 38), zoneFor (good, 38) };
    zones[3].loVel = 1;
    // Zone 2, at the default velocities, is the one primed for key 38.
    zones[3].hiVel = 10; // far from a medium touch: not primed for 38..38

    struct Case
    {
        const char* machine;
        std::uint64_t physicalMemory;
        std::vector<Outcome> expected;
    };
    const Case cases[] {
        // Budget 2458 MiB, ceiling 3 GiB: both big zones count, so the unprimed one waits.
        { "4 GiB", std::uint64_t (4) << 30,
          { Outcome::outOfMemory, Outcome::outOfMemory, Outcome::loaded, Outcome::overBudget } },
        // Budget 2457 MiB, ceiling 2 GiB: the second big zone would pass the ceiling and is skipped without
        // counting, so the unprimed zone still fits the budget.
        { "3 GiB", std::uint64_t (3) << 30,
          { Outcome::outOfMemory, Outcome::outOfMemory, Outcome::loaded, Outcome::loaded } },
    };
    // At 512 MiB, each 1406 MiB allocation fails and is reported as outOfMemory.
    const AddressSpaceLimit limit (512u << 20);
    ASSERT_TRUE (limit.applied);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.machine);
        const auto memory = c.physicalMemory;
        // The same loader and sampler run again for the next machine size.
        Platform::setPhysicalMemoryReaderForTests ([memory] { return memory; });
        EXPECT_EQ (load (zones), c.expected);
    }
}

TEST_F (SampleLoaderTest, ACompressedZoneCostsWhatItDecodesTo)
{
    // The bomb claims 64 channels at 768 kHz and 2^31 frames; what counts is the three seconds it decodes to.
    const auto bomb = folder.child ("bomb.ogg");
    writeOgg (bomb, makeSine (441.0, 8000.0, 24000, 0.5f), 8000.0);
    // The rewritten header claims 64 channels at 768 kHz and 2^31 frames.
    rewriteOggClaims (bomb, 64, 768000, 0x7fffffff);
    const auto tone = folder.child ("tone.ogg");
    writeOgg (tone, makeSine (441.0, 48000.0, 4800, 0.5f, 2), 48000.0);

    const AddressSpaceLimit limit (512u << 20);
    ASSERT_TRUE (limit.applied);
    // Under the 512 MiB cap both load, so the bomb is costed by the audio it decodes to and not by
    // its claims.
    EXPECT_EQ (load ({ zoneFor (bomb, 36), zoneFor (tone, 37) }), (std::vector<Outcome> { Outcome::loaded, Outcome::loaded }));
    const auto sounds = sampler.copySounds();
    ASSERT_EQ (sounds.size(), 2);
    // The bomb may decode up to 2048 frames more than the 24000 written.
    EXPECT_LE (dynamic_cast<VeskSamplerSound*> (sounds[0].get())->length, 24000 + 2048);
    EXPECT_EQ (dynamic_cast<VeskSamplerSound*> (sounds[1].get())->length, 4800);
}

TEST_F (SampleLoaderTest, ANewerGenerationStopsTheRun)
{
    const auto good = folder.child ("good.wav");
    writeWav (good, makeSine (441.0, 48000.0, 4800, 0.5f), 48000.0);
    const auto task = SampleLoader::planTask ({ zoneFor (good, 60), zoneFor (good, 61) }, generation.load());

    // Raising the generation after planning makes the task stale before it starts.
    ++generation;
    loader.run (task);
    EXPECT_EQ (sampler.getNumSounds(), 0);
    EXPECT_FALSE (loader.hasFinished (task.generation));
    // Zones the run never reached stay pending.
    EXPECT_EQ (loader.getOutcomes(), (std::vector<Outcome> { Outcome::pending, Outcome::pending }));
}

TEST_F (SampleLoaderTest, RunningOutOfMemoryReportsTheZoneAndGoesOn)
{
    // 30 seconds of 64 channels at 192 kHz: 1.4 GiB, within the budget of a large machine, but more than
    // the address space the test leaves the process.
    Platform::setPhysicalMemoryReaderForTests ([] { return std::uint64_t (64) << 30; });
    const auto big = folder.child ("big.wav");
    // Decoded as float this is 64 × 4 × 192000 × 30 = 1,474,560,000 bytes, inside the 16000 MiB
    // budget of a 64 GiB machine.
    writeSparseWav (big, 64, 192000, 64u * 2u * 192000u * 30u);
    const auto good = folder.child ("good.wav");
    writeWav (good, makeSine (441.0, 48000.0, 4800, 0.5f), 48000.0);

    const AddressSpaceLimit limit (512u << 20);
    ASSERT_TRUE (limit.applied);
    // The failed allocation marks only that zone, and the next zone still loads.
    EXPECT_EQ (load ({ zoneFor (big, 60), zoneFor (good, 61) }), (std::vector<Outcome> { Outcome::outOfMemory, Outcome::loaded }));
}
