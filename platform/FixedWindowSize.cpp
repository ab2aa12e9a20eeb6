// The framework's own X11 declarations (its display and its loaded Xlib functions) come with its header
// only when asked for before the first inclusion.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/FixedWindowSize.h"

namespace Platform
{
    FixedWindowSize::FixedWindowSize (juce::Component& windowToFix, Size size)
        : window (windowToFix), sizeToKeep (std::move (size))
    {
        window.addComponentListener (this);
        apply();
    }

    FixedWindowSize::~FixedWindowSize()
    {
        window.removeComponentListener (this);
    }

    void FixedWindowSize::apply()
    {
        const auto size = sizeToKeep();
        // Setting it calls back here once more, with the size kept.
        if (window.getWidth() != size.getWidth() || window.getHeight() != size.getHeight())
        {
            window.setSize (size.getWidth(), size.getHeight());
            return;
        }
        writeHints (size);
    }

    void FixedWindowSize::writeHints ([[maybe_unused]] juce::Rectangle<int> size)
    {
#if JUCE_LINUX || JUCE_BSD
        auto* peer = window.getPeer();
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        if (peer == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
            return;

        // A new window's first picture sets its bounds once more, hints and all: drawn now, it does
        // that before the hints below, not after them.
        if (window.isVisible())
            peer->performAnyPendingRepaintsNow();

        auto& x11 = *juce::X11Symbols::getInstance();
        const auto physical = (size.toDouble() * peer->getPlatformScaleFactor()).getSmallestIntegerContainer();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        if (auto* hints = x11.xAllocSizeHints())
        {
            hints->flags = PMinSize | PMaxSize;
            hints->min_width = hints->max_width = juce::jmax (1, physical.getWidth());
            hints->min_height = hints->max_height = juce::jmax (1, physical.getHeight());
            x11.xSetWMNormalHints (windowSystem->getDisplay(), (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), hints);
            x11.xFree (hints);
            x11.xFlush (windowSystem->getDisplay());
        }
#endif
    }
}
