/*
 * Helpers the editor tests share: measuring what a component or a piece of text actually draws,
 * saving snapshots, showing a component in its own desktop window, and finding and closing modal
 * boxes. Measurements render to an image and take the bounding box of the pixels whose alpha is
 * above 0x40.
 */
#include "editor/EditorProbe.h"
#include "support/MessagePump.h"
#include "support/Snapshot.h"

namespace editor_probe
{
    namespace
    {
        // The bounds of the pixels above faint alpha: drop shadows and anti-aliased fringes stay under it.
        juce::Rectangle<int> inkedArea (const juce::Image& image)
        {
            constexpr int faintAlpha = 0x40;
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
            // The edges start inverted (left at the width, right at −1) so the first inked pixel
            // sets all four; right still below 0 means nothing was inked.
            int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (pixels.getPixelColour (x, y).getAlpha() > faintAlpha)
                    {
                        left = juce::jmin (left, x);
                        right = juce::jmax (right, x);
                        top = juce::jmin (top, y);
                        bottom = juce::jmax (bottom, y);
                    }
            if (right < 0)
                return {};
            // right and bottom are inclusive pixel indices, hence the + 1.
            return juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
        }
    }

    juce::Rectangle<int> drawnArea (juce::Component& component)
    {
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
        const auto inked = inkedArea (image);
        // Adds the component's position to move the box into its parent's coordinates; an empty
        // result stays empty.
        return inked.isEmpty() ? inked : inked + component.getPosition();
    }

    juce::Rectangle<int> textArea (const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
                                   juce::Justification justification)
    {
        // At least 1 by 1, so an empty area still makes a valid image.
        juce::Image image (juce::Image::ARGB, juce::jmax (area.getWidth(), 1), juce::jmax (area.getHeight(), 1), true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (font);
            // The final true lets drawText shorten text that does not fit with an ellipsis, as a
            // label would.
            g.drawText (text, area.withZeroOrigin(), justification, true);
        }
        const auto inked = inkedArea (image);
        return inked.isEmpty() ? inked : inked + area.getPosition();
    }

    bool writeSnapshot (const juce::Image& image, const juce::String& fileName)
    {
        return testing_support::saveSnapshot (image, fileName) != juce::File();
    }

    bool showInAWindowOfItsOwn (juce::Component& editor)
    {
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor.setVisible (true);
        // Waits, with a limit of 20000, until the component is actually showing on the desktop.
        return pumpMessagesUntil ([&editor] { return editor.isShowing(); }, 20000);
    }

    juce::AlertWindow* modalAlert()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    void closeEveryModal()
    {
        // Loops because closing one modal may leave another beneath it; draining messages lets
        // each close before the next check.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            drainMessages();
        }
    }
}
