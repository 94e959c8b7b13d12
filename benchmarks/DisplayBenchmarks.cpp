// Message-thread cost of the live displays: one timer tick plus the repaint it asks for,
// painted into an image at x1 and x2, at each display's size in the editor, while a prepared
// processor records and plays. 33 ms of audio are rendered between ticks, untimed.
//   xvfb-run -a build/benchmarks/BrimvatterBenchmarks --benchmark_filter=Display
// "repaint": only the invalidated area is painted, as the window would; "full": the whole
// display every tick (the upper bound); "strip": only the display's left 52 pixels, as when an
// opaque sheet covers the rest (full:2). Times are per tick (manual time).
#include <benchmark/benchmark.h>

#include "processor/BrimvatAudioProcessor.h"
#include "tests/editor/support/RepaintRecorder.h"
#include "ui/displays/BufferVisualiserComponent.h"
#include "ui/displays/VoiceMeter.h"
#include "ui/displays/XYScopeComponent.h"
#include "ui/look/LedText.h"

#include <chrono>
#include <cmath>
#include <memory>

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
        setPlain (processor, "keyGate", 0.0f);
        setPlain (processor, "inputMode", 4.0f); // HARMONOGRAPH
        setPlain (processor, "readReach", 8.0f);
        setPlain (processor, "loopSize", 150.0f);
        setPlain (processor, "loopScrub", 0.2f);
        setPlain (processor, "reverseProb", 0.5f);
        setPlain (processor, "maxVoices", 16.0f);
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
