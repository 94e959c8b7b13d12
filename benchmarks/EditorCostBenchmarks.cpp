// What the open editor costs its host, beside a processor that plays:
//   Editor/SteadyLoad  the message thread's CPU time per second of wall time with the editor in a
//                      window on the (virtual) desktop for 3 s, audio rendered in real time on a
//                      thread of its own with notes now and then, motion on; plain and with the
//                      help overlay open (its animation runs), at 1200 × 800 and 1920 × 1280.
//                      Counter load_pct: percent of one core. Everything the message thread
//                      does counts: the poll, the displays' timers, JUCE's repaints and the
//                      software renderer's paints into the window; between messages it waits
//                      as in a host.
//   Editor/CachePeak   the LED text cache (bytes, entries), the help text cache (entries, and
//                      bytes counted from its layouts' lines, runs and glyphs), the line layouts
//                      (entries, bytes as their bound counts them) and the fits at
//                      their peak while every view is painted at pixel scale 1 and 2: the full
//                      view with its displays, the simple page, the arpeggiator overlay and every
//                      help page.
//   Editor/Open        opening the editor at 1200 × 800: construction and first layout
//                      (open_ms), and with its first full paint (open_and_paint_ms), wall time,
//                      averaged over 20 openings; the process's first one on its own
//                      (first_open_and_paint_ms, and the message thread's CPU time of it:
//                      first_open_and_paint_cpu_ms); the headless processor's construction
//                      (instance_ms).
//   Editor/FirstOpenInHost  the process's first opening as inside a host: the processor made
//                      as a plug-in's and playing (instance_ms: its construction), then the editor
//                      made through createEditor, which has the fonts made on the warm-up's thread
//                      while it makes the desktop, and painted into an image
//                      (first_open_and_paint_ms, the message thread's CPU time of it and that of
//                      every thread, the warm-up's included: ..._process_cpu_ms). Run it in a
//                      process of its own (--benchmark_filter=Editor/FirstOpenInHost): it
//                      measures the first one. Its instructions: callgrind --separate-threads=yes
//                      --toggle-collect='juce::AudioProcessor::createEditorIfNeeded*'
//                      --toggle-collect='juce::Component::paintEntireComponent*'
//                      --toggle-collect='fontwarmup::warmFonts*'.
//   Editor/FirstOpenInViewHost  the built VST3's view opened in the view host (tools/ViewHost.cpp) on
//                      an X server of the benchmark's own, as Ardour opens it, a process per opening:
//                      from the host asking for the view until its first paint shows on the
//                      screen, wall time (first_paint_ms) and the CPU time of every thread of the
//                      process (first_paint_cpu_ms), the median of 5 openings and the least.
//   Editor/ScannedInstance  the process's first processor made as a plug-in's, activated and let
//                      go at once, as a scanning host or a short headless render does: no warm-up
//                      runs, so its destruction waits for nothing (destroy_ms). A process of its own.
//   xvfb-run -a build/benchmarks/BrimvatterBenchmarks --benchmark_filter='Editor/(SteadyLoad|CachePeak|Open)'
// The user settings are kept in a scratch folder for the run.
#include <benchmark/benchmark.h>

#include "editor/BrimvatAudioProcessorEditor.h"
#include "editor/overlays/InfoLive.h"
#include "tools/EditorScene.h"
#include "tools/HeadlessDisplay.h"
#include "ui/look/BrimColours.h"
#include "ui/look/FontWarmUp.h"
#include "ui/look/LedText.h"
#include "ui/look/TextFit.h"
#include "ui/look/TextLayouts.h"

#if defined(BRIMVATTER_VIEW_HOST_PATH) && defined(BRIMVATTER_VST3_PATH)
#include "tests/host/ViewHostRun.h"
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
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

