#include "presets/PresetFile.h"
#include "content/ContentFiles.h"
#include "engine/processor/UntrustedXml.h"

std::unique_ptr<juce::XmlElement> PresetFile::read (const juce::File& file)
{
    // The presets folder is the user's own: a preset there may be a link to a file kept elsewhere.
    juce::String text;
    if (! ContentFiles::readTextFile (file, maxFileBytes, text, Platform::LinkRule::followedToRegularFile))
        return {};
    return UntrustedXml::parse (text);
}

bool PresetFile::write (const juce::XmlElement& root, const juce::File& file)
{
    return root.writeTo (file, juce::XmlElement::TextFormat());
}
