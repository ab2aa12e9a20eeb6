/*
 * Forwards each plain-value write and read to PlainParameters against the live parameter tree.
 */
#include "presets/GeneratorPatch.h"
#include "engine/common/PlainParameters.h"

void GeneratorPatch::set (const juce::String& id, float plainValue)
{
    PlainParameters::set (parameters, id, plainValue);
}

float GeneratorPatch::get (const juce::String& id) const
{
    return PlainParameters::get (parameters, id);
}
