// The signal path view between ticks: what a tick invalidates must hold every pixel that
// changed, and the parts that it keeps from one paint to the next (frames, captions, grips,
// tracks) must follow every change of hover, lamps, listening point, order, theme and size.
#include "RepaintRecorder.h"
#include "SignalPathTestSupport.h"
#include "TextRecorder.h"

#include "FastPathsOnly.h"
#include "processor/OrderCode.h"
#include "ui/look/LevelGlow.h"

#include <algorithm>
#include <functional>
#include <memory>

using editortest::shown;
using editortest::useTheme;

using Access = SignalPathComponentTestAccess;
using displaytest::LiveProcessor;
using editortest::differingArea;
using editortest::rawPixel;
using editortest::renderComponent;

namespace
{
struct SignalPathRepaintTest : editortest::EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        BrimColours::motion = true;
    }

    void TearDown() override
    {
        useTheme (Theme::dark);
        BrimColours::motion = true;
        EditorTest::TearDown();
    }
};

/** Every block on and sounding, the flow animating, one block listened to: the scopes, the
    levels, the read-outs, the comets and the arrows all move from tick to tick. */
struct MovingView
{
    LiveProcessor live;
    std::unique_ptr<SignalPathComponent> view;
    std::unique_ptr<editortest::RepaintRecorder> recorder;

    MovingView()
    {
        live.allBlocks (true);
        setParam (*live.processor, ParamId::monitorPoint, 4.0f);
        live.play (1.0);

        view = std::make_unique<SignalPathComponent> (*live.processor);
        view->setSize (1184, 78);
        recorder = std::make_unique<editortest::RepaintRecorder> (*view);
        Access::tick (*view);
    }

    /** One tick's audio, then the tick, with what it invalidates recorded afresh. */
    void nextTick (int t)
    {
        live.play (0.033, t % 10 == 0);
        recorder->clear();
        Access::tick (*view);
    }
};

/** The first device pixel of `now` that differs from `before` outside what was invalidated. */
juce::String unrepaintedChange (const juce::Image& before, const juce::Image& now, float scale,
                                const juce::RectangleList<int>& invalidated)
{
    const auto changed = differingArea (before, now);
    for (int y = changed.getY(); y < changed.getBottom(); ++y)
        for (int x = changed.getX(); x < changed.getRight(); ++x)
            if (rawPixel (before, x, y).getNativeARGB() != rawPixel (now, x, y).getNativeARGB()
                && ! invalidated.intersectsRectangle (
                    juce::Rectangle<float> ((float) x / scale, (float) y / scale, 1.0f / scale, 1.0f / scale)
                        .getSmallestIntegerContainer()))
                return "(" + juce::String (x) + ", " + juce::String (y) + ") at x" + juce::String (scale);
    return {};
}
} // namespace

TEST_F (SignalPathRepaintTest, EachTickInvalidatesEveryPixelThatChanged)
{
    MovingView moving;
    auto& view = *moving.view;

    for (const float scale : { 1.0f, 2.0f, 1.6f })
    {
        auto before = renderComponent (view, scale);
        int changedTicks = 0;
        for (int t = 0; t < 30; ++t)
        {
            moving.nextTick (t);
            const auto now = renderComponent (view, scale);
            changedTicks += differingArea (before, now).isEmpty() ? 0 : 1;

            const auto missed = unrepaintedChange (before, now, scale, moving.recorder->regions());
            ASSERT_TRUE (missed.isEmpty()) << "tick " << t << ": " << missed << " changed but was not repainted";
            before = now;
        }
        EXPECT_GT (changedTicks, 20) << "the view hardly moved: the check proved little";
    }
}

