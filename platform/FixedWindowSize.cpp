// The framework's own X11 declarations (its display and its loaded Xlib functions) come with its header
// only when asked for before the first inclusion.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/FixedWindowSize.h"

namespace Platform
{
    FixedWindowSize::FixedWindowSize (juce::Component& windowToFix) : window (windowToFix)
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
        const auto size = (peer->getBounds().toDouble() * peer->getPlatformScaleFactor()).getSmallestIntegerContainer();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        if (auto* hints = x11.xAllocSizeHints())
        {
            hints->flags = PMinSize | PMaxSize;
            hints->min_width = hints->max_width = juce::jmax (1, size.getWidth());
            hints->min_height = hints->max_height = juce::jmax (1, size.getHeight());
            x11.xSetWMNormalHints (windowSystem->getDisplay(), (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), hints);
            x11.xFree (hints);
            x11.xFlush (windowSystem->getDisplay());
        }
#endif
    }
}
