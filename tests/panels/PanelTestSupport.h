#pragma once

#include "engine/processor/AmbrelProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace panel_testing
{
    // The confirmation box that is up, or nullptr.
    juce::AlertWindow* currentAlert();

    // Presses the box's confirming or cancelling button and runs the message loop until the box has
    // gone, which is after its callback ran. False when no box was up or it did not go.
    bool answerAlert (bool confirm);

    // A mouse event on the component at a point in its own coordinates.
    juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position,
                              juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

    // Runs the message loop until the import under way has ended and told its panel; false when it
    // did not end.
    bool waitForImport (AmbrelProcessor& processor);
    // Waits until the sampler holds every sound of its zone list.
    bool waitForSamples (const AmbrelProcessor& processor);

    // Renders a block with a note-on at its start and returns its peak.
    float peakOfNote (AmbrelProcessor& processor, int note, int numSamples = 8192);

    // Writes a mono sine of that frequency.
    void writeSine (const juce::File& file, double frequency, double seconds = 0.5, double sampleRate = 44100.0);
}