/** CPU time of every thread of the process (the fonts' warm-up's included) in seconds. */
double processSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** A processor playing program 12, an editor on it in the constructivist theme, motion on. */
/** The help cache's layouts in bytes, counted from their parts: keys, lines, runs and glyphs. */
std::size_t helpCacheBytes()
{
    std::size_t bytes = 0;
    for (const auto& [key, layout] : infoTextCache())
    {
        bytes += sizeof (key) + (std::size_t) key.getNumBytesAsUTF8() + sizeof (layout);
        for (const auto& line : layout)
        {
            bytes += sizeof (juce::TextLayout::Line);
            for (const auto* run : line.runs)
                bytes += sizeof (juce::TextLayout::Run)
                         + (std::size_t) run->glyphs.size() * sizeof (juce::TextLayout::Glyph);
        }
    }
    return bytes;
}

struct PlayingEditor
{
    explicit PlayingEditor (int width)
    {
        editorscene::useHomeFolder (home.getFile());
        editorscene::storeTheme (Theme::constructivist);
        editorscene::play (processor, 12, 2.0);
        editor = std::make_unique<BrimvatAudioProcessorEditor> (processor);
        editor->setSize (width, juce::roundToInt (width / 1.5));
        BrimColours::motion = true;
    }

    ~PlayingEditor()
    {
        editor.reset();
        home.getFile().deleteRecursively();
    }

    juce::TextButton& button (const juce::String& text)
    {
        for (auto* child : editor->getContent().getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
                return *b;
        std::abort();
    }

    juce::TemporaryFile home;
    BrimvatAudioProcessor processor;
    std::unique_ptr<BrimvatAudioProcessorEditor> editor;
};

/** Renders 10 ms blocks in real time, a note every 200 ms, until destroyed. */
struct RealTimeAudio
{
    explicit RealTimeAudio (BrimvatAudioProcessor& p)
        : processor (p)
        , thread ([this] { run(); })
    {
    }

    ~RealTimeAudio()
    {
        running.store (false);
        thread.join();
    }

    void run()
    {
        using Clock = std::chrono::steady_clock;
        juce::AudioBuffer<float> buffer (2, editorscene::blockFrames);
        auto next = Clock::now();
        for (int n = 0; running.load(); ++n)
        {
            juce::MidiBuffer midi;
            if (n % 20 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 24, (juce::uint8) 90), 0);
            buffer.clear();
            processor.processBlock (buffer, midi);
            next += std::chrono::milliseconds (10);
            std::this_thread::sleep_until (next);
        }
    }

    BrimvatAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

void SteadyLoad (benchmark::State& state)
{
    headlessdisplay::makeWindowStateAtoms();
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto width = (int) state.range (0);
    const bool help = state.range (1) != 0;
    {
        PlayingEditor rig (width);
        rig.editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        rig.editor->setVisible (true);
        if (help)
            rig.button ("Info").onClick();

        RealTimeAudio audio (rig.processor);
        auto* mm = juce::MessageManager::getInstance();
        mm->runDispatchLoopUntil (500); // first paints, caches filled

        double load = 0.0;
        for (auto _ : state)
        {
            const auto wallStart = juce::Time::getMillisecondCounterHiRes();
            const auto cpuStart = threadSeconds();
            // The thread waits for messages as a host's message loop does. runDispatchLoopUntil
            // would look for them every millisecond, a cost of its own that no host has. The
            // loop cannot run again after this stop: the measurement is the last thing it runs.
            juce::Timer::callAfterDelay (3000, [mm] { mm->stopDispatchLoop(); });
            mm->runDispatchLoop();
            const auto cpu = threadSeconds() - cpuStart;
            const auto wall = 0.001 * (juce::Time::getMillisecondCounterHiRes() - wallStart);
            state.SetIterationTime (cpu);
            load = 100.0 * cpu / wall;
        }
        state.counters["load_pct"] = load;
        rig.editor->removeFromDesktop();
    }
}

void CachePeak (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto scale = (float) state.range (0);
    {
        PlayingEditor rig (1200);
        auto& editor = *rig.editor;
        std::size_t ledBytes = 0, ledEntries = 0, helpEntries = 0, helpBytes = 0, layoutEntries = 0, layoutBytes = 0,
                    fitEntries = 0;

        const auto paintAndMeasure = [&]
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                               juce::roundToInt ((float) editor.getHeight() * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor.paintEntireComponent (g, true);
            ledBytes = std::max (ledBytes, ledTextCacheBytes());
            ledEntries = std::max (ledEntries, ledTextCache().size());
            helpEntries = std::max (helpEntries, infoTextCache().size());
            helpBytes = std::max (helpBytes, helpCacheBytes());
            layoutEntries = std::max (layoutEntries, TextLayouts::cacheSize());
            layoutBytes = std::max (layoutBytes, TextLayouts::cacheBytes());
            fitEntries = std::max (fitEntries, TextFit::cacheSize());
        };

        for (auto _ : state)
        {
            for (int tick = 0; tick < 30; ++tick) // the full view, its displays following the audio
            {
                editorscene::renderFor (rig.processor, 0.066);
                ((juce::Timer&) editor).timerCallback();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
                paintAndMeasure();
            }
            const auto click = [] (juce::Button& button)
            {
                button.triggerClick();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            };
            click (editor.getSimpleToggle());
            paintAndMeasure();
            click (editor.getSimpleToggle());

            click (rig.button ("Arp"));
            paintAndMeasure();
            editor.getArpOverlay().close();

            click (rig.button ("Info"));
            auto& help = editor.getInfoOverlay();
            for (int page = 0; page < InfoOverlay::numPages; ++page)
            {
                help.showPage (page);
                paintAndMeasure();
            }
            help.close();
        }
        state.counters["led_bytes_peak"] = (double) ledBytes;
        state.counters["led_entries_peak"] = (double) ledEntries;
        state.counters["help_entries_peak"] = (double) helpEntries;
        state.counters["help_bytes_peak"] = (double) helpBytes;
        state.counters["layout_entries_peak"] = (double) layoutEntries;
        state.counters["layout_bytes_peak"] = (double) layoutBytes;
        state.counters["fit_entries_peak"] = (double) fitEntries;
    }
}

void Open (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::TemporaryFile home;
    editorscene::useHomeFolder (home.getFile());
    editorscene::storeTheme (Theme::constructivist);
    const auto made = juce::Time::getMillisecondCounterHiRes();
    BrimvatAudioProcessor processor;
    state.counters["instance_ms"] = juce::Time::getMillisecondCounterHiRes() - made;
    editorscene::play (processor, 12, 1.0);
    processor.uiWidth.store (1200);

    double openMs = 0.0, withPaintMs = 0.0, firstMs = 0.0, firstCpuMs = 0.0;
    int n = 0;
    juce::Image image (juce::Image::RGB, 1200, 800, true);
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto startCpu = threadSeconds();
        auto editor = std::make_unique<BrimvatAudioProcessorEditor> (processor);
        const auto opened = juce::Time::getMillisecondCounterHiRes();
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }
        const auto painted = juce::Time::getMillisecondCounterHiRes();
        state.SetIterationTime (0.001 * (painted - start));
        if (n == 0)
        {
            firstMs = painted - start; // the process's first editor: fonts and typefaces loaded
            firstCpuMs = 1000.0 * (threadSeconds() - startCpu);
        }
        openMs += opened - start;
        withPaintMs += painted - start;
        ++n;
        editor.reset(); // empties the caches: every opening starts cold
    }
    state.counters["open_ms"] = openMs / n;
    state.counters["open_and_paint_ms"] = withPaintMs / n;
    state.counters["first_open_and_paint_ms"] = firstMs;
    state.counters["first_open_and_paint_cpu_ms"] = firstCpuMs;
    home.getFile().deleteRecursively();
}

