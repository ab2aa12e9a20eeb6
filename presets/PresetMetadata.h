#pragma once

#include <juce_core/juce_core.h>

// The root attributes of a preset file that say where it came from and how the user marked it.
class PresetMetadata
{
public:
    static constexpr const char* generated = "veskGenerated";
    static constexpr const char* isProtected = "veskProtected";
    static constexpr const char* distributable = "veskDistributable";
    static constexpr const char* source = "veskSource";
    static constexpr const char* favourite = "veskFavorite";

    // Gives a root about to be saved exactly the metadata of the save: whatever the state carried
    // over from the file it was loaded from is removed first, then generated, protected,
    // distributable and source are appended, each only when it says something.
    static void stamp (juce::XmlElement& root, bool isGenerated, bool isProtectedContent, bool isDistributable,
                       const juce::String& sourceText);
};
