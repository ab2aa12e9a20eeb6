#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The text form of a preset file: XML declaration with UTF-8 encoding, attributes wrapped at 60
// columns, CR LF line ends, the form both deliverables read and write.
class PresetFile
{
public:
    // Null when the file is missing, is no regular file (nor a link to one), is larger than
    // maxFileBytes or does not parse. The text is parsed on its own, so a file cannot pull in other
    // files through external entities, and refused when it nests too deep or declares a document
    // type (UntrustedXml).
    static std::unique_ptr<juce::XmlElement> read (const juce::File& file);

    // Writes the whole file or leaves the old one as it was (Platform::writeWholeFile); the failure
    // names its reason.
    static juce::Result write (const juce::XmlElement& root, const juce::File& file);

    // The bytes of the file that write writes.
    static juce::MemoryBlock bytesOf (const juce::XmlElement& root);

    // Far above the largest preset the instrument writes (every zone it allows, with long sample paths).
    static constexpr juce::int64 maxFileBytes = 8 * 1024 * 1024;
};
