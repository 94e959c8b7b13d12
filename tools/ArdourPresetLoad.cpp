/*
 * Loads a VST3 bundle's Linux shared library, builds its component and controller with this
 * program as the host, and replays Ardour's preset-box load to see whether the plug-in asks for a
 * restart while the host's process lock is held. Module opens and enters the library. Host,
 * StateStream and ComponentHandler are host objects on load's stack: they count references but are
 * never deleted, while Owned releases what the plug-in hands out. load runs in a fixed order:
 * factory, component, controller, connection, handler, a first state sync, then the locked preset
 * load and read-back, teardown and a printed report. ProcessLock is shared by load and the
 * handler, so a restart arriving during the locked load is counted rather than serviced.
 */
#include "ArdourPresetLoad.h"

#if JUCE_LINUX
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <sys/utsname.h>

// The VST3 interfaces only, as JUCE's own hosting includes them; their identifiers are inline.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wunused-parameter", "-Wunused-variable", "-Wnon-virtual-dtor",
                                     "-Wdeprecated-declarations", "-Wextra-semi", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
using namespace Steinberg;

// Compares every byte of the fixed-size identifier array, so zero bytes inside an id do not end
// the comparison.
bool sameId (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

/** Reference counting for the host's own objects, which live on the stack of one load: the
    count is kept, as the plug-in may look at it, but nothing is deleted by it. */
#define BRIMVATTER_HOST_OBJECT_REFS                                  \
    uint32 PLUGIN_API addRef() override { return (uint32) ++refs; }  \
    uint32 PLUGIN_API release() override { return (uint32) --refs; } \
    std::atomic<int> refs { 1 };

template <typename Interface>
tresult answerFor (Interface* self, const TUID asked, const TUID own, void** obj)
{
    // Only FUnknown and the object's own interface are answered; any other id gets nullptr and
    // kNoInterface.
    if (sameId (asked, FUnknown_iid) || sameId (asked, own))
    {
        // The reference is added before handing the pointer out, so the caller's later release
        // balances it.
        self->addRef();
        *obj = self;
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

juce::String fromString128 (const Vst::String128 text)
{
    // Reads UTF-16 units up to the first zero in the 128-unit field.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

class Host final : public Vst::IHostApplication
{
public:
    explicit Host (const juce::String& n)
        : name (n)
    {
    }

    tresult PLUGIN_API getName (Vst::String128 result) override
    {
        const auto utf16 = name.toUTF16();
        int i = 0;
        // At most 127 units are copied and a zero written at i, so the 128-unit buffer always ends
        // in zero; a 200-character name keeps its first 127.
        for (; i < 127 && utf16[i] != 0; ++i)
            result[i] = (Vst::TChar) utf16[i];
        result[i] = 0;
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        // This host makes no objects for the plug-in; a request gets nullptr.
        return kNotImplemented;
    }

    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        return answerFor (this, asked, Vst::IHostApplication_iid, obj);
    }

    BRIMVATTER_HOST_OBJECT_REFS

private:
    juce::String name;
};

/** A state in memory, read and written as a stream. */
class StateStream final : public IBStream
{
public:
    // With no argument the block is empty and the component writes its state into it; with a
    // preset the bytes are copied in to be read.
    explicit StateStream (const juce::MemoryBlock& initial = {})
        : data (initial)
    {
    }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // The count is clamped to the bytes left, and a negative request reads nothing: with 10
        // bytes at position 8, asking for 5 reads 2. The end of data still returns kResultOk with
        // 0 read.
        const auto n = (int32) juce::jlimit ((int64) 0, (int64) juce::jmax (0, numBytes), size() - position);
        if (n > 0)
            std::memcpy (buffer, static_cast<const char*> (data.getData()) + position, (size_t) n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const auto n = juce::jmax (0, numBytes);
        // Writing past the end grows the block; writing inside it overwrites from the position.
        if (position + n > size())
            data.setSize ((size_t) (position + n));
        if (n > 0)
            std::memcpy (static_cast<char*> (data.getData()) + position, buffer, (size_t) n);
        position += n;
        if (numBytesWritten != nullptr)
            *numBytesWritten = n;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // kIBSeekSet counts from 0, kIBSeekCur from the position, and any other mode from the end.
        const auto base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? position : size());
        // Positions before the start or past the end are refused and leave the position as it was.
        if (base + pos < 0 || base + pos > size())
            return kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = position;
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        return answerFor (this, asked, IBStream_iid, obj);
    }

    BRIMVATTER_HOST_OBJECT_REFS

private:
    int64 size() const noexcept { return (int64) data.getSize(); }

    juce::MemoryBlock data;
    int64 position = 0;
};

/** Ardour's lock around a plug-in's processing and state, never waited for here: a host thread
    that finds it taken would wait for ever in Ardour 7.3 when the taker is itself. */
class ProcessLock
{
public:
    // exchange returns the previous value, so only the call that turns false into true succeeds; a
    // call while it is held returns false at once instead of waiting.
    bool tryLock() noexcept { return ! held.exchange (true); }
    void unlock() noexcept { held.store (false); }

private:
    std::atomic<bool> held { false };
};

class ComponentHandler final : public Vst::IComponentHandler
{
public:
    ComponentHandler (ProcessLock& l, std::function<void()> readBackValues)
        : lock (l)
        , readBack (std::move (readBackValues))
    {
    }

    // Edits are accepted and ignored; only restart requests matter to this host.
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    /** Ardour takes its process lock and reads every value back (kParamValuesChanged). */
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        // When load holds the lock, the request is only counted and its flags ORed together for
        // the report, and the plug-in is still told it succeeded.
        if (! lock.tryLock())
        {
            ++restartsUnderLock;
            flagsUnderLock |= flags;
            return kResultOk;
        }

        // Outside the lock it acts as Ardour does: takes the lock, reads values back only for
        // kParamValuesChanged, then releases.
        ++restartsOutsideLock;
        if ((flags & Vst::kParamValuesChanged) != 0)
            readBack();
        lock.unlock();
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        return answerFor (this, asked, Vst::IComponentHandler_iid, obj);
    }

    BRIMVATTER_HOST_OBJECT_REFS

    int restartsUnderLock = 0, restartsOutsideLock = 0;
    int32 flagsUnderLock = 0;

private:
    // The lock lives in load and must outlive this handler.
    ProcessLock& lock;
    std::function<void()> readBack;
};

/** Releases an interface pointer the plug-in handed out, when it goes. */
template <typename Interface>
struct Owned
{
    Interface* p = nullptr;
    Owned() = default;
    Owned (const Owned&) = delete;
    Owned& operator= (const Owned&) = delete;
    ~Owned()
    {
        if (p != nullptr)
            p->release();
    }
    Interface* operator->() const noexcept { return p; }
    // Gives queryInterface and createInstance the address of p to fill; copying is deleted so each
    // pointer is released once.
    void** out() noexcept { return reinterpret_cast<void**> (&p); }
};

/** The module's library, entered when opened and left when closed. */
class Module
{
public:
    explicit Module (const juce::File& library)
    {
        // RTLD_NOW resolves every symbol at open, so a missing one fails here rather than
        // mid-load; RTLD_LOCAL keeps the library's symbols from others.
        handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            error = "cannot open " + library.getFullPathName() + ": " + juce::String (dlerror());
            return;
        }

        using EntryFunction = bool (*) (void*);
        auto* entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
        // A missing ModuleEntry or a false answer leaves entered false, so neither ModuleExit nor
        // GetPluginFactory is ever called.
        entered = entry != nullptr && entry (handle);
        if (! entered)
            error = library.getFullPathName() + " has no ModuleEntry or refused it";
    }

    ~Module()
    {
        using ExitFunction = bool (*)();
        // ModuleExit runs only after a successful entry, and before the library is closed.
        if (entered)
            if (auto* exit = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit")))
                exit();
        if (handle != nullptr)
            dlclose (handle);
    }

    IPluginFactory* factory() const
    {
        using FactoryFunction = IPluginFactory* (*) ();
        auto* get = entered ? reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory")) : nullptr;
        return get != nullptr ? get() : nullptr;
    }

    juce::String error;

private:
    void* handle = nullptr;
    bool entered = false;
};

juce::File libraryIn (const juce::File& bundle)
{
    // The bundle layout is Contents/MACHINE-linux/NAME.so, e.g. Contents/x86_64-linux/Foo.so for
    // Foo.vst3 on x86_64; when uname fails the empty File makes dlopen fail.
    utsname machine;
    if (uname (&machine) != 0)
        return {};
    return bundle.getChildFile ("Contents")
        .getChildFile (juce::String (machine.machine) + "-linux")
        .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

juce::String load (const juce::File& bundle, const juce::MemoryBlock& componentState, const juce::String& hostName,
                   juce::OutputStream& out)
{
    // Declared first so it is destroyed last, after every interface from the library has been
    // released.
    Module module (libraryIn (bundle));
    if (module.error.isNotEmpty())
        return module.error;

    // Made before the factory, which may hold on to it until it goes.
    Host host (hostName);

    Owned<IPluginFactory> factory;
    factory.p = module.factory();
    if (factory.p == nullptr)
        return "the module gives no plug-in factory";

    {
        // IPluginFactory3 is optional; the host context is set only where the factory answers for
        // it.
        Owned<IPluginFactory3> factory3;
        if (factory->queryInterface (IPluginFactory3_iid, factory3.out()) == kResultOk && factory3.p != nullptr)
            factory3->setHostContext (&host);
    }

    TUID componentId {};
    bool found = false;
    // The first class in the audio module category is taken; the loop stops once one is found.
    for (int32 i = 0; i < factory->countClasses() && ! found; ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (componentId, info.cid, sizeof (TUID));
            found = true;
        }
    }
    if (! found)
        return "the module holds no audio module class";

    Owned<Vst::IComponent> component;
    if (factory->createInstance (componentId, Vst::IComponent_iid, component.out()) != kResultOk
        || component.p == nullptr || component->initialize (&host) != kResultOk)
        return "the plug-in's component could not be made";

    TUID controllerId {};
    Owned<Vst::IEditController> controller;
    // On any failure here the already initialised component is terminated; Owned releases whatever
    // was created.
    if (component->getControllerClassId (controllerId) != kResultOk
        || factory->createInstance (controllerId, Vst::IEditController_iid, controller.out()) != kResultOk
        || controller.p == nullptr || controller->initialize (&host) != kResultOk)
    {
        component->terminate();
        return "the plug-in's controller could not be made";
    }

    Owned<Vst::IConnectionPoint> componentPoint, controllerPoint;
    component->queryInterface (Vst::IConnectionPoint_iid, componentPoint.out());
    controller->queryInterface (Vst::IConnectionPoint_iid, controllerPoint.out());
    // Connected both ways only when both sides expose a connection point.
    if (componentPoint.p != nullptr && controllerPoint.p != nullptr)
    {
        componentPoint->connect (controllerPoint.p);
        controllerPoint->connect (componentPoint.p);
    }

    // What Ardour keeps of every parameter: the value it read last (its "shadow data").
    juce::StringArray values;
    // Captures values and controller by reference and rebuilds the list from scratch, so the last
    // call, from load or from the handler, is what is printed.
    const auto readBack = [&]
    {
        values.clear();
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) != kResultOk)
                continue;
            const auto title = fromString128 (info.title);
            // Ardour leaves out the program and JUCE's MIDI controller parameters.
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0 || title.startsWith ("MIDI CC "))
                continue;
            // Normalised values, 0..1, are printed with six decimals.
            values.add (title + " = " + juce::String (controller->getParamNormalized (info.id), 6));
        }
    };

    ProcessLock processLock;
    ComponentHandler handler (processLock, readBack);
    // Set before the first sync, so a restart asked for there is serviced and counted as outside
    // the lock.
    controller->setComponentHandler (&handler);

    // Ardour's plug-in set-up ends by handing the component's state to the controller.
    {
        // The component's current state is written into an empty stream, rewound and handed to the
        // controller.
        StateStream current;
        if (component->getState (&current) == kResultOk)
        {
            current.seek (0, IBStream::kIBSeekSet, nullptr);
            controller->setComponentState (&current);
        }
    }

    // Its preset box: both states set under the process lock, then every value read back.
    processLock.tryLock();
    StateStream preset (componentState);
    const auto set = component->setState (&preset);
    // Rewound so the controller reads the same preset bytes the component just read.
    preset.seek (0, IBStream::kIBSeekSet, nullptr);
    const auto synced = controller->setComponentState (&preset);
    // Read back while still holding the lock, before releasing it.
    readBack();
    processLock.unlock();

    // The handler lives on this stack frame, so it is detached before teardown.
    controller->setComponentHandler (nullptr);
    if (componentPoint.p != nullptr && controllerPoint.p != nullptr)
    {
        componentPoint->disconnect (controllerPoint.p);
        controllerPoint->disconnect (componentPoint.p);
    }
    // Controller before component; the Owned pointers then release in reverse order of
    // declaration, before host and module go.
    controller->terminate();
    component->terminate();

    // The report is printed before any verdict, so it appears on failure too.
    out << "host name: " << hostName << "\n";
    for (const auto& line : values)
        out << "read back: " << line << "\n";
    out << "restart requests: " << juce::String (handler.restartsOutsideLock) << " outside the process lock, "
        << juce::String (handler.restartsUnderLock) << " under it\n";

    // A refused state is reported before a restart under the lock.
    if (set != kResultOk)
        return "the component refused the state";
    if (synced != kResultOk)
        return "the controller refused the component's state";
    if (handler.restartsUnderLock > 0)
        return "the plug-in asked for a restart (restartComponent 0x"
               + juce::String::toHexString (handler.flagsUnderLock)
               + ") from setComponentState while the host held its process lock: Ardour 7.3 waits there for ever";
    return {};
}
} // namespace

juce::String ArdourPresetLoad::run (const juce::File& bundle, const juce::MemoryBlock& componentState,
                                    const juce::String& hostName, juce::OutputStream& out)
{
    // The Linux build runs the whole load through the helper above.
    return load (bundle, componentState, hostName, out);
}

#else

juce::String ArdourPresetLoad::run (const juce::File&, const juce::MemoryBlock&, const juce::String&,
                                    juce::OutputStream&)
{
    // Elsewhere nothing is loaded; the message is the failure reason.
    return "a preset load as Ardour does it is built on Linux only";
}

#endif
