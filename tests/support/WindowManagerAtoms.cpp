#include "support/WindowManagerAtoms.h"

#include <X11/Xlib.h>

namespace
{
    XErrorHandler previousHandler = nullptr;

    int passBadAtom (Display* display, XErrorEvent* event)
    {
        if (event->error_code == BadAtom || previousHandler == nullptr)
            return 0;
        return previousHandler (display, event);
    }
}

void tolerateMissingWindowManagerAtoms()
{
    previousHandler = XSetErrorHandler (passBadAtom);
}
