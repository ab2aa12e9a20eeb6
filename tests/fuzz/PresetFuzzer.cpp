// A preset file someone shared, dropped into the presets folder: its facts read for the list
// (getPresetInfo), then loaded into the processor (loadPreset), then deleted again.
#include "FuzzProcessor.h"
#include "FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::writeSeedsWhenAsked ([] (const juce::File& corpus)
    {
        auto& processor = fuzzing::sharedProcessor();
        const auto presets = PresetManager::getPresetsFolder();
        processor.presetManager.savePreset ("Plain");
        fuzzing::giveZonesAndHarmonics (processor);
        processor.presetManager.saveProtectedPreset ("Zones", false, "https://example.org/pack");
        processor.presetManager.setPresetFavourite ("Zones", true);
        for (const auto* name : { "Plain", "Zones" })
            presets.getChildFile (juce::String (name) + ".xml").copyFileTo (corpus.getChildFile (juce::String (name) + ".xml"));
    });
    fuzzing::sharedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& presets = fuzzing::sharedProcessor().presetManager;
    constexpr const char* name = "Shared";
    PresetManager::getPresetsFolder().getChildFile (juce::String (name) + ".xml").replaceWithData (data, size);
    presets.getPresetInfo (name);
    presets.loadPreset (name);
    presets.deletePreset (name);
    return 0;
}
