// Loads the built Ambrel.vst3 the way a host does and checks what a host and a validator see.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <dlfcn.h>

namespace
{
    // The bundle path is fixed at build time through a macro, and every helper and test reads this
    // same bundle.
    const juce::File bundle { AMBREL_VST3_BUNDLE };

    // Asks JUCE's VST3 format to scan the bundle and copies out the first description it finds.
    // The copy is needed because the OwnedArray deletes its elements when it goes out of scope.
    // Returns null when the scan finds nothing, so callers can assert on the result.
    std::unique_ptr<juce::PluginDescription> describePlugin()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, bundle.getFullPathName());
        if (descriptions.isEmpty())
            return {};
        return std::make_unique<juce::PluginDescription> (*descriptions[0]);
    }

    // Scans the bundle, then creates an instance at the given rate and block size. Returns null
    // when either step fails; the error text is discarded.
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate, int blockSize)
    {
        const auto description = describePlugin();
        if (description == nullptr)
            return {};
        juce::VST3PluginFormat format;
        juce::String error;
        return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    }

    // Renders the blocks, keeps the peak, and tells where the first sample that is not a finite normal
    // number (or zero) came out; empty when every sample was clean.
    std::string firstUncleanSample (juce::AudioPluginInstance& plugin, int blockSize, int numBlocks, float& peak)
    {
        // Uses at least two channels even when the plug-in reports fewer outputs, so a stereo pair
        // is always processed.
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumOutputChannels(), 2), blockSize);
        juce::MidiBuffer midi;
        std::string unclean;
        for (int block = 0; block < numBlocks; ++block)
        {
            midi.clear();
            // Every 40 blocks a note starts one semitone higher, at sample offset 3: block 0 plays
            // note 48, block 40 plays 49, block 80 plays 50. Its note-off comes 30 blocks later,
            // at offset 1, so each note sounds for 30 blocks and rests for 10.
            if (block % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block / 40, (juce::uint8) 100), 3);
            if (block % 40 == 30)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + block / 40), 1);
            // Clearing the buffer before each block means any nonzero sample read afterwards was
            // written by the plug-in during that block.
            buffer.clear();
            plugin.processBlock (buffer, midi);
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = buffer.getSample (channel, i);
                    // Subnormals count as unclean because numeric_limits<float>::min() is the
                    // smallest normal float: 1e-40 fails, an exact 0 passes, and NaN or infinity
                    // fail isfinite.
                    const auto clean = std::isfinite (sample) && (sample == 0.0f || std::abs (sample) >= std::numeric_limits<float>::min());
                    // Only the first bad sample is described, but the scan goes on so that peak
                    // covers every block.
                    if (! clean && unclean.empty())
                        unclean = "block " + std::to_string (block) + ", channel " + std::to_string (channel) + ", sample "
                                  + std::to_string (i) + ": " + juce::String (sample, 10).toStdString();
                    // Peak only ever rises, so callers must start it at zero. A NaN sample leaves
                    // it unchanged, because std::max keeps its first argument when the comparison
                    // is false.
                    peak = std::max (peak, std::abs (sample));
                }
        }
        return unclean;
    }

    // A host keeps the hosted plug-in's state as XML with the component's own bytes in base64 under
    // IComponent; those bytes start with the instrument's blob, followed by the wrapper's private data.
    juce::MemoryBlock componentBytes (const juce::MemoryBlock& hostState)
    {
        // Returns an empty block when the host state is not JUCE's binary XML or has no IComponent
        // child.
        juce::MemoryBlock bytes;
        if (auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = host->getChildByName ("IComponent"))
                bytes.fromBase64Encoding (component->getAllSubText());
        return bytes;
    }

    std::unique_ptr<juce::XmlElement> instrumentState (const juce::MemoryBlock& hostState)
    {
        const auto bytes = componentBytes (hostState);
        return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    }

    // Builds a new host state in which only the leading instrument blob is replaced and the
    // wrapper's trailing bytes are kept.
    juce::MemoryBlock withInstrumentState (const juce::MemoryBlock& hostState, const juce::XmlElement& state)
    {
        const auto bytes = componentBytes (hostState);
        // Fewer than 9 bytes cannot hold the blob's header, so an empty block is returned and the
        // caller's size assertion fails.
        if (bytes.getSize() < 9)
            return {};
        // The blob's length is 9 plus the 32-bit little-endian field at offset 4. For example, if
        // the field reads 500, the first 509 bytes are replaced and everything after them is
        // appended unchanged. jmin clamps the length to the whole block if the field claims more.
        const auto blobSize = juce::jmin (bytes.getSize(),
                                          9 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + 4));
        juce::MemoryBlock replaced;
        juce::AudioProcessor::copyXmlToBinary (state, replaced);
        replaced.append (static_cast<const char*> (bytes.getData()) + blobSize, bytes.getSize() - blobSize);

        // Reparses the original host XML and swaps only the IComponent text for the new base64, so
        // every other element stays as the host wrote it.
        auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = host->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (replaced.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*host, result);
        return result;
    }

    // The GUI initialiser is a fixture member, so JUCE is set up before each test and torn down
    // after it.
    class Vst3HostTest : public testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI juce;
    };
}

