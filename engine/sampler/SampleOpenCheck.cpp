/*
 * Caches SampleFileReader::opens by full path name so each file is tried once; once the stop flag
 * is set, every call returns false, even for files already cached.
 */
#include "engine/sampler/SampleOpenCheck.h"

#include "engine/sampler/SampleFileReader.h"

bool SampleOpenCheck::opens (const juce::File& file)
{
    if (stopRequested != nullptr && stopRequested->load())
        return false;
    const auto [known, isNew] = opened.try_emplace (file.getFullPathName(), false);
    if (isNew)
        known->second = SampleFileReader::opens (formats, file);
    return known->second;
}
