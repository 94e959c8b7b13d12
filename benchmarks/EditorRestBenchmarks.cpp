// What an open editor costs while nothing it shows changes: the processor was played (a factory
// program and a chord) and then stopped, so the capture buffer, the held notes and every
// parameter stand still. Per page (main view, SIMPLE, ARP, each help page) with motion on and off:
//   Editor/RestRepaints  one 33 ms step of every running timer of the editor and its views, run
//                        by hand on a clock of their own (tests/editor/support/EditorTimers.h),
//                        after 200 steps to let fades and falling levels end, then the region they
//                        invalidated painted into an image of the window's size, as the window
//                        would. repaints_per_tick counts the repaint calls that reached the window,
//                        pixels_per_tick the area they cover. Without a window or a wall clock it
//                        does the same work on every run: under callgrind the instructions of
//                        measuredRestStep are the editor's cost per tick at rest.
//   Editor/RestLoad      the editor in a window on the (virtual) desktop for 3 s with the message
//                        loop running as in a host: the message thread's CPU time per second of
//                        wall time (load_pct, percent of one core).
//   xvfb-run -a build/benchmarks/BrimvatterBenchmarks --benchmark_filter='Editor/Rest'
// The user settings are kept in a scratch folder for the run.
#include <benchmark/benchmark.h>

#include "editor/BrimvatAudioProcessorEditor.h"
#include "tests/editor/support/EditorTimers.h"
#include "tests/editor/support/RepaintRecorder.h"
#include "tools/EditorScene.h"
#include "tools/HeadlessDisplay.h"
#include "ui/look/BrimColours.h"
#include "ui/look/LedText.h"

#include <memory>
#include <vector>

#include <time.h>

namespace
{
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** The pages of the benchmark's first argument: the main view, SIMPLE, ARP, then the help
    overlay's pages. */
constexpr int mainPage = 0, simplePage = 1, arpPage = 2, firstHelpPage = 3;
constexpr int numPages = firstHelpPage + InfoOverlay::numPages;

/** A processor that played program 12 with a chord and then stopped; an editor on it at
    1200 × 800 in the constructivist theme, showing page, with the given motion setting. */
struct RestingEditor
{
    RestingEditor (int page, bool motion)
    {
        editorscene::useHomeFolder (home.getFile());
        editorscene::storeTheme (Theme::constructivist);
        editorscene::play (processor, 12, 2.0);
        editor = std::make_unique<BrimvatAudioProcessorEditor> (processor);
        editor->setSize (1200, 800);
        BrimColours::motion = motion;

        if (page == simplePage)
            editor->getSimpleToggle().triggerClick();
        else if (page == arpPage)
            editor->getArpOverlay().open();
        else if (page >= firstHelpPage)
        {
            editor->getInfoOverlay().open();
            editor->getInfoOverlay().showPage (page - firstHelpPage);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1); // the clicks' messages
    }

    ~RestingEditor()
    {
        editor.reset();
        BrimColours::motion = true;
        home.getFile().deleteRecursively();
    }

    juce::TemporaryFile home;
    BrimvatAudioProcessor processor;
    std::unique_ptr<BrimvatAudioProcessorEditor> editor;
};

/** One step of the timers and the window's paint of what they invalidated. */
void restStep (editortest::TimerSteps& timers, editortest::RepaintRecorder& recorder, juce::Component& editor,
               juce::Image& image)
{
    timers.step();
    if (recorder.regions().isEmpty())
        return;
    juce::Graphics g (image);
    g.reduceClipRegion (recorder.regions());
    editor.paintEntireComponent (g, true);
}

/** A measured step (a function of its own, so that an instruction count can be limited to it:
    callgrind --toggle-collect='*measuredRestStep*'). */
[[gnu::noinline]] void measuredRestStep (editortest::TimerSteps& timers, editortest::RepaintRecorder& recorder,
                                         juce::Component& editor, juce::Image& image)
{
    restStep (timers, recorder, editor, image);
}

void RestRepaints (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    {
        RestingEditor rig ((int) state.range (0), state.range (1) != 0);
        auto& editor = *rig.editor;
        editortest::RepaintRecorder recorder (editor);
        editortest::TimerSteps timers (editor);
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        {
            juce::Graphics g (image); // the window's first paint, of everything
            editor.paintEntireComponent (g, true);
        }

        for (int step = 0; step < 200; ++step) // fades, glows and falling levels come to rest
        {
            recorder.clear();
            restStep (timers, recorder, editor, image);
        }

        double calls = 0.0, pixels = 0.0;
        int ticks = 0;
        for (auto _ : state)
        {
            recorder.clear();
            const auto start = threadSeconds();
            measuredRestStep (timers, recorder, editor, image);
            state.SetIterationTime (threadSeconds() - start);
            calls += recorder.calls();
            for (const auto& r : recorder.regions())
                pixels += (double) r.getWidth() * r.getHeight();
            ++ticks;
        }
        state.counters["repaints_per_tick"] = calls / juce::jmax (1, ticks);
        state.counters["pixels_per_tick"] = pixels / juce::jmax (1, ticks);
    }
    ledTextCache().clear();
}

void RestLoad (benchmark::State& state)
{
    headlessdisplay::makeWindowStateAtoms();
    const juce::ScopedJuceInitialiser_GUI gui;
    {
        RestingEditor rig ((int) state.range (0), state.range (1) != 0);
        rig.editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        rig.editor->setVisible (true);
        auto* mm = juce::MessageManager::getInstance();
        mm->runDispatchLoopUntil (7000); // first paints; fades, glows and falling levels come to rest

        double load = 0.0;
        for (auto _ : state)
        {
            const auto wallStart = juce::Time::getMillisecondCounterHiRes();
            const auto cpuStart = threadSeconds();
            // Waits for messages as a host's loop does (see Editor/SteadyLoad); the loop cannot
            // run again after this stop, so the measurement is the last thing it runs.
            juce::Timer::callAfterDelay (3000, [mm] { mm->stopDispatchLoop(); });
            mm->runDispatchLoop();
            const auto cpu = threadSeconds() - cpuStart;
            state.SetIterationTime (cpu);
            load = 100.0 * cpu / (0.001 * (juce::Time::getMillisecondCounterHiRes() - wallStart));
        }
        state.counters["load_pct"] = load;
        rig.editor->removeFromDesktop();
    }
    ledTextCache().clear();
}

void pageArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "page", "motion" });
    for (int page = 0; page < numPages; ++page)
        for (int motion : { 0, 1 })
            b->Args ({ page, motion });
}
} // namespace

BENCHMARK (RestRepaints)
    ->Name ("Editor/RestRepaints")
    ->Apply (pageArgs)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Iterations (60);

BENCHMARK (RestLoad)
    ->Name ("Editor/RestLoad")
    ->ArgNames ({ "page", "motion" })
    ->ArgsProduct ({ { mainPage, simplePage, arpPage, firstHelpPage }, { 0, 1 } })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
