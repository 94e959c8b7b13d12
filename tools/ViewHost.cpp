// brimvat-view-host: opens a VST3 plug-in's view in an X window of its own, the way Ardour 7 does
// on Linux, and drives it with real X input (the XTEST extension), as a user at the keyboard and
// mouse would. It needs no JUCE: a plug-in built with JUCE gets from it only what such a host
// gives (a run loop through the view's frame), and the X server, not this host, delivers the
// keys, to whichever window holds the X keyboard focus.
//
//   brimvat-view-host PLUGIN.vst3 STEP...
//     click:X,Y        a click at X,Y of the view. First the host's own window gets the keyboard
//                      focus, as a click-to-focus window manager gives it at every click into the
//                      window (Ardour's plug-in window under openbox, say); then button 1 goes
//                      down and up at X,Y. Waits until the plug-in has taken the focus back and
//                      has handled all that the click brought.
//     type:TEXT        types TEXT (printable ASCII) key by key, with Shift where a character needs it
//     key:NAME         presses and releases the key of this X keysym name (Return, Escape, Tab)
//     wait-file:FOLDER waits until a file lies somewhere in FOLDER, then names the files there
//     steal-focus:N[,US] N times: the plug-in's window gets the keyboard focus, then a short-lived
//                      window of another client takes it and goes away US microseconds later
//                      (by default a different pause each time, up to 2 ms), as a dialog or a
//                      popup of another program does on a desktop
//     resize:W,H       resizes the view as a host does when its window's edge is dragged: the size
//                      the view accepts of W x H (checkSizeConstraint), then onSize
//     scale:F          sets the view's content scale factor, as a host on a screen of that scale
//     close            removes the view, releases it and closes the host's window
//     open             makes a new view in a new window, as on the host's first opening
//     wm-atoms         makes the atoms a window manager makes when it starts on the display
//     play:SECONDS[,MINUTES]  SECONDS of wall time with the view open and audio processed as a DAW
//                      processes it while its transport stands: 512-frame blocks at 48 kHz on a
//                      thread of its own, in real time, no notes. The run loop is pumped meanwhile.
//                      At its start, every MINUTES minutes (default 1) and at its end it prints the process's
//                      heap in use ("heap MINUTE BYTES", malloc's own count), so that a long run
//                      shows whether memory grows while the editor is open
//     rest:SECONDS[,MINUTES]  the same with no audio processed: nothing the editor shows changes
//
// The host makes none of the window manager's atoms itself before wm-atoms: on a bare X server
// the plug-in finds none, as under a validating host with no window manager.
//
// Like GDK in Ardour, the host ends the process on any X error that reaches its handler, whichever
// connection it came from (the plug-in's included): it names the error on stderr and exits with
// status 3. Its own requests about windows that may be gone are trapped, as GDK traps its own.
//
// Once the view's first paint shows it prints "first paint W ms, cpu C ms": the wall time from the
// host asking for the view, and the CPU time every thread of the process spent meanwhile.
//
// DISPLAY names the X server; it must offer XTEST. Exit status 0 when every step was done; else
// the reason goes to stderr. A wait gives up after a minute: only a step that never happens ends
// by that bound.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <dlfcn.h>
#include <malloc.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HeadlessDisplay.h"

namespace Steinberg
{
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)
DEF_CLASS_IID (IPlugViewContentScaleSupport)
DEF_CLASS_IID (Linux::IEventHandler)
DEF_CLASS_IID (Linux::ITimerHandler)
DEF_CLASS_IID (Linux::IRunLoop)
namespace Vst
{
DEF_CLASS_IID (IComponent)
DEF_CLASS_IID (IAudioProcessor)
DEF_CLASS_IID (IEditController)
DEF_CLASS_IID (IComponentHandler)
DEF_CLASS_IID (IConnectionPoint)
DEF_CLASS_IID (IHostApplication)
} // namespace Vst
} // namespace Steinberg

using namespace Steinberg;

