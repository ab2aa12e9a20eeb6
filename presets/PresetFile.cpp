#include "presets/PresetFile.h"
#include "engine/processor/UntrustedXml.h"
#include "platform/RegularFileRead.h"
#include "platform/WholeFileWrite.h"

std::unique_ptr<juce::XmlElement> PresetFile::read (const juce::File& file)
{
    // The presets folder is the user's own: a preset there may be a link to a file kept elsewhere.
    juce::String text;
    if (! Platform::readTextFile (file, maxFileBytes, text, Platform::LinkRule::followedToRegularFile))
        return {};
    return UntrustedXml::parse (text);
}

juce::Result PresetFile::write (const juce::XmlElement& root, const juce::File& file)
{
    const auto bytes = bytesOf (root);
    return Platform::writeWholeFile (file, bytes.getData(), bytes.getSize());
}

juce::MemoryBlock PresetFile::bytesOf (const juce::XmlElement& root)
{
    juce::MemoryOutputStream text;
    root.writeTo (text, juce::XmlElement::TextFormat());
    return text.getMemoryBlock();
}
