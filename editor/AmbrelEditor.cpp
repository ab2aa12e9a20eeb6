#include "editor/AmbrelEditor.h"
#include "engine/AmbrelProcessor.h"

AmbrelEditor::AmbrelEditor (AmbrelProcessor& processor)
    : juce::AudioProcessorEditor (processor), parameterList (processor)
{
    addAndMakeVisible (parameterList);
    setResizable (false, false);
    setSize (editorWidth, editorHeight);
}

void AmbrelEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1712));
}

void AmbrelEditor::resized()
{
    parameterList.setBounds (getLocalBounds());
}
