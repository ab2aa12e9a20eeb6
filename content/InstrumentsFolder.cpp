/*
 * Names the instruments folder as the sibling of the presets folder.
 */
#include "engine/processor/AmbrelProcessor.h"

juce::File AmbrelProcessor::getInstrumentsFolder()
{
    return PresetManager::getPresetsFolder().getParentDirectory().getChildFile ("Instruments");
}
