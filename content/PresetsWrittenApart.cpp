/*
 * Takes one detached copy of the live parameters, with the sample defaults and the given mode
 * applied, plus a copy of the harmonics. Each write turns that copy, the copied harmonics and the
 * zones given into a preset file, and a write that succeeds records the preset's info under its
 * name.
 */
#include "content/PresetsWrittenApart.h"

#include "content/ContentFiles.h"
#include "content/SampleModeDefaults.h"
#include "engine/processor/AmbrelProcessor.h"
#include "engine/processor/DetachedParameterTree.h"
#include "engine/processor/HarmonicsXml.h"
#include "engine/processor/ZoneXml.h"
#include "presets/PresetFile.h"

PresetsWrittenApart::PresetsWrittenApart (AmbrelProcessor& processor, EngineMode mode) : harmonics (processor.getHarmonics())
{
    // The defaults and MODE land on this copy, so the processor's own parameters stay as they
    // were.
    DetachedParameterTree tree;
    tree.copyFrom (processor.parameters);
    SampleModeDefaults::apply (tree.getParameters());
    ContentFiles::setPlainParameter (tree.getParameters(), "MODE", (float) mode);
    parameters = tree.getParameters().copyState();
}

juce::Result PresetsWrittenApart::write (const juce::String& name, const std::vector<SampleZone>& zones)
{
    const auto root = PresetManager::savedPresetXml (parameters, [&] (juce::XmlElement& xml) {
        ZoneXml::writeZones (xml, zones);
        HarmonicsXml::writeHarmonics (xml, harmonics);
    });
    const auto file = PresetFolder (PresetManager::getPresetsFolder()).fileFor (name);
    if (root == nullptr || ! file)
        return juce::Result::fail ("the state could not be read");
    const auto result = PresetFile::write (*root, *file);
    // Writing the same name again replaces its recorded info.
    if (result.wasOk())
        written.insert_or_assign (name, PresetInfo::fromXml (*root));
    return result;
}
