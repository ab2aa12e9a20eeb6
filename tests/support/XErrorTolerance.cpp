#include "support/XErrorTolerance.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace
{
    int printAndContinue (Display* display, XErrorEvent* event)
    {
        if (event->error_code == BadAtom)
            return 0; // every dialog meets these; they would drown the rest

        char description[128] = {};
        XGetErrorText (display, event->error_code, description, sizeof (description));
        std::fprintf (stderr, "X error ignored: %s (request %d)\n", description, (int) event->request_code);
        return 0;
    }
}

void tolerateXErrors()
{
    XSetErrorHandler (printAndContinue);
}
