#include "presets/PresetFile.h"
#include "engine/processor/UntrustedXml.h"

std::unique_ptr<juce::XmlElement> PresetFile::read (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    return UntrustedXml::parse (file.loadFileAsString());
}

bool PresetFile::write (const juce::XmlElement& root, const juce::File& file)
{
    return root.writeTo (file, juce::XmlElement::TextFormat());
}
