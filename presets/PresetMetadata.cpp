/*
 * Writes a save's provenance attributes onto a preset root, first clearing any that the loaded
 * state carried over, favourite included.
 */
#include "presets/PresetMetadata.h"

void PresetMetadata::stamp (juce::XmlElement& root, bool isGenerated, bool isProtectedContent, bool isDistributable,
                            const juce::String& sourceText)
{
    for (const auto* name : { generated, isProtected, distributable, source, favourite })
        root.removeAttribute (name);

    if (isGenerated)
        root.setAttribute (generated, 1);
    // An unprotected preset gets no protected, distributable or source attribute at all.
    if (! isProtectedContent)
        return;

    root.setAttribute (isProtected, 1);
    if (! isDistributable)
        root.setAttribute (distributable, 0);
    if (sourceText.isNotEmpty())
        root.setAttribute (source, sourceText);
}
