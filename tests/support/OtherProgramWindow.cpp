/*
 * Opens an X11 connection of its own and maps a small window on it, so keyboard focus and key
 * presses can be checked from outside the program's display connection. Connection holds that
 * display and window. typed() drains the events pending on this connection and appends key text to
 * received, so each call returns everything seen since construction.
 */
#include "support/OtherProgramWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace testing_support
{
    struct OtherProgramWindow::Connection
    {
        Display* display = nullptr;
        Window window = None;
    };

    OtherProgramWindow::OtherProgramWindow() : connection (std::make_unique<Connection>())
    {
        auto* display = XOpenDisplay (nullptr);
        // Without a display, window stays None and isOpen reports false. The other methods hand
        // the display to Xlib, so they need isOpen to hold.
        if (display == nullptr)
            return;
        connection->display = display;
        const auto screen = DefaultScreen (display);
        const auto window = XCreateSimpleWindow (display, RootWindow (display, screen), DisplayWidth (display, screen) - 240,
                                                 DisplayHeight (display, screen) - 140, 200, 100, 1,
                                                 BlackPixel (display, screen), WhitePixel (display, screen));
        XSelectInput (display, window, KeyPressMask | StructureNotifyMask);
        XMapWindow (display, window);
        // Waits until the server reports the window mapped, because focus can only be set on a
        // viewable window. Events arriving before MapNotify are discarded.
        for (XEvent event {}; event.type != MapNotify;)
            XNextEvent (display, &event);
        // window is set only once the window is mapped, so isOpen is false until then.
        connection->window = window;
    }

    OtherProgramWindow::~OtherProgramWindow()
    {
        // Closing the connection also destroys the window created on it.
        if (connection->display != nullptr)
            XCloseDisplay (connection->display);
    }

    bool OtherProgramWindow::isOpen() const
    {
        return connection->window != None;
    }

    void OtherProgramWindow::takeFocus()
    {
        moveFocusTo (connection->window);
    }

    void OtherProgramWindow::moveFocusTo (unsigned long window)
    {
        XSetInputFocus (connection->display, (Window) window, RevertToParent, CurrentTime);
        // XSync makes the request reach the server before returning, so a focus check that follows
        // sees the change.
        XSync (connection->display, False);
    }

    bool OtherProgramWindow::holdsFocus() const
    {
        Window focus = None;
        int revertTo = 0;
        XGetInputFocus (connection->display, &focus, &revertTo);
        // Compares against this connection's own window, so focus on any other window, the
        // program's included, gives false.
        return focus == connection->window;
    }

    juce::String OtherProgramWindow::typed()
    {
        // Syncs first, so key events the server already has for this window are queued before the
        // pending ones are counted.
        XSync (connection->display, False);
        while (XPending (connection->display) > 0)
        {
            XEvent event {};
            XNextEvent (connection->display, &event);
            if (event.type != KeyPress)
                continue;
            char text[8] {};
            KeySym keySym = NoSymbol;
            const auto length = XLookupString (&event.xkey, text, (int) sizeof (text), &keySym, nullptr);
            // Return adds '\n' whatever text it looks up to. Other keys add their looked-up text,
            // which is nothing for keys such as Shift.
            received += keySym == XK_Return ? juce::String ("\n") : juce::String (text, (size_t) length);
        }
        return received;
    }
}
