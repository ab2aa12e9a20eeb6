#include "engine/processor/AmbrelProcessor.h"
#include "standalone/StandaloneSession.h"
#include "standalone/StandaloneSettings.h"
#include "support/MessagePump.h"
#include "support/Parameters.h"
#include "support/PresetFolders.h"
#include "support/ScreenGrab.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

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

// The program's quit saves everything and ends the process itself, whatever its audio device does
// then: a device whose stop and close block for ever, crash, or wait on a thread that stopped calling
// back is never closed, and the process ends cleanly with the last change in the settings file.
TEST_F (StandaloneSessionTest, TheQuitEndsWhateverTheAudioDeviceDoesWithEverythingSaved)
{
    for (const auto* failure : { "blocks", "crashes", "frozen" })
    {
        SCOPED_TRACE (failure);
        options.folderName = settingsFolder.child (failure).getFullPathName();
        juce::ChildProcess child;
        // The shell says how the program ended: a crash is no clean end, whatever was saved before it.
        ASSERT_TRUE (child.start (juce::StringArray { "/bin/sh", "-c", "\"$0\" \"$1\" \"$2\"; echo \"ended with $?\"",
                                                      AMBREL_QUIT_WITH_FAILING_DEVICE_CLOSE, options.folderName, failure }));
        // A deadline that only tells a hang from an end.
        const auto ended = child.waitForProcessToFinish (90000);
        if (! ended)
            child.kill();
        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (ended) << output;
        EXPECT_TRUE (output.contains ("quitting")) << output;
        EXPECT_FALSE (output.contains ("closing")) << output;
        EXPECT_TRUE (output.contains ("ended with 0")) << output;
        EXPECT_TRUE (stateIsSavedWith (PresetManager::initPresetName, 0.3f));
    }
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

// A preset loaded under the name already current is a load like any other: the sound it brings back
// over the tweak saved since reaches the settings file within a check or two, also when the arrows step
// away and back between two checks.
TEST_F (StandaloneSessionTest, ALoadOfTheCurrentPresetReachesTheSettingsFileAtOnce)
{
    const auto session = start();
    auto& processor = dynamic_cast<AmbrelProcessor&> (session->getProcessor());
    auto& presets = processor.presetManager;
    testing_support::setRawParameter (processor.parameters, "GAIN", 0.7f);
    ASSERT_TRUE (presets.savePreset ("Other"));
    testing_support::setRawParameter (processor.parameters, "GAIN", 0.3f);
    ASSERT_TRUE (presets.savePreset ("Dusk"));
    const struct
    {
        const char* how;
        std::function<void()> load;
    } loads[] {
        { "loaded by name", [&presets] { presets.loadPreset ("Dusk"); } },
        { "the arrows, one step and back", [&presets] { presets.loadNextPreset(); presets.loadPreviousPreset(); } },
    };
    for (const auto& l : loads)
    {
        SCOPED_TRACE (l.how);
        testing_support::setRawParameter (processor.parameters, "GAIN", 0.5f);
        ASSERT_TRUE (session->save().wasOk());
        ASSERT_TRUE (stateIsSavedWith ("Dusk", 0.5f));
        l.load();
        ASSERT_EQ (presets.currentPresetName.get(), "Dusk");
        EXPECT_TRUE (pumpMessagesUntil ([this] { return stateIsSavedWith ("Dusk", 0.3f); }, 4 * StandaloneSession::checkIntervalMilliseconds));
    }
}

// While nothing changes the running program builds no state: what its settings hold in memory stays
// as it was put there, check after check.
TEST_F (StandaloneSessionTest, NothingChangingBuildsNoState)
{
    const auto session = start();
    ASSERT_TRUE (session->save().wasOk());
    auto& settings = *session->getWindow().pluginHolder->settings.get();
    settings.setValue ("filterState", "as it was put");
    pumpMessagesFor (3 * StandaloneSession::checkIntervalMilliseconds);
    EXPECT_EQ (settings.getValue ("filterState"), "as it was put");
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

// The window holds the editor's fixed size and its own title bar and border, and tells the window manager
// that this is the only size it takes: after it opened, and after the program moved or showed it again,
// which makes the framework write the window's position over those hints; a resize takes it back.
TEST_F (StandaloneSessionTest, TheWindowTellsTheWindowManagerItHasOneSize)
{
    const auto session = start();
    auto& window = session->getWindow();
    pumpMessagesFor (200);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto border = window.getBorderThickness();
    const juce::Rectangle<int> editorAndFrame { 1280 + border.getLeftAndRight(),
                                                900 + window.getTitleBarHeight() + border.getTopAndBottom() };
    EXPECT_EQ (window.getLocalBounds(), editorAndFrame);

    const struct
    {
        const char* after;
        std::function<void()> act;
    } cases[] {
        { "the window opened", [] {} },
        { "the program moved it", [&] { window.setTopLeftPosition (40, 30); } },
        { "it was hidden and shown again", [&] {
             window.setVisible (false);
             window.setVisible (true);
         } },
        { "it was made smaller", [&] { window.setSize (1000, 700); } },
        { "it was made larger", [&] { window.setSize (1400, 1000); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.after);
        c.act();
        pumpMessagesFor (100);
        const auto limits = testing_support::readWindowSizeLimits (window.getPeer()->getNativeHandle());
        EXPECT_EQ (limits.smallest, editorAndFrame);
        EXPECT_EQ (limits.largest, editorAndFrame);
        EXPECT_EQ (window.getLocalBounds(), editorAndFrame);
        EXPECT_EQ (session->getProcessor().getActiveEditor()->getLocalBounds(), juce::Rectangle<int> (1280, 900));
    }
}
