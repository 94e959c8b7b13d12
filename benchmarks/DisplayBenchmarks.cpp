// Message-thread cost of the live displays: one timer tick plus the repaint it asks for,
// painted into an image at x1 and x2, at each display's size in the editor, while a prepared
// processor records and plays. 33 ms of audio are rendered between ticks, untimed.
//   xvfb-run -a build/benchmarks/BrimvatterBenchmarks --benchmark_filter=Display
// "repaint": only the invalidated area is painted, as the window would; "full": the whole
// display every tick (the upper bound); "strip": only the display's left 52 pixels, as when an
// opaque sheet covers the rest (full:2). Times are per tick (manual time).
// Display/EditorTick: the whole open editor (program 12 playing, constructivist theme, motion
// on) at 1200 × 800 and 1920 × 1280, plain and with the help overlay open (help:1, its
// animation ticking over the displays it leaves uncovered), one 33 ms tick of every running
// timer of its views (the 66 ms poll every other tick) with 33 ms of audio rendered before it
// (untimed, a note every 200 ms), then the invalidated region painted into an image of the
// window's size as the window paints it. Without a window or a wall clock it does the same
// work on every run: under callgrind it counts the instructions of the editor's steady state
// per tick (repaints_per_tick: the areas a tick invalidates).
#include <benchmark/benchmark.h>

#include "EditorBenchmarkHelpers.h"

#include "editor/BrimvatAudioProcessorEditor.h"
#include "editor/overlays/InfoOverlay.h"
#include "processor/BrimvatAudioProcessor.h"
#include "tests/editor/support/RepaintRecorder.h"
#include "tools/EditorScene.h"
#include "ui/controls/ListenButton.h"
#include "ui/controls/SectionPanel.h"
#include "ui/displays/BufferVisualiserComponent.h"
#include "ui/displays/ModalResonatorDisplay.h"
#include "ui/displays/PitchKeyboard.h"
#include "ui/displays/SignalPathComponent.h"
#include "ui/displays/VoiceMeter.h"
#include "ui/displays/XYScopeComponent.h"
#include "ui/look/BrimColours.h"
#include "ui/look/LedText.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <time.h>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int tickFrames = (int) (0.033 * rate);

void setPlain (BrimvatAudioProcessor& p, const char* id, float value)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (id));
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** A processor recording a math figure with loops, reverse voices and a read reach, with a
    short imported file for the capture view's overlay. */
struct LiveRig
{
    LiveRig()
    {
        writeTestFile();
        processor.loadWavFile (file.getFile());
        setPlain (processor, ParamId::keyGate, 0.0f);
        setPlain (processor, ParamId::inputMode, 4.0f); // HARMONOGRAPH
        setPlain (processor, ParamId::readReach, 8.0f);
        setPlain (processor, ParamId::loopSize, 150.0f);
        setPlain (processor, ParamId::loopScrub, 0.2f);
        setPlain (processor, ParamId::reverseProb, 0.5f);
        setPlain (processor, ParamId::maxVoices, 16.0f);
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        renderFrames ((int) (6.0 * rate));
    }

    /** The audio of one display tick; every eighth tick starts two voices. */
    void renderTick()
    {
        juce::MidiBuffer midi;
        if (tick++ % 8 == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + tick % 24, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, 55 + tick % 12, (juce::uint8) 90), 0);
        }
        renderFrames (tickFrames, midi);
    }

    void renderFrames (int frames, juce::MidiBuffer midi = {})
    {
        for (int done = 0; done < frames; done += block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();
        }
    }

    void writeTestFile()
    {
        juce::AudioBuffer<float> samples (2, (int) rate);
        for (int i = 0; i < samples.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                samples.setSample (c, i, 0.5f * std::sin ((float) i * (c == 0 ? 0.03f : 0.021f)));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.getFile().createOutputStream().release(), rate, 2, 16, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    juce::TemporaryFile file { ".wav" };
    BrimvatAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, block };
    int tick = 0;
};

enum class Paint
{
    repaint,
    full,
    strip
};

/** Times tick + paint of `display` for every benchmark iteration. */
template <typename Display>
void runDisplay (benchmark::State& state, int width, int height, const std::function<void (Display&, LiveRig&)>& setUp)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const float scale = (float) state.range (0);
    const auto mode = (Paint) state.range (1);
    {
        LiveRig rig;
        Display display (rig.processor);
        display.setSize (width, height);
        setUp (display, rig);
        editortest::RepaintRecorder recorder (display);

        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                           juce::roundToInt ((float) height * scale), true);

        const auto tickAndPaint = [&]
        {
            recorder.clear();
            editortest::timerOf (display).timerCallback();

            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            if (mode == Paint::repaint)
            {
                if (recorder.regions().isEmpty())
                    return;
                g.reduceClipRegion (recorder.regions());
            }
            else if (mode == Paint::strip)
            {
                g.reduceClipRegion (0, 0, juce::jmin (52, width), height);
            }
            display.paintEntireComponent (g, true);
        };

        for (int i = 0; i < 8; ++i) // first ticks: full repaints, images and text made
        {
            rig.renderTick();
            tickAndPaint();
        }

        for (auto _ : state)
        {
            rig.renderTick();
            const auto start = std::chrono::steady_clock::now();
            tickAndPaint();
            state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }
    }
    ledTextCache().clear(); // its images must go before JUCE does
}

