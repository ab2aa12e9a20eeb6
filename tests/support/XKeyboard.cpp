#include "support/XKeyboard.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <memory>

namespace testing_support
{
    namespace
    {
        struct DisplayCloser
        {
            void operator() (Display* display) const { XCloseDisplay (display); }
        };

        KeySym keySymOf (juce::juce_wchar character)
        {
            if (character == ' ')
                return XK_space;
            if (character == '-')
                return XK_minus;
            if (juce::CharacterFunctions::isLetterOrDigit (character) && character < 128)
                return (KeySym) juce::CharacterFunctions::toLowerCase (character);
            return NoSymbol;
        }

        bool sendKeys (const std::vector<std::pair<KeySym, unsigned int>>& keys)
        {
            // A connection of its own: the framework's is used from its own event loop.
            const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
            if (display == nullptr)
                return false;
            Window focus = None;
            int revert = 0;
            XGetInputFocus (display.get(), &focus, &revert);
            if (focus == None || focus == PointerRoot)
                return false;

            for (const auto& [keySym, state] : keys)
            {
                const auto keyCode = XKeysymToKeycode (display.get(), keySym);
                if (keyCode == 0)
                    return false;
                for (const int type : { KeyPress, KeyRelease })
                {
                    XEvent event {};
                    event.xkey.type = type;
                    event.xkey.display = display.get();
                    event.xkey.window = focus;
                    event.xkey.root = DefaultRootWindow (display.get());
                    event.xkey.subwindow = None;
                    event.xkey.time = CurrentTime;
                    event.xkey.same_screen = True;
                    event.xkey.keycode = keyCode;
                    event.xkey.state = state;
                    XSendEvent (display.get(), focus, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
                }
            }
            XSync (display.get(), False);
            return true;
        }
    }

    bool typeIntoFocusedWindow (const juce::String& text)
    {
        std::vector<std::pair<KeySym, unsigned int>> keys;
        for (const auto character : text)
        {
            const auto keySym = keySymOf (character);
            if (keySym == NoSymbol)
                return false;
            keys.emplace_back (keySym, juce::CharacterFunctions::isUpperCase (character) ? ShiftMask : 0u);
        }
        return sendKeys (keys);
    }

    bool pressReturnInFocusedWindow()
    {
        return sendKeys ({ { XK_Return, 0u } });
    }

    bool pressTabInFocusedWindow()
    {
        return sendKeys ({ { XK_Tab, 0u } });
    }

    bool pressEscapeInFocusedWindow()
    {
        return sendKeys ({ { XK_Escape, 0u } });
    }
}
