#pragma once

// What the harnesses that drive the sample loader share: a sampler with one voice and its loader on a
// machine of 2 GiB, a folder for the inputs, and each input loaded as a zone of all its channels and as
// a zone of its first channel alone.
#include "engine/sampler/SampleLoader.h"
#include "engine/sampler/VeskSamplerVoice.h"
#include "platform/PhysicalMemory.h"
#include "support/TempFolder.h"

#include <vector>

namespace fuzzing
{
    struct SampleLoaderRig
    {
        SampleLoaderRig()
        {
            formats.registerBasicFormats();
            sampler.addVoice (new VeskSamplerVoice());
            Platform::setPhysicalMemoryReaderForTests ([] { return std::uint64_t (2) << 30; });
        }

        static SampleLoaderRig& get()
        {
            static SampleLoaderRig instance;
            return instance;
        }

        void addZonesFor (const juce::File& file)
        {
            for (const auto channel : { -1, 0 })
            {
                SampleZone zone;
                zone.filePath = file.getFullPathName();
                zone.name = "input";
                zone.sourceChannel = channel;
                zones.push_back (zone);
            }
        }

        // Loads the zones added since the last run, then lets their sounds go.
        void loadZones()
        {
            loader.run (SampleLoader::planTask (zones, generation.load()));
            sampler.clearSounds();
            zones.clear();
        }

        juce::AudioFormatManager formats;
        VeskSampler sampler;
        std::atomic<int> generation { 1 };
        SampleLoader loader { formats, sampler, generation };
        TempFolder folder { "ambrel-fuzz" };
        std::vector<SampleZone> zones;
    };
}
