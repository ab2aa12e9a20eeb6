#include "editor/GateStepGrid.h"

GateStepGrid::GateStepGrid (juce::AudioProcessorValueTreeState& parametersToEdit) : parameters (parametersToEdit) {}
