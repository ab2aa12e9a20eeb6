/*
 * Builds protected presets on a parameter tree of its own. startFromLiveParameters copies the
 * processor's live parameters into that tree and hands it to the caller to edit. writeProtected
 * then writes the tree's state with the given zones through the preset manager's apart path. A
 * write without a fresh start reuses whatever the tree last held.
 */
#include "content/DetachedPreset.h"

#include "engine/processor/AmbrelProcessor.h"
#include "engine/processor/HarmonicsXml.h"
#include "engine/processor/ZoneXml.h"

DetachedPreset::DetachedPreset (AmbrelProcessor& processorToUse) : processor (processorToUse) {}

juce::AudioProcessorValueTreeState& DetachedPreset::startFromLiveParameters()
{
    tree.copyFrom (processor.parameters);
    return tree.getParameters();
}

juce::Result DetachedPreset::writeProtected (const juce::String& name, const std::vector<SampleZone>& zones,
                                             bool distributable, const juce::String& source, PresetManager::OldFile oldFile)
{
    // The harmonics come from the live processor at write time, not from the tree.
    const auto harmonics = processor.getHarmonics();
    return processor.presetManager.writeProtectedPresetApart (name, tree.getParameters().copyState(),
                                                              [&] (juce::XmlElement& root)
                                                              {
                                                                  ZoneXml::writeZones (root, zones);
                                                                  HarmonicsXml::writeHarmonics (root, harmonics);
                                                              },
                                                              distributable, source, oldFile);
}