void CaptureView (benchmark::State& state)
{
    runDisplay<BufferVisualiserComponent> (state, 1184, 96,
                                           [] (BufferVisualiserComponent& view, LiveRig& rig)
                                           {
                                               view.thumbnail = &rig.processor.thumbnail;
                                               view.wavName = rig.processor.wavName.get();
                                           });
}

void XYScope (benchmark::State& state)
{
    runDisplay<XYScopeComponent> (state, 128, 72, [] (XYScopeComponent&, LiveRig&) {});
}

void VoiceMeterDisplay (benchmark::State& state)
{
    runDisplay<VoiceMeter> (state, 168, 20, [] (VoiceMeter&, LiveRig&) {});
}

using editorbench::threadSeconds;

void EditorTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto width = (int) state.range (0);
    const bool help = state.range (1) != 0;
    {
        juce::TemporaryFile home;
        editorscene::useHomeFolder (home.getFile());
        editorscene::storeTheme (Theme::constructivist);
        BrimvatAudioProcessor processor;
        editorscene::play (processor, 12, 2.0);
        {
            BrimvatAudioProcessorEditor editor (processor);
            editor.setSize (width, juce::roundToInt (width / 1.5));
            BrimColours::motion = true;
            editortest::RepaintRecorder recorder (editor);
            if (help)
                editor.getInfoOverlay().open();

            // Every running timer of the editor and its views (private bases, reached by type).
            std::vector<juce::Timer*> timers;
            const auto add = [&] (juce::Timer& timer)
            {
                if (timer.isTimerRunning())
                    timers.push_back (&timer);
            };
            const std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
            {
                if (auto* v = dynamic_cast<SignalPathComponent*> (&c))
                    add (editortest::timerOf (*v));
                else if (auto* b = dynamic_cast<BufferVisualiserComponent*> (&c))
                    add (editortest::timerOf (*b));
                else if (auto* x = dynamic_cast<XYScopeComponent*> (&c))
                    add (editortest::timerOf (*x));
                else if (auto* m = dynamic_cast<VoiceMeter*> (&c))
                    add (editortest::timerOf (*m));
                else if (auto* r = dynamic_cast<ModalResonatorDisplay*> (&c))
                    add (editortest::timerOf (*r));
                else if (auto* k = dynamic_cast<PitchKeyboard*> (&c))
                    add (editortest::timerOf (*k));
                else if (auto* p = dynamic_cast<SectionPanel*> (&c))
                    add (editortest::timerOf (*p));
                else if (auto* l = dynamic_cast<ListenButton*> (&c))
                    add (editortest::timerOf (*l));
                else if (auto* o = dynamic_cast<InfoOverlay*> (&c))
                    add (editortest::timerOf (*o));
                for (auto* child : c.getChildren())
                    collect (*child);
            };
            add ((juce::Timer&) editor);
            collect (editor);
            state.counters["timers"] = (double) timers.size();

            juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
            int tick = 0, repaints = 0, ticks = 0;
            const auto tickAndPaint = [&]
            {
                recorder.clear();
                for (auto* timer : timers)
                    if (timer->getTimerInterval() < 60 || tick % 2 == 0)
                        timer->timerCallback();
                repaints += recorder.calls();
                if (recorder.regions().isEmpty())
                    return;
                juce::Graphics g (image);
                g.reduceClipRegion (recorder.regions());
                editor.paintEntireComponent (g, true);
            };
            const auto renderTick = [&]
            {
                juce::MidiBuffer midi;
                if (tick++ % 6 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + tick % 24, (juce::uint8) 90), 0);
                editorscene::renderFor (processor, 0.033, midi);
            };

            {
                // The window's first paint, of everything: what a view draws there decides what
                // it repaints on later ticks (the help sheet's live areas).
                juce::Graphics g (image);
                editor.paintEntireComponent (g, true);
            }
            for (int i = 0; i < 30; ++i) // the displays catch up, images and caches are made
            {
                renderTick();
                tickAndPaint();
            }
            repaints = 0;
            for (auto _ : state)
            {
                renderTick();
                const auto start = threadSeconds();
                tickAndPaint();
                state.SetIterationTime (threadSeconds() - start);
                ++ticks;
            }
            state.counters["repaints_per_tick"] = ticks > 0 ? (double) repaints / ticks : 0.0;
        }
        ledTextCache().clear();
        home.getFile().deleteRecursively();
    }
}

void displayArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "scale", "full" });
    for (int scale : { 1, 2 })
        for (int mode : { 0, 1 })
            b->Args ({ scale, mode });
    b->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
}

void stripArgs (benchmark::internal::Benchmark* b)
{
    displayArgs (b);
    for (int scale : { 1, 2 })
        b->Args ({ scale, (int) Paint::strip });
}
} // namespace

BENCHMARK (CaptureView)->Name ("Display/CaptureView")->Apply (displayArgs);
BENCHMARK (XYScope)->Name ("Display/XYScope")->Apply (stripArgs);
BENCHMARK (VoiceMeterDisplay)->Name ("Display/VoiceMeter")->Apply (displayArgs);
BENCHMARK (EditorTick)
    ->Name ("Display/EditorTick")
    ->ArgNames ({ "width", "help" })
    ->ArgsProduct ({ { 1200, 1920 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Iterations (150);