namespace
{
using Clock = std::chrono::steady_clock;

// Only a step that never happens waits this long; one that happens ends its wait at once.
constexpr auto waitBound = std::chrono::seconds (60);

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

//==============================================================================
/** The host's X error handling, as GDK's in Ardour: an error that reaches the handler ends the
    process. Only an error of a request the host made inside an XErrorTrap on its own connection
    (a question about a window that may be gone) is let pass. */
namespace xerrors
{
std::atomic<Display*> hostDisplay { nullptr }, trapDisplay { nullptr };
std::atomic<unsigned long> trapFrom { 0 };
std::atomic<int> focusThefts { 0 }; // named with an error, to tell how soon it came

int endTheHost (Display* display, XErrorEvent* error)
{
    if (display == trapDisplay.load() && error->serial >= trapFrom.load())
        return 0;

    char text[160] = {}, request[80] = {};
    XGetErrorText (display, error->error_code, text, sizeof (text));
    XGetErrorDatabaseText (display, "XRequest", std::to_string (error->request_code).c_str(), "an extension's", request,
                           sizeof (request));
    std::fprintf (stderr,
                  "brimvat-view-host: X error %s in request %d (%s) on resource 0x%lx, made by %s, after %d focus "
                  "thefts: the host ends\n",
                  text, (int) error->request_code, request, error->resourceid,
                  display == hostDisplay.load() ? "the host" : "another connection (the plug-in's)",
                  focusThefts.load());
    std::fflush (stderr);
    std::_Exit (3);
}

/** While one exists, an X error of a request made on display after it was made is let pass;
    the request's own return value tells that it failed. One at a time, on the main thread. */
class XErrorTrap
{
public:
    explicit XErrorTrap (Display* d)
        : display (d)
    {
        trapFrom = NextRequest (display);
        trapDisplay = display;
    }

    ~XErrorTrap()
    {
        XSync (display, False); // the errors of requests without a reply arrive later
        trapDisplay = nullptr;
    }

    XErrorTrap (const XErrorTrap&) = delete;
    XErrorTrap& operator= (const XErrorTrap&) = delete;

private:
    Display* display;
};
} // namespace xerrors

/** The objects of this host live as long as the process: counting references is not needed. */
#define BRIM_STATIC_REFCOUNT                          \
    uint32 PLUGIN_API addRef() override { return 1; } \
    uint32 PLUGIN_API release() override { return 1; }

template <typename Interface>
tresult answer (Interface* self, const TUID asked, void** obj)
{
    if (FUnknownPrivate::iidEqual (asked, Interface::iid) || FUnknownPrivate::iidEqual (asked, FUnknown::iid))
    {
        *obj = self;
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
/** The run loop the plug-in asks its view's frame for: its file descriptors are polled here, and
    its handlers called on this (the only) thread, as a host's GUI thread would. */
class RunLoop final : public Linux::IRunLoop
{
public:
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr || fd < 0)
            return kInvalidArgument;
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (
            std::remove_if (handlers.begin(), handlers.end(), [handler] (auto& h) { return h.handler == handler; }),
            handlers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;
        timers.push_back ({ handler, std::chrono::milliseconds (milliseconds),
                            Clock::now() + std::chrono::milliseconds (milliseconds) });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (
            std::remove_if (timers.begin(), timers.end(), [handler] (auto& t) { return t.handler == handler; }),
            timers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        return answer<Linux::IRunLoop> (this, asked, obj);
    }
    BRIM_STATIC_REFCOUNT

    /** Waits at most maxWait for one of the plug-in's descriptors to become readable or a timer
        to fall due, and calls what is due. */
    void pumpOnce (std::chrono::milliseconds maxWait)
    {
        auto wait = maxWait;
        const auto now = Clock::now();
        for (const auto& t : timers)
            wait = std::min (wait, std::max (std::chrono::milliseconds (0),
                                             std::chrono::duration_cast<std::chrono::milliseconds> (t.due - now)));

        std::vector<pollfd> fds;
        for (const auto& h : handlers)
            fds.push_back ({ h.fd, POLLIN, 0 });

        ::poll (fds.data(), fds.size(), (int) wait.count());

        // A handler may register or unregister others: each is looked up again before its call.
        for (const auto& p : fds)
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                for (auto* handler : handlersOf (p.fd))
                    handler->onFDIsSet (p.fd);

        const auto later = Clock::now();
        std::vector<Linux::ITimerHandler*> due;
        for (auto& t : timers)
            if (t.due <= later)
            {
                due.push_back (t.handler);
                t.due = later + t.interval;
            }
        for (auto* handler : due)
            if (std::any_of (timers.begin(), timers.end(), [handler] (auto& t) { return t.handler == handler; }))
                handler->onTimer();
    }

    /** Whether one of the plug-in's descriptors has something to read now. */
    bool anyReadable() const
    {
        std::vector<pollfd> fds;
        for (const auto& h : handlers)
            fds.push_back ({ h.fd, POLLIN, 0 });
        return ::poll (fds.data(), fds.size(), 0) > 0;
    }

private:
    std::vector<Linux::IEventHandler*> handlersOf (int fd) const
    {
        std::vector<Linux::IEventHandler*> found;
        for (const auto& h : handlers)
            if (h.fd == fd)
                found.push_back (h.handler);
        return found;
    }

    struct Handler
    {
        Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

//==============================================================================
class HostApplication final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char* text = "brimvat-view-host";
        for (size_t i = 0; i <= std::strlen (text); ++i)
            name[i] = (Vst::TChar) text[i];
        return kResultOk;
    }
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }
    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        return answer<Vst::IHostApplication> (this, asked, obj);
    }
    BRIM_STATIC_REFCOUNT
};

class ComponentHandler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        return answer<Vst::IComponentHandler> (this, asked, obj);
    }
    BRIM_STATIC_REFCOUNT
};

