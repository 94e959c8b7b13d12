#pragma once

// Helpers of the signal path and resonator display tests: a processor driven like a host
// drives it, hands on the displays' private state (their timers are private), and a check that
// a text is drawn at a place, against the same text drawn alone on the same background.

#include "EditorTestHelpers.h"

#include "tests/TestHelpers.h"
#include "ui/displays/ModalResonatorDisplay.h"
#include "ui/displays/SignalPathComponent.h"
#include "ui/look/BrimFonts.h"

#include <memory>

struct SignalPathComponentTestAccess
{
    static void tick (SignalPathComponent& v) { v.timerCallback(); }
    static int timerInterval (const SignalPathComponent& v) { return v.getTimerInterval(); }
    static int dropSlot (const SignalPathComponent& v) { return v.state.dropSlot; }
    static bool dragging (const SignalPathComponent& v) { return v.state.dragging; }
    static int hoverIndex (const SignalPathComponent& v) { return v.state.hoverIndex; }
    static float bufferSeconds (const SignalPathComponent& v) { return v.state.bufferSeconds; }
    /** Whether the view may lay its read-outs from kept images (it draws them directly without). */
    static void keepReadouts (SignalPathComponent& v, bool keep) { v.painter.keepReadouts = keep; }
    /** Whether the view may lay its scopes with its still layer, filled pixel by pixel (the
        renderer fills them over it without). */
    static void keepScopes (SignalPathComponent& v, bool keep) { v.painter.keepScopes = keep; }
    /** The scopes the last paint laid with the still layer. */
    static int keptScopes (const SignalPathComponent& v) { return v.painter.keptScopes(); }
    /** The read-outs that hold a kept image. */
    static int keptReadouts (const SignalPathComponent& v) { return v.painter.keptReadouts(); }
    /** Whether the buffer tile's seconds hold a kept image. */
    static bool keptBufferText (const SignalPathComponent& v) { return v.painter.keptBufferText(); }
    static float flowLevel (const SignalPathComponent& v, int node)
    {
        return (size_t) node < v.state.flowLevel.size() ? v.state.flowLevel[(size_t) node] : -1.0f;
    }
    static void finishResetMenu (juce::Component::SafePointer<SignalPathComponent> v, int result)
    {
        SignalPathComponent::resetMenuFinished (v, result);
    }
    /** The tiles dimmed as not heard: those after the soloed monitor point's tile. */
    static std::vector<juce::Rectangle<float>> notHeardTiles (const SignalPathComponent& v)
    {
        const size_t n = std::min (v.state.displayOrder.size(), v.state.tileBounds.size());
        size_t soloPosition = n;
        for (size_t p = 0; p < n && v.state.shownSolo && v.state.shownMonitorPoint != 0; ++p)
            if (v.state.nodes[(size_t) v.state.displayOrder[p]].monitorPoint == v.state.shownMonitorPoint)
                soloPosition = p;

        std::vector<juce::Rectangle<float>> tiles;
        for (size_t p = soloPosition + 1; p < n; ++p)
            tiles.push_back (v.state.tileBounds[p]);
        return tiles;
    }
};

struct ModalResonatorDisplayTestAccess
{
    static void tick (ModalResonatorDisplay& d) { d.timerCallback(); }
    static int timerInterval (const ModalResonatorDisplay& d) { return d.getTimerInterval(); }
    static float shown (const ModalResonatorDisplay& d, int k) { return d.shown[k]; }
    static const ResonatorView& view (const ModalResonatorDisplay& d) { return d.view; }
    static void setView (ModalResonatorDisplay& d, const ResonatorView& v) { d.view = v; }
};

namespace displaytest
{
constexpr double rate = 48000.0;
constexpr int block = 512;

/** A processor prepared at 48 kHz (or left unprepared) that renders host blocks with notes. */
struct LiveProcessor
{
    explicit LiveProcessor (bool prepare = true)
    {
        if (prepare)
            processor->prepareToPlay (rate, block);
    }

