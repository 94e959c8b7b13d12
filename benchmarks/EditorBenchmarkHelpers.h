#pragma once

// What the editor's benchmarks share: the CPU time of the thread that paints, and the message
// thread's load while the editor is left to its timers.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <time.h>

namespace editorbench
{
/** CPU time of the calling thread in seconds: a paint's own cost, whatever else the machine
    runs meanwhile (the figures are per core). */
inline double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** Runs the message loop for three seconds per iteration, waiting for messages as a host's loop
    does (runDispatchLoopUntil would look for them every millisecond, a cost of its own that no
    host has), and reports the thread's CPU as the iteration's time and its share of one core as
    the counter load_pct. The loop cannot run again after its stop: call this last. */
inline void measureMessageThreadLoad (benchmark::State& state)
{
    auto* mm = juce::MessageManager::getInstance();
    double load = 0.0;

    for (auto _ : state)
    {
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = threadSeconds();
        juce::Timer::callAfterDelay (3000, [mm] { mm->stopDispatchLoop(); });
        mm->runDispatchLoop();
        const auto cpu = threadSeconds() - cpuStart;
        state.SetIterationTime (cpu);
        load = 100.0 * cpu / (0.001 * (juce::Time::getMillisecondCounterHiRes() - wallStart));
    }

    state.counters["load_pct"] = load;
}
} // namespace editorbench
