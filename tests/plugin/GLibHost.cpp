/*
 * Stands in for a plug-in host on a GLib main loop, so that a test can load the plug-in's bundle,
 * open its editor in an X window and measure how long the plug-in's calls keep the loop busy.
 * Frame serves the view as its frame and run loop: each descriptor or timer the plug-in registers
 * becomes a GLib source whose calls are timed and recorded. Redraw is a periodic source that takes
 * those records on each run and, while measuring, keeps the longest gap between runs and the calls
 * made in it. runLoopUntil and runLoopFor turn the default main context. LoadedPlugin builds
 * component and controller, connects them and attaches the view to a Frame, undoing all of it in
 * reverse order when destroyed.
 */
#include "plugin/GLibHost.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <glib-unix.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dlfcn.h>

namespace Steinberg
{
    // The SDK's headers only declare each interface's iid; these lines give the definitions for
    // every interface this file queries or passes on.
    DEF_CLASS_IID (IPlugView)
    DEF_CLASS_IID (IPlugFrame)
    DEF_CLASS_IID (Linux::IRunLoop)
    DEF_CLASS_IID (Linux::IEventHandler)
    DEF_CLASS_IID (Linux::ITimerHandler)
    namespace Vst
    {
        DEF_CLASS_IID (IComponent)
        DEF_CLASS_IID (IEditController)
        DEF_CLASS_IID (IConnectionPoint)
    }
}

namespace glib_host
{
    using namespace Steinberg;