    /** Every block switch on, or off. */
    void allBlocks (bool on)
    {
        for (const char* id : ParameterIds::blockSwitches)
            setParam (*processor, id, on ? 1.0f : 0.0f);
    }

    /** Renders `seconds` of audio in host blocks, pressing a chord half-way (the voices play
        back the recording, which is empty at first). */
    void play (double seconds, bool pressChord = true)
    {
        const int blocks = (int) std::ceil (seconds * rate / block);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == blocks / 2 && pressChord)
                for (int key : { 48, 55, 60, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
            renderBlock (*processor, block, midi);
        }
    }

    std::unique_ptr<BrimvatAudioProcessor> processor = std::make_unique<BrimvatAudioProcessor>();
};

/** Whether the device pixels of `compare` (logical units) in image equal a reference: the same
    size of image filled with background, then `draw` — a text drawn alone where the component
    drew it. */
inline ::testing::AssertionResult drawnAsAlone (const juce::Image& image, float scale, juce::Rectangle<float> compare,
                                                juce::Colour background,
                                                const std::function<void (juce::Graphics&)>& draw)
{
    const auto reference = editortest::paintImage (juce::roundToInt ((float) image.getWidth() / scale),
                                                   juce::roundToInt ((float) image.getHeight() / scale), scale,
                                                   [&] (juce::Graphics& g)
                                                   {
                                                       g.fillAll (background);
                                                       draw (g);
                                                   });

    // Only the device pixels that lie wholly inside the area.
    const auto device = compare * scale;
    const auto pixels = juce::Rectangle<int>::leftTopRightBottom (
        (int) std::ceil (device.getX()), (int) std::ceil (device.getY()), (int) std::floor (device.getRight()),
        (int) std::floor (device.getBottom()));
    int differing = 0, inked = 0;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
        {
            const auto a = editortest::rawPixel (image, x, y);
            const auto b = editortest::rawPixel (reference, x, y);
            differing += a.getNativeARGB() != b.getNativeARGB() ? 1 : 0;
            inked += b.getNativeARGB() != background.getPixelARGB().getNativeARGB() ? 1 : 0;
        }

    if (inked == 0)
        return ::testing::AssertionFailure() << "the reference draws nothing inside " << pixels.toString();
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " of " << pixels.getWidth() * pixels.getHeight()
                                         << " pixels differ inside " << pixels.toString();
}

/** An LED text as the displays draw it: font set just before. */
inline std::function<void (juce::Graphics&)> ledText (juce::String text, juce::Rectangle<float> area, juce::Font font,
                                                      juce::Justification justification, juce::Colour colour,
                                                      bool fitted)
{
    return [=] (juce::Graphics& g)
    {
        g.setFont (font);
        drawLedText (g, text, area, justification, colour, fitted);
    };
}

/** The component painted as on screen into an image of at least one device pixel (JUCE refuses
    images of no size), for components of any size down to 0 × 0. */
inline juce::Image paintAnySize (juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) component.getWidth() * scale)),
                       std::max (1, juce::roundToInt ((float) component.getHeight() * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

/** Colour channels within a tolerance (blends round differently from Colour::overlaidWith). */
inline ::testing::AssertionResult colourNear (const juce::Image& image, int x, int y, juce::Colour expected,
                                              int tolerance = 2)
{
    const auto p = editortest::rawPixel (image, x, y);
    const auto e = expected.getPixelARGB();
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (p.getAlpha(), e.getAlpha()) && near (p.getRed(), e.getRed()) && near (p.getGreen(), e.getGreen())
        && near (p.getBlue(), e.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                         << juce::String::toHexString ((int) p.getNativeARGB()) << ", expected about "
                                         << juce::String::toHexString ((int) e.getNativeARGB());
}
} // namespace displaytest
