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
    // Between two redraws the plug-in may do one piece of its work and serve what the piece left for its
    // loop (repaints, its window system's events), never several pieces: a tenth of a second, counted in
    // the thread's own time, which a machine with more work than cores or a slow disk does not stretch
    // (the times on the clock are printed). Code built with a sanitizer runs several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr double slowdown = 4.0;
#else
    constexpr double slowdown = 1.0;
#endif
    constexpr double mostPluginThreadTimeBetweenRedraws = 100.0 * slowdown;
    // No single call does more.
    constexpr double mostThreadTimeOfOneCall = 100.0 * slowdown;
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
        const auto runStart = g_get_monotonic_time();
        input.press (XK_Return);
        const auto expected = presetsBefore + presetsAsked;
        EXPECT_TRUE (glib_host::runLoopUntil ([&] { return countPresetFiles (folders.presets()) >= expected; }, 120000));
        const auto runSeconds = (double) (g_get_monotonic_time() - runStart) / 1.0e6;
        // The run's end and its window's closing are the host's loop's too.
        glib_host::runLoopFor (1500);
        redraw.stopMeasuring();

        std::cout << "run of " << presetsAsked << " presets " << runSeconds << " s; longest redraw gap "
                  << redraw.longestGapMilliseconds() << " ms, with the plug-in's calls in it: " << redraw.describeLongestGapsCalls()
                  << "\nmost of the thread's time in the plug-in between two redraws " << redraw.mostPluginThreadTimeInAGap()
                  << " ms; longest call " << frame.longestCallMilliseconds() << " ms, " << frame.longestCallThreadMilliseconds()
                  << " ms of the thread's time" << std::endl;
        EXPECT_LT (redraw.mostPluginThreadTimeInAGap(), mostPluginThreadTimeBetweenRedraws);
        EXPECT_LT (frame.longestCallThreadMilliseconds(), mostThreadTimeOfOneCall);
        EXPECT_GE (countPresetFiles (folders.presets()), expected);
        EXPECT_EQ (frame.countRegistered(), registeredWhileIdle);
    }
    XDestroyWindow (display, window);
    XCloseDisplay (display);
}
