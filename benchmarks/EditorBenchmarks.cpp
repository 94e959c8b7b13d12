// Message-thread cost of the whole editor on a processor playing a factory program:
//   Editor/FullPaint  one paint of the entire window (every child) into an image, per theme, at
//                     1200 × 800 and 1920 × 1280 (design scaled by 1.6); the budget is a frame,
//                     16 ms, on one core.
//   Editor/DisplayRepaint  what the window paints when the displays that lie on panels (the XY
//                     scope, the resonator display) repaint after a tick: the editor painted
//                     once per display, clipped to the display's pixels, with the panels' kept
//                     images (kept:1) or with the panels drawn directly (kept:0), per theme at
//                     1920 × 1280. Everything beneath a display that is not opaque is painted.
//   Editor/PollTick   one tick of the 66 ms poll: "steady" with nothing new since the last tick
//                     (it must repaint nothing), "live" with 66 ms of audio rendered in between
//                     (untimed), as in use; repaints_per_tick counts the areas a tick marks for
//                     repainting (the target for steady: 0).
//   xvfb-run -a build/benchmarks/BrimvatterBenchmarks --benchmark_filter=Editor
// Times are the painting thread's CPU time (manual time), so other work on a shared machine
// does not count. The user settings are kept in a scratch folder for the run.
#include <benchmark/benchmark.h>

#include "EditorBenchmarkHelpers.h"

#include "editor/BrimvatAudioProcessorEditor.h"
#include "tests/editor/support/RepaintRecorder.h"
#include "tools/EditorScene.h"
#include "ui/displays/ModalResonatorDisplay.h"
#include "ui/displays/XYScopeComponent.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <time.h>

namespace
{
using editorbench::threadSeconds;

/** A processor playing program 12 with notes, an editor on it in theme `theme` at `width`. */
struct EditorRig
{
    EditorRig (int theme, int width)
    {
        editorscene::useHomeFolder (home.getFile());
        editorscene::storeTheme (theme);
        editorscene::play (processor, 12, 3.0);
        editor = std::make_unique<BrimvatAudioProcessorEditor> (processor);
        editor->setSize (width, juce::roundToInt (width / 1.5));
        for (int i = 0; i < 10; ++i) // the displays and the poll catch up, caches fill
            tickEverything();
    }

    ~EditorRig()
    {
        editor.reset();
        home.getFile().deleteRecursively();
    }

    /** 66 ms of audio with a note now and then, then one tick of the poll and of each display. */
    void tickEverything()
    {
        renderBetweenTicks();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        poll();
    }

    void renderBetweenTicks()
    {
        if (tick++ % 4 == 0)
            editorscene::strike (processor, 48 + tick % 24, 90);
        editorscene::renderFor (processor, 0.066);
    }

    void poll() { ((juce::Timer&) *editor).timerCallback(); }

    juce::TemporaryFile home;
    BrimvatAudioProcessor processor;
    std::unique_ptr<BrimvatAudioProcessorEditor> editor;
    int tick = 0;
};

void FullPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto theme = (int) state.range (0);
    const auto width = (int) state.range (1);
    {
        EditorRig rig (theme, width);
        juce::Image image (juce::Image::RGB, rig.editor->getWidth(), rig.editor->getHeight(), true);

        double best = 1.0e9;
        for (auto _ : state)
        {
            rig.tickEverything();
            const auto start = threadSeconds();
            {
                juce::Graphics g (image);
                rig.editor->paintEntireComponent (g, true);
            }
            const auto seconds = threadSeconds() - start;
            best = std::min (best, seconds);
            state.SetIterationTime (seconds);
        }
        // On a busy machine the fastest paint is the best estimate of the cost on a free core.
        state.counters["best_ms"] = 1000.0 * best;
    }
}

/** The window's paints after the displays in regions asked to repaint, one paint per region
    (a function of its own, so that an instruction count can be limited to it). */
[[gnu::noinline]] void paintDisplayRegions (juce::Component& editor, juce::Image& image,
                                            const std::vector<juce::Rectangle<int>>& regions)
{
    for (const auto& region : regions)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (region);
        editor.paintEntireComponent (g, true);
    }
}

void DisplayRepaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto theme = (int) state.range (0);
    const bool kept = state.range (1) != 0;
    {
        EditorRig rig (theme, 1920);
        auto& editor = *rig.editor;
        std::vector<juce::Rectangle<int>> regions;
        for (auto* child : editor.getContent().getChildren())
        {
            if (auto* panel = dynamic_cast<SectionPanel*> (child))
                panel->setDrawnOnBackground (kept);
            if (dynamic_cast<XYScopeComponent*> (child) != nullptr
                || dynamic_cast<ModalResonatorDisplay*> (child) != nullptr)
                regions.push_back (
                    editor.getLocalArea (child, child->getLocalBounds().toFloat()).getSmallestIntegerContainer());
        }
        juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true); // the kept images are drawn
        }

        for (auto _ : state)
        {
            rig.tickEverything();
            const auto start = threadSeconds();
            paintDisplayRegions (editor, image, regions);
            state.SetIterationTime (threadSeconds() - start);
        }
        state.counters["regions"] = (double) regions.size();
    }
}

void PollTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const bool live = state.range (0) != 0;
    {
        EditorRig rig (2, 1200);
        rig.poll();
        // The editor shown inside a parent that records what it invalidates, as a host's
        // window would be asked to repaint.
        editortest::RepaintRecorder recorder (*rig.editor);

        int repaints = 0, ticks = 0;
        for (auto _ : state)
        {
            if (live)
                rig.renderBetweenTicks();
            recorder.clear();
            const auto start = threadSeconds();
            rig.poll();
            state.SetIterationTime (threadSeconds() - start);
            repaints += recorder.calls();
            ++ticks;
        }
        state.counters["repaints_per_tick"] = ticks > 0 ? (double) repaints / ticks : 0.0;
    }
}
} // namespace

BENCHMARK (FullPaint)
    ->Name ("Editor/FullPaint")
    ->ArgNames ({ "theme", "width" })
    ->ArgsProduct ({ { Theme::dark, Theme::light, Theme::constructivist }, { 1200, 1920 } })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (40);

BENCHMARK (DisplayRepaint)
    ->Name ("Editor/DisplayRepaint")
    ->ArgNames ({ "theme", "kept" })
    ->ArgsProduct ({ { Theme::dark, Theme::light, Theme::constructivist }, { 0, 1 } })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Iterations (100);

BENCHMARK (PollTick)
    ->Name ("Editor/PollTick")
    ->ArgNames ({ "live" })
    ->Args ({ 0 })
    ->Args ({ 1 })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Iterations (300);
