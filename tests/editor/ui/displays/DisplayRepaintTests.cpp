// The live displays that poll the processor repaint only when what they draw changed: a silent
// processor costs the host's message thread no painting, and the first change is shown.
#include "RepaintRecorder.h"
#include "SignalPathTestSupport.h"

#include "ui/displays/XYScopeComponent.h"

#include <cmath>
#include <functional>
#include <memory>

using editortest::shown;
using editortest::useTheme;

using displaytest::LiveProcessor;

namespace
{
struct DisplayRepaintTest : editortest::EditorTest
{
    void SetUp() override { useTheme (Theme::dark); }
};

/** Writes a sine figure into the XY ring the way the engine does: frames from the index on. */
void writeSineFigure (BrimvatAudioProcessor& p)
{
    int k = p.xyRingIndex.load();
    for (int i = 0; i < XYScopeComponent::ringSize; ++i)
    {
        p.xyRingL[(size_t) k] = 0.5f * std::sin ((float) i * 0.0288f);
        p.xyRingR[(size_t) k] = 0.5f * std::cos ((float) i * 0.0288f);
        k = (k + 1) & (XYScopeComponent::ringSize - 1);
    }
    p.xyRingIndex.store (k);
}
} // namespace

TEST_F (DisplayRepaintTest, ASilentProcessorRepaintsNothingUntilSomethingChanges)
{
    const struct
    {
        const char* display;
        std::function<std::unique_ptr<juce::Component> (BrimvatAudioProcessor&)> make;
        std::function<void (juce::Component&)> tick;
        std::function<void (BrimvatAudioProcessor&)> change;
    } cases[] = {
        { "XY scope", [] (BrimvatAudioProcessor& p) { return std::make_unique<XYScopeComponent> (p); },
          [] (juce::Component& c) { editortest::timerOf (static_cast<XYScopeComponent&> (c)).timerCallback(); },
          writeSineFigure },
        { "resonator display", [] (BrimvatAudioProcessor& p) { return std::make_unique<ModalResonatorDisplay> (p); },
          [] (juce::Component& c) { ModalResonatorDisplayTestAccess::tick (static_cast<ModalResonatorDisplay&> (c)); },
          [] (BrimvatAudioProcessor& p) { setParam (p, ParamId::resonatorType, 1.0f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.display);
        LiveProcessor live; // prepared, nothing rendered: every level and sample stays zero
        auto display = c.make (*live.processor);
        display->setSize (146, 96);
        editortest::RepaintRecorder recorder (*display);

        for (int t = 0; t < 100; ++t) // any fall-off from the first state runs out
            c.tick (*display);
        recorder.clear();
        for (int t = 0; t < 5; ++t)
            c.tick (*display);
        EXPECT_EQ (recorder.calls(), 0) << "repainted an unchanged picture";

        c.change (*live.processor);
        c.tick (*display);
        EXPECT_TRUE (recorder.regions().containsRectangle (display->getLocalBounds())) << "missed the change";
    }
}