//==============================================================================
/** The host's window: a top-level window with a child that the view is attached to, as Ardour's
    plug-in window holds its socket widget. */
struct HostWindow
{
    Display* display = nullptr;
    Window top = 0, socket = 0;

    void create (int width, int height)
    {
        const auto root = DefaultRootWindow (display);
        top = XCreateSimpleWindow (display, root, 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
        socket = XCreateSimpleWindow (display, top, 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
        XStoreName (display, top, "brimvat-view-host");
        XMapWindow (display, socket);
        XMapWindow (display, top);
        XSync (display, False);
    }

    /** Closes the window, the plug-in's windows inside it with it, as a host closes its plug-in
        window once the view was removed. */
    void destroy()
    {
        if (top == 0)
            return;
        XDestroyWindow (display, top);
        XSync (display, False);
        top = socket = 0;
    }

    void resize (int width, int height)
    {
        XResizeWindow (display, top, (unsigned) width, (unsigned) height);
        XResizeWindow (display, socket, (unsigned) width, (unsigned) height);
        XSync (display, False);
    }

    bool isInsideSocket (Window w) const
    {
        while (w != 0 && w != PointerRoot)
        {
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree (display, w, &rootReturn, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree (children);
            if (parent == socket)
                return true;
            if (parent == rootReturn)
                return false;
            w = parent;
        }
        return false;
    }

    /** Whether the keyboard focus lies in a window the plug-in made inside the socket. The
        window holding the focus may be another client's and gone by the time it is asked about. */
    bool pluginHasFocus() const
    {
        const xerrors::XErrorTrap trap (display);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        return isInsideSocket (focus);
    }

    /** The plug-in's window inside the socket that is on screen, or 0. */
    Window pluginWindow() const
    {
        const xerrors::XErrorTrap trap (display); // the plug-in may destroy its windows at any time
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree (display, socket, &rootReturn, &parent, &children, &count) == 0)
            return 0;
        Window shown = 0;
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes atts;
            if (XGetWindowAttributes (display, children[i], &atts) != 0 && atts.map_state == IsViewable)
                shown = children[i];
        }
        if (children != nullptr)
            XFree (children);
        return shown;
    }

    /** Whether the plug-in has made its window inside the socket and it is on screen. */
    bool pluginWindowShows() const { return pluginWindow() != 0; }

    /** Whether anything but the socket's black shows down the middle of the window: the
        plug-in's first paint has reached the screen (it puts a whole painted image at once). */
    bool showsAPaint (int width, int height) const
    {
        const xerrors::XErrorTrap trap (display);
        auto* column = XGetImage (display, socket, width / 2, 0, 1, (unsigned) height, AllPlanes, ZPixmap);
        if (column == nullptr)
            return false;
        bool painted = false;
        for (int y = 0; y < height && ! painted; ++y)
            painted = XGetPixel (column, 0, y) != 0;
        XDestroyImage (column);
        return painted;
    }
};

//==============================================================================
/** Another client that takes the keyboard focus with a short-lived window and destroys it again,
    on an X connection and a thread of its own, so that the server reads its requests while the
    plug-in is handling the focus it lost. The window that takes the focus lies 32 levels below
    the top-level one that is destroyed: a client that walks up from the focused window asks once
    per level, which widens the moment in which the windows' going away meets that walk on any
    machine (from a single window the walk is one question long, and many thefts may pass before
    one meets it). */
class FocusThief
{
public:
    FocusThief()
        : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            throw Failure ("steal-focus: cannot open a second connection to the X display");
        thread = std::thread ([this] { run(); });
    }

