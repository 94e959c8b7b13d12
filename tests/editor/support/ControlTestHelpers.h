#pragma once

// Helpers of the control tests: a recorder of host gestures on a real processor's parameters,
// access to a component's private timer, and a colour comparison with a tolerance.

#include "EditorTestHelpers.h"

#include "processor/BrimvatAudioProcessor.h"
#include "tests/TestHelpers.h"
#include "ui/controls/ParameterBinding.h"
#include "ui/look/BrimvatLookAndFeel.h"

#include <sstream>
#include <string>
#include <vector>

namespace controltest
{
/** Records what a control sends to the host for some parameters, as a host sees it: gesture
    begins and ends and value changes, in order. Values are kept as plain values. */
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    struct Event
    {
        char kind; // 'b' begin, 'v' value, 'e' end
        juce::String id;
        float value; // plain value of a 'v' event
    };

    GestureRecorder (BrimvatAudioProcessor& processor, std::initializer_list<const char*> ids)
    {
        for (const auto* id : ids)
        {
            auto* parameter = processor.apvts.getParameter (id);
            if (parameter == nullptr)
            {
                ADD_FAILURE() << "no parameter " << id;
                continue;
            }
            parameter->addListener (this);
            parameters.push_back (parameter);
        }
    }

    ~GestureRecorder() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    std::vector<Event> events;

    /** The events without values, like "b:macroChaos v:macroChaos e:macroChaos". */
    std::string sequence() const
    {
        std::ostringstream out;
        for (const auto& e : events)
            out << (out.tellp() > 0 ? " " : "") << e.kind << ":" << e.id;
        return out.str();
    }

    /** The plain values sent, in order. */
    std::vector<float> values() const
    {
        std::vector<float> result;
        for (const auto& e : events)
            if (e.kind == 'v')
                result.push_back (e.value);
        return result;
    }

    void clear() { events.clear(); }

private:
    juce::RangedAudioParameter* find (int index) const
    {
        for (auto* p : parameters)
            if (p->getParameterIndex() == index)
                return p;
        return nullptr;
    }

    void parameterValueChanged (int index, float normalised) override
    {
        if (auto* p = find (index))
            events.push_back ({ 'v', p->getParameterID(), p->convertFrom0to1 (normalised) });
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        if (auto* p = find (index))
            events.push_back ({ starting ? 'b' : 'e', p->getParameterID(), 0.0f });
    }

    std::vector<juce::RangedAudioParameter*> parameters;
};

inline float getPlain (BrimvatAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

/** The juce::Timer a component keeps as a private base, for driving its ticks one at a time.
    A C-style cast may name an inaccessible base class (it is the static_cast that access
    control would otherwise forbid), which is what lets a test reach it. */
template <typename ComponentWithTimer>
juce::Timer& privateTimer (ComponentWithTimer& component)
{
    return (juce::Timer&) component;
}

/** Whether the opaque pixel at (x, y) is within tolerance of expected in every channel (for
    blends whose rounding the test does not restate). */
inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected,
                                             int tolerance = 2)
{
    const auto actual = editortest::rawPixel (image, x, y);
    const auto wanted = expected.getPixelARGB();
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (actual.getAlpha(), wanted.getAlpha()) && near (actual.getRed(), wanted.getRed())
        && near (actual.getGreen(), wanted.getGreen()) && near (actual.getBlue(), wanted.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is premultiplied "
                                         << juce::String::toHexString ((int) actual.getNativeARGB()) << ", expected "
                                         << juce::String::toHexString ((int) wanted.getNativeARGB());
}

/** Whether two images agree on every pixel of area. */
inline ::testing::AssertionResult sameIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (editortest::rawPixel (a, x, y).getNativeARGB() != editortest::rawPixel (b, x, y).getNativeARGB())
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
    return ::testing::AssertionSuccess();
}

/** A transparent image of (width, height) holding only text drawn with drawFittedText on one
    line: what a control's text row should look like. */
inline juce::Image fittedTextImage (int width, int height, const juce::Font& font, juce::Colour colour,
                                    const juce::String& text, juce::Rectangle<int> area,
                                    juce::Justification justification = juce::Justification::centred,
                                    float minimumHorizontalScale = 0.0f)
{
    return editortest::paintImage (width, height, 1.0f,
                                   [&] (juce::Graphics& g)
                                   {
                                       g.setFont (font);
                                       g.setColour (colour);
                                       g.drawFittedText (text, area, justification, 1, minimumHorizontalScale);
                                   });
}

/** A parent holding a look and feel of the editor's kind, for controls drawn by it: the one of
    whatever paints alone (editortest::defaultLook), so that it shows the theme the test chose. */
struct LookAndFeelParent : juce::Component
{
    LookAndFeelParent() { setLookAndFeel (&lnf); }
    ~LookAndFeelParent() override
    {
        removeAllChildren();
        setLookAndFeel (nullptr);
    }

    BrimvatLookAndFeel& lnf = editortest::defaultLook();
};
} // namespace controltest
