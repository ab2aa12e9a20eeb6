#include "engine/processor/StateBlob.h"

#include "engine/processor/UntrustedXml.h"

namespace
{
    // The parser takes a root whose text ends inside its own start tag as a whole element without
    // children; any later cut loses the end tag, which every state with parameters has.
    bool endsWithEndTag (const juce::String& text, const juce::String& tagName)
    {
        const auto trimmed = text.trimEnd();
        if (! trimmed.endsWithChar ('>'))
            return false;
        const auto lastEndTag = trimmed.lastIndexOf ("</");
        return lastEndTag >= 0 && trimmed.substring (lastEndTag + 2, trimmed.length() - 1).trimEnd() == tagName;
    }

    bool carriesAParameter (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& tree)
    {
        for (const auto* param : root.getChildWithTagNameIterator ("PARAM"))
            if (param->hasAttribute ("value") && tree.getParameter (param->getStringAttribute ("id")) != nullptr)
                return true;
        return false;
    }
}

std::unique_ptr<juce::XmlElement> StateBlob::read (const void* data, int sizeInBytes,
                                                   juce::AudioProcessorValueTreeState& tree)
{
    const auto text = UntrustedXml::textFromBinary (data, sizeInBytes, maximumTextBytes);
    if (! text.has_value())
        return {};

    auto root = UntrustedXml::parse (*text);
    const auto tagName = tree.copyState().getType().toString();
    if (root == nullptr || ! root->hasTagName (tagName) || ! endsWithEndTag (*text, tagName)
        || ! carriesAParameter (*root, tree))
        return {};
    return root;
}
