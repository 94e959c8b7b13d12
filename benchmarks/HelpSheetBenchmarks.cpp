// What one tick of the open help sheet costs the message thread:
//   Editor/HelpSheetTick  the live areas of one page repainted as the overlay's timer asks, on a
//                         window-sized image at pixel scale 1, the levels lit and moving: from
//                         the page's kept picture (kept:1) or drawn directly (kept:0, as the sheet
//                         was painted before it kept one). Counter us_per_tick: wall time of one
//                         tick's paint; run it under callgrind for instructions.
//   xvfb-run -a build/benchmarks/BrimvatterBenchmarks --benchmark_filter=Editor/HelpSheetTick
#include <benchmark/benchmark.h>

#include "editor/overlays/InfoOverlay.h"
#include "processor/BrimvatAudioProcessor.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimvatLookAndFeel.h"

namespace
{
void HelpSheetTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const bool kept = state.range (0) != 0;
    const auto page = (int) state.range (1);
    {
        BrimvatAudioProcessor processor;
        BrimColours::motion = true;

        BrimvatLookAndFeel look (Theme::constructivist);
        juce::Component parent;
        parent.setLookAndFeel (&look);
        parent.setSize (1920, 1280);
        InfoOverlay overlay (processor);
        parent.addChildComponent (overlay);
        overlay.setBounds (parent.getLocalBounds());
        overlay.showPage (page);

        juce::Image window (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        const auto paint = [&] (const juce::RectangleList<int>& clip)
        {
            juce::Graphics g (window);
            if (! clip.isEmpty())
                g.reduceClipRegion (clip);
            g.reduceClipRegion (overlay.getSheetBounds());
            if (kept)
                overlay.paintSheet (g);
            else
                overlay.paintSheetDirectly (g);
        };

        const auto setLevels = [&processor] (int tick)
        {
            for (size_t i = 0; i < processor.scopes.size(); ++i)
                processor.scopes[i].rms.store (0.02f + 0.01f * (float) ((tick + (int) i) % 5));
        };
        setLevels (0);
        paint ({});

        constexpr int ticks = 300;
        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            for (int tick = 0; tick < ticks; ++tick)
            {
                setLevels (tick);
                juce::RectangleList<int> clip;
                for (const auto& area : overlay.sheetRepaintAreas())
                    clip.add (area + overlay.getSheetBounds().getPosition());
                paint (clip);
            }
            state.counters["us_per_tick"] = 1000.0 * (juce::Time::getMillisecondCounterHiRes() - start) / ticks;
        }
        parent.removeAllChildren();
    }
}
} // namespace

BENCHMARK (HelpSheetTick)
    ->Name ("Editor/HelpSheetTick")
    ->ArgNames ({ "kept", "page" })
    ->ArgsProduct ({ { 0, 1 }, { 0, 1, 4 } })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
