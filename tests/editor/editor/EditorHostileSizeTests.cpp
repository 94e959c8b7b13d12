// Sizes a host may force on the editor, whatever its limits say: nothing at all, one pixel,
// just outside the limits, far outside them, odd proportions. The editor must lay out and paint
// at each (in the AddressSanitizer build a failed jassert fails the test), keep the width it
// stores for the next opening within its limits, and open again at a size it allows.

#include "EditorWindowTestHelpers.h"

#include <cmath>

using namespace editortest;

namespace
{
// clang-format off
const struct HostSize { int width, height; } hostileSizes[] = {
    { 0, 0 },       { 1, 1 },       { 0, 800 },      { 1200, 0 },     { 2, 3000 },     { 3000, 2 },
    { 719, 479 },   { 720, 480 },   { 1920, 1280 },  { 1921, 1281 },  { 1200, 801 },   { 1199, 800 },
    { 333, 1777 },  { 1777, 333 },  { 4000, 4000 },  { 16000, 10667 },
};
// clang-format on

/** Paints the editor as a window of its size would show it, but at most 1600 × 1600 pixels of
    it (the top left), so that a huge window costs no gigabyte image. */
juce::Image paintVisiblePart (BrimvatAudioProcessorEditor& editor)
{
    juce::Image image (juce::Image::ARGB, juce::jlimit (1, 1600, editor.getWidth()),
                       juce::jlimit (1, 1600, editor.getHeight()), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}
} // namespace

using EditorHostileSizes = EditorWindowTest;

TEST_F (EditorHostileSizes, LaysOutAndPaintsAtEverySizeAHostMayForce)
{
    editorscene::play (processor, 12, 0.3);
    auto& editor = open();

    for (const int theme : Theme::all)
    {
        editor.themeChanged (theme);
        for (const auto size : hostileSizes)
        {
            SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height) + ", theme "
                          + juce::String (theme));
            editor.setSize (size.width, size.height);
            pollOnce (editor);
            paintVisiblePart (editor);

            EXPECT_EQ (editor.getWidth(), size.width); // the host's size holds
            EXPECT_EQ (editor.getHeight(), size.height);
            const int stored = processor.uiWidth.load();
            EXPECT_GE (stored, BrimvatAudioProcessorEditor::minimumWidth);
            EXPECT_LE (stored, BrimvatAudioProcessorEditor::maximumWidth);

            // The design surface is scaled as a whole, never by a vanishing or endless factor.
            const auto scale = editor.getContent().getTransform().mat00;
            EXPECT_TRUE (std::isfinite (scale) && scale > 0.0f) << scale;
            EXPECT_EQ (editor.getContent().getTransform().mat11, scale);
        }
    }
}

TEST_F (EditorHostileSizes, ASizeAskedThroughTheLimitsEndsInsideThemAtTheDesignProportions)
{
    editorscene::play (processor, 12, 0.3);
    auto& editor = open();

    for (const auto size : hostileSizes)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        editor.setBoundsConstrained ({ 0, 0, size.width, size.height });
        EXPECT_GE (editor.getWidth(), BrimvatAudioProcessorEditor::minimumWidth);
        EXPECT_LE (editor.getWidth(), BrimvatAudioProcessorEditor::maximumWidth);
        EXPECT_GE (editor.getHeight(), BrimvatAudioProcessorEditor::minimumHeight);
        EXPECT_LE (editor.getHeight(), BrimvatAudioProcessorEditor::maximumHeight);
        EXPECT_NEAR ((double) editor.getWidth() / (double) editor.getHeight(), 1.5, 0.01);
    }
}

TEST_F (EditorHostileSizes, ReopensInsideTheLimitsWhateverWidthWasLeftOrRestored)
{
    editorscene::play (processor, 12, 0.3);

    // A window the host forced outside the limits reopens at the nearest width allowed.
    // clang-format off
    const struct { int width, height, reopenedWidth; } forced[] = {
        { 0, 0, 720 }, { 500, 2000, 720 }, { 1000, 1000, 1000 }, { 4000, 300, 1920 }, { 16000, 10667, 1920 },
    };
    // clang-format on
    for (const auto c : forced)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        open().setSize (c.width, c.height);
        const auto& reopened = open();
        EXPECT_EQ (reopened.getWidth(), c.reopenedWidth);
        EXPECT_EQ (reopened.getHeight(), juce::roundToInt (c.reopenedWidth / 1.5));
    }

    // A stored width from a state (any number a file may hold) opens at a size allowed: the
    // stored one when it is allowed, the design size otherwise.
    // clang-format off
    const struct { int stored, openedWidth; } restored[] = {
        { -5, 1200 }, { 0, 1200 }, { 719, 1200 }, { 720, 720 }, { 1500, 1500 }, { 1920, 1920 }, { 1921, 1200 },
        { 1 << 30, 1200 },
    };
    // clang-format on
    for (const auto c : restored)
    {
        SCOPED_TRACE (c.stored);
        current.reset();
        processor.uiWidth.store (c.stored);
        const auto& opened = open();
        EXPECT_EQ (opened.getWidth(), c.openedWidth);
        EXPECT_EQ (opened.getHeight(), juce::roundToInt (c.openedWidth / 1.5));
    }
}
