#pragma once

#include "presets/PresetMetadata.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace testing_support
{
    // The generated presets of a folder reduced to one text: their count and an FNV-1a hash over their
    // file names and contents, in byte order of the names. Two folders with the same digest hold the
    // same generated presets byte for byte.
    inline juce::String digestOfGeneratedPresets (const juce::File& folder)
    {
        std::vector<juce::File> files;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
            if (const auto root = juce::parseXML (file); root != nullptr && root->getIntAttribute (PresetMetadata::generated) == 1)
                files.push_back (file);
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
            return std::strcmp (a.getFileName().toRawUTF8(), b.getFileName().toRawUTF8()) < 0;
        });

        juce::uint64 hash = 14695981039346656037ull;
        const auto add = [&hash] (const void* data, size_t size) {
            for (size_t i = 0; i < size; ++i)
            {
                hash ^= static_cast<const juce::uint8*> (data)[i];
                hash *= 1099511628211ull;
            }
        };
        for (const auto& file : files)
        {
            juce::MemoryBlock content;
            file.loadFileAsData (content);
            const auto name = file.getFileName();
            add (name.toRawUTF8(), name.getNumBytesAsUTF8() + 1);
            add (content.getData(), content.getSize());
            add ("", 1);
        }
        return juce::String ((int) files.size()) + ":" + juce::String::toHexString ((juce::int64) hash);
    }
}
