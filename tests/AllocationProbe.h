#pragma once

// The allocation probe: tests/AllocationProbe.cpp replaces the global operator new/delete (and,
// on glibc without a sanitizer, malloc and friends, which JUCE's HeapBlock and MidiBuffer use)
// with versions that count here. On glibc without a sanitizer it also stands in for the
// blocking lock functions (pthread_mutex_lock and the rest that wait for a lock; JUCE's
// CriticalSection and std::mutex end there) and counts those calls apart; try-locks are not
// counted, they never wait. It counts only while the calling thread is armed, and callers arm it
// only around the code that must not allocate or wait (processBlock), so the rest of the
// program pays one thread-local test per call. A program that links tests/AllocationProbe.cpp
// counts; without it the counts stay zero.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#if defined(__GLIBC__) || defined(__APPLE__)
#include <dlfcn.h>
#include <execinfo.h>
#define BRIMVATTER_PROBE_HAS_BACKTRACE 1
#else
#define BRIMVATTER_PROBE_HAS_BACKTRACE 0
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define BRIMVATTER_PROBE_SANITIZER_RUNTIME 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRIMVATTER_PROBE_SANITIZER_RUNTIME 1
#endif
#ifndef BRIMVATTER_PROBE_SANITIZER_RUNTIME
#define BRIMVATTER_PROBE_SANITIZER_RUNTIME 0
#endif

// A sanitizer runtime owns malloc and the lock functions itself; then only operator new/delete
// are probed.
#if defined(__GLIBC__) && ! BRIMVATTER_PROBE_SANITIZER_RUNTIME
#define BRIMVATTER_PROBE_MALLOC 1
#define BRIMVATTER_PROBE_LOCKS 1
extern "C" void* __libc_malloc (size_t) noexcept;
extern "C" void* __libc_calloc (size_t, size_t) noexcept;
extern "C" void* __libc_realloc (void*, size_t) noexcept;
extern "C" void* __libc_memalign (size_t, size_t) noexcept;
extern "C" void __libc_free (void*) noexcept;
#else
#define BRIMVATTER_PROBE_MALLOC 0
#define BRIMVATTER_PROBE_LOCKS 0
#endif

