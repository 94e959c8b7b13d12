#pragma once

// The allocation probe: tests/AllocationProbe.cpp replaces the global operator new/delete (and,
// on glibc without a sanitizer, malloc and friends, which JUCE's HeapBlock and MidiBuffer use)
// with versions that count here. It counts only while the calling thread is armed, and callers
// arm it only around the code that must not allocate (processBlock), so the rest of the
// program pays one thread-local test per allocation. A program that links
// tests/AllocationProbe.cpp counts; without it the count stays zero.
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

// A sanitizer runtime owns malloc itself; then only operator new/delete are probed.
#if defined(__GLIBC__) && ! BRIMVATTER_PROBE_SANITIZER_RUNTIME
#define BRIMVATTER_PROBE_MALLOC 1
extern "C" void* __libc_malloc (size_t) noexcept;
extern "C" void* __libc_calloc (size_t, size_t) noexcept;
extern "C" void* __libc_realloc (void*, size_t) noexcept;
extern "C" void* __libc_memalign (size_t, size_t) noexcept;
extern "C" void __libc_free (void*) noexcept;
#else
#define BRIMVATTER_PROBE_MALLOC 0
#endif

namespace AllocationProbe
{
// Plain thread-locals with constant initialisers: reading them never allocates.
inline thread_local int armed = 0;
inline thread_local bool recording = false;

inline std::atomic<int> events { 0 };
inline std::atomic<bool> stackTaken { false };
inline void* firstStack[64];
inline int firstStackDepth = 0;
inline const char* firstKind = "";
inline size_t firstSize = 0;

inline void note (const char* kind, size_t size) noexcept
{
    if (armed == 0 || recording)
        return;

    events.fetch_add (1, std::memory_order_relaxed);

    if (stackTaken.exchange (true))
        return;

    recording = true;
    firstKind = kind;
    firstSize = size;
#if BRIMVATTER_PROBE_HAS_BACKTRACE
    firstStackDepth = backtrace (firstStack, 64);
#endif
    recording = false;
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
    firstStackDepth = 0;
    stackTaken.store (false);
}

/** The first recorded call chain, one frame a line, resolved by addr2line where it can. */
inline std::string describeFirstEvent()
{
    std::string text = std::string (firstKind) + " of " + std::to_string (firstSize) + " bytes, first from:\n";

#if BRIMVATTER_PROBE_HAS_BACKTRACE
    char** symbols = backtrace_symbols (firstStack, firstStackDepth);
    juce::StringArray lines;

    for (int i = 0; i < firstStackDepth; ++i)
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

    for (int i = 0; i < firstStackDepth; ++i)
    {
        Dl_info info {};
        if (dladdr (firstStack[i], &info) != 0 && info.dli_fname != nullptr && info.dli_sname == nullptr)
        {
            const auto offset =
                (juce::pointer_sized_uint) firstStack[i] - (juce::pointer_sized_uint) info.dli_fbase - 1;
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

/** Counts what the current thread allocates or frees while in scope. */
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
