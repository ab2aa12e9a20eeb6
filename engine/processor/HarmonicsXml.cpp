#include "engine/processor/HarmonicsXml.h"

namespace HarmonicsXml
{
    void writeHarmonics (juce::XmlElement& parent, const std::vector<float>& harmonics)
    {
        if (harmonics.empty())
            return;

        juce::StringArray texts;
        for (auto amplitude : harmonics)
            texts.add (juce::String (amplitude, 4));
        parent.createNewChildElement (tagName)->setAttribute ("harmonics", texts.joinIntoString (","));
    }

    std::vector<float> readHarmonics (const juce::XmlElement* parent)
    {
        std::vector<float> harmonics;
        const auto* element = parent != nullptr ? parent->getChildByName (tagName) : nullptr;
        if (element == nullptr)
            return harmonics;

        for (const auto& token : juce::StringArray::fromTokens (element->getStringAttribute ("harmonics"), ",", {}))
        {
            const auto trimmed = token.trim();
            if (trimmed.isEmpty())
                continue;
            if ((int) harmonics.size() >= maxHarmonics)
                break;
            // The bank scales the set to its largest amplitude and plays negative ones as 0, so any
            // finite value is harmless and kept as written; only a non-finite one would poison the scale.
            const auto amplitude = trimmed.getFloatValue();
            harmonics.push_back (std::isfinite (amplitude) ? amplitude : 0.0f);
        }
        return harmonics;
    }
}
