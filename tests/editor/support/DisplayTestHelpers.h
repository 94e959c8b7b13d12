#pragma once

// Helpers of the live display tests: a real processor prepared and fed with notes, test files
// for the WAV source, and pixel checks with a tolerance for composited colours.

#include "EditorTestHelpers.h"
#include "RepaintRecorder.h"

#include "tests/TestHelpers.h"

#include <functional>

namespace editortest
{
/** A prepared processor rendering host blocks, with notes sent at the start of a block. */
struct LiveProcessor
{
    static constexpr double rate = 48000.0;
    static constexpr int blockFrames = 480; // 10 ms

    LiveProcessor() { setParam (processor, ParamId::keyGate, 0.0f); } // the source runs without a held key

    void prepare()
    {
        processor.setRateAndBufferSizeDetails (rate, blockFrames);
        processor.prepareToPlay (rate, blockFrames);
    }

    /** Renders whole blocks covering at least the given time. */
    void render (double seconds)
    {
        for (int i = 0; i < (int) std::ceil (seconds * rate / blockFrames); ++i)
            renderBlock (processor, blockFrames);
    }

    /** One block that starts with note-ons for the given keys. */
    void play (std::initializer_list<int> keys, int velocity = 100)
    {
        juce::MidiBuffer midi;
        for (int key : keys)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), 0);
        renderBlock (processor, blockFrames, midi);
    }

    /** The WAV source playing `file` straight into the capture: blocks and limiter off, full
        input gain. */
    void recordFileStraight (const juce::File& file)
    {
        ASSERT_TRUE (processor.loadWavFile (file));
        setParam (processor, ParamId::inputMode, 2.0f);
        setParam (processor, ParamId::inputGain, 1.0f);
        for (auto* id : { ParamId::ringOn, ParamId::echoOn, ParamId::reverbOn, ParamId::filterOn, ParamId::resonatorOn,
                          ParamId::limiterOn })
            setParam (processor, id, 0.0f);
    }

    BrimvatAudioProcessor processor;
};

/** A 24-bit WAV file of `seconds` at 48 kHz whose channel c holds generate (c, frame), deleted
    with the object. */
struct TestWav : TempWavFile
{
    TestWav (int channels, double seconds, const std::function<float (int, int)>& generate)
        : TempWavFile (channels, juce::roundToInt (seconds * LiveProcessor::rate), LiveProcessor::rate, 24, generate)
    {
    }
};

/** A square wave of +-0.5 with a period of 100 frames on every channel: its peak over any
    stretch of recording is exactly 0.5. */
inline float squareWave (int, int frame) { return (frame / 50) % 2 == 0 ? 0.5f : -0.5f; }

/** Whether the pixel is within `tolerance` per channel of the colour (both premultiplied):
    for colours composited over others, where the renderer's rounding may differ by a step. */
inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected,
                                             int tolerance = 2)
{
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the image";

    const auto a = rawPixel (image, x, y);
    const auto b = expected.getPixelARGB();
    const auto near = [tolerance] (int u, int v) { return std::abs (u - v) <= tolerance; };
    if (near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen())
        && near (a.getBlue(), b.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is "
           << juce::String::toHexString ((int) a.getNativeARGB()).paddedLeft ('0', 8).toStdString() << ", expected "
           << juce::String::toHexString ((int) b.getNativeARGB()).paddedLeft ('0', 8).toStdString();
}

/** Whether two images agree exactly inside area (device pixels); reports the first difference. */
inline ::testing::AssertionResult regionsEqual (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (rawPixel (a, x, y).getNativeARGB() != rawPixel (b, x, y).getNativeARGB())
                return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

/** Whether the LED text cache holds an image of exactly this text. */
inline bool ledTextDrawn (const juce::String& text)
{
    for (const auto& entry : ledTextCache())
        if (entry.first.upToFirstOccurrenceOf ("|", false, false) == text)
            return true;
    return false;
}

/** The LED texts in the cache, for failure messages. */
inline std::string ledTexts()
{
    juce::StringArray texts;
    for (const auto& entry : ledTextCache())
        texts.add (entry.first.upToFirstOccurrenceOf ("|", false, false));
    texts.sort (false);
    return texts.joinIntoString (", ").toStdString();
}

/** Whether the component lets every mouse click through, its own and its children's. */
inline ::testing::AssertionResult takesNoClicks (juce::Component& component)
{
    bool self = true, children = true;
    component.getInterceptsMouseClicks (self, children);
    if (! self && ! children)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "intercepts clicks: own " << self << ", children's " << children;
}

/** Whether the timer runs at the displays' 33 ms period. */
inline ::testing::AssertionResult pollsEvery33Ms (juce::Timer& timer)
{
    if (timer.isTimerRunning() && timer.getTimerInterval() == 33)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "running " << timer.isTimerRunning() << ", every "
                                         << timer.getTimerInterval() << " ms";
}

/** The sizes a display must survive without an assertion or a sanitizer report. */
inline const std::vector<juce::Point<int>>& degenerateSizes()
{
    static const std::vector<juce::Point<int>> sizes {
        { 0, 0 }, { 1, 1 }, { 3, 3 }, { 20, 20 }, { 74, 74 }, { 251, 90 }
    };
    return sizes;
}
} // namespace editortest
