#include "panels/ModMatrixPanel.h"

ModMatrixPanel::ModMatrixPanel (juce::AudioProcessorValueTreeState& parametersToEdit) : parameters (parametersToEdit) {}
