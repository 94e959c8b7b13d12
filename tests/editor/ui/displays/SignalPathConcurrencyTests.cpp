// The signal path view and the resonator display beside a live audio thread: one thread renders
// with notes, every block on, and changes the block orders, the monitor point and the resonator
// kind, while this (the message) thread runs the displays' timer ticks, paints them and drags a
// tile. Meant for ThreadSanitizer; in a plain build it checks that the views keep their shape.
#include "SignalPathTestSupport.h"

#include "processor/OrderCode.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using editortest::shown;
using editortest::useTheme;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int minBlocks = 96; // rendered however slow the build
constexpr int minTicks = 10;  // the message thread's ticks beside them, a drag among them
constexpr int maxBlocks = (int) (6.0 * displaytest::rate) / displaytest::block;
constexpr auto wallBudget = std::chrono::milliseconds (2500); // after the minimums, stop at this

int randomOrder (std::mt19937& rng, int slots)
{
    int order[5] { 0, 1, 2, 3, 4 };
    std::shuffle (order, order + slots, rng);
    return BrimvatAudioProcessor::orderToCode (order, slots);
}
} // namespace

TEST (DisplayConcurrencySignalPath, AndResonatorDisplayWhileAudioRenders)
{
    useTheme (Theme::dark);
    displaytest::LiveProcessor live;
    auto& p = *live.processor;
    live.allBlocks (true);
    setParam (p, ParamId::stack, 2.0f);

    SignalPathComponent path (p);
    path.setSize (1184, 78);
    ModalResonatorDisplay resonator (p);
    resonator.setSize (146, 96);

    std::atomic<bool> done { false };
    std::atomic<int> blocksRendered { 0 };
    std::atomic<int> badSamples { 0 };
    std::atomic<int> ticksDone { 0 };

    std::thread audio (
        [&]
        {
            std::mt19937 rng (7);
            juce::AudioBuffer<float> buffer (2, displaytest::block);
            const auto start = Clock::now();

            for (int b = 0;; ++b)
            {
                // However busy the machine, both sides get their minimum; only a side that hangs
                // ends the run early, and fails below.
                const auto elapsed = Clock::now() - start;
                const bool enough = b >= minBlocks && ticksDone.load() >= minTicks;
                if ((enough && (b >= maxBlocks || elapsed > wallBudget))
                    || elapsed > std::chrono::milliseconds (editortest::patienceMs))
                    break;

                juce::MidiBuffer midi;
                if (b % 24 == 0)
                    for (int key : { 48, 55, 60 })
                        midi.addEvent (juce::MidiMessage::noteOn (1, key + (b / 24) % 5, (juce::uint8) 100), 7);
                if (b % 24 == 20)
                    for (int key : { 48, 55, 60 })
                        midi.addEvent (juce::MidiMessage::noteOff (1, key + (b / 24) % 5), 3);

                // What a host and the other editor controls change while the displays watch.
                if (b % 16 == 5)
                {
                    p.requestedGenOrder.exchange (randomOrder (rng, 5));
                    p.requestedOutOrder.exchange (randomOrder (rng, 2));
                }
                if (b % 16 == 9)
                {
                    setParam (p, ParamId::monitorPoint, (float) (b / 16 % 8));
                    setParam (p, ParamId::monitorSolo, (b / 16) % 2 == 0 ? 1.0f : 0.0f);
                    setParam (p, ParamId::resonatorType, (float) (b / 16 % 4));
                    setParam (p, ParamId::modalModes, (float) (1 + b % 32));
                }
                if (b % 32 == 17)
                    setParam (p, ParamId::echoOn, (b / 32) % 2 == 0 ? 0.0f : 1.0f);

                buffer.clear();
                p.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < displaytest::block; ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                            badSamples.fetch_add (1);

                blocksRendered.fetch_add (1);
            }
            done = true;
        });

    int ticks = 0;
    const auto echo = path.getNodes()[2].bounds.getCentre();
    while (! done.load())
    {
        SignalPathComponentTestAccess::tick (path);
        ModalResonatorDisplayTestAccess::tick (resonator);
        editortest::renderComponent (path, ticks % 4 == 0 ? 2.0f : 1.0f);
        editortest::renderComponent (resonator);

        // Now and then a drag on the message thread writes an order while the audio thread does too.
        if (ticks % 10 == 3)
        {
            const auto from = path.getNodes()[2].bounds.getCentre();
            path.mouseDown (editortest::mouseEventAt (path, from));
            path.mouseDrag (
                editortest::mouseEventAt (path, from + juce::Point<float> (140.0f, 0.0f), {}, 1, true, from));
            editortest::renderComponent (path);
            path.mouseUp (editortest::mouseEventAt (path, echo, {}, 1, true, from));
        }
        ++ticks;
        ticksDone.store (ticks);
    }
    audio.join();

    EXPECT_GE (blocksRendered.load(), minBlocks);
    EXPECT_GE (ticks, minTicks);
    EXPECT_EQ (badSamples.load(), 0);

    // Whatever the last codes were, the view shows a whole chain of thirteen distinct tiles.
    SignalPathComponentTestAccess::tick (path);
    auto order = path.getDisplayOrder();
    ASSERT_EQ (order.size(), 13u);
    std::sort (order.begin(), order.end());
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (order[(size_t) i], i);
    EXPECT_TRUE (OrderCode::isPermutation (p.requestedGenOrder.load(), 5));
    EXPECT_LE (ModalResonatorDisplayTestAccess::view (resonator).count, 32);

    ledTextCache().clear();
}
