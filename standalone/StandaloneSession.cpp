#include "standalone/StandaloneSession.h"

#include "engine/processor/AmbrelProcessor.h"
#include "standalone/SettingsFile.h"

#include <cstdlib>

namespace
{
    // The framework's names for what its window and wrapper keep in the settings.
    constexpr const char* audioSetupKey = "audioSetup";
    constexpr const char* muteInputKey = "shouldMuteInput";
    constexpr const char* windowXKey = "windowX";
    constexpr const char* windowYKey = "windowY";

    juce::Colour windowBackground()
    {
        return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    }
}

StandaloneSession::StandaloneSession (const juce::String& title, std::unique_ptr<juce::PropertySet> settingsToUse,
                                      DeviceCloser closer)
    : settings (std::move (settingsToUse)),
      file (dynamic_cast<SettingsFile*> (settings.get())),
      window (std::make_unique<juce::StandaloneFilterWindow> (title, windowBackground(), settings.get(), false)),
      // The start reads the settings and writes none: they still hold the setup it started from.
      savedDevice (settings->getXmlValue (audioSetupKey), window->getDeviceManager()),
      closeDevice (std::move (closer)),
      savedPresetMark (presetMark()),
      lastWriteTime (juce::Time::getMillisecondCounter())
{
    reportAwayDevice();
    window->getDeviceManager().addAudioCallback (&heartbeat);
    window->setVisible (true);
    startTimer (checkIntervalMilliseconds);
}

StandaloneSession::~StandaloneSession()
{
    stopTimer();
    save();
    auto& devices = window->getDeviceManager();
    if (closeDevice)
        closeDevice (devices);
    else
        closeUnlessStuck (devices);
    devices.removeAudioCallback (&heartbeat);
    window = nullptr;
}

juce::Result StandaloneSession::save()
{
    collectSettings();
    savedPresetMark = presetMark();
    lastWriteTime = juce::Time::getMillisecondCounter();
    if (file == nullptr)
        return juce::Result::ok();

    const auto written = file->saveWhole();
    if (written.failed())
        juce::Logger::writeToLog ("Settings not saved to " + file->getFile().getFullPathName() + ": " + written.getErrorMessage());
    return written;
}

void StandaloneSession::timerCallback()
{
    if (file == nullptr)
        return;
    collectSettings();
    if (! file->needsToBeSaved())
        return;
    // A failed write is tried again a minute later, not at every check.
    if (presetMark() != savedPresetMark
        || juce::Time::getMillisecondCounter() - lastWriteTime >= longestUnsavedMilliseconds)
        save();
}

void StandaloneSession::collectSettings()
{
    auto& holder = *window->pluginHolder;
    holder.savePluginState();
    settings->setValue (audioSetupKey, savedDevice.setupToKeep (holder.deviceManager).get());
    settings->setValue (muteInputKey, (bool) holder.getMuteInputValue().getValue());
    settings->setValue (windowXKey, window->getX());
    settings->setValue (windowYKey, window->getY());
}

juce::String StandaloneSession::presetMark()
{
    auto* processor = dynamic_cast<AmbrelProcessor*> (window->getAudioProcessor());
    const auto name = processor != nullptr ? processor->presetManager.currentPresetName.get() : juce::String();
    // A save under the current name changes only the folder.
    return name + "\n" + juce::String (PresetManager::getPresetsFolder().getLastModificationTime().toMilliseconds());
}

void StandaloneSession::reportAwayDevice()
{
    if (savedDevice.stillAway (window->getDeviceManager()))
        juce::Logger::writeToLog ("The audio device \"" + savedDevice.getName()
                                  + "\" is not available: the program runs without it and keeps it, with its sample rate"
                                    " and buffer size, in the settings for the next start, unless another is chosen");
}

void StandaloneSession::closeUnlessStuck (juce::AudioDeviceManager& devices)
{
    if (heartbeat.isStuck (juce::Time::getMillisecondCounter()))
    {
        juce::Logger::writeToLog ("The audio device stopped answering: the program ends without closing it");
        std::_Exit (0);
    }
    devices.closeAudioDevice();
}
