/*
 * Opens a second X connection and asks for SubstructureRedirect on the root window. Only one
 * client may hold that at a time, so the request fails with BadAccess when another client already
 * manages the windows. When it succeeds, map and configure requests for the root's children reach
 * this connection as events and take no effect on their own. serve() then grants the queued
 * requests one by one. The Connection is built once, in the constructor.
 */
#include "support/DeferredMapping.h"

#include <X11/Xlib.h>

namespace testing_support
{
    namespace
    {
        // Set by the error handler below while the redirect is being claimed.
        bool claimRefused = false;

        // Returning 0 lets the process carry on after the error. Xlib's default handler would
        // print the error and exit.
        int noteRefusal (Display*, XErrorEvent* error)
        {
            if (error->error_code == BadAccess)
                claimRefused = true;
            return 0;
        }
    }

    struct DeferredMapping::Connection
    {
        // A connection of its own: the framework's is used from its own event loop.
        Display* display = XOpenDisplay (nullptr);
        bool claimed = false;

        Connection()
        {
            if (display == nullptr)
                return;
            claimRefused = false;
            // Errors still pending on the connection are flushed out here, so that noteRefusal
            // does not count them.
            XSync (display, False);
            const auto previous = XSetErrorHandler (noteRefusal);
            XSelectInput (display, DefaultRootWindow (display), SubstructureRedirectMask);
            // Waits for the server to handle the select, so a BadAccess arrives while noteRefusal
            // is still installed.
            XSync (display, False);
            XSetErrorHandler (previous);
            claimed = ! claimRefused;
        }

        ~Connection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }
    };

    DeferredMapping::DeferredMapping() : connection (std::make_unique<Connection>())
    {
    }

    DeferredMapping::~DeferredMapping() = default;

    bool DeferredMapping::isActive() const
    {
        return connection->claimed;
    }

    void DeferredMapping::serve()
    {
        if (! isActive())
            return;
        auto* display = connection->display;
        // Handles only the events already queued and never blocks, so a call with nothing pending
        // returns at once.
        while (XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);
            if (event.type == MapRequest)
            {
                XMapWindow (display, event.xmaprequest.window);
            }
            else if (event.type == ConfigureRequest)
            {
                const auto& request = event.xconfigurerequest;
                XWindowChanges changes {};
                changes.x = request.x;
                changes.y = request.y;
                changes.width = request.width;
                changes.height = request.height;
                changes.border_width = request.border_width;
                changes.sibling = request.above;
                changes.stack_mode = request.detail;
                // value_mask tells which fields of changes the server applies. Copying every field
                // is harmless, because fields outside the mask are ignored.
                XConfigureWindow (display, request.window, (unsigned int) request.value_mask, &changes);
            }
        }
        // Waits until the server has handled the maps and configures, so the windows have changed
        // by the time serve() returns.
        XSync (display, False);
    }
}