    namespace
    {
        // TUIDs are 16-byte arrays, so equality is a byte comparison.
        bool same (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

        // CPU time of the calling thread only: time spent blocked or preempted is left out, unlike
        // the wall-clock time read beside it.
        double threadMilliseconds()
        {
            timespec now {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
            return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
        }
    }

    // The display and window are held by reference and must outlive the Frame.
    Frame::Frame (Display& displayToUse, Window windowToUse) : display (displayToUse), window (windowToUse) {}

    // Removing every source still registered means no GLib callback can reach a destroyed Frame
    // through its Registration.
    Frame::~Frame()
    {
        for (const auto& registration : registrations)
            g_source_remove (registration->source);
    }

    // The call may unregister its own source, and the registration with it: nothing of it is read after.
    gboolean Frame::descriptorReady (gint fd, GIOCondition, gpointer registration)
    {
        const auto& entry = *static_cast<Registration*> (registration);
        auto& frame = entry.frame;
        auto* handler = static_cast<Linux::IEventHandler*> (entry.handler);
        // fd and handler are captured by value, so the call reads nothing through the
        // registration.
        frame.timeCall (fd, [fd, handler] { handler->onFDIsSet (fd); });
        return G_SOURCE_CONTINUE;
    }

    gboolean Frame::timerDue (gpointer registration)
    {
        const auto& entry = *static_cast<Registration*> (registration);
        auto& frame = entry.frame;
        auto* handler = static_cast<Linux::ITimerHandler*> (entry.handler);
        // -1 marks a timer call in the record; describeLongestGapsCalls prints it as "timer".
        frame.timeCall (-1, [handler] { handler->onTimer(); });
        return G_SOURCE_CONTINUE;
    }

    // Both clocks are read around the call. A call that sleeps 10 ms records about 10 ms of wall
    // time and nearly none of thread time. Records pile up in callsSinceTaken until takeCalls
    // empties them.
    void Frame::timeCall (int descriptor, const std::function<void()>& call)
    {
        const auto start = g_get_monotonic_time();
        const auto threadStart = threadMilliseconds();
        call();
        const auto milliseconds = (double) (g_get_monotonic_time() - start) / 1000.0;
        const auto threadTime = threadMilliseconds() - threadStart;
        callsSinceTaken.push_back ({ descriptor, milliseconds, threadTime });
        // The longest values are kept over the Frame's whole life; nothing here resets them.
        longestCall = std::max (longestCall, milliseconds);
        longestCallThreadTime = std::max (longestCallThreadTime, threadTime);
    }

    tresult PLUGIN_API Frame::queryInterface (const TUID iid, void** object)
    {
        // FUnknown is answered with the IPlugFrame base, and IRunLoop with its own base; every
        // other id gets null and kNoInterface.
        if (same (iid, IPlugFrame::iid) || same (iid, FUnknown::iid))
        {
            *object = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }
        if (same (iid, Linux::IRunLoop::iid))
        {
            *object = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API Frame::resizeView (IPlugView* view, ViewRect* newSize)
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        // Each side is at least 1 pixel, since X refuses a size of zero: a request of 0 x 300
        // becomes 1 x 300. The flush sends the resize before the view hears of its new size.
        XResizeWindow (&display, window, (unsigned) std::max (1, newSize->getWidth()), (unsigned) std::max (1, newSize->getHeight()));
        XFlush (&display);
        return view->onSize (newSize);
    }

    void Frame::add (std::unique_ptr<Registration> registration, guint source)
    {
        // The handler gets a reference here, which removeAllOf gives back. The source id is set
        // only now because the source was created before this call, with the registration's
        // address.
        registration->handler->addRef();
        registration->source = source;
        // The vector holds unique_ptrs, so growing it never moves a Registration that a GLib
        // source points at.
        registrations.push_back (std::move (registration));
    }

    tresult Frame::removeAllOf (FUnknown* handler)
    {
        const auto before = registrations.size();
        // One handler may hold several registrations, such as one per descriptor, and all of them
        // go.
        for (auto it = registrations.begin(); it != registrations.end();)
        {
            if ((*it)->handler != handler)
            {
                ++it;
                continue;
            }
            // A source removed while it runs is destroyed by GLib once its call returns.
            g_source_remove ((*it)->source);
            it = registrations.erase (it);
            handler->release();
        }
        // kResultOk if at least one registration went, kInvalidArgument if the handler had none.
        return registrations.size() < before ? kResultOk : kInvalidArgument;
    }

    tresult PLUGIN_API Frame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
    {
        if (handler == nullptr)
            return kInvalidArgument;
        auto registration = std::make_unique<Registration> (Registration { *this, handler });
        // Only readable input wakes the source, at default priority. No destroy function is given
        // because the Frame owns the registration.
        const auto source = g_unix_fd_add_full (G_PRIORITY_DEFAULT, fd, G_IO_IN, descriptorReady, registration.get(), nullptr);
        add (std::move (registration), source);
        return kResultOk;
    }

    tresult PLUGIN_API Frame::unregisterEventHandler (Linux::IEventHandler* handler)
    {
        return removeAllOf (handler);
    }

    tresult PLUGIN_API Frame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
    {
        if (handler == nullptr)
            return kInvalidArgument;
        auto registration = std::make_unique<Registration> (Registration { *this, handler });
        // g_timeout_add runs at G_PRIORITY_DEFAULT, the same priority as the descriptor sources.
        const auto source = g_timeout_add ((guint) milliseconds, timerDue, registration.get());
        add (std::move (registration), source);
        return kResultOk;
    }

    tresult PLUGIN_API Frame::unregisterTimer (Linux::ITimerHandler* handler)
    {
        return removeAllOf (handler);
    }

    int Frame::countRegistered() const
    {
        return (int) registrations.size();
    }

    Redraw::Redraw (Frame& frameToWatch) : frame (frameToWatch)
    {
        // G_PRIORITY_HIGH_IDLE + 20 is numerically larger than the default, so the redraw ranks
        // below the plug-in's sources, and gaps between its runs show how long plug-in work held
        // it off.
        source = g_timeout_add_full (G_PRIORITY_HIGH_IDLE + 20, periodMilliseconds, run, this, nullptr);
    }

    Redraw::~Redraw()
    {
        // Removing the source keeps run from getting a dangling pointer to this object.
        g_source_remove (source);
    }

    void Redraw::startMeasuring()
    {
        // The first gap counts from now, and calls made before measuring are thrown away so they
        // are not blamed on the first gap.
        measuring = true;
        lastRun = g_get_monotonic_time();
        longestGap = 0.0;
        frame.takeCalls();
        mostThreadTime = 0.0;
        longestGapsCalls.clear();
    }

    // Gives text such as "fd 7 3.2 ms, timer 12.0 ms"; snprintf cuts any single entry longer than
    // the 64-byte line.
    std::string Redraw::describeLongestGapsCalls() const
    {
        std::string text;
        for (const auto& call : longestGapsCalls)
        {
            char line[64];
            std::snprintf (line, sizeof (line), "%s%s %.1f ms", text.empty() ? "" : ", ",
                           call.descriptor < 0 ? "timer" : ("fd " + std::to_string (call.descriptor)).c_str(), call.milliseconds);
            text += line;
        }
        return text;
    }

    gboolean Redraw::run (gpointer self)
    {
        auto& redraw = *static_cast<Redraw*> (self);
        const auto now = g_get_monotonic_time();
        // Calls are taken on every run, even when not measuring, so the Frame's list never grows
        // without bound.
        auto calls = redraw.frame.takeCalls();
        if (redraw.measuring)
        {
            // Monotonic time is in microseconds: a last run at 1,000,000 and now at 1,025,000 give
            // a gap of 25.0 ms.
            const auto gap = (double) (now - redraw.lastRun) / 1000.0;
            double threadTime = 0.0;
            // The thread time of every call since the last run is added up, and the largest such
            // sum is kept.
            for (const auto& call : calls)
                threadTime += call.threadMilliseconds;
            redraw.mostThreadTime = std::max (redraw.mostThreadTime, threadTime);
            if (gap > redraw.longestGap)
            {
                redraw.longestGap = gap;
                redraw.longestGapsCalls = std::move (calls);
            }
        }
        redraw.lastRun = now;
        return G_SOURCE_CONTINUE;
    }

    bool runLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto deadline = g_get_monotonic_time() + (gint64) timeoutMilliseconds * 1000;
        // The condition is asked at a tick of the lowest priority, as a host's idle work would ask it: a
        // tick of the plug-in's priority, always due in a busy loop, would starve the redraw itself.
        struct Asking
        {
            const std::function<bool()>& condition;
            bool held = false;
        } asking { condition };
        // Asked once first, so a condition that already holds returns without turning the loop.
        asking.held = condition();
        // The tick also wakes the blocking iteration at least every 50 ms, so the deadline is
        // checked even when nothing else is due.
        const auto tick = g_timeout_add_full (G_PRIORITY_LOW, 50, [] (gpointer data) -> gboolean {
            auto& state = *static_cast<Asking*> (data);
            state.held = state.condition();
            return G_SOURCE_CONTINUE;
        }, &asking, nullptr);
        while (! asking.held && g_get_monotonic_time() < deadline)
            g_main_context_iteration (nullptr, TRUE);
        // asking lives on this stack frame, so the tick must go before returning.
        g_source_remove (tick);
        return asking.held;
    }

    void runLoopFor (int milliseconds)
    {
        // The condition never holds, so the loop turns until the deadline.
        runLoopUntil ([] { return false; }, milliseconds);
    }

    LoadedPlugin::LoadedPlugin (const std::string& bundlePath)
    {
        // A failure after dlopen leaves no dlerror text, so a general message fills it in.
        if (! load (bundlePath) && failure.empty())
            failure = "the plug-in did not load";
    }

    bool LoadedPlugin::load (const std::string& bundlePath)
    {
        // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here and not in
        // mid-test. RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
        module = dlopen ((bundlePath + "/Contents/x86_64-linux/Ambrel.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
        {
            failure = dlerror();
            return false;
        }
        using ModuleEntry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*) ();
        const auto entry = reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry"));
        const auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
        // ModuleEntry must succeed before the factory is requested.
        if (entry == nullptr || getFactory == nullptr || ! entry (module) || (factory = getFactory()) == nullptr)
            return false;

        // The loop stops at the first class of the audio-effect category that yields a component.
        for (int32 index = 0; index < factory->countClasses() && component == nullptr; ++index)
        {
            PClassInfo info;
            if (factory->getClassInfo (index, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return false;

        TUID controllerId {};
        // The controller is made from the class id the component names, then initialized without a
        // host context.
        if (component->getControllerClassId (controllerId) != kResultOk
            || factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller == nullptr || controller->initialize (nullptr) != kResultOk)
            return false;

        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));
        // Both directions must connect. The references queryInterface handed out are released
        // whatever the result.
        const auto connected = componentPoint != nullptr && controllerPoint != nullptr
                               && componentPoint->connect (controllerPoint) == kResultOk
                               && controllerPoint->connect (componentPoint) == kResultOk;
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        return connected;
    }

    bool LoadedPlugin::openEditor (Frame& frame, Display& display, Window window)
    {
        // An editor needs a controller and support for embedding in an X11 window id.
        view = controller != nullptr ? controller->createView (Vst::ViewType::kEditor) : nullptr;
        if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
            return false;
        ViewRect size;
        if (view->getSize (&size) == kResultOk)
            XResizeWindow (&display, window, (unsigned) size.getWidth(), (unsigned) size.getHeight());
        XFlush (&display);
        // The frame is set before attaching, so a view that registers descriptors or timers while
        // attaching already has the run loop.
        view->setFrame (&frame);
        return view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }

    void LoadedPlugin::closeEditor()
    {
        if (view == nullptr)
            return;
        view->removed();
        view->setFrame (nullptr);
        view->release();
        // Clearing the pointer makes a second call, such as the one in the destructor, do nothing.
        view = nullptr;
    }

    LoadedPlugin::~LoadedPlugin()
    {
        // Teardown runs in reverse order of setup: editor, then controller, then component, then
        // factory. ModuleExit runs before dlclose unloads its code.
        closeEditor();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (module != nullptr)
        {
            if (const auto exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
                exit();
            dlclose (module);
        }
    }
}
