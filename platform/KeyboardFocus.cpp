// The focus is read through the framework's own X11 layer, an internal of the JUCE 7.0.5 the build pins.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/KeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Platform::KeyboardFocus
{
    namespace
    {
        ::Display* display()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }

        // The ancestor of the window that is a child of the root: the window manager's frame, or the
        // window itself where nobody frames it.
        ::Window topLevelOf (::Display* connection, ::Window window)
        {
            auto& x11 = *juce::X11Symbols::getInstance();
            for (;;)
            {
                ::Window root = 0, parent = 0, *children = nullptr;
                unsigned int count = 0;
                if (x11.xQueryTree (connection, window, &root, &parent, &children, &count) == 0)
                    return window;
                if (children != nullptr)
                    x11.xFree (children);
                if (parent == 0 || parent == root)
                    return window;
                window = parent;
            }
        }

        // The top-level window the keys go to, or 0 when they go to no window in particular.
        ::Window keysTopLevel (::Display* connection)
        {
            auto& x11 = *juce::X11Symbols::getInstance();
            ::Window focus = 0;
            int revertTo = 0;
            x11.xGetInputFocus (connection, &focus, &revertTo);
            if (focus == None)
                return 0;
            if (focus != PointerRoot)
                return focus == x11.xDefaultRootWindow (connection) ? 0 : topLevelOf (connection, focus);

            ::Window root = 0, underPointer = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned int buttons = 0;
            x11.xQueryPointer (connection, x11.xDefaultRootWindow (connection), &root, &underPointer,
                               &rootX, &rootY, &x, &y, &buttons);
            return underPointer;
        }
    }

    bool isHeldElsewhere()
    {
        auto* connection = display();
        if (connection == nullptr)
            return false;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        const auto keysGoTo = keysTopLevel (connection);
        if (keysGoTo == 0)
            return false;
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (const auto ours = (::Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle();
                ours != 0 && topLevelOf (connection, ours) == keysGoTo)
                return false;
        return true;
    }
}
