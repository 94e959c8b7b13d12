// What the resonator display draws, and the copy of the resonators' state it is drawn from.
// The audio thread publishes that copy once per chunk; the message thread reads it without
// tearing and without ever making the audio thread wait.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

/** The partials of the resonator in use: ratios to the root and present linear levels.
    Entries from `count` on are 0. */
struct ResonatorView
{
    bool isModal = false;     // every kind except Comb
    bool isWaveguide = false; // String and Pipe
    int count = 0;            // valid entries, at most 32
    std::array<float, 32> ratios {};
    std::array<float, 32> levels {};
};

/** The fields of the three resonator kinds that the view is computed from. */
struct ResonatorReadings
{
    std::array<float, 8> combLevels {};
    int modalSpacing = 0;
    int modalModes = 8;
    std::array<float, 32> modalLevels {}; // both banks, weighted by their output gains
    float waveguideLevel = 0.0f;          // mean of both loops
    float waveguideFreq = 220.0f;
    float waveguideSampleRate = 48000.0f;
    float waveguideLossCoef = 0.3f;
    int waveguidePipe = 0;
};

/** A value with one writer and any number of readers (a sequence lock). The writer never waits;
    a reader retries while a store is under way, so it always gets one whole stored value. Every
    word is an atomic, so no access is a data race. */
template <typename T>
class PublishedValue
{
    static_assert (std::is_trivially_copyable_v<T>, "copied word by word");

public:
    explicit PublishedValue (const T& initial = T {}) noexcept { store (initial); }

    /** One writer at a time (the audio thread, or the preparation while no audio runs). */
    void store (const T& value) noexcept
    {
        Words w {};
        std::memcpy (w.data(), &value, sizeof (T));

        const auto s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);

        for (size_t i = 0; i < numWords; ++i)
            words[i].store (w[i], std::memory_order_relaxed);

        sequence.store (s + 2, std::memory_order_release);
    }

    T load() const noexcept
    {
        Words w {};

        for (;;)
        {
            const auto before = sequence.load (std::memory_order_acquire);

            for (size_t i = 0; i < numWords; ++i)
                w[i] = words[i].load (std::memory_order_relaxed);

            std::atomic_thread_fence (std::memory_order_acquire);

            if ((before & 1u) == 0 && sequence.load (std::memory_order_relaxed) == before)
                break;
        }

        T value;
        std::memcpy (static_cast<void*> (&value), w.data(), sizeof (T));
        return value;
    }

private:
    static constexpr size_t numWords = (sizeof (T) + sizeof (std::uint32_t) - 1) / sizeof (std::uint32_t);
    using Words = std::array<std::uint32_t, numWords>;

    std::atomic<std::uint32_t> sequence { 0 };
    std::array<std::atomic<std::uint32_t>, numWords> words {};
};
