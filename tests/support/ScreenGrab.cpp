/*
 * Looks at the X display through a connection opened for each call. It reads a top-level window's
 * size hints, copies a screen area into an RGB image, tells whether a viewable window stacked
 * above a given one overlaps an area, and compares two images pixel by pixel. Each connection
 * closes when its unique_ptr leaves scope, so no state outlives a call.
 */
#include "support/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace testing_support
{
    namespace
    {
        struct DisplayCloser
        {
            // The deleter lets unique_ptr close the connection on every return path, the early
            // returns included.
            void operator() (Display* display) const { XCloseDisplay (display); }
        };
        using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

        // A connection of its own: the framework's is used from its own event loop.
        DisplayConnection openDisplay()
        {
            return DisplayConnection (XOpenDisplay (nullptr));
        }

        // Counts the zero bits below a mask's lowest set bit. A zero mask gives 0, so the loop
        // cannot run forever.
        int shiftOf (unsigned long mask)
        {
            int shift = 0;
            while (mask != 0 && (mask & 1) == 0)
            {
                mask >>= 1;
                ++shift;
            }
            return shift;
        }

        juce::uint8 channel (unsigned long pixel, unsigned long mask)
        {
            // Scales the masked field to 0..255 by the field's own largest value. For a 5-bit mask
            // 0xF800 the shift is 11 and the top is 31, so a field of 31 gives 255 and 16 gives
            // 131. jmax keeps a zero mask from dividing by zero.
            return (juce::uint8) (((pixel & mask) >> shiftOf (mask)) * 255 / juce::jmax (1ul, mask >> shiftOf (mask)));
        }
    }

    WindowSizeLimits readWindowSizeLimits (void* topLevelWindow)
    {
        const auto display = openDisplay();
        WindowSizeLimits limits;
        XSizeHints hints {};
        long given = 0;
        // A failed connection and a window without hints both leave the limits as empty
        // rectangles.
        if (display == nullptr
            || XGetWMNormalHints (display.get(), (Window) (juce::pointer_sized_uint) topLevelWindow, &hints, &given) == 0)
            return limits;
        // Only sizes whose flag is set are copied; the others stay empty.
        if ((hints.flags & PMinSize) != 0)
            limits.smallest = { hints.min_width, hints.min_height };
        if ((hints.flags & PMaxSize) != 0)
            limits.largest = { hints.max_width, hints.max_height };
        return limits;
    }

    juce::Image grabScreen (juce::Rectangle<int> area)
    {
        const auto display = openDisplay();
        if (display == nullptr || area.isEmpty())
            return {};

        // Reading the root window gives what the screen shows, other tests' windows included.
        // AllPlanes with ZPixmap gives whole pixel values for XGetPixel.
        auto* grabbed = XGetImage (display.get(), DefaultRootWindow (display.get()), area.getX(), area.getY(),
                                   (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
        if (grabbed == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        {
            // Colours come from the XImage's own masks, so the copy works whatever pixel layout
            // the server uses.
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    const auto pixel = XGetPixel (grabbed, x, y);
                    pixels.setPixelColour (x, y, juce::Colour (channel (pixel, grabbed->red_mask),
                                                               channel (pixel, grabbed->green_mask),
                                                               channel (pixel, grabbed->blue_mask)));
                }
        }
        // The XImage is freed only after every pixel has been copied out of it.
        XDestroyImage (grabbed);
        return image;
    }

    bool isCoveredByAnotherWindow (void* topLevelWindow, juce::Rectangle<int> area)
    {
        const auto display = openDisplay();
        // Without a display the area counts as covered.
        if (display == nullptr)
            return true;

        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        // A failed query also counts as covered.
        if (XQueryTree (display.get(), DefaultRootWindow (display.get()), &root, &parent, &children, &count) == 0)
            return true;

        // Children come bottom to top: every viewable one after the window lies above it.
        bool above = false, covered = false;
        for (unsigned int i = 0; i < count && ! covered; ++i)
        {
            // Only direct children of the root are compared, so the handle must be the top-level
            // window itself to be found.
            if (children[i] == (::Window) (juce::pointer_sized_uint) topLevelWindow)
            {
                above = true;
                continue;
            }
            XWindowAttributes attributes {};
            // Attributes are read only for windows after the target in stacking order, and the
            // loop stops at the first overlap.
            if (above && XGetWindowAttributes (display.get(), children[i], &attributes) != 0
                && attributes.map_state == IsViewable)
                covered = area.intersects (juce::Rectangle<int> (attributes.x, attributes.y,
                                                                 attributes.width + 2 * attributes.border_width,
                                                                 attributes.height + 2 * attributes.border_width));
        }
        if (children != nullptr)
            XFree (children);
        // A window never found among the root's children leaves above false and is reported
        // covered.
        return covered || ! above;
    }

    double shareOfDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
    {
        // Different or empty sizes return 1, so every pixel counts as differing; this also keeps
        // the division below from being by zero.
        if (a.getBounds() != b.getBounds() || a.getBounds().isEmpty())
            return 1.0;

        const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = first.getPixelColour (x, y), q = second.getPixelColour (x, y);
                // A pixel counts once even when several channels exceed the tolerance; alpha is
                // not compared.
                if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                    || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                    ++differing;
            }
        // For example, 50 differing pixels in a 100 by 100 image give 0.005.
        return differing / (double) (a.getWidth() * a.getHeight());
    }
}
