// The global allocation functions of a program that uses the allocation probe: each forwards
// to the allocator and counts the call on an armed thread (tests/AllocationProbe.h); the
// blocking lock functions further down do the same. Linked into exactly one place per program.
#include "tests/AllocationProbe.h"

#include <cerrno>

// Plain forms pass alignment 0 and the aligned forms pass the one requested; the throwing forms go
// to newOrThrow and the nothrow ones to newOrNull, matching how the standard has each form report
// failure.
void* operator new (size_t size) { return AllocationProbe::newOrThrow (size, 0); }
void* operator new[] (size_t size) { return AllocationProbe::newOrThrow (size, 0); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { return AllocationProbe::newOrNull (size, 0); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return AllocationProbe::newOrNull (size, 0); }
// The cast turns the std::align_val_t enum into its byte alignment, for example 64 for a type
// declared alignas(64).
void* operator new (size_t size, std::align_val_t a) { return AllocationProbe::newOrThrow (size, (size_t) a); }
void* operator new[] (size_t size, std::align_val_t a) { return AllocationProbe::newOrThrow (size, (size_t) a); }
void* operator new (size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return AllocationProbe::newOrNull (size, (size_t) a);
}
void* operator new[] (size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return AllocationProbe::newOrNull (size, (size_t) a);
}

// Every delete form, sized, aligned or nothrow, goes to the one release, so the size and alignment
// arguments are dropped and memory from any new form above is freed the same way whichever delete
// the compiler picks.
void operator delete (void* p) noexcept { AllocationProbe::release (p); }
void operator delete[] (void* p) noexcept { AllocationProbe::release (p); }
void operator delete (void* p, size_t) noexcept { AllocationProbe::release (p); }
void operator delete[] (void* p, size_t) noexcept { AllocationProbe::release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { AllocationProbe::release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { AllocationProbe::release (p); }
void operator delete (void* p, std::align_val_t) noexcept { AllocationProbe::release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { AllocationProbe::release (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { AllocationProbe::release (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { AllocationProbe::release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { AllocationProbe::release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { AllocationProbe::release (p); }

#if BRIMVATTER_PROBE_MALLOC
// glibc lets a program replace its allocator; these forward to it and only count.
extern "C"
{
    // Each counts the call under its own name with the bytes asked for, then hands it to glibc's
    // internal entry point rather than to malloc, which here is this very function and would
    // recurse.
    void* malloc (size_t size) noexcept
    {
        AllocationProbe::note ("malloc", size);
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        // The count noted is the product of count and size, the total bytes the caller asked for.
        AllocationProbe::note ("calloc", count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size) noexcept
    {
        AllocationProbe::note ("realloc", size);
        return __libc_realloc (p, size);
    }

    void free (void* p) noexcept
    {
        // Freeing null does nothing in the C library, so it is not counted as a call.
        if (p != nullptr)
            AllocationProbe::note ("free", 0);
        __libc_free (p);
    }

    void* memalign (size_t alignment, size_t size) noexcept
    {
        AllocationProbe::note ("memalign", size);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        AllocationProbe::note ("aligned_alloc", size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, size_t alignment, size_t size) noexcept
    {
        // An alignment below the size of a pointer or not a power of two is refused before
        // anything is counted, as posix_memalign defines: on a 64-bit system both 4 and 24 give
        // EINVAL.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        AllocationProbe::note ("posix_memalign", size);
        void* p = __libc_memalign (alignment, size);
        // On failure out is left untouched and ENOMEM returned, since posix_memalign reports
        // errors through its return value rather than errno.
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }
}
#endif

#if BRIMVATTER_PROBE_LOCKS
#include <pthread.h>

// The lock functions every blocking lock of the program ends in (JUCE's CriticalSection,
// std::mutex, std::shared_mutex): each counts the call on an armed thread and forwards to the
// C library's own, found once. Try-locks stay the library's: they never wait.
namespace
{
// Holds one C library function by name and finds it with dlsym and RTLD_NEXT, the next definition
// after this program's own, so the replacements below reach the library's function of the same
// name.
template <typename Function>
struct NextDefinition
{
    const char* name;
    // Null until the first look-up; kept as void* because dlsym returns one.
    std::atomic<void*> address { nullptr };

    Function* get() noexcept
    {
        // Acquire pairs with the release store below, so a thread that sees the address sees it
        // whole; two threads racing here both look it up and store the same address.
        auto* found = address.load (std::memory_order_acquire);

        if (found == nullptr)
        {
            found = dlsym (RTLD_NEXT, name);
            address.store (found, std::memory_order_release);
        }

        return reinterpret_cast<Function*> (found);
    }
};

// One holder per replaced function, each typed with the signature of the function it forwards to.
NextDefinition<int (pthread_mutex_t*)> mutexLock { "pthread_mutex_lock" };
NextDefinition<int (pthread_mutex_t*, const timespec*)> mutexTimedLock { "pthread_mutex_timedlock" };
NextDefinition<int (pthread_mutex_t*, clockid_t, const timespec*)> mutexClockLock { "pthread_mutex_clocklock" };
NextDefinition<int (pthread_rwlock_t*)> readLock { "pthread_rwlock_rdlock" };
NextDefinition<int (pthread_rwlock_t*)> writeLock { "pthread_rwlock_wrlock" };
NextDefinition<int (pthread_rwlock_t*, const timespec*)> timedReadLock { "pthread_rwlock_timedrdlock" };
NextDefinition<int (pthread_rwlock_t*, const timespec*)> timedWriteLock { "pthread_rwlock_timedwrlock" };
NextDefinition<int (pthread_rwlock_t*, clockid_t, const timespec*)> clockReadLock { "pthread_rwlock_clockrdlock" };
NextDefinition<int (pthread_rwlock_t*, clockid_t, const timespec*)> clockWriteLock { "pthread_rwlock_clockwrlock" };
NextDefinition<int (pthread_spinlock_t*)> spinLock { "pthread_spin_lock" };

// Looked up before main, so that no armed thread pays the look-up (which may allocate).
[[maybe_unused]] const bool definitionsFound = mutexLock.get() != nullptr && mutexTimedLock.get() != nullptr
                                               && mutexClockLock.get() != nullptr && readLock.get() != nullptr
                                               && writeLock.get() != nullptr && timedReadLock.get() != nullptr
                                               && timedWriteLock.get() != nullptr && clockReadLock.get() != nullptr
                                               && clockWriteLock.get() != nullptr && spinLock.get() != nullptr;
} // namespace

extern "C"
{
    // Noted before forwarding, so the call is counted even when the lock then blocks.
    int pthread_mutex_lock (pthread_mutex_t* m) noexcept
    {
        AllocationProbe::noteLock ("pthread_mutex_lock");
        // Once the look-up before main has run, get only loads the atomic and never calls dlsym
        // here.
        return mutexLock.get() (m);
    }

    int pthread_mutex_timedlock (pthread_mutex_t* m, const timespec* until) noexcept
    {
        AllocationProbe::noteLock ("pthread_mutex_timedlock");
        return mutexTimedLock.get() (m, until);
    }

    // The clock variants pass the clock id and the deadline through unchanged.
    int pthread_mutex_clocklock (pthread_mutex_t* m, clockid_t clock, const timespec* until) noexcept
    {
        AllocationProbe::noteLock ("pthread_mutex_clocklock");
        return mutexClockLock.get() (m, clock, until);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept
    {
        AllocationProbe::noteLock ("pthread_rwlock_rdlock");
        return readLock.get() (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept
    {
        AllocationProbe::noteLock ("pthread_rwlock_wrlock");
        return writeLock.get() (l);
    }

    int pthread_rwlock_timedrdlock (pthread_rwlock_t* l, const timespec* until) noexcept
    {
        AllocationProbe::noteLock ("pthread_rwlock_timedrdlock");
        return timedReadLock.get() (l, until);
    }

    int pthread_rwlock_timedwrlock (pthread_rwlock_t* l, const timespec* until) noexcept
    {
        AllocationProbe::noteLock ("pthread_rwlock_timedwrlock");
        return timedWriteLock.get() (l, until);
    }

    int pthread_rwlock_clockrdlock (pthread_rwlock_t* l, clockid_t clock, const timespec* until) noexcept
    {
        AllocationProbe::noteLock ("pthread_rwlock_clockrdlock");
        return clockReadLock.get() (l, clock, until);
    }

    int pthread_rwlock_clockwrlock (pthread_rwlock_t* l, clockid_t clock, const timespec* until) noexcept
    {
        AllocationProbe::noteLock ("pthread_rwlock_clockwrlock");
        return clockWriteLock.get() (l, clock, until);
    }

    // Spin locks are counted as well, though they wait by spinning rather than by sleeping.
    int pthread_spin_lock (pthread_spinlock_t* l) noexcept
    {
        AllocationProbe::noteLock ("pthread_spin_lock");
        return spinLock.get() (l);
    }
}
#endif