    ~FocusThief()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
        XCloseDisplay (display);
    }

    FocusThief (const FocusThief&) = delete;
    FocusThief& operator= (const FocusThief&) = delete;

    /** Starts one theft; the window goes away pauseUs microseconds after it took the focus. */
    void steal (int pauseUs)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            pendingPauseUs = pauseUs;
            finished = false;
        }
        wake.notify_all();
    }

    bool hasFinished() const { return finished.load(); }

private:
    static constexpr int levels = 32;

    void run()
    {
        for (;;)
        {
            int pauseUs = -1;
            {
                std::unique_lock<std::mutex> lock (mutex);
                wake.wait (lock, [this] { return quit || pendingPauseUs >= 0; });
                if (quit)
                    return;
                pauseUs = std::exchange (pendingPauseUs, -1);
            }
            stealOnce (pauseUs);
            finished = true;
        }
    }

    void stealOnce (int pauseUs)
    {
        const auto root = DefaultRootWindow (display);
        XSetWindowAttributes atts {};
        atts.override_redirect = True;
        const auto top = XCreateWindow (display, root, 10, 10, 40, 40, 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect, &atts);
        auto focused = top;
        for (int i = 0; i < levels; ++i)
        {
            focused = XCreateSimpleWindow (display, focused, 0, 0, 40, 40, 0, 0, 0);
            XMapWindow (display, focused);
        }
        XMapRaised (display, top);
        XSync (display, False);
        XSetInputFocus (display, focused, RevertToParent, CurrentTime);
        XSync (display, False);
        if (pauseUs > 0)
            std::this_thread::sleep_for (std::chrono::microseconds (pauseUs));
        XDestroyWindow (display, top);
        XSync (display, False);
    }

    Display* display;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;
    int pendingPauseUs = -1;
    std::atomic<bool> finished { true };
};

class PlugFrame final : public IPlugFrame
{
public:
    PlugFrame (HostWindow& w, RunLoop& loop)
        : window (w)
        , runLoop (loop)
    {
    }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        window.resize (newSize->getWidth(), newSize->getHeight());
        return view->onSize (newSize);
    }

    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (asked, Linux::IRunLoop::iid))
        {
            *obj = &runLoop;
            return kResultOk;
        }
        return answer<IPlugFrame> (this, asked, obj);
    }
    BRIM_STATIC_REFCOUNT

private:
    HostWindow& window;
    RunLoop& runLoop;
};

