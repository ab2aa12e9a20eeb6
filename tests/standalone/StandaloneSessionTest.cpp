#include "engine/processor/AmbrelProcessor.h"
#include "standalone/StandaloneSession.h"
#include "standalone/StandaloneSettings.h"
#include "support/MessagePump.h"
#include "support/Parameters.h"
#include "support/PresetFolders.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    class StandaloneSessionTest : public testing::Test
    {
    protected:
        StandaloneSessionTest()
        {
            options.folderName = settingsFolder.get().getFullPathName();
        }

        std::unique_ptr<StandaloneSession> start()
        {
            return std::make_unique<StandaloneSession> ("Ambrel", StandaloneSettings::open (options));
        }

        // What the settings file on disk holds now, read as the next start reads it.
        juce::StringPairArray savedValues() const
        {
            auto reader = options;
            reader.doNotSave = true;
            return juce::PropertiesFile (reader).getAllProperties();
        }

        std::unique_ptr<juce::XmlElement> savedState() const
        {
            juce::MemoryBlock data;
            if (! data.fromBase64Encoding (savedValues()["filterState"]))
                return nullptr;
            return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
        }

        static float gainIn (const juce::XmlElement& state)
        {
            for (const auto* parameter : state.getChildWithTagNameIterator ("PARAM"))
                if (parameter->getStringAttribute ("id") == "GAIN")
                    return (float) parameter->getDoubleAttribute ("value");
            return -1.0f;
        }

        bool stateIsSavedWith (const juce::String& presetName, float gain) const
        {
            const auto state = savedState();
            return state != nullptr && state->getStringAttribute ("veskCurrentPreset") == presetName
                   && std::abs (gainIn (*state) - gain) < 1.0e-4f;
        }

        const testing_support::FreshDataHome dataHome;
        const TempFolder settingsFolder { "ambrel-settings" };
        juce::PropertiesFile::Options options = StandaloneSettings::fileOptions();
    };

    class CapturedLog : public juce::Logger
    {
    public:
        CapturedLog() { juce::Logger::setCurrentLogger (this); }
        ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    };
}

// The quit writes the state before the audio device closes: a close that crashes (here, aborts) in
// a process of its own still finds the last change in the settings file.
TEST_F (StandaloneSessionTest, TheQuitSavesBeforeTheDeviceCloses)
{
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { AMBREL_QUIT_WITH_FAILING_DEVICE_CLOSE, settingsFolder.get().getFullPathName() }));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (60000));
    EXPECT_TRUE (output.contains ("closing")) << output;
    EXPECT_FALSE (output.contains ("ended")) << output;
    EXPECT_TRUE (stateIsSavedWith (PresetManager::initPresetName, 0.3f));
}

// While the program runs, a preset saved or loaded reaches the settings file within seconds,
// without a quit.
TEST_F (StandaloneSessionTest, APresetSavedOrLoadedReachesTheSettingsFileWithoutAQuit)
{
    const auto session = start();
    auto& processor = dynamic_cast<AmbrelProcessor&> (session->getProcessor());
    constexpr int withinMilliseconds = 4 * StandaloneSession::checkIntervalMilliseconds;

    testing_support::setRawParameter (processor.parameters, "GAIN", 0.3f);
    ASSERT_TRUE (processor.presetManager.savePreset ("Dusk"));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return stateIsSavedWith ("Dusk", 0.3f); }, withinMilliseconds));

    testing_support::setRawParameter (processor.parameters, "GAIN", 0.7f);
    ASSERT_TRUE (processor.presetManager.savePreset ("Evening"));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return stateIsSavedWith ("Evening", 0.7f); }, withinMilliseconds));

    processor.presetManager.loadPreset ("Dusk");
    EXPECT_TRUE (pumpMessagesUntil ([this] { return stateIsSavedWith ("Dusk", 0.3f); }, withinMilliseconds));

    // Any other change waits for the minute to pass, or for a preset saved, here under the same name.
    testing_support::setRawParameter (processor.parameters, "GAIN", 0.5f);
    pumpMessagesFor (2 * StandaloneSession::checkIntervalMilliseconds);
    EXPECT_TRUE (stateIsSavedWith ("Dusk", 0.3f));
    ASSERT_TRUE (processor.presetManager.savePreset ("Dusk"));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return stateIsSavedWith ("Dusk", 0.5f); }, withinMilliseconds));
}

// A start that cannot open the device the settings name keeps that device, its rate and its buffer
// size in the settings, though the framework rewrites its own record from what is open (nothing here)
// at its next change, and says that the device is not there.
TEST_F (StandaloneSessionTest, AStartWithoutTheSavedDeviceKeepsItsDeviceRateAndBuffer)
{
    const juce::String device = "Ambrel Test Interface (not connected)";
    {
        juce::PropertiesFile earlier (options);
        earlier.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"" + device
                                            + "\" audioInputDeviceName=\"\" audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"384\"/>");
    }
    CapturedLog log;
    {
        const auto session = start();
        auto& devices = session->getWindow().getDeviceManager();
        ASSERT_NE (devices.getAudioDeviceSetup().outputDeviceName, device);
        // Choosing a MIDI output is one of the changes after which the framework rewrites its record.
        devices.setDefaultMidiOutputDevice ("no such port");
    }
    const auto setup = juce::parseXML (savedValues()["audioSetup"]);
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "ALSA");
    EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), device);
    EXPECT_EQ (setup->getDoubleAttribute ("audioDeviceRate"), 48000.0);
    EXPECT_EQ (setup->getIntAttribute ("audioDeviceBufferSize"), 384);
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("\"" + device + "\" is not available")) << log.lines.joinIntoString ("\n");
}
