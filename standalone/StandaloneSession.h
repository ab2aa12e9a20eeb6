#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "standalone/AudioDeviceHeartbeat.h"
#include "standalone/SavedAudioDevice.h"

#include <functional>
#include <memory>

class SettingsFile;

// One run of the standalone program: the framework's window around the instrument, and the settings
// it keeps. The state and the settings reach the disk before anything is torn down, and while the
// program runs: soon after the current preset changes (a preset loaded or saved), and at most a minute
// after any other change, so a crash anywhere (the framework's audio device teardown has crashed) loses
// at most that minute.
class StandaloneSession : private juce::Timer
{
public:
    // Closes the audio device before the window and the instrument go; tests stand in for it. The
    // program's own (an empty function) closes it from the message thread, unless its thread is stuck in
    // the device: closing it then crashes inside the framework, so the program ends without closing it,
    // everything being saved by then.
    using DeviceCloser = std::function<void (juce::AudioDeviceManager&)>;

    static constexpr int checkIntervalMilliseconds = 1000;
    static constexpr juce::uint32 longestUnsavedMilliseconds = 60000;

    StandaloneSession (const juce::String& title, std::unique_ptr<juce::PropertySet> settings,
                       DeviceCloser closeDevice = {});
    // The quit: everything saved, then the device closed, then the window and the instrument destroyed.
    ~StandaloneSession() override;

    StandaloneSession (const StandaloneSession&) = delete;
    StandaloneSession& operator= (const StandaloneSession&) = delete;

    juce::StandaloneFilterWindow& getWindow() noexcept { return *window; }
    juce::AudioProcessor& getProcessor() noexcept { return *window->getAudioProcessor(); }

    // Writes the state and the settings now; the reason when the settings file was not written
    // (settings kept in memory only are never written).
    juce::Result save();

private:
    void timerCallback() override;
    void collectSettings();
    // The current preset's name and the moment the presets folder last changed: a preset loaded or saved
    // changes it.
    juce::String presetMark();
    void reportAwayDevice();
    void closeUnlessStuck (juce::AudioDeviceManager& devices);

    std::unique_ptr<juce::PropertySet> settings;
    SettingsFile* const file;
    AudioDeviceHeartbeat heartbeat;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    SavedAudioDevice savedDevice;
    DeviceCloser closeDevice;
    juce::String savedPresetMark;
    juce::uint32 lastWriteTime = 0;
};
