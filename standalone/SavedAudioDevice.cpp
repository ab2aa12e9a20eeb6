/*
 * Keeps the setup record the settings held for as long as the device it names did not open and
 * nothing else has been chosen, and gives back the record to save. The constructor forgets the
 * saved record at once when it names no device or when that device did open. It also notes what
 * the start opened instead. stillAway compares the manager's current type and setup with that
 * note, and setupToKeep copies the saved audio attributes over the manager's own record while the
 * device is still away.
 */
#include "standalone/SavedAudioDevice.h"

namespace
{
    // The attributes of the framework's setup record that describe the audio device; its MIDI inputs
    // and output are the rest.
    const char* const audioDeviceAttributes[] {
        "deviceType",      "audioDeviceName",       "audioOutputDeviceName", "audioInputDeviceName",
        "audioDeviceRate", "audioDeviceBufferSize", "audioDeviceInChans",    "audioDeviceOutChans",
    };

    // An older record names one device for both directions.
    juce::String deviceName (const juce::XmlElement& setup, const char* directionAttribute)
    {
        // A non-empty shared name wins for both directions: audioDeviceName="A" with
        // audioOutputDeviceName="B" gives "A" as the output name.
        const auto both = setup.getStringAttribute ("audioDeviceName");
        return both.isNotEmpty() ? both : setup.getStringAttribute (directionAttribute);
    }

    juce::String outputName (const juce::XmlElement& setup) { return deviceName (setup, "audioOutputDeviceName"); }
    juce::String inputName (const juce::XmlElement& setup) { return deviceName (setup, "audioInputDeviceName"); }

    bool namesADevice (const juce::XmlElement* setup)
    {
        return setup != nullptr && (outputName (*setup).isNotEmpty() || inputName (*setup).isNotEmpty());
    }
}

SavedAudioDevice::SavedAudioDevice (std::unique_ptr<juce::XmlElement> savedSetup, const juce::AudioDeviceManager& started)
    : awaySetup (std::move (savedSetup)), setupInsteadOfIt (openSetupOf (started))
{
    // Short-circuiting keeps opened, which dereferences awaySetup, from running on a null record
    // or one that names no device.
    if (! namesADevice (awaySetup.get()) || opened (started))
        awaySetup = nullptr;
}

bool SavedAudioDevice::stillAway (const juce::AudioDeviceManager& devices)
{
    // Any other setup than the one the start fell back to was chosen in the settings dialog.
    if (awaySetup != nullptr && ! (openSetupOf (devices) == setupInsteadOfIt))
        awaySetup = nullptr;
    return awaySetup != nullptr;
}

juce::String SavedAudioDevice::getName() const
{
    if (awaySetup == nullptr)
        return {};
    const auto output = outputName (*awaySetup);
    // A record that names only an input device gives that input's name.
    return output.isNotEmpty() ? output : inputName (*awaySetup);
}

std::unique_ptr<juce::XmlElement> SavedAudioDevice::setupToKeep (const juce::AudioDeviceManager& devices)
{
    auto setup = devices.createStateXml();
    if (! stillAway (devices))
        return setup;

    // The manager may have no record of its own; the saved record's tag then starts a new one, so
    // its MIDI part stays empty.
    if (setup == nullptr)
        setup = std::make_unique<juce::XmlElement> (awaySetup->getTagName());
    for (const auto* attribute : audioDeviceAttributes)
    {
        // Removing first means an attribute the saved record lacks is not left over from the
        // device the start fell back to.
        setup->removeAttribute (attribute);
        if (awaySetup->hasAttribute (attribute))
            setup->setAttribute (attribute, awaySetup->getStringAttribute (attribute));
    }
    return setup;
}

SavedAudioDevice::OpenSetup SavedAudioDevice::openSetupOf (const juce::AudioDeviceManager& devices)
{
    return { devices.getCurrentAudioDeviceType(), devices.getAudioDeviceSetup() };
}

bool SavedAudioDevice::opened (const juce::AudioDeviceManager& devices) const
{
    const auto savedType = awaySetup->getStringAttribute ("deviceType");
    const auto setup = devices.getAudioDeviceSetup();
    // A saved record without a type matches whatever type is open.
    return devices.getCurrentAudioDevice() != nullptr
           && (savedType.isEmpty() || savedType == devices.getCurrentAudioDeviceType())
           && setup.outputDeviceName == outputName (*awaySetup) && setup.inputDeviceName == inputName (*awaySetup);
}