//==============================================================================
/** The plug-in module, its component and controller, connected, and the controller's view. */
class LoadedPlugin
{
public:
    explicit LoadedPlugin (const std::filesystem::path& bundle)
    {
        const auto binary = bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
        module = dlopen (binary.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (module == nullptr)
            throw Failure ("cannot load " + binary.string() + ": " + dlerror());

        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory*(PLUGIN_API*) ();
        auto entry = reinterpret_cast<Entry> (dlsym (module, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || ! entry (module))
            throw Failure ("not a VST3 module: " + binary.string());
        entered = true;

        factory = getFactory();
        if (factory == nullptr)
            throw Failure ("the module gives no factory");

        TUID componentId {};
        bool found = false;
        for (int32 i = 0; i < factory->countClasses() && ! found; ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy (componentId, info.cid, sizeof (TUID));
                found = true;
            }
        }
        if (! found)
            throw Failure ("the module holds no audio module class");

        if (factory->createInstance (componentId, Vst::IComponent::iid, (void**) &component) != kResultOk
            || component == nullptr)
            throw Failure ("the component cannot be made");
        if (component->initialize (&hostApplication) != kResultOk)
            throw Failure ("the component does not initialise");

        TUID controllerId {};
        if (component->getControllerClassId (controllerId) != kResultOk
            || factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk
            || controller == nullptr)
            throw Failure ("the edit controller cannot be made");
        if (controller->initialize (&hostApplication) != kResultOk)
            throw Failure ("the edit controller does not initialise");
        controller->setComponentHandler (&componentHandler);

        // Connected directly, component to controller, as Ardour connects them.
        component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~LoadedPlugin()
    {
        closeView();
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        if (componentPoint != nullptr)
            componentPoint->release();
        if (controllerPoint != nullptr)
            controllerPoint->release();
        if (controller != nullptr)
        {
            controller->setComponentHandler (nullptr);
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
        if (entered)
            if (auto exitModule = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
                exitModule();
        // The module stays loaded: a plug-in's threads may still be finishing as the process ends.
    }

    void openView (HostWindow& window, IPlugFrame& frame)
    {
        view = controller->createView (Vst::ViewType::kEditor);
        if (view == nullptr)
            throw Failure ("the plug-in has no editor view");
        if (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
            throw Failure ("the view cannot be embedded in an X window");

        view->setFrame (&frame);
        ViewRect rect;
        if (view->getSize (&rect) != kResultOk || rect.getWidth() <= 0 || rect.getHeight() <= 0)
            rect = ViewRect (0, 0, 1200, 800);
        window.create (rect.getWidth(), rect.getHeight());

        if (view->attached (reinterpret_cast<void*> (window.socket), kPlatformTypeX11EmbedWindowID) != kResultOk)
            throw Failure ("the view does not attach to the window");
        attached = true;
        viewSize = rect;
        std::printf ("view %d x %d\n", rect.getWidth(), rect.getHeight());
    }

    ViewRect viewSize;

    /** Processes audio on a thread of its own in real time until stopAudio(): 512-frame blocks
        at 48 kHz, every bus active, no events, as a DAW does while its transport stands. */
    void startAudio()
    {
        if (component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor) != kResultOk
            || processor == nullptr)
            throw Failure ("the component processes no audio");

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockFrames, 48000.0 };
        if (processor->setupProcessing (setup) != kResultOk)
            throw Failure ("the plug-in refuses 48 kHz and 512-frame blocks");

        for (const auto direction : { Vst::kInput, Vst::kOutput })
        {
            auto& buses = direction == Vst::kInput ? inputs : outputs;
            buses.clear();
            for (int32 b = 0; b < component->getBusCount (Vst::kAudio, direction); ++b)
            {
                Vst::BusInfo info {};
                component->getBusInfo (Vst::kAudio, direction, b, info);
                component->activateBus (Vst::kAudio, direction, b, true);
                buses.push_back (Bus (info.channelCount));
            }
        }

        component->setActive (true);
        processor->setProcessing (true);
        audioRunning = true;
        audioThread = std::thread ([this] { processInRealTime(); });
    }

    void stopAudio()
    {
        if (! audioThread.joinable())
            return;
        audioRunning = false;
        audioThread.join();
        processor->setProcessing (false);
        component->setActive (false);
    }

    void closeView()
    {
        stopAudio();
        if (view == nullptr)
            return;
        if (attached)
            view->removed();
        attached = false;
        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }

    bool hasView() const { return view != nullptr; }

    /** As a host does when the user drags its window's edge: the view first names the size it
        accepts, then the window takes that size and the view is told. */
    void resizeView (HostWindow& window, int width, int height)
    {
        ViewRect rect (0, 0, width, height);
        if (view->canResize() == kResultTrue)
            view->checkSizeConstraint (&rect);
        else if (view->getSize (&rect) != kResultOk)
            throw Failure ("resize: the view tells no size");
        window.resize (rect.getWidth(), rect.getHeight());
        if (view->onSize (&rect) != kResultOk)
            throw Failure ("resize: the view refuses its new size");
        std::printf ("view %d x %d\n", rect.getWidth(), rect.getHeight());
    }

    /** As a host does when its window moves to a screen of another scale, or its scale changes. */
    void scaleView (float factor)
    {
        IPlugViewContentScaleSupport* scaling = nullptr;
        if (view->queryInterface (IPlugViewContentScaleSupport::iid, (void**) &scaling) != kResultOk
            || scaling == nullptr)
            throw Failure ("scale: the view cannot be scaled");
        const auto result = scaling->setContentScaleFactor (factor);
        scaling->release();
        if (result != kResultOk)
            throw Failure ("scale: the view refuses the scale");
    }

private:
    static constexpr int32 blockFrames = 512;

    /** One bus's channels, each a block of samples. */
    struct Bus
    {
        explicit Bus (int32 channels)
            : samples ((size_t) std::max (channels, 0), std::vector<float> (blockFrames))
        {
            for (auto& channel : samples)
                pointers.push_back (channel.data());
        }

        std::vector<std::vector<float>> samples;
        std::vector<float*> pointers;
    };

    void processInRealTime()
    {
        std::vector<Vst::AudioBusBuffers> in (inputs.size()), out (outputs.size());
        const auto wire = [] (std::vector<Bus>& buses, std::vector<Vst::AudioBusBuffers>& buffers)
        {
            for (size_t b = 0; b < buses.size(); ++b)
            {
                buffers[b].numChannels = (int32) buses[b].pointers.size();
                buffers[b].channelBuffers32 = buses[b].pointers.data();
            }
        };
        wire (inputs, in);
        wire (outputs, out);

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockFrames;
        data.numInputs = (int32) in.size();
        data.numOutputs = (int32) out.size();
        data.inputs = in.data();
        data.outputs = out.data();

        const auto period = std::chrono::microseconds (blockFrames * 1000000LL / 48000);
        auto next = Clock::now();
        while (audioRunning.load())
        {
            for (auto& bus : inputs)
                for (auto& channel : bus.samples)
                    std::fill (channel.begin(), channel.end(), 0.0f);
            processor->process (data);
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    void* module = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    IPlugView* view = nullptr;
    bool attached = false;
    Vst::IAudioProcessor* processor = nullptr;
    std::vector<Bus> inputs, outputs;
    std::thread audioThread;
    std::atomic<bool> audioRunning { false };
    HostApplication hostApplication;
    ComponentHandler componentHandler;
};

//==============================================================================
class Driver
{
public:
    Driver (HostWindow& w, RunLoop& loop)
        : window (w)
        , runLoop (loop)
    {
    }

    /** Runs the plug-in's run loop until done() holds, asking at least every `every`; throws
        with what after the bound. */
    void pumpUntil (const std::function<bool()>& done, const std::string& what,
                    std::chrono::milliseconds every = std::chrono::milliseconds (20))
    {
        const auto giveUp = Clock::now() + waitBound;
        while (! done())
        {
            if (Clock::now() > giveUp)
                throw Failure (what);
            runLoop.pumpOnce (every);
        }
    }

    /** Until the plug-in has nothing left to read: its X events, the messages it posted itself. */
    void pumpUntilIdle()
    {
        pumpUntil ([this] { return ! runLoop.anyReadable(); }, "the plug-in never finished handling the step");
    }

    void click (int x, int y)
    {
        auto* d = window.display;
        XSetInputFocus (d, window.top, RevertToParent, CurrentTime);
        XTestFakeMotionEvent (d, DefaultScreen (d), x, y, CurrentTime);
        XTestFakeButtonEvent (d, 1, True, CurrentTime);
        XTestFakeButtonEvent (d, 1, False, CurrentTime);
        XSync (d, False);
        pumpUntil ([this] { return window.pluginHasFocus(); }, "after the click at " + std::to_string (x) + ","
                                                                   + std::to_string (y)
                                                                   + " the plug-in never took the keyboard focus back");

        // A user types once the window shows what the click did: until the plug-in has nothing
        // left to read (its X events, the messages it posted itself while handling them).
        pumpUntil ([this] { return ! runLoop.anyReadable(); }, "the plug-in never finished handling the click");
    }

    void type (const std::string& text)
    {
        for (const auto c : text)
        {
            if (c < 0x20 || c > 0x7e)
                throw Failure ("type: only printable ASCII can be typed");
            tap ((KeySym) (unsigned char) c); // an ASCII character's keysym is its code
        }
    }

    void key (const std::string& name)
    {
        const auto sym = XStringToKeysym (name.c_str());
        if (sym == NoSymbol)
            throw Failure ("key: no key is named " + name);
        tap (sym);
    }

    /** count times: gives the plug-in's window the keyboard focus, lets a window of another client
        take it and go away, and waits until the plug-in has handled all that brought. */
    void stealFocus (int count, int pauseUs)
    {
        FocusThief thief;
        for (int i = 0; i < count; ++i)
        {
            const auto target = window.pluginWindow();
            if (target == 0)
                throw Failure ("steal-focus: the plug-in's window is not on screen");
            XSetInputFocus (window.display, target, RevertToParent, CurrentTime);
            XSync (window.display, False);
            pumpUntil ([this] { return window.pluginHasFocus() && ! runLoop.anyReadable(); },
                       "the plug-in's window never got the keyboard focus");

            // Without a pause given, one each time from 0 to 2 ms in turn: the moment that meets
            // the plug-in's handling of the lost focus differs with the machine and its load.
            thief.steal (pauseUs >= 0 ? pauseUs : (i * 137) % 2000);
            while (! thief.hasFinished())
                runLoop.pumpOnce (std::chrono::milliseconds (1));
            pumpUntil ([this] { return ! runLoop.anyReadable(); }, "the plug-in never finished handling the theft");
            ++xerrors::focusThefts;
        }
    }

    /** Pumps the run loop for the given wall time; every reportEvery, and at the end, prints
        the heap in use. */
    void keepOpen (std::chrono::seconds length, std::chrono::minutes reportEvery)
    {
        const auto start = Clock::now();
        const auto end = start + length;
        int minute = 0;
        reportHeap (minute);
        for (auto report = start + reportEvery; report < end; report += reportEvery)
        {
            while (Clock::now() < report)
                runLoop.pumpOnce (std::chrono::milliseconds (20));
            minute += (int) reportEvery.count();
            reportHeap (minute);
        }
        while (Clock::now() < end)
            runLoop.pumpOnce (std::chrono::milliseconds (20));
        reportHeap ((int) std::chrono::duration_cast<std::chrono::minutes> (Clock::now() - start).count());
    }

    static void reportHeap (int minute)
    {
        const auto info = mallinfo2();
        std::printf ("heap %d %zu\n", minute, (size_t) (info.uordblks + info.hblkhd));
        std::fflush (stdout);
    }

    void waitForFile (const std::filesystem::path& folder)
    {
        std::vector<std::string> files;
        pumpUntil (
            [&]
            {
                files.clear();
                std::error_code error;
                for (std::filesystem::recursive_directory_iterator it (folder, error), end; ! error && it != end;
                     it.increment (error))
                    if (it->is_regular_file())
                        files.push_back (std::filesystem::relative (it->path(), folder).string());
                return ! files.empty();
            },
            "no file ever appeared in " + folder.string());

        std::sort (files.begin(), files.end());
        for (const auto& f : files)
            std::printf ("file %s\n", f.c_str());
    }

private:
    void tap (KeySym sym)
    {
        auto* d = window.display;
        const auto code = XKeysymToKeycode (d, sym);
        if (code == 0)
            throw Failure ("the keyboard has no key for keysym " + std::to_string (sym));

        const bool shifted = XkbKeycodeToKeysym (d, code, 0, 0) != sym && XkbKeycodeToKeysym (d, code, 0, 1) == sym;
        const auto shift = XKeysymToKeycode (d, XK_Shift_L);
        if (shifted)
            XTestFakeKeyEvent (d, shift, True, CurrentTime);
        XTestFakeKeyEvent (d, code, True, CurrentTime);
        XTestFakeKeyEvent (d, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent (d, shift, False, CurrentTime);
        XSync (d, False);
        runLoop.pumpOnce (std::chrono::milliseconds (0));
    }

    HostWindow& window;
    RunLoop& runLoop;
};

int run (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (
            stderr,
            "usage: brimvat-view-host PLUGIN.vst3 [click:X,Y | type:TEXT | key:NAME | wait-file:FOLDER | steal-focus:N[,US]\n"
            "                                      | resize:W,H | scale:F | close | open | wm-atoms\n"
            "                                      | play:SECONDS[,MINUTES] | rest:SECONDS[,MINUTES]]...\n");
        return 2;
    }

    // Xlib is used from two threads (the focus thief has a connection of its own).
    if (XInitThreads() == 0)
        throw Failure ("Xlib cannot be used from several threads");
    XSetErrorHandler (xerrors::endTheHost);

    HostWindow window;
    window.display = XOpenDisplay (nullptr);
    if (window.display == nullptr)
        throw Failure ("cannot open the X display (DISPLAY)");
    xerrors::hostDisplay = window.display;
    int event = 0, error = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (window.display, &event, &error, &major, &minor))
        throw Failure ("the X server offers no XTEST extension");

    RunLoop runLoop;
    PlugFrame frame (window, runLoop);
    LoadedPlugin plugin (argv[1]);

    // The opening, as a user waits for it: from the host asking for the view until its first
    // paint shows, in wall time and in the CPU time of every thread of the process.
    const auto cpuSeconds = []
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    };
    const auto openStart = Clock::now();
    const auto openCpuStart = cpuSeconds();
    plugin.openView (window, frame);

    Driver driver (window, runLoop);
    driver.pumpUntil ([&] { return window.pluginWindowShows(); }, "the plug-in's window never showed");
    driver.pumpUntil ([&] { return window.showsAPaint (plugin.viewSize.getWidth(), plugin.viewSize.getHeight()); },
                      "the plug-in never painted its window", std::chrono::milliseconds (5));
    std::printf ("first paint %.1f ms, cpu %.1f ms\n",
                 std::chrono::duration<double, std::milli> (Clock::now() - openStart).count(),
                 1000.0 * (cpuSeconds() - openCpuStart));
    std::fflush (stdout);

    for (int i = 2; i < argc; ++i)
    {
        const std::string step = argv[i];
        const auto colon = step.find (':');
        const auto verb = step.substr (0, colon);
        const auto arg = colon == std::string::npos ? std::string() : step.substr (colon + 1);

        const bool needsView = verb != "open" && verb != "wait-file" && verb != "wm-atoms";
        if (needsView && ! plugin.hasView())
            throw Failure (step + ": no view is open");
        if (verb == "open" && plugin.hasView())
            throw Failure ("open: the view is open already");

        if (verb == "click")
        {
            int x = 0, y = 0;
            char extra = 0;
            if (std::sscanf (arg.c_str(), "%d,%d%c", &x, &y, &extra) != 2)
                throw Failure ("click: expected X,Y, not " + arg);
            driver.click (x, y);
        }
        else if (verb == "type")
            driver.type (arg);
        else if (verb == "key")
            driver.key (arg);
        else if (verb == "wait-file")
            driver.waitForFile (arg);
        else if (verb == "play" || verb == "rest")
        {
            int seconds = -1, minutes = 1, used = 0;
            const auto whole = [&] { return used == (int) arg.size(); };
            const bool read =
                (std::sscanf (arg.c_str(), "%d%n", &seconds, &used) == 1 && whole())
                || (std::sscanf (arg.c_str(), "%d,%d%n", &seconds, &minutes, &used) == 2 && whole() && minutes > 0);
            if (! read || seconds < 0)
                throw Failure (verb + ": expected SECONDS or SECONDS,MINUTES, not " + arg);
            if (verb == "play")
                plugin.startAudio();
            driver.keepOpen (std::chrono::seconds (seconds), std::chrono::minutes (minutes));
            plugin.stopAudio();
        }
        else if (verb == "steal-focus")
        {
            int count = -1, pauseUs = -1, used = 0;
            const auto whole = [&] { return used == (int) arg.size(); };
            const bool read =
                (std::sscanf (arg.c_str(), "%d%n", &count, &used) == 1 && whole())
                || (std::sscanf (arg.c_str(), "%d,%d%n", &count, &pauseUs, &used) == 2 && whole() && pauseUs >= 0);
            if (! read || count < 0)
                throw Failure ("steal-focus: expected N or N,MICROSECONDS, not " + arg);
            driver.stealFocus (count, pauseUs);
        }
        else if (verb == "resize")
        {
            int width = 0, height = 0;
            char extra = 0;
            if (std::sscanf (arg.c_str(), "%d,%d%c", &width, &height, &extra) != 2 || width <= 0 || height <= 0)
                throw Failure ("resize: expected WIDTH,HEIGHT, not " + arg);
            plugin.resizeView (window, width, height);
            driver.pumpUntilIdle();
        }
        else if (verb == "scale")
        {
            float factor = 0;
            char extra = 0;
            if (std::sscanf (arg.c_str(), "%f%c", &factor, &extra) != 1 || ! (factor > 0))
                throw Failure ("scale: expected a factor above 0, not " + arg);
            plugin.scaleView (factor);
            driver.pumpUntilIdle();
        }
        else if (verb == "close")
        {
            plugin.closeView();
            window.destroy();
            driver.pumpUntilIdle();
        }
        else if (verb == "wm-atoms")
        {
            // On the host's connection, which stays open: the server keeps them as long.
            for (const char* name : headlessdisplay::windowManagerAtoms)
                XInternAtom (window.display, name, False);
            XSync (window.display, False);
        }
        else if (verb == "open")
        {
            plugin.openView (window, frame);
            driver.pumpUntil ([&] { return window.pluginWindowShows(); }, "the plug-in's window never showed");
            driver.pumpUntilIdle();
        }
        else
            throw Failure ("unknown step " + step);

        // A plug-in may put in a handler of its own for a while, but must leave the host's as it was.
        if (XSetErrorHandler (xerrors::endTheHost) != xerrors::endTheHost)
            throw Failure ("after " + step + " the process's X error handler is no longer the host's");

        std::printf ("done %s\n", step.c_str());
        std::fflush (stdout);
    }

    plugin.closeView();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        return run (argc, argv);
    }
    catch (const Failure& f)
    {
        std::fprintf (stderr, "brimvat-view-host: %s\n", f.what());
        return 1;
    }
}
