// A value one thread writes while others read it without a lock.
#pragma once

#include <atomic>

/** A value that the displays read while the audio thread writes it. Loads and stores are
    relaxed atomics (plain moves on the targets we build for), so the read is free of data
    races without any lock; a display may see neighbouring values mixed, which it tolerates.
    Copyable, so a whole record or ring can still be reset by assignment. */
template <typename T>
class RelaxedAtomic
{
public:
    constexpr RelaxedAtomic (T initial = T()) noexcept
        : value (initial)
    {
    }
    RelaxedAtomic (const RelaxedAtomic& other) noexcept
        : value (other.get())
    {
    }

    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept
    {
        set (other.get());
        return *this;
    }
    RelaxedAtomic& operator= (T newValue) noexcept
    {
        set (newValue);
        return *this;
    }

    operator T() const noexcept { return get(); }
    T get() const noexcept { return value.load (std::memory_order_relaxed); }
    void set (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    static_assert (std::atomic<T>::is_always_lock_free, "the audio thread must never wait on a shared value");
    std::atomic<T> value;
};
