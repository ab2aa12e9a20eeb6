#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Ways for editor tests to find and drive what a user sees: components by kind, text and bounds,
// and mouse events delivered straight to a component.
namespace editor_probe
{
    template <typename ComponentType>
    std::vector<ComponentType*> findAll (juce::Component& parent)
    {
        std::vector<ComponentType*> found;
        for (auto* child : parent.getChildren())
        {
            if (auto* match = dynamic_cast<ComponentType*> (child))
                found.push_back (match);
            for (auto* nested : findAll<ComponentType> (*child))
                found.push_back (nested);
        }
        return found;
    }

    template <typename ComponentType>
    ComponentType* findAt (juce::Component& parent, juce::Rectangle<int> bounds)
    {
        for (auto* candidate : findAll<ComponentType> (parent))
            if (candidate->getBounds() == bounds)
                return candidate;
        return nullptr;
    }

    template <typename ComponentType>
    ComponentType* findOnly (juce::Component& parent)
    {
        auto all = findAll<ComponentType> (parent);
        return all.size() == 1 ? all.front() : nullptr;
    }

    inline juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* button : findAll<juce::TextButton> (parent))
            if (button->getButtonText() == text)
                return button;
        return nullptr;
    }

    inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &target,
                                 &target, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1,
                                 false);
    }

    inline void clickAt (juce::Component& target, juce::Point<float> position)
    {
        target.mouseDown (mouseEventAt (target, position));
        target.mouseUp (mouseEventAt (target, position));
    }

    // Presses, drags upwards by the distance and releases, as a hand on a slider would.
    inline void dragUp (juce::Slider& slider, float distance)
    {
        const auto start = slider.getLocalBounds().toFloat().getCentre();
        slider.mouseDown (mouseEventAt (slider, start));
        slider.mouseDrag (mouseEventAt (slider, start.translated (distance, -distance)));
        slider.mouseUp (mouseEventAt (slider, start.translated (distance, -distance)));
    }

    // Presses, moves in equal steps by the offset and releases: one drag, many values on the way.
    inline void dragInSteps (juce::Slider& slider, juce::Point<float> offset, int steps)
    {
        const auto start = slider.getLocalBounds().toFloat().getCentre();
        slider.mouseDown (mouseEventAt (slider, start));
        for (int step = 1; step <= steps; ++step)
            slider.mouseDrag (mouseEventAt (slider, start + offset * ((float) step / (float) steps)));
        slider.mouseUp (mouseEventAt (slider, start + offset));
    }

    // One notch of a mouse wheel over the slider.
    inline void wheelNotch (juce::Slider& slider, float deltaY)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = deltaY;
        slider.mouseWheelMove (mouseEventAt (slider, slider.getLocalBounds().toFloat().getCentre()), wheel);
    }

    // Types the text into the slider's value box and leaves the box, as Return does.
    inline void typeInto (juce::Slider& slider, const juce::String& text)
    {
        slider.showTextBox();
        for (auto* box : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (box))
                if (auto* editor = label->getCurrentTextEditor())
                    editor->setText (text, false);
        slider.hideTextBox (false);
    }

    // The editor drawn into an image, as the screen would show it.
    inline juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    // The smallest rectangle (in the parent's coordinates) that holds what the component draws:
    // its pixels of more than faint alpha, so a caption counts by its letters and not by its box.
    juce::Rectangle<int> drawnArea (juce::Component& component);

    // Where the letters of one line of text written into an area with a justification land.
    juce::Rectangle<int> textArea (const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
                                   juce::Justification justification);

    // Tests on a display of their own: the editor in a window of its own at the screen's top left, where
    // the X server's keyboard focus can reach it; true once it shows.
    bool showInAWindowOfItsOwn (juce::Component& editor);
    // The dialog or box that is up, or nullptr.
    juce::AlertWindow* modalAlert();
    // Cancels every dialog and box that is up, letting each one's completion run.
    void closeEveryModal();

    // Writes a picture for people to look at under the tests' folder, replacing the last one in a
    // single rename so a reader never sees half a file.
    bool writeSnapshot (const juce::Image& image, const juce::String& fileName);
}
