/*
 * Looks up compiled-in resources by resource name or by original file name, and decodes images
 * from them. The file-name lookup walks the generated parallel name lists to find the resource
 * name, then goes through the name lookup.
 */
#include "editor/EmbeddedResources.h"

#include <BinaryData.h>

const char* findEmbeddedResource (const char* resourceName, int& byteCount)
{
    // Reset first so a null or empty name returns with a count of 0.
    byteCount = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    // The generated lookup hashes the name and switches over the hashes of the compiled-in names.
    return BinaryData::getNamedResource (resourceName, byteCount);
}

const char* findEmbeddedResourceByFileName (const juce::String& fileName, int& byteCount)
{
    byteCount = 0;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (fileName == BinaryData::originalFilenames[i])
            return findEmbeddedResource (BinaryData::namedResourceList[i], byteCount);
    return nullptr;
}

juce::Image loadEmbeddedImage (const juce::String& fileName)
{
    int byteCount = 0;
    if (auto* data = findEmbeddedResourceByFileName (fileName, byteCount))
        return juce::ImageCache::getFromMemory (data, byteCount);
    return {};
}
