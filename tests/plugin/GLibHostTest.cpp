// The built Ambrel.vst3 as a guest in a host whose run loop is GLib's, driven as a user drives it:
// clicks and keys the X server delivers to the editor and its dialogs.
// The test framework comes before Xlib, whose macros (None, Bool) would rename its identifiers.
#include <gtest/gtest.h>

#include "plugin/GLibHost.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace
{
    namespace fs = std::filesystem;

    // The data home and home folder of this process alone, gone with it.
    class PrivateUserFolders
    {
    public:
        PrivateUserFolders()
        {
            const char* base = std::getenv ("AMBREL_TEST_TMP");
            const auto parent = fs::path (base != nullptr ? base : fs::temp_directory_path().string());
            fs::create_directories (parent);
            std::string pattern = (parent / "ambrel-glib-host-XXXXXX").string();
            root = ::mkdtemp (pattern.data()) != nullptr ? fs::path (pattern) : fs::path();
            fs::create_directories (root / "home");
            fs::create_directories (root / "data");
            ::setenv ("HOME", (root / "home").c_str(), 1);
            ::setenv ("XDG_DATA_HOME", (root / "data").c_str(), 1);
        }
        ~PrivateUserFolders()
        {
            std::error_code ignored;
            fs::remove_all (root, ignored);
        }
        fs::path presets() const { return root / "data" / "Ambrel" / "Presets"; }

    private:
        fs::path root;
    };

    int countPresetFiles (const fs::path& folder)
    {
        int count = 0;
        std::error_code error;
        for (fs::directory_iterator it (folder, error), end; ! error && it != end; it.increment (error))
            if (it->is_regular_file() && it->path().filename().string()[0] != '.')
                ++count;
        return count;
    }

    // Input as the X server gives it to whichever window is under the pointer or holds the focus.
    class UserInput
    {
    public:
        explicit UserInput (Display& displayToUse) : display (displayToUse) {}

        void clickAt (int x, int y)
        {
            XTestFakeMotionEvent (&display, -1, x, y, CurrentTime);
            XTestFakeButtonEvent (&display, 1, True, CurrentTime);
            XTestFakeButtonEvent (&display, 1, False, CurrentTime);
            XFlush (&display);
        }

        void press (KeySym key, bool shifted = false)
        {
            const auto shift = XKeysymToKeycode (&display, XK_Shift_L);
            if (shifted)
                XTestFakeKeyEvent (&display, shift, True, CurrentTime);
            XTestFakeKeyEvent (&display, XKeysymToKeycode (&display, key), True, CurrentTime);
            XTestFakeKeyEvent (&display, XKeysymToKeycode (&display, key), False, CurrentTime);
            if (shifted)
                XTestFakeKeyEvent (&display, shift, False, CurrentTime);
            XFlush (&display);
            // Each key in a turn of the loop of its own, as a typist's keys come.
            glib_host::runLoopFor (30);
        }

        void pressTimes (KeySym key, int times, bool shifted = false)
        {
            for (int i = 0; i < times; ++i)
                press (key, shifted);
        }

        Window focusedWindow() const
        {
            Window focus = None;
            int revert = 0;
            XGetInputFocus (&display, &focus, &revert);
            return focus;
        }

    private:
        Display& display;
    };

    // Xlib's default ends the process at any error; a GTK host's logs the error and goes on.
    int carryOnAfterXError (Display*, XErrorEvent*) { return 0; }

    // The generator's window, top to bottom: how many, vibe, type, drum genre, seven sound choices,
    // and what to do when done.
    constexpr int fieldsBeforeWhenDone = 11;
    // Where the editor draws its Generate button.
    constexpr int generateButtonX = 782, generateButtonY = 29;
    constexpr int presetsAsked = 1000;
    // Between two redraws the plug-in may finish a piece of work and serve what the piece left for its
    // loop (repaints, its window system's events); a loop it keeps ready makes hundreds of calls. The
    // count, not the time between redraws, tells the two apart on a machine with more work than cores,
    // where every call takes several times as long; the time is printed.
    constexpr long mostPluginCallsBeforeARedraw = 32;
}

// A run of 1,000 presets started from the editor lets the host's redraw, of a lower priority than the
// plug-in's descriptors, run all along, and writes every preset; nothing it registered stays behind.
TEST (GLibHostTest, AGeneratorRunLeavesTheHostsRedrawItsTurns)
{
    PrivateUserFolders folders;
    XSetErrorHandler (carryOnAfterXError);
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow (display, window);
    XFlush (display);

    {
        glib_host::Frame frame (*display, window);
        glib_host::Redraw redraw (frame);
        glib_host::LoadedPlugin plugin (AMBREL_VST3_BUNDLE);
        ASSERT_EQ (plugin.problem(), "");
        ASSERT_TRUE (plugin.openEditor (frame, *display, window));
        glib_host::runLoopFor (1500);
        const auto presetsBefore = countPresetFiles (folders.presets());
        const auto registeredWhileIdle = frame.countRegistered();

        UserInput input (*display);
        input.clickAt (generateButtonX, generateButtonY);
        ASSERT_TRUE (glib_host::runLoopUntil ([&] { return input.focusedWindow() != window && input.focusedWindow() > PointerRoot; }, 5000))
            << "the generator's window never took the keyboard";
        glib_host::runLoopFor (300);
        for (const auto digit : { XK_1, XK_0, XK_0, XK_0 })
            input.press (digit);
        // "Add to existing": nothing to confirm.
        input.pressTimes (XK_Tab, fieldsBeforeWhenDone);
        input.press (XK_Down);
        input.pressTimes (XK_Tab, fieldsBeforeWhenDone, true);

        redraw.startMeasuring();
        frame.forgetLongestCall();
        input.press (XK_Return);
        const auto expected = presetsBefore + presetsAsked;
        EXPECT_TRUE (glib_host::runLoopUntil ([&] { return countPresetFiles (folders.presets()) >= expected; }, 120000));
        // The run's end and its window's closing are the host's loop's too.
        glib_host::runLoopFor (1500);
        redraw.stopMeasuring();

        std::cout << "longest redraw gap " << redraw.longestGapMilliseconds() << " ms, longest call from the loop "
                  << frame.longestCallMilliseconds() << " ms, most calls between two redraws " << redraw.mostPluginCallsInAGap()
                  << std::endl;
        EXPECT_LE (redraw.mostPluginCallsInAGap(), mostPluginCallsBeforeARedraw);
        EXPECT_GE (countPresetFiles (folders.presets()), expected);
        EXPECT_EQ (frame.countRegistered(), registeredWhileIdle);
    }
    XDestroyWindow (display, window);
    XCloseDisplay (display);
}
