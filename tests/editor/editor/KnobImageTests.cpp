#include "EditorPixels.h"
#include "EditorWindowTestHelpers.h"
#include "FastPathsOnly.h"
#include "KeptImageSteps.h"

// The panels' knobs keep their drawing as images on the target's pixels. What they show must
// be exactly what the knobs drawn directly show: after a change of theme, window size, pixel
// scale, value or enablement, on RGB and ARGB targets.

using namespace editortest;

namespace
{
struct KnobImages : EditorWindowTest
{
};
} // namespace

TEST_F (KnobImages, ShowExactlyWhatTheKnobsDrawnDirectlyShow)
{
    SKIP_WITHOUT_FAST_PATHS();
    auto& kept = open();
    // One editor goes through every step keeping its images: each step must find what changed.
    // clang-format off
    const KeptImageStep steps[] = {
        { Theme::constructivist, 1200, 1.0f, juce::Image::RGB,  nullptr,        0.0f },
        { Theme::dark,           1200, 1.0f, juce::Image::RGB,  nullptr,        0.0f },
        { Theme::dark,           1920, 1.0f, juce::Image::RGB,  ParamId::echoFeedback, 0.73f },
        { Theme::light,          1920, 1.0f, juce::Image::ARGB, ParamId::echoOn,       0.0f },
        { Theme::light,          720,  1.0f, juce::Image::RGB,  ParamId::echoOn,       1.0f },
        { Theme::constructivist, 720,  1.0f, juce::Image::ARGB, ParamId::reverbDecay,  3.0f },
        { Theme::constructivist, 1920, 1.0f, juce::Image::RGB,  ParamId::reverbWet,    0.4f },
        { Theme::constructivist, 1200, 2.0f, juce::Image::RGB,  ParamId::stack,        3.0f },
        { Theme::dark,           1000, 1.5f, juce::Image::RGB,  ParamId::inputMode,    7.0f },
    };
    // clang-format on
    const KeptImageChecks checks {
        {},
        [] (BrimvatAudioProcessorEditor& direct, const juce::String& where)
        {
            int knobs = 0;
            for (auto* knob : childrenOfType<LabelledKnob> (direct))
                if (knob->isDrawnOnPanel())
                {
                    knob->setDrawnOnPanel (false);
                    ++knobs;
                }
            ASSERT_GT (knobs, 60) << where;
        },
        [] (BrimvatAudioProcessorEditor& editor, const juce::String& where)
        {
            // Most knobs draw from one (a knob whose drawing reaches into the pixels it shares
            // with its neighbours, such as the centre tick of a bipolar scale, draws itself).
            int fromImages = 0;
            for (auto* knob : childrenOfType<LabelledKnob> (editor))
                fromImages += knob->keptImageBytes() > 0 ? 1 : 0;
            EXPECT_GT (fromImages, 50) << where;
        },
    };
    walkKeptImageSteps (*this, kept, steps, checks);

    // A knob the source hides gives its image back.
    auto* gain = knobNamed (kept, "Input Gain");
    ASSERT_NE (gain, nullptr);
    ASSERT_GT (gain->keptImageBytes(), 0u);
    gain->setVisible (false);
    EXPECT_EQ (gain->keptImageBytes(), 0u);
}