// Checks what a host's scan reports: name, vendor, version, category, instrument flag, and a
// layout with no inputs and two outputs.
TEST_F (Vst3HostTest, DescribesItselfAsTheAmbrelInstrument)
{
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
    const auto description = describePlugin();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "Ambrel");
    EXPECT_EQ (description->manufacturerName, "Zeltmark");
    EXPECT_EQ (description->version, "0.9.109");
    EXPECT_EQ (description->category, "Instrument|Synth");
    EXPECT_TRUE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 0);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST_F (Vst3HostTest, FactoryReportsVendorAndCompiledInSdk)
{
    // The shared library's path follows the bundle layout for 64-bit x86 Linux.
    const auto library = bundle.getChildFile ("Contents/x86_64-linux/Ambrel.so");
    auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();

    using GetFactory = Steinberg::IPluginFactory* (*)();
    // ModuleEntry is optional here and is called with the handle only when the library exports it.
    // Likewise, ModuleExit is called before dlclose only if found.
    auto moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);
    if (moduleEntry != nullptr)
        moduleEntry (handle);

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);
    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Zeltmark");

    juce::StringArray classCategories;
    // Every class must carry the same name, and the categories collected must include both the
    // processor's and the controller's.
    for (int i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo classInfo;
        ASSERT_EQ (factory->getClassInfo (i, &classInfo), Steinberg::kResultOk);
        classCategories.add (classInfo.category);
        EXPECT_STREQ (classInfo.name, "Ambrel");
    }
    EXPECT_TRUE (classCategories.contains ("Audio Module Class"));
    EXPECT_TRUE (classCategories.contains ("Component Controller Class"));

    // queryInterface adds a reference, so factory2 is released on its own before the factory is
    // released.
    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)),
               Steinberg::kResultOk);
    Steinberg::PClassInfo2 classInfo2;
    ASSERT_EQ (factory2->getClassInfo2 (0, &classInfo2), Steinberg::kResultOk);
    EXPECT_STREQ (classInfo2.sdkVersion, "VST 3.7.2");
    EXPECT_STREQ (classInfo2.vendor, "Zeltmark");
    EXPECT_STREQ (classInfo2.version, "0.9.109");
    factory2->release();
    factory->release();

    if (auto moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
        moduleExit();
    dlclose (handle);
}

TEST_F (Vst3HostTest, RendersMidiToFiniteAudioAtCommonRatesAndBlockSizes)
{
    struct Case { double sampleRate; int blockSize; };
    // The cases put a one-sample block and an odd seven-sample block alongside common rates and
    // sizes.
    for (const auto c : { Case { 44100.0, 512 }, Case { 48000.0, 1 }, Case { 96000.0, 1024 }, Case { 44100.0, 7 } })
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.blockSize));
        auto plugin = loadPlugin (c.sampleRate, c.blockSize);
        ASSERT_NE (plugin, nullptr);
        plugin->enableAllBuses();
        plugin->prepareToPlay (c.sampleRate, c.blockSize);
        float peak = 0.0f;
        // Renders two seconds of audio, capped at 20,000 blocks. At 44.1 kHz with 512-sample
        // blocks that is 172 blocks. At 48 kHz with one-sample blocks it would be 96,000, which is
        // cut to 20,000, about 0.42 s.
        const auto numBlocks = (int) (2.0 * c.sampleRate / c.blockSize);
        EXPECT_EQ (firstUncleanSample (*plugin, c.blockSize, juce::jmin (numBlocks, 20000), peak), "");
        // The peak must show that sound came out, yet stay within full scale.
        EXPECT_GT (peak, 0.001f);
        EXPECT_LE (peak, 1.0f);
        plugin->releaseResources();
    }
}

