/*
 * Implements the panel test helpers: finding and answering an alert box through the modal
 * component manager, building a synthetic mouse event, waiting on the processor's imports and its
 * sample loader, rendering one note for its peak, and writing sine files. The waiting helpers run
 * the message loop in short slices until their condition holds or a bound runs out.
 */
#include "panels/PanelTestSupport.h"
#include "support/MessagePump.h"
#include "support/SampleFixtures.h"

namespace panel_testing
{
    juce::AlertWindow* currentAlert()
    {
        // Scans the modal components in order and returns the first that is an AlertWindow; other
        // modal components are skipped.
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                return alert;
        return nullptr;
    }

    bool answerAlert (bool confirm)
    {
        // A SafePointer becomes null once the window is deleted, which is how the loop below
        // learns that the box has gone.
        juce::Component::SafePointer<juce::AlertWindow> alert (currentAlert());
        if (alert == nullptr)
            return false;

        // Return code 1 confirms and 0 cancels. The box's callback and its removal come later,
        // through the message loop.
        alert->exitModalState (confirm ? 1 : 0);
        // Allows up to 2000 slices of 5 ms, about 10 s, before giving up with false.
        for (int attempt = 0; attempt < 2000 && alert != nullptr; ++attempt)
            pumpMessagesFor (5);
        return alert == nullptr;
    }

    juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers)
    {
        const auto now = juce::Time::getCurrentTime();
        // The component is both the event component and the originator, the position doubles as
        // the mouse-down position, both times are now, the click count is one and the event is not
        // marked as a double-click.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), modifiers,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now,
                                 position.toFloat(), now, 1, false);
    }

    bool waitForImport (AmbrelProcessor& processor)
    {
        // Runs the loop so that the import's completion message reaches its panel, and returns
        // whether the import stopped running in time.
        return pumpMessagesUntil ([&processor] { return ! processor.getContentImports().isRunning(); });
    }

    bool waitForSamples (const AmbrelProcessor& processor)
    {
        return testing_support::waitUntil ([&processor] {
            // Finished means finished for the processor's current loader generation, so a
            // completed earlier load does not end the wait.
            return processor.getSampleLoader().hasFinished (processor.getLoaderGeneration());
        });
    }

    float peakOfNote (AmbrelProcessor& processor, int note, int numSamples)
    {
        // Uses a fresh silent stereo buffer with one note-on at sample 0 on channel 1, velocity
        // 110. getMagnitude returns the largest absolute sample across both channels.
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
        processor.processBlock (buffer, midi);
        return buffer.getMagnitude (0, numSamples);
    }

    void writeSine (const juce::File& file, double frequency, double seconds, double sampleRate)
    {
        // The sample count is seconds times rate, truncated, e.g. 0.5 s at 44100 Hz gives 22050
        // samples; the amplitude is 0.5.
        testing_support::writeWav (file, testing_support::makeSine (frequency, sampleRate, (int) (seconds * sampleRate), 0.5f),
                                   sampleRate);
    }
}
