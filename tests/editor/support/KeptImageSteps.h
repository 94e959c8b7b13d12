#pragma once

// The walk the kept-image tests share: one editor keeps its images through a table of changes,
// and after each it must show exactly what a fresh editor in the same state shows drawing
// directly.

#include "EditorPixels.h"
#include "EditorWindowTestHelpers.h"

#include <cstddef>
#include <functional>

namespace editortest
{
/** A state both editors are brought to: a theme, a window width, a pixel scale and a target
    format, with a parameter set to value first (nullptr: none) and a generation order
    requested (0: none). */
struct KeptImageStep
{
    int theme, width;
    float scale;
    juce::Image::PixelFormat format;
    const char* parameter;
    float value;
    int genOrder = 0;
};

/** What a kept-image test varies around the walk. */
struct KeptImageChecks
{
    /** Called on the fresh editor of each step before its direct drawing is turned on. */
    std::function<void (BrimvatAudioProcessorEditor& direct)> prepareDirect;
    /** Turns the fresh editor's images off (and checks how many); a fatal failure ends the walk. */
    std::function<void (BrimvatAudioProcessorEditor& direct, const juce::String& where)> drawDirectly;
    /** Checks that the kept editor draws from its images: the comparison means something only
        while they are in use. */
    std::function<void (BrimvatAudioProcessorEditor& kept, const juce::String& where)> expectImagesInUse;
};

template <std::size_t numSteps>
void walkKeptImageSteps (EditorWindowTest& test, BrimvatAudioProcessorEditor& kept,
                         const KeptImageStep (&steps)[numSteps], const KeptImageChecks& checks)
{
    for (const auto& step : steps)
    {
        const auto where = juce::String ("theme ") + juce::String (step.theme) + ", " + juce::String (step.width)
                           + " wide at x" + juce::String (step.scale);
        if (step.parameter != nullptr)
            setParam (test.processor, step.parameter, step.value);
        if (step.genOrder != 0)
            test.processor.requestedGenOrder.store (step.genOrder);

        kept.themeChanged (step.theme);
        kept.setSize (step.width, juce::roundToInt (step.width / 1.5));
        pollOnce (kept);
        // Whatever changed draws itself once, and keeps its image from the next paint.
        const auto changed = paintEditor (kept, step.format, step.scale);
        const auto again = paintEditor (kept, step.format, step.scale);

        BrimvatAudioProcessorEditor direct (test.processor, std::make_unique<RecordingDialogPresenter> (test.dialogs));
        direct.themeChanged (step.theme);
        direct.setSize (step.width, juce::roundToInt (step.width / 1.5));
        if (checks.prepareDirect)
            checks.prepareDirect (direct);
        checks.drawDirectly (direct, where);
        if (::testing::Test::HasFatalFailure())
            return;
        pollOnce (direct);
        const auto drawn = paintEditor (direct, step.format, step.scale);

        for (const auto& image : { changed, again })
        {
            const auto [count, area] = pixelDifferences (image, drawn);
            EXPECT_EQ (count, 0) << where << ": differ within " << area.toString();
        }

        checks.expectImagesInUse (kept, where);
    }
}
} // namespace editortest
