#pragma once

#include <memory>

// Stands in for a window manager on the test's own display: while it lives, a window the program puts
// on the screen is not shown until serve() grants it, as under a real window manager, where a window
// just put on the desktop is not yet on the screen when the program asks for its keyboard focus. It
// grants what a window asks for and gives no window the focus.
namespace testing_support
{
    class DeferredMapping
    {
    public:
        DeferredMapping();
        ~DeferredMapping();

        // False when the display could not be opened or another client already manages its windows.
        bool isActive() const;
        // Shows the windows that asked to be shown, and applies the moves and resizes asked for.
        void serve();

    private:
        struct Connection;
        std::unique_ptr<Connection> connection;
    };
}
