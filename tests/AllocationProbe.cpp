// The global allocation functions of a program that uses the allocation probe: each forwards
// to the allocator and counts the call on an armed thread (tests/AllocationProbe.h). Linked
// into exactly one place per program.
#include "tests/AllocationProbe.h"

#include <cerrno>

void* operator new (size_t size) { return AllocationProbe::newOrThrow (size, 0); }
void* operator new[] (size_t size) { return AllocationProbe::newOrThrow (size, 0); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { return AllocationProbe::newOrNull (size, 0); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return AllocationProbe::newOrNull (size, 0); }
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
    void* malloc (size_t size) noexcept
    {
        AllocationProbe::note ("malloc", size);
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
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
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        AllocationProbe::note ("posix_memalign", size);
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }
}
#endif
