// Message-thread cost of the signal path view and the resonator display: one timer tick plus a
// repaint of the whole component into an image, at the editor's sizes (1184 × 78 and 146 × 96),
// at pixel scales 1 and 2, on a prepared processor that renders 33 ms of audio (every block on,
// a held chord) between ticks, outside the timing. The whole component is painted each time:
// with audio running every tile's scope changes on every tick, so that is what a tick costs.
#include <benchmark/benchmark.h>

#include "processor/BrimvatAudioProcessor.h"
#include "ui/displays/ModalResonatorDisplay.h"
#include "ui/displays/SignalPathComponent.h"
#include "ui/look/LedText.h"

#include <memory>

struct SignalPathComponentTestAccess
{
    static void tick (SignalPathComponent& v) { v.timerCallback(); }
};

struct ModalResonatorDisplayTestAccess
{
    static void tick (ModalResonatorDisplay& d) { d.timerCallback(); }
};

namespace
{
constexpr double displayRate = 48000.0;
constexpr int displayBlock = 512;
constexpr int blocksPerTick = 3; // 32 ms of audio between two 33 ms ticks

/** JUCE's GUI for the length of one benchmark; the LED text images go before it does. */
struct GuiSession
{
    ~GuiSession() { ledTextCache().clear(); }
    juce::ScopedJuceInitialiser_GUI gui;
};

void setPlain (BrimvatAudioProcessor& p, const char* id, float value)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (id));
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** A prepared processor with every block on, a second of recording, then a held chord. */
class PlayingProcessor
{
public:
    explicit PlayingProcessor (int resonatorType)
    {
        processor->prepareToPlay (displayRate, displayBlock);
        for (const char* id : ParameterIds::blockSwitches)
            setPlain (*processor, id, 1.0f);
        setPlain (*processor, ParamId::resonatorType, (float) resonatorType);
        setPlain (*processor, ParamId::modalModes, 32.0f);
        setPlain (*processor, ParamId::stack, 4.0f);
        setPlain (*processor, ParamId::adsrSustain, 1.0f);

        for (int i = 0; i < (int) displayRate / displayBlock; ++i)
            render();
        for (int key : { 48, 55, 60, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        render();
    }

    void render()
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
        midi.clear();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    std::unique_ptr<BrimvatAudioProcessor> processor = std::make_unique<BrimvatAudioProcessor>();

private:
    juce::AudioBuffer<float> buffer { 2, displayBlock };
    juce::MidiBuffer midi;
};

template <typename Display, typename Tick>
void tickAndPaint (benchmark::State& state, Display& display, PlayingProcessor& playing, Tick&& tick)
{
    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) display.getWidth() * scale),
                       juce::roundToInt ((float) display.getHeight() * scale), true);

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int b = 0; b < blocksPerTick; ++b)
            playing.render();
        state.ResumeTiming();

        tick (display);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        display.paintEntireComponent (g, true);
    }
    benchmark::DoNotOptimize (image.getPixelAt (0, 0));
}

void signalPathTickAndPaint (benchmark::State& state)
{
    GuiSession session; // alone, a view paints in the dark theme
    PlayingProcessor playing (0);
    SignalPathComponent view (*playing.processor);
    view.setSize (1184, 78);
    tickAndPaint (state, view, playing, [] (SignalPathComponent& v) { SignalPathComponentTestAccess::tick (v); });
}

/** range (1): the resonator kind, 0 Comb (8 bands), 1 Modal (32 modes), 2 String. */
void resonatorDisplayTickAndPaint (benchmark::State& state)
{
    GuiSession session; // alone, a view paints in the dark theme
    PlayingProcessor playing ((int) state.range (1));
    ModalResonatorDisplay display (*playing.processor);
    display.setSize (146, 96);
    tickAndPaint (state, display, playing,
                  [] (ModalResonatorDisplay& d) { ModalResonatorDisplayTestAccess::tick (d); });
}
} // namespace

BENCHMARK (signalPathTickAndPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (resonatorDisplayTickAndPaint)
    ->ArgNames ({ "scale", "kind" })
    ->Args ({ 1, 0 })
    ->Args ({ 1, 1 })
    ->Args ({ 1, 2 })
    ->Args ({ 2, 0 })
    ->Args ({ 2, 1 })
    ->Args ({ 2, 2 })
    ->Unit (benchmark::kMicrosecond);
