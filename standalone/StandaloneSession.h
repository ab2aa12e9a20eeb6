#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "platform/FixedWindowSize.h"
#include "standalone/SavedAudioDevice.h"
#include "standalone/StateChangeWatch.h"

#include <memory>

class AmbrelProcessor;
class SettingsFile;

// One run of the standalone program: the framework's window around the instrument, and the settings
// it keeps. The state and the settings reach the disk before anything is torn down, and while the
// program runs: soon after a preset is loaded or saved (the current one again too), and at most a
// minute after any other change, so a crash anywhere loses at most that minute. While nothing changes
// the watch costs nothing: the instrument's state is built only once one of its signals moved.
class StandaloneSession : private juce::Timer
{
public:
    static constexpr int checkIntervalMilliseconds = 1000;
    static constexpr juce::uint32 longestUnsavedMilliseconds = 60000;

    StandaloneSession (const juce::String& title, std::unique_ptr<juce::PropertySet> settings);
    // Everything saved, then the framework's teardown: the window, the instrument, the audio device.
    ~StandaloneSession() override;

    StandaloneSession (const StandaloneSession&) = delete;
    StandaloneSession& operator= (const StandaloneSession&) = delete;

    juce::StandaloneFilterWindow& getWindow() noexcept { return *window; }
    juce::AudioProcessor& getProcessor() noexcept { return *window->getAudioProcessor(); }

    // Writes the state and the settings now; the reason when the settings file was not written
    // (settings kept in memory only are never written).
    juce::Result save();

    // The program's quit: everything saved, then the process ends at once, without the framework's
    // teardown. That teardown closes the audio device, which crashes or hangs when the device's server
    // went away or froze moments before, and nothing of the user's waits on it.
    [[noreturn]] void saveAndEndProcess();

private:
    void timerCallback() override;
    // What is cheap to read: the audio setup, the input's muting, the window's place.
    void collectDeviceAndWindow();
    // The instrument's state, long to build for a large sampler instrument.
    void collectState();
    juce::Result write();
    // The current preset's name and how many loads and saves there have been: any load or save changes it.
    juce::String presetMark();
    void reportAwayDevice();
    // The editor's fixed size with the window's title bar and border and, while the input is muted, the
    // framework's line above the editor; the window's own size once the editor is gone.
    juce::Rectangle<int> windowSizeAroundEditor() const;
    AmbrelProcessor& instrument();

    std::unique_ptr<juce::PropertySet> settings;
    SettingsFile* const file;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    // The editor is of one size: the window around it is too, for the window manager as well.
    Platform::FixedWindowSize fixedWindowSize { *window, [this] { return windowSizeAroundEditor(); } };
    SavedAudioDevice savedDevice;
    StateChangeWatch stateWatch;
    juce::String savedPresetMark;
    juce::uint32 lastWriteTime = 0;
};
