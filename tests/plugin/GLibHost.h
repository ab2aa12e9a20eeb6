#pragma once

// A VST3 host whose run loop is a GLib main loop, as a GTK host's is: the plug-in's descriptors are
// watched at G_PRIORITY_DEFAULT and its timers are GLib timeouts, while the host's own redraw runs at
// G_PRIORITY_HIGH_IDLE + 20 every 16 ms, so a plug-in that keeps a descriptor ready starves the redraw.
// It shares no code with the plug-in and no framework: only the SDK's interfaces, GLib and Xlib.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <X11/Xlib.h>
#include <glib.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace glib_host
{
    // The host's side of the editor: its frame and its run loop, one object as hosts often make it.
    class Frame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
    {
    public:
        Frame (Display& display, Window window);
        ~Frame();

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

        Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                            Steinberg::Linux::FileDescriptor fd) override;
        Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
        Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                     Steinberg::Linux::TimerInterval milliseconds) override;
        Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

        // Descriptors and timers the plug-in has registered and not yet unregistered.
        int countRegistered() const;
        // The longest of the plug-in's calls from the loop, on the clock and in the thread's own time.
        double longestCallMilliseconds() const { return longestCall; }
        double longestCallThreadMilliseconds() const { return longestCallThreadTime; }
        void forgetLongestCall() { longestCall = longestCallThreadTime = 0.0; }

        // One call the loop made into the plug-in: through a descriptor, or a timer (descriptor -1); how
        // long it took, and how much of that the thread worked (not waiting for a processor or the disk).
        struct Call
        {
            int descriptor;
            double milliseconds;
            double threadMilliseconds;
        };
        // The calls made since the last time they were taken.
        std::vector<Call> takeCalls() { return std::exchange (callsSinceTaken, {}); }

    private:
        struct Registration
        {
            Frame& frame;
            Steinberg::FUnknown* handler;
            guint source = 0;
        };
        static gboolean descriptorReady (gint fd, GIOCondition, gpointer registration);
        static gboolean timerDue (gpointer registration);
        void timeCall (int descriptor, const std::function<void()>& call);
        void add (std::unique_ptr<Registration> registration, guint source);
        Steinberg::tresult removeAllOf (Steinberg::FUnknown* handler);

        Display& display;
        Window window;
        std::vector<std::unique_ptr<Registration>> registrations;
        double longestCall = 0.0;
        double longestCallThreadTime = 0.0;
        std::vector<Call> callsSinceTaken;
    };

    // The host's redraw: a source of the priority GTK draws at, which records, while asked to, the
    // longest time between two of its runs and the most calls the plug-in made in one such time.
    class Redraw
    {
    public:
        static constexpr int periodMilliseconds = 16;

        explicit Redraw (Frame& frame);
        ~Redraw();

        void startMeasuring();
        void stopMeasuring() { measuring = false; }
        double longestGapMilliseconds() const { return longestGap; }
        // The most of the thread's time the plug-in's calls took between two redraws: what the gaps would
        // be on a machine with a processor to spare and a quick disk.
        double mostPluginThreadTimeInAGap() const { return mostThreadTime; }
        // The plug-in's calls in the longest gap, as "fd 12 3.1 ms, timer 0.2 ms".
        std::string describeLongestGapsCalls() const;

    private:
        static gboolean run (gpointer self);

        Frame& frame;
        double mostThreadTime = 0.0;
        std::vector<Frame::Call> longestGapsCalls;
        guint source = 0;
        bool measuring = false;
        gint64 lastRun = 0;
        double longestGap = 0.0;
    };

    // Turns the default main context until the condition holds or the time is up; false on time-out.
    bool runLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds);
    void runLoopFor (int milliseconds);

    // The bundle's module, its processor and controller connected as hosts connect them, and its
    // editor attached to a window of the host's.
    class LoadedPlugin
    {
    public:
        explicit LoadedPlugin (const std::string& bundlePath);
        ~LoadedPlugin();

        // Empty when the plug-in is ready; else what failed.
        const std::string& problem() const { return failure; }
        // Opens the editor in the frame's window, sized as the editor asks; false when it would not.
        bool openEditor (Frame& frame, Display& display, Window window);

    private:
        bool load (const std::string& bundlePath);
        void closeEditor();

        void* module = nullptr;
        Steinberg::IPluginFactory* factory = nullptr;
        Steinberg::Vst::IComponent* component = nullptr;
        Steinberg::Vst::IEditController* controller = nullptr;
        Steinberg::IPlugView* view = nullptr;
        std::string failure;
    };
}