TEST_F (Vst3HostTest, RestoresItsOwnStateByteForByte)
{
    auto plugin = loadPlugin (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    // Each parameter's random generator is seeded with its index, so every run of the test sets
    // the same values.
    for (auto* parameter : plugin->getParameters())
        parameter->setValueNotifyingHost (juce::Random (parameter->getParameterIndex()).nextFloat());

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    auto restored = loadPlugin (44100.0, 512);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock resaved;
    restored->getStateInformation (resaved);
    // Compares the whole host state, wrapper data included, byte for byte.
    EXPECT_EQ (saved, resaved);
}

TEST_F (Vst3HostTest, ZonesHarmonicsAndPresetNameTravelFromOneInstanceToAnother)
{
    auto plugin = loadPlugin (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock initial;
    plugin->getStateInformation (initial);
    auto state = instrumentState (initial);
    ASSERT_NE (state, nullptr);
    // The edit below adds a zone under this element, so a freshly loaded instance must already
    // contain it.
    ASSERT_NE (state->getChildByName ("SAMPLER_ZONES"), nullptr);

    // Only the zone's stored attributes are compared afterwards, not any audio from the file.
    const auto kick = juce::File ("/usr/share/hydrogen/data/drumkits/GMRockKit/Kick-Hard.wav").getFullPathName();
    auto* zone = state->getChildByName ("SAMPLER_ZONES")->createNewChildElement ("ZONE");
    zone->setAttribute ("filePath", kick);
    zone->setAttribute ("rootNote", 36);
    zone->setAttribute ("loKey", 36);
    zone->setAttribute ("hiKey", 36);
    state->createNewChildElement ("RESYNTH")->setAttribute ("harmonics", "1.0000,0.5000,0.2500");
    state->setAttribute ("veskCurrentPreset", "Drums - Travelled");
    // The edited XML replaces just the instrument's blob inside the first instance's own state.
    const auto edited = withInstrumentState (initial, *state);
    ASSERT_GT (edited.getSize(), 0u);
    plugin->setStateInformation (edited.getData(), (int) edited.getSize());

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto savedState = instrumentState (saved);
    ASSERT_NE (savedState, nullptr);
    ASSERT_NE (savedState->getChildByName ("RESYNTH"), nullptr);
    EXPECT_EQ (savedState->getChildByName ("RESYNTH")->getStringAttribute ("harmonics"), "1.0000,0.5000,0.2500");
    const auto* savedZone = savedState->getChildByName ("SAMPLER_ZONES")->getFirstChildElement();
    ASSERT_NE (savedZone, nullptr);
    EXPECT_EQ (savedZone->getStringAttribute ("filePath"), kick);
    EXPECT_EQ (savedZone->getIntAttribute ("loKey"), 36);
    EXPECT_EQ (savedState->getStringAttribute ("veskCurrentPreset"), "Drums - Travelled");

    auto restored = loadPlugin (44100.0, 512);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock resaved;
    restored->getStateInformation (resaved);
    // A second instance given the saved state must save identical bytes, which shows the zone,
    // harmonics and preset name survive a reload.
    EXPECT_EQ (resaved, saved);
}

TEST_F (Vst3HostTest, KeepsRenderingWhileAnotherThreadAutomatesEveryParameter)
{
    auto plugin = loadPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    // The automation thread sets random parameters from a fixed seed while this thread renders 500
    // blocks. The atomic flag lets the thread see the stop.
    std::atomic<bool> running { true };
    std::thread automation ([&]
    {
        juce::Random random (7);
        const auto& parameters = plugin->getParameters();
        while (running.load())
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
    });

    float peak = 0.0f;
    const auto unclean = firstUncleanSample (*plugin, 256, 500, peak);
    // The thread is stopped and joined before the expectations run and before the plug-in goes out
    // of scope, since the thread's lambda holds a reference to it.
    running = false;
    automation.join();
    EXPECT_EQ (unclean, "");
    EXPECT_LE (peak, 1.0f);
}