TEST_F (SignalPathRepaintTest, PaintingOnlyTheInvalidatedAreasGivesTheWholePaint)
{
    SKIP_WITHOUT_FAST_PATHS();
    // A tick invalidates many small areas, and each moving part is drawn clipped to its own one.
    // Drawn as a window does it (the invalidated device pixels cleared, then the view painted
    // through them), the picture must be the one a paint of the whole view gives: a part that
    // reached beyond its area would leave a neighbour's area without its edge.
    MovingView moving;
    auto& view = *moving.view;

    for (const float scale : { 1.0f, 2.0f, 1.6f })
    {
        auto shown = renderComponent (view, scale);
        int partialTicks = 0;
        for (int t = 0; t < 30; ++t)
        {
            moving.nextTick (t);

            juce::RectangleList<int> devicePixels;
            for (const auto& r : moving.recorder->regions())
                devicePixels.add (
                    r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
            partialTicks += devicePixels.containsRectangle (shown.getBounds()) ? 0 : 1;

            shown = shown.createCopy();
            for (const auto& r : devicePixels)
                shown.clear (r);
            {
                juce::Graphics g (shown);
                g.reduceClipRegion (devicePixels);
                g.addTransform (juce::AffineTransform::scale (scale));
                view.paintEntireComponent (g, true);
            }

            const auto area = differingArea (shown, renderComponent (view, scale));
            ASSERT_TRUE (area.isEmpty()) << "tick " << t << " at x" << scale << ": " << area.toString()
                                         << " differs from a whole paint";
        }
        EXPECT_GT (partialTicks, 20) << "the ticks repainted the whole view: the check proved little";
    }
}

TEST_F (SignalPathRepaintTest, APaintAfterAChangeLooksLikeAFreshViewInTheSameState)
{
    // Motion off and no audio between the ticks: two views in one state paint alike, whatever
    // one of them painted before the change.
    BrimColours::motion = false;
    LiveProcessor live;
    live.allBlocks (true);
    live.play (1.0);
    auto& p = *live.processor;

    // The generation slots 4, 3, 2, 1, 0: three bits per slot, the first slot lowest.
    constexpr int reversedGenOrder = 4 | 3 << 3 | 2 << 6 | 1 << 9;
    ASSERT_TRUE (OrderCode::isPermutation (reversedGenOrder, 5));

    for (const float scale : { 1.0f, 2.0f, 1.6f })
    {
        // Each pass from the same start, at one pixel scale throughout (as in one window).
        useTheme (Theme::dark);
        setParam (p, ParamId::echoOn, 1.0f);
        setParam (p, ParamId::monitorPoint, 0.0f);
        p.requestedGenOrder.store (OrderCode::genIdentity);

        SignalPathComponent view (p);
        view.setSize (1184, 78);
        juce::Point<float> hoverAt { -1.0f, -1.0f };

        const struct
        {
            const char* change;
            std::function<void()> apply;
        } changes[] = {
            { "hover over a tile", [&] { hoverAt = view.getNodes()[2].bounds.getCentre(); } },
            { "the hover leaves",
              [&] {
                  hoverAt = { -1.0f, -1.0f };
              } },
            { "a block switched off", [&] { setParam (p, ParamId::echoOn, 0.0f); } },
            { "a point listened to", [&] { setParam (p, ParamId::monitorPoint, 4.0f); } },
            { "a new block order", [&] { p.requestedGenOrder.store (reversedGenOrder); } },
            { "the light theme", [&] { useTheme (Theme::light); } },
            { "the constructivist theme", [&] { useTheme (Theme::constructivist); } },
            { "a narrower view", [&] { view.setSize (900, 78); } },
            { "a taller view", [&] { view.setSize (900, 120); } },
        };

        const auto bringUp = [&] (SignalPathComponent& v)
        {
            Access::tick (v);
            if (v.getNodes()[2].bounds.contains (hoverAt))
                v.mouseMove (editortest::mouseEventAt (v, hoverAt));
            else
                v.mouseExit (editortest::mouseEventAt (v, { -1.0f, -1.0f }));
        };

        bringUp (view);
        for (const auto& c : changes)
        {
            renderComponent (view, scale); // what the view keeps is drawn before the change
            c.apply();
            bringUp (view);

            SignalPathComponent fresh (p);
            fresh.setSize (view.getWidth(), view.getHeight());
            bringUp (fresh);

            const auto area = differingArea (renderComponent (view, scale), renderComponent (fresh, scale));
            EXPECT_TRUE (area.isEmpty()) << "after " << c.change << " at x" << scale << ": " << area.toString()
                                         << " differs";
        }
    }
}

TEST_F (SignalPathRepaintTest, TheKeptPartsAtAnyScaleAndPositionLookAsWhenDrawnDirectly)
{
    // The window at 1920, 720 and 1500 wide puts the view at fractions of a pixel. The software
    // renderer gets the kept parts from the image, a context in between gets everything drawn
    // directly; the two must match but for rounding.
    BrimColours::motion = false;
    LiveProcessor live;
    live.allBlocks (true);
    setParam (*live.processor, ParamId::monitorPoint, 4.0f);
    live.play (1.0);

    SignalPathComponent view (*live.processor);
    view.setSize (1184, 78);
    Access::tick (view);

    for (int theme : Theme::all)
    {
        useTheme (theme);
        for (const auto& placement : { juce::AffineTransform::scale (1.6f).translated (12.8f, 291.2f),
                                       juce::AffineTransform::scale (0.6f).translated (4.8f, 109.2f),
                                       juce::AffineTransform::scale (1.25f).translated (10.0f, 227.5f) })
        {
            SCOPED_TRACE ("theme " + juce::String (theme) + ", x" + juce::String (placement.mat00));
            const auto bounds = view.getLocalBounds().toFloat().transformedBy (placement).getSmallestIntegerContainer();
            const auto paintWith = [&] (bool throughRecorder)
            {
                juce::Image image (juce::Image::ARGB, bounds.getRight(), bounds.getBottom(), true);
                editortest::TextRecordingContext recorder (image);
                juce::Graphics direct (image);
                juce::Graphics wrapped (recorder);
                auto& g = throughRecorder ? wrapped : direct;
                g.addTransform (placement);
                view.paintEntireComponent (g, true);
                return image;
            };
            const auto kept = paintWith (false);
            const auto drawn = paintWith (true);

            int worst = 0;
            for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
                for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                {
                    const auto a = rawPixel (kept, x, y), b = rawPixel (drawn, x, y);
                    const int d = juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                                              std::abs ((int) a.getGreen() - (int) b.getGreen()),
                                              std::abs ((int) a.getBlue() - (int) b.getBlue()),
                                              std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
                    worst = juce::jmax (worst, d);
                }
            // Translucent parts blended in another order round apart by a few levels; a picture
            // out of place by a fraction of a pixel, or resampled, differs by tens.
            EXPECT_LE (worst, 8);
        }
    }
}

TEST_F (SignalPathRepaintTest, KeptReadoutsShowExactlyWhatDrawingThemDirectlyShows)
{
    SKIP_WITHOUT_FAST_PATHS();
    // One view goes through every step keeping its read-out images: each step must find what
    // changed. A fresh view in the same state draws its read-outs directly; the pictures must
    // be equal to the bit, on ARGB and RGB targets, at whole and fractional pixel positions.
    BrimColours::motion = false; // the flow follows the ticks' history; two views would differ
    LiveProcessor live;
    live.allBlocks (true);
    live.play (1.0);
    auto& p = *live.processor;

    SignalPathComponent kept (p);
    kept.setSize (1184, 78);

    // Every tap's ring swinging between +peak and -peak, its level at peak.
    const auto fullSwing = [&p] (float peak)
    {
        for (auto& scope : p.scopes)
        {
            for (size_t k = 0; k < scope.ring.size(); ++k)
                scope.ring[k] = (k % 2 == 0 ? peak : -peak);
            scope.rms.store (peak);
        }
    };

    struct Step
    {
        const char* change;
        std::function<void()> apply;
        juce::AffineTransform placement;
        juce::Image::PixelFormat format;
    };
    const auto atOne = juce::AffineTransform();
    const auto atFraction = juce::AffineTransform::scale (1.6f).translated (12.8f, 291.2f);
    // clang-format off
    const Step steps[] = {
        { "the first paint",            [] {},                                      atOne,      juce::Image::ARGB },
        { "louder levels",              [&] { live.play (0.3); },                   atOne,      juce::Image::ARGB },
        { "quieter levels",             [&] { live.play (0.6, false); },            atOne,      juce::Image::RGB },
        { "a block switched off",       [&] { setParam (p, ParamId::echoOn, 0.0f); },      atOne,      juce::Image::RGB },
        { "the block on again",         [&] { setParam (p, ParamId::echoOn, 1.0f); },      atOne,      juce::Image::ARGB },
        { "the light theme",            [] { useTheme (Theme::light); },          atOne,      juce::Image::ARGB },
        { "the constructivist theme",   [] { useTheme (Theme::constructivist); },          atOne,      juce::Image::RGB },
        { "twice the pixels",           [] {},                                      juce::AffineTransform::scale (2.0f), juce::Image::ARGB },
        { "a fraction of a pixel",      [] {},                                      atFraction, juce::Image::RGB },
        { "new levels there",           [&] { live.play (0.2); },                   atFraction, juce::Image::ARGB },
        { "a narrower view",            [&] { kept.setSize (900, 78); },            atFraction, juce::Image::ARGB },
        { "a taller view",              [&] { kept.setSize (900, 120); },           atOne,      juce::Image::ARGB },
        { "a point listened to",        [&] { setParam (p, ParamId::monitorPoint, 4.0f); }, atOne,     juce::Image::RGB },
        // The scopes' lowest columns and the full level bars end next to the read-outs.
        { "every tap at full swing",    [&] { fullSwing (1.0f); },                  atOne,      juce::Image::ARGB },
        { "full swing there",           [] {},                                      atFraction, juce::Image::RGB },
        { "full swing at twice",        [] {},                                      juce::AffineTransform::scale (2.0f), juce::Image::ARGB },
        { "full swing, other fraction", [] {},                                      juce::AffineTransform::scale (1.25f).translated (10.3f, 227.9f), juce::Image::ARGB },
        { "half swing",                 [&] { fullSwing (0.5f); },                  atFraction, juce::Image::ARGB },
        { "tiles too narrow for a trace", [&] { kept.setSize (300, 78); },   atOne,      juce::Image::ARGB },
        { "narrow tiles at a fraction", [] {},                                      atFraction, juce::Image::RGB },
    };
    // clang-format on

    const auto paint = [] (SignalPathComponent& view, const Step& step)
    {
        const auto bounds =
            view.getLocalBounds().toFloat().transformedBy (step.placement).getSmallestIntegerContainer();
        juce::Image image (step.format, bounds.getRight(), bounds.getBottom(), true);
        juce::Graphics g (image);
        g.addTransform (step.placement);
        view.paintEntireComponent (g, true);
        return image;
    };
    const auto shownCodes = [] (const SignalPathComponent& view)
    {
        std::vector<int> codes;
        for (const auto& node : view.getNodes())
            codes.push_back (juce::roundToInt (std::max (LevelGlow::toDb (node.level), -60.0f)));
        return codes;
    };

    int textChanges = 0;
    Access::tick (kept);
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.change);
        const auto before = shownCodes (kept);
        step.apply();
        Access::tick (kept);
        textChanges += shownCodes (kept) != before ? 1 : 0;

        // The first paint after a change may draw images, the next one lays them down.
        const auto changed = paint (kept, step);
        const auto fromImages = paint (kept, step);

        SignalPathComponent direct (p);
        direct.setSize (kept.getWidth(), kept.getHeight());
        Access::keepReadouts (direct, false);
        Access::keepScopes (direct, false);
        Access::tick (direct);
        const auto drawn = paint (direct, step);
        ASSERT_EQ (Access::keptReadouts (direct), 0);
        ASSERT_EQ (Access::keptScopes (direct), 0);

        EXPECT_TRUE (differingArea (changed, drawn).isEmpty()) << differingArea (changed, drawn).toString();
        EXPECT_TRUE (differingArea (fromImages, drawn).isEmpty()) << differingArea (fromImages, drawn).toString();
        // The comparison means something only while the images are in use.
        EXPECT_GE (Access::keptReadouts (kept), 8);
        // Tiles too narrow leave their scopes to the renderer.
        EXPECT_EQ (Access::keptScopes (kept), kept.getWidth() >= 900 ? 12 : 0);
    }
    EXPECT_GE (textChanges, 3) << "the read-outs hardly changed: the check proved little";
}

