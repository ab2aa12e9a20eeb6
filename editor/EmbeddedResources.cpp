#include "editor/EmbeddedResources.h"

#include <BinaryData.h>

const char* findEmbeddedResource (const char* resourceName, int& byteCount)
{
    byteCount = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    // The generated lookup hashes the name and switches over the hashes of the compiled-in names.
    return BinaryData::getNamedResource (resourceName, byteCount);
}

juce::Image loadEmbeddedImage (const juce::String& fileName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (fileName != BinaryData::originalFilenames[i])
            continue;

        int byteCount = 0;
        if (auto* data = findEmbeddedResource (BinaryData::namedResourceList[i], byteCount))
            return juce::ImageCache::getFromMemory (data, byteCount);
    }
    return {};
}