void FirstOpenInHost (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::TemporaryFile home;
    editorscene::useHomeFolder (home.getFile());
    editorscene::storeTheme (Theme::constructivist);
    juce::Image image (juce::Image::RGB, 1200, 800, true);

    for (auto _ : state)
    {
        // Made as a host's wrapper makes it; playing starts no warm-up.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        const auto made = juce::Time::getMillisecondCounterHiRes();
        BrimvatAudioProcessor processor;
        const auto instanceMs = juce::Time::getMillisecondCounterHiRes() - made;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        editorscene::play (processor, 12, 1.0);
        processor.uiWidth.store (1200);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto startCpu = threadSeconds();
        const auto startProcessCpu = processSeconds();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }
        const auto openMs = juce::Time::getMillisecondCounterHiRes() - start;
        state.SetIterationTime (0.001 * openMs);
        state.counters["instance_ms"] = instanceMs;
        state.counters["warm_up_runs"] = (double) fontwarmup::process().starts();
        state.counters["first_open_and_paint_ms"] = openMs;
        state.counters["first_open_and_paint_cpu_ms"] = 1000.0 * (threadSeconds() - startCpu);
        state.counters["first_open_and_paint_process_cpu_ms"] = 1000.0 * (processSeconds() - startProcessCpu);
        processor.editorBeingDeleted (editor.get());
    }
    home.getFile().deleteRecursively();
}

#if defined(BRIMVATTER_VIEW_HOST_PATH) && defined(BRIMVATTER_VST3_PATH)
void FirstOpenInViewHost (benchmark::State& state)
{
    const viewhostrun::PrivateXServer server;
    if (server.display.isEmpty())
    {
        state.SkipWithError ("no X server of its own (Xvfb)");
        return;
    }

    std::vector<double> wall, cpu;
    for (auto _ : state)
    {
        for (int opening = 0; opening < 5; ++opening)
        {
            juce::TemporaryFile home;
            home.getFile().createDirectory();
            const auto run = viewhostrun::runViewHost (server.display, home.getFile(), {});
            home.getFile().deleteRecursively();

            const auto line = run.output.fromFirstOccurrenceOf ("first paint ", false, false)
                                  .upToFirstOccurrenceOf ("\n", false, false);
            if (run.exitCode != 0 || line.isEmpty())
            {
                state.SkipWithError (("the view host failed: " + run.output).toRawUTF8());
                return;
            }
            wall.push_back (line.getDoubleValue());
            cpu.push_back (line.fromFirstOccurrenceOf ("cpu ", false, false).getDoubleValue());
        }
        state.SetIterationTime (0.001 * wall.back());
    }

    const auto median = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["first_paint_ms"] = median (wall);
    state.counters["first_paint_cpu_ms"] = median (cpu);
    state.counters["least_first_paint_ms"] = *std::min_element (wall.begin(), wall.end());
    state.counters["least_first_paint_cpu_ms"] = *std::min_element (cpu.begin(), cpu.end());
}
#endif

void ScannedInstance (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    for (auto _ : state)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        const auto made = juce::Time::getMillisecondCounterHiRes();
        auto processor = std::make_unique<BrimvatAudioProcessor>();
        processor->prepareToPlay (48000.0, 512);
        const auto destroyed = juce::Time::getMillisecondCounterHiRes();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor.reset();
        const auto end = juce::Time::getMillisecondCounterHiRes();
        state.SetIterationTime (0.001 * (end - made));
        state.counters["instance_ms"] = destroyed - made;
        state.counters["destroy_ms"] = end - destroyed;
    }
}
} // namespace

BENCHMARK (SteadyLoad)
    ->Name ("Editor/SteadyLoad")
    ->ArgNames ({ "width", "help" })
    ->ArgsProduct ({ { 1200, 1920 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);

BENCHMARK (CachePeak)->Name ("Editor/CachePeak")->ArgNames ({ "scale" })->Arg (1)->Arg (2)->Iterations (1);

BENCHMARK (Open)->Name ("Editor/Open")->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (FirstOpenInHost)
    ->Name ("Editor/FirstOpenInHost")
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
#if defined(BRIMVATTER_VIEW_HOST_PATH) && defined(BRIMVATTER_VST3_PATH)
BENCHMARK (FirstOpenInViewHost)
    ->Name ("Editor/FirstOpenInViewHost")
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
#endif
BENCHMARK (ScannedInstance)
    ->Name ("Editor/ScannedInstance")
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
