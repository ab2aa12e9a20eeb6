/*
 * Matches a file's extension, dot included, case-insensitively against one fixed list built on
 * first use. The chooser patterns are made from the same list.
 */
#include "engine/sampler/SampleFileExtensions.h"

#include <algorithm>

namespace
{
    const juce::StringArray& all()
    {
        // The order here sets the chooser order: wav, aif, aiff, flac, ogg, oga, mp3.
        static const auto extensions = []
        {
            juce::StringArray list { ".wav", ".aif", ".aiff", ".flac" };
            list.addArray (SampleFileExtensions::oggVorbis());
            list.add (".mp3");
            return list;
        }();
        return extensions;
    }

    bool hasOneOf (const juce::File& file, const juce::StringArray& extensions)
    {
        // A file with no extension gives an empty string, which matches none.
        const auto extension = file.getFileExtension();
        return std::any_of (extensions.begin(), extensions.end(),
                            [&extension] (const juce::String& candidate) { return extension.equalsIgnoreCase (candidate); });
    }
}

namespace SampleFileExtensions
{
    const juce::StringArray& oggVorbis()
    {
        static const juce::StringArray extensions { ".ogg", ".oga" };
        return extensions;
    }

    bool isSampleFile (const juce::File& file) { return hasOneOf (file, all()); }
    bool isOggVorbis (const juce::File& file) { return hasOneOf (file, oggVorbis()); }

    juce::String chooserPatterns()
    {
        juce::StringArray patterns;
        for (const auto& extension : all())
            patterns.add ("*" + extension);
        // Gives "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.oga;*.mp3".
        return patterns.joinIntoString (";");
    }
}
