#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// The audio device the settings name, kept while it is away. When a start cannot open it, the
// framework falls back to another device or to none, and it rewrites its own record of the setup
// from what is open at its next change (a MIDI device coming or going is enough): saved as it is,
// the user's device, rate and buffer size would be gone at the next start. Until the user picks
// another setup, the saved device's part of the record is the one kept; the MIDI part stays current.
class SavedAudioDevice
{
public:
    // The setup the settings held (may be null), and the device manager just after it started from it.
    SavedAudioDevice (std::unique_ptr<juce::XmlElement> savedSetup, const juce::AudioDeviceManager& started);

    // The settings name a device that did not open at the start, and nothing else has been chosen since;
    // once another setup is chosen the saved device is forgotten.
    bool stillAway (const juce::AudioDeviceManager& devices);
    // The name the settings give the device.
    juce::String getName() const;

    // The setup to keep in the settings: the device manager's own record, with the saved device's part
    // standing in while that device is away; null when neither exists.
    std::unique_ptr<juce::XmlElement> setupToKeep (const juce::AudioDeviceManager& devices);

private:
    struct OpenSetup
    {
        juce::String type;
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        bool operator== (const OpenSetup& other) const { return type == other.type && setup == other.setup; }
    };
    static OpenSetup openSetupOf (const juce::AudioDeviceManager& devices);
    bool opened (const juce::AudioDeviceManager& devices) const;

    std::unique_ptr<juce::XmlElement> awaySetup;
    OpenSetup setupInsteadOfIt;
};
