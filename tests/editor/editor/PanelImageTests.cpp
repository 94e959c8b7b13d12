#include "KeptImageSteps.h"

#include "FastPathsOnly.h"
#include "processor/SignalPath.h"

// The panels keep their drawing, with the background under their corners, as images on the
// target's pixels. What they show must be exactly what the panels drawn directly show: after a
// change of theme, window size, pixel scale, block switch, monitor point, solo, block order or
// title, on RGB and ARGB targets.

using namespace editortest;

namespace
{
struct PanelImages : EditorWindowTest
{
};

/** How many of the editor's panels show their drawing from a kept image, and its bytes. */
std::pair<int, std::size_t> keptPanels (BrimvatAudioProcessorEditor& editor)
{
    int panels = 0;
    std::size_t bytes = 0;
    for (auto* panel : childrenOfType<SectionPanel> (editor))
    {
        panels += panel->keptImageBytes() > 0 ? 1 : 0;
        bytes += panel->keptImageBytes();
    }
    return { panels, bytes };
}

/** The signal path view follows a new block order in its own time: it is left out of the
    comparison of editors opened at different moments. */
void hideSignalPath (BrimvatAudioProcessorEditor& editor)
{
    for (auto* view : childrenOfType<SignalPathComponent> (editor))
        view->setVisible (false);
}
} // namespace

TEST_F (PanelImages, ShowExactlyWhatThePanelsDrawnDirectlyShow)
{
    SKIP_WITHOUT_FAST_PATHS();
    auto& kept = open();
    hideSignalPath (kept);
    // One editor goes through every step keeping its images: each step must find what changed.
    // Each change of state comes with no other change, so that each must be found on its own.
    // clang-format off
    const KeptImageStep steps[] = {
        { Theme::constructivist, 1200, 1.0f, juce::Image::RGB,  nullptr,        0.0f,                       0 },
        { Theme::dark,           1200, 1.0f, juce::Image::RGB,  nullptr,        0.0f,                       0 },
        { Theme::dark,           1920, 1.0f, juce::Image::RGB,  nullptr,        0.0f,                       0 },
        { Theme::dark,           1920, 1.0f, juce::Image::RGB,  ParamId::echoOn,       0.0f,                       0 },     // a band greyed out
        { Theme::light,          1920, 1.0f, juce::Image::ARGB, ParamId::monitorPoint, (float) MonitorPoint::Echo, 0 },     // an outline
        { Theme::light,          1920, 1.0f, juce::Image::ARGB, ParamId::monitorSolo,  1.0f,                       0 },     // headers washed
        { Theme::light,          1920, 1.0f, juce::Image::ARGB, nullptr,        0.0f,                       0x29C }, // badges renumbered
        { Theme::light,          1920, 1.0f, juce::Image::ARGB, ParamId::inputMode,    7.0f,                       0 },     // a panel retitled
        { Theme::light,          720,  1.0f, juce::Image::RGB,  ParamId::echoOn,       1.0f,                       0 },
        { Theme::constructivist, 720,  1.0f, juce::Image::ARGB, ParamId::monitorSolo,  0.0f,                       0 },
        { Theme::constructivist, 1200, 2.0f, juce::Image::RGB,  ParamId::inputMode,    0.0f,                       0 },
        { Theme::dark,           1000, 1.5f, juce::Image::RGB,  nullptr,        0.0f,                       0x4688 },
    };
    // clang-format on
    const KeptImageChecks checks {
        hideSignalPath,
        [] (BrimvatAudioProcessorEditor& direct, const juce::String& where)
        {
            int panels = 0;
            for (auto* panel : childrenOfType<SectionPanel> (direct))
                if (panel->isDrawnOnBackground())
                {
                    panel->setDrawnOnBackground (false);
                    ++panels;
                }
            ASSERT_EQ (panels, 17) << where;
        },
        [] (BrimvatAudioProcessorEditor& editor, const juce::String& where)
        { EXPECT_EQ (keptPanels (editor).first, 17) << where; },
    };
    walkKeptImageSteps (*this, kept, steps, checks);

    // A hidden panel gives its image back.
    auto* echo = panelTitled (kept, "ECHO");
    ASSERT_NE (echo, nullptr);
    ASSERT_GT (echo->keptImageBytes(), 0u);
    echo->setVisible (false);
    EXPECT_EQ (echo->keptImageBytes(), 0u);
}

TEST_F (PanelImages, APanelAnOpaqueViewCoversInPartIsDrawnAsItIs)
{
    SKIP_WITHOUT_FAST_PATHS();
    auto& editor = open();
    editor.setSize (1920, 1280);
    pollOnce (editor);
    paintEditor (editor, juce::Image::RGB, 1.0f);

    auto* echo = panelTitled (editor, "ECHO");
    ASSERT_NE (echo, nullptr);
    ASSERT_GT (echo->keptImageBytes(), 0u);

    // An opaque view over the panel's left half (as the help sheet's shields lie): the clip's
    // edge cuts the panel, and a copy of a whole drawing would differ from it beside the edge.
    struct Cover : juce::Component
    {
        Cover() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } cover;
    cover.setBounds (echo->getBounds().withWidth (echo->getWidth() / 2));
    editor.getContent().addAndMakeVisible (cover);

    const auto covered = paintEditor (editor, juce::Image::RGB, 1.0f);
    echo->setDrawnOnBackground (false);
    const auto drawn = paintEditor (editor, juce::Image::RGB, 1.0f);
    const auto [count, area] = pixelDifferences (covered, drawn);
    EXPECT_EQ (count, 0) << "differ within " << area.toString();
    editor.getContent().removeChildComponent (&cover);
}