namespace AllocationProbe
{
// Plain thread-locals with constant initialisers: reading them never allocates.
inline thread_local int armed = 0;
inline thread_local bool recording = false;

/** The first event of one kind an armed thread met: what it was and where it came from. */
struct FirstEvent
{
    std::atomic<bool> taken { false };
    void* stack[64] {};
    int depth = 0;
    const char* kind = "";
    size_t size = 0;
};

inline std::atomic<int> events { 0 };     // allocations and releases
inline std::atomic<int> lockEvents { 0 }; // calls that may wait for a lock
inline FirstEvent firstAllocation, firstLock;

inline void record (FirstEvent& first, const char* kind, size_t size) noexcept
{
    if (first.taken.exchange (true))
        return;

    recording = true;
    first.kind = kind;
    first.size = size;
#if BRIMVATTER_PROBE_HAS_BACKTRACE
    first.depth = backtrace (first.stack, 64);
#endif
    recording = false;
}

inline void note (const char* kind, size_t size) noexcept
{
    if (armed == 0 || recording)
        return;

    events.fetch_add (1, std::memory_order_relaxed);
    record (firstAllocation, kind, size);
}

inline void noteLock (const char* kind) noexcept
{
    if (armed == 0 || recording)
        return;

    lockEvents.fetch_add (1, std::memory_order_relaxed);
    record (firstLock, kind, 0);
}

inline void* rawAlloc (size_t size) noexcept
{
#if BRIMVATTER_PROBE_MALLOC
    return __libc_malloc (size);
#else
    return std::malloc (size);
#endif
}

inline void* rawAlignedAlloc (size_t size, size_t alignment) noexcept
{
    alignment = std::max (alignment, sizeof (void*));
#if BRIMVATTER_PROBE_MALLOC
    return __libc_memalign (alignment, size);
#else
    void* p = nullptr;
    return posix_memalign (&p, alignment, size) == 0 ? p : nullptr;
#endif
}

inline void rawFree (void* p) noexcept
{
#if BRIMVATTER_PROBE_MALLOC
    __libc_free (p);
#else
    std::free (p);
#endif
}

inline void* newOrThrow (size_t size, size_t alignment)
{
    note ("operator new", size);
    size = std::max (size, size_t (1));

    for (;;)
    {
        if (void* p = alignment == 0 ? rawAlloc (size) : rawAlignedAlloc (size, alignment))
            return p;

        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

inline void* newOrNull (size_t size, size_t alignment) noexcept
{
    try
    {
        return newOrThrow (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

inline void release (void* p) noexcept
{
    if (p == nullptr)
        return;

    note ("operator delete", 0);
    rawFree (p);
}

inline void reset() noexcept
{
    events.store (0);
    lockEvents.store (0);

    for (auto* first : { &firstAllocation, &firstLock })
    {
        first->depth = 0;
        first->taken.store (false);
    }
}

/** A recorded call chain, one frame a line, resolved by addr2line where it can. */
inline std::string describe (const FirstEvent& first, const std::string& heading)
{
    std::string text = heading + ", first from:\n";

#if BRIMVATTER_PROBE_HAS_BACKTRACE
    char** symbols = backtrace_symbols (first.stack, first.depth);
    juce::StringArray lines;

    for (int i = 0; i < first.depth; ++i)
        lines.add (symbols != nullptr ? symbols[i] : "?");

    std::free (symbols);

    // Frames of the program itself have no exported names: addr2line names them, one call per
    // file for all its frames (a call per frame takes seconds on a large instrumented program).
    struct Unnamed
    {
        int frame;
        juce::String file, offset;
    };

    std::vector<Unnamed> unnamed;
    juce::StringArray files;

    for (int i = 0; i < first.depth; ++i)
    {
        Dl_info info {};
        if (dladdr (first.stack[i], &info) != 0 && info.dli_fname != nullptr && info.dli_sname == nullptr)
        {
            const auto offset =
                (juce::pointer_sized_uint) first.stack[i] - (juce::pointer_sized_uint) info.dli_fbase - 1;
            unnamed.push_back ({ i, info.dli_fname, "0x" + juce::String::toHexString ((juce::int64) offset) });
            files.addIfNotAlreadyThere (info.dli_fname);
        }
    }

    for (const auto& file : files)
    {
        juce::StringArray command { "addr2line", "-f", "-C", "-e", file };
        std::vector<int> asked;

        for (const auto& u : unnamed)
            if (u.file == file)
            {
                command.add (u.offset);
                asked.push_back (u.frame);
            }

        juce::ChildProcess addr2line;
        if (! addr2line.start (command))
            continue;

        // Two lines per address: the function, then its file and line.
        const auto answer = juce::StringArray::fromLines (addr2line.readAllProcessOutput().trim());

        for (size_t k = 0; k < asked.size() && (int) (2 * k + 1) < answer.size(); ++k)
            lines.getReference (asked[k]) << "  ->  " << answer[(int) (2 * k)] << "  at " << answer[(int) (2 * k + 1)];
    }

    for (const auto& line : lines)
        text += "  " + line.toStdString() + "\n";
#else
    text += "  (no backtrace on this platform)\n";
#endif

    return text;
}

inline std::string describeFirstEvent()
{
    return describe (firstAllocation,
                     std::string (firstAllocation.kind) + " of " + std::to_string (firstAllocation.size) + " bytes");
}

inline std::string describeFirstLock() { return describe (firstLock, firstLock.kind); }

/** Counts what the current thread allocates, frees or waits for while in scope. */
struct Armed
{
    Armed() noexcept { ++armed; }
    ~Armed() { --armed; }
    JUCE_DECLARE_NON_COPYABLE (Armed)
};

#if BRIMVATTER_PROBE_HAS_BACKTRACE
// The first backtrace() loads the unwinder, which allocates: do that once, up front.
inline const bool unwinderLoaded = []
{
    void* frames[4];
    return backtrace (frames, 4) >= 0;
}();
#endif
} // namespace AllocationProbe
