#include "standalone/StandaloneSession.h"

#include "editor/AmbrelEditor.h"
#include "engine/processor/AmbrelProcessor.h"
#include "standalone/SettingsFile.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    // The framework's names for what its window and wrapper keep in the settings.
    constexpr const char* audioSetupKey = "audioSetup";
    constexpr const char* stateKey = "filterState";
    constexpr const char* muteInputKey = "shouldMuteInput";
    constexpr const char* windowXKey = "windowX";
    constexpr const char* windowYKey = "windowY";

    juce::Colour windowBackground()
    {
        return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    }
}

StandaloneSession::StandaloneSession (const juce::String& title, std::unique_ptr<juce::PropertySet> settingsToUse)
    : settings (std::move (settingsToUse)),
      file (dynamic_cast<SettingsFile*> (settings.get())),
      window (std::make_unique<juce::StandaloneFilterWindow> (title, windowBackground(), settings.get(), false)),
      // The start reads the settings and writes none: they still hold the setup it started from.
      savedDevice (settings->getXmlValue (audioSetupKey), window->getDeviceManager()),
      savedPresetMark (presetMark()),
      lastWriteTime (juce::Time::getMillisecondCounter())
{
    reportAwayDevice();
    // The state was just restored from the settings: a crash before anything changes restores it
    // again, so it is not built until something does.
    stateWatch.markSeen (instrument());
    window->setVisible (true);
    startTimer (checkIntervalMilliseconds);
}

StandaloneSession::~StandaloneSession()
{
    stopTimer();
    save();
}

juce::Result StandaloneSession::save()
{
    collectDeviceAndWindow();
    collectState();
    return write();
}

void StandaloneSession::saveAndEndProcess()
{
    stopTimer();
    // Work the editor runs between turns of the message loop (a generator run) ends with it, leaving
    // the sound marked unsaved when its last patch was not written, before the state is taken.
    window->clearContentComponent();
    save();
    // What the teardown would end ends with the process: the download tools are killed by the kernel
    // when it goes (they asked for that at their start), what they leave is cleared at the next start,
    // and every preset is written whole as it is made.
    std::fflush (nullptr);
    std::_Exit (0);
}

void StandaloneSession::timerCallback()
{
    if (file == nullptr)
        return;
    collectDeviceAndWindow();
    const auto mark = presetMark();
    // A failed write is tried again a minute later, not at every check.
    if (mark == savedPresetMark && juce::Time::getMillisecondCounter() - lastWriteTime < longestUnsavedMilliseconds)
        return;
    // The window's reset to the default state drops the saved state and replaces the instrument.
    if (stateWatch.hasChanged (instrument()) || ! settings->containsKey (stateKey))
        collectState();
    if (file->needsToBeSaved())
        write();
    else
        savedPresetMark = mark;
}

void StandaloneSession::collectDeviceAndWindow()
{
    auto& holder = *window->pluginHolder;
    settings->setValue (audioSetupKey, savedDevice.setupToKeep (holder.deviceManager).get());
    settings->setValue (muteInputKey, (bool) holder.getMuteInputValue().getValue());
    settings->setValue (windowXKey, window->getX());
    settings->setValue (windowYKey, window->getY());
}

void StandaloneSession::collectState()
{
    stateWatch.markSeen (instrument());
    window->pluginHolder->savePluginState();
}

juce::Result StandaloneSession::write()
{
    savedPresetMark = presetMark();
    lastWriteTime = juce::Time::getMillisecondCounter();
    if (file == nullptr)
        return juce::Result::ok();

    const auto written = file->saveWhole();
    if (written.failed())
        juce::Logger::writeToLog ("Settings not saved to " + file->getFile().getFullPathName() + ": " + written.getErrorMessage());
    return written;
}

AmbrelProcessor& StandaloneSession::instrument()
{
    return dynamic_cast<AmbrelProcessor&> (*window->getAudioProcessor());
}

juce::String StandaloneSession::presetMark()
{
    const auto& current = instrument().presetManager.currentPresetName;
    return current.get() + "\n" + juce::String (current.getLoadsAndSaves());
}

void StandaloneSession::reportAwayDevice()
{
    if (savedDevice.stillAway (window->getDeviceManager()))
        juce::Logger::writeToLog ("The audio device \"" + savedDevice.getName()
                                  + "\" is not available: the program runs without it and keeps it, with its sample rate"
                                    " and buffer size, in the settings for the next start, unless another is chosen");
}

juce::Rectangle<int> StandaloneSession::windowSizeAroundEditor() const
{
    auto* content = window->getContentComponent();
    auto* editor = window->getAudioProcessor()->getActiveEditor();
    if (content == nullptr || editor == nullptr)
        return window->getLocalBounds();
    // Whatever size an outside resize gave the editor, the line above it keeps its height.
    const auto aboveEditor = content->getHeight() - editor->getHeight();
    return window->getContentComponentBorder().addedTo (
        juce::Rectangle<int> (AmbrelEditor::editorWidth, AmbrelEditor::editorHeight + aboveEditor));
}