TEST_F (SignalPathRepaintTest, TheBuffersSecondsOverItsBarShowWhatDrawingThemDirectlyShows)
{
    SKIP_WITHOUT_FAST_PATHS();
    // Where the seconds' line just fits below the buffer's bar, their halo reaches up into the
    // bar's rows: there it must lie over the bar as drawn, elsewhere as laid from the kept image. Each step fills
    // the buffer further, so the text is new to the kept view every time and the bar longer.
    BrimColours::motion = false;
    LiveProcessor live;
    live.allBlocks (true);
    live.play (0.5);
    auto& p = *live.processor;

    SignalPathComponent kept (p);
    const auto atFraction = juce::AffineTransform::scale (1.6f).translated (12.8f, 291.2f);
    struct Step
    {
        int height;
        juce::AffineTransform placement;
        juce::Image::PixelFormat format;
    };
    // clang-format off
    const Step steps[] = {
        { 74, juce::AffineTransform(), juce::Image::ARGB }, { 74, atFraction, juce::Image::RGB },
        { 75, juce::AffineTransform(), juce::Image::RGB },  { 75, juce::AffineTransform::scale (2.0f), juce::Image::ARGB },
        { 76, atFraction, juce::Image::ARGB },              { 76, juce::AffineTransform::scale (1.25f).translated (10.3f, 227.9f), juce::Image::RGB },
        { 78, juce::AffineTransform(), juce::Image::ARGB },
    };
    // clang-format on

    const auto paint = [] (SignalPathComponent& view, const Step& step)
    {
        const auto bounds =
            view.getLocalBounds().toFloat().transformedBy (step.placement).getSmallestIntegerContainer();
        juce::Image image (step.format, bounds.getRight(), bounds.getBottom(), true);
        juce::Graphics g (image);
        g.addTransform (step.placement);
        view.paintEntireComponent (g, true);
        return image;
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE ("height " + juce::String (step.height) + ", x" + juce::String (step.placement.mat00));
        live.play (1.5); // the bar reaches under the text soon
        kept.setSize (1184, step.height);
        Access::tick (kept);
        const auto changed = paint (kept, step);
        const auto fromImage = paint (kept, step);
        ASSERT_TRUE (Access::keptBufferText (kept));

        SignalPathComponent direct (p);
        direct.setSize (kept.getWidth(), kept.getHeight());
        Access::keepReadouts (direct, false);
        Access::tick (direct);
        ASSERT_EQ (Access::bufferSeconds (direct), Access::bufferSeconds (kept));
        const auto drawn = paint (direct, step);
        ASSERT_FALSE (Access::keptBufferText (direct));

        EXPECT_TRUE (differingArea (changed, drawn).isEmpty()) << differingArea (changed, drawn).toString();
        EXPECT_TRUE (differingArea (fromImage, drawn).isEmpty()) << differingArea (fromImage, drawn).toString();
    }
}
