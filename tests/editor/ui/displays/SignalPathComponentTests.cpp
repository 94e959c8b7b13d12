// The signal path view: tiles in the order the processor requests, clicks that ask to listen,
// drags that re-order a chain, the reset menu, tooltips, and what the tiles draw.
#include "SignalPathTestSupport.h"

#include "processor/OrderCode.h"
#include "ui/look/TextFit.h"

#include <cmath>
#include <initializer_list>

using editortest::shown;
using editortest::useTheme;

using Access = SignalPathComponentTestAccess;
using displaytest::colourNear;
using displaytest::drawnAsAlone;
using displaytest::LiveProcessor;
using editortest::mouseEventAt;

namespace
{
// The editor's tile row size; the view lays 13 tiles across it with 20-pixel gaps and 6-pixel
// margins, so each tile is (1184 − 12 − 12 × 20) / 13 ≈ 71.7 wide and 78 − 10 = 68 high from y 5.
constexpr int editorWidth = 1184;
constexpr int editorHeight = 78;

// The display order when both order codes are the identity, with Stutter before Output. Tests also
// index it by block number: generation block b is at b + 1 and output block b at b + 9.
const juce::StringArray identityLabels { "SOURCE", "SHIFT/RING", "ECHO",   "REVERB", "FILTER",  "RESONATOR", "LIMITER",
                                         "BUFFER", "VOICES",     "BOUNCE", "ASR",    "STUTTER", "OUTPUT" };

/** The view's surfaces in the palette shown, taken as its painters take them. */
SignalPathTiles::Surfaces surfaces() { return SignalPathTiles::surfacesOf (shown()); }

// Packs one slot value per 3 bits, the first slot lowest. For example { 0, 2, 3, 4, 1 } gives 0 |
// 2<<3 | 3<<6 | 4<<9 | 1<<12 = 0x18d0, and { 1, 0 } gives 1.
int packOrder (std::initializer_list<int> slots)
{
    // k counts the slots already packed, so each value is shifted 3 × k bits.
    int code = 0, k = 0;
    for (int s : slots)
        code |= s << (3 * k++);
    return code;
}

// Each test starts in the dark theme with motion on. Tests that switch motion off rely on TearDown
// turning it back on, because the flag is global.
struct SignalPathTest : editortest::EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        BrimColours::motion = true;
    }

    void TearDown() override
    {
        BrimColours::motion = true;
        EditorTest::TearDown();
    }
};

/** A view at the editor's size on a processor, recording what it asks to listen to. */
struct Rig
{
    // Passes `prepare` to the LiveProcessor, so Rig (false) gives a view on an unprepared
    // processor.
    explicit Rig (bool prepare = true, int width = editorWidth, int height = editorHeight)
        : live (prepare)
    {
        view.setSize (width, height);
        view.onListen = [this] (int point) { heard.push_back (point); };
    }

    // The processor the view reads; owned by `live`.
    BrimvatAudioProcessor& proc() { return *live.processor; }

    // Finds the index in node order, not display order, by a linear search on the label. An
    // unknown label records a failure and returns 0, so the test goes on with the Source node
    // instead of crashing.
    int node (const juce::String& label) const
    {
        const auto& nodes = view.getNodes();
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].label == label)
                return (int) i;
        ADD_FAILURE() << "no node " << label;
        return 0;
    }

    // Bounds of the labelled node's tile, wherever the display order has placed it.
    juce::Rectangle<float> tile (const juce::String& label) const
    {
        return view.getNodes()[(size_t) node (label)].bounds;
    }
    // The tile's centre: the usual point for clicks and drags.
    juce::Point<float> centre (const juce::String& label) const { return tile (label).getCentre(); }

    /** The tile rectangle at a display position. */
    juce::Rectangle<float> tileAt (int position) const
    {
        // Maps a display position to its node index through getDisplayOrder(), then takes that
        // node's bounds.
        return view.getNodes()[(size_t) view.getDisplayOrder()[(size_t) position]].bounds;
    }

    // Labels in display order, the form the order tests compare against identityLabels.
    juce::StringArray labels() const
    {
        juce::StringArray result;
        for (int i : view.getDisplayOrder())
            result.add (view.getNodes()[(size_t) i].label);
        return result;
    }

    // A press with no modifiers at a point in view coordinates.
    void press (juce::Point<float> at) { view.mouseDown (mouseEventAt (view, at)); }
    // One drag event at `to`; `from` is the press point, passed along with it.
    void dragTo (juce::Point<float> from, juce::Point<float> to)
    {
        view.mouseDrag (mouseEventAt (view, to, {}, 1, true, from));
    }
    // The flag passed with the event is true only when the release point differs from the press
    // point. A release where the press happened is the plain-click case.
    void release (juce::Point<float> from, juce::Point<float> at)
    {
        view.mouseUp (mouseEventAt (view, at, {}, 1, from != at, from));
    }

    /** Press, move to `to` in one drag event, release there. */
    void dragAndDrop (juce::Point<float> from, juce::Point<float> to)
    {
        // The drag arrives as a single event, so the view sees one jump from `from` to `to`, with
        // no path in between.
        press (from);
        dragTo (from, to);
        release (from, to);
    }

    // Declared before `view`, and members are built in declaration order, so *live.processor
    // exists when the view is built from it.
    LiveProcessor live;
    SignalPathComponent view { *live.processor };
    // Every point onListen received, in order.
    std::vector<int> heard;
};

/** Where the tile draws its level read-out and its buffer text (Part of the tile geometry). */
struct TileGeometry
{
    // Moves the tile in by half a pixel on each side. A tile at x 6 and 71.7 wide gives x 6.5 and
    // w 70.7; the usual tile (y 5, height 68) gives y 5.5 and h 67.
    explicit TileGeometry (juce::Rectangle<float> t)
        : x (t.getX() + 0.5f)
        , y (t.getY() + 0.5f)
        , w (t.getWidth() - 1.0f)
        , h (t.getHeight() - 1.0f)
    {
    }

    // A 26 × 12 box, 31 left of the inset right edge and 11.75 above its bottom. For the usual
    // tile that is y 60.75.
    juce::Rectangle<float> readout() const { return { x + w - 31.0f, y + h - 11.75f, 26.0f, 12.0f }; }
    // The name strip: 6 in from the inset top-left corner, 12 high, and 6 short of the right edge.
    juce::Rectangle<float> label() const { return { x + 6.0f, y + 6.0f, w - 12.0f, 12.0f }; }
    // For the usual tile this is 26.5. sh() is 67 − 34 = 33, so mid() is 43.
    float top() const { return y + 21.0f; }
    float sh() const { return h - 34.0f; }
    float mid() const { return top() + sh() / 2.0f; }
    // Runs from 4 below the middle to the bottom of the top-to-sh() area. For the usual tile that
    // is y 47, height 26.5 + 33 − 47 = 12.5.
    juce::Rectangle<float> bufferText() const
    {
        return { x + 5.0f, mid() + 4.0f, w - 10.0f, top() + sh() - (mid() + 4.0f) };
    }

    // The inset tile: plain values, copied once at construction.
    float x, y, w, h;
};
} // namespace

//==============================================================================
TEST_F (SignalPathTest, TheConstructorFillsTheThirteenNodesAndStartsTheTimer)
{
    // One expected row per node, in node order. The nodes without a tap, on-parameter or chain
    // carry -1, "" and none.
    struct Row
    {
        const char* name;
        int tap, monitorPoint;
        const char* onParamId;
        BlockFacts::Zone zone;
        BlockFacts::Chain chain;
        int blockIndex;
    };
    // Short names so the table below fits on few lines.
    constexpr auto gen = BlockFacts::Zone::generation, buffer = BlockFacts::Zone::buffer,
                   play = BlockFacts::Zone::playback;
    constexpr auto fixed = BlockFacts::Chain::none, genChain = BlockFacts::Chain::generation,
                   outChain = BlockFacts::Chain::output;
    // clang-format off
    const Row table[] = {
        { "Source", 0, 1, "", gen, fixed, -1 },                  { "Shift/Ring", 1, 2, ParamId::ringOn, gen, genChain, 0 },
        { "Echo", 2, 3, ParamId::echoOn, gen, genChain, 1 },     { "Reverb", 3, 4, ParamId::reverbOn, gen, genChain, 2 },
        { "Filter", 4, 5, ParamId::filterOn, gen, genChain, 3 }, { "Resonator", 5, 6, ParamId::resonatorOn, gen, genChain, 4 },
        { "Limiter", 6, 7, ParamId::limiterOn, gen, fixed, -1 }, { "Buffer", -1, 7, "", buffer, fixed, -1 },
        { "Voices", 7, 0, "", play, fixed, -1 },                 { "Bounce", 8, 0, ParamId::bounceOn, play, outChain, 0 },
        { "ASR", 9, 0, ParamId::asrOn, play, outChain, 1 },      { "Output", 11, 0, "", play, fixed, -1 },
        { "Stutter", 10, 0, ParamId::stutterOn, play, fixed, -1 },
    };
    // clang-format on

    Rig rig (false);
    // Node order is fixed by the constructor. Output comes before Stutter here, although the
    // display order swaps them.
    const auto& nodes = rig.view.getNodes();
    // ASSERT, not EXPECT: the loop below indexes table by the node count.
    ASSERT_EQ (nodes.size(), std::size (table));
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const auto& n = nodes[i];
        const auto& r = table[i];
        SCOPED_TRACE (r.name);
        EXPECT_EQ (n.name, r.name);
        EXPECT_EQ (n.label, n.name.toUpperCase());
        EXPECT_EQ (n.tap, r.tap);
        EXPECT_EQ (n.monitorPoint, r.monitorPoint);
        EXPECT_EQ (n.onParamId, r.onParamId);
        EXPECT_EQ (n.zone, r.zone);
        EXPECT_EQ (n.chain, r.chain);
        EXPECT_EQ (n.blockIndex, r.blockIndex);
        // An empty onParamId (first char 0) must give a null onValue. Any other id must give the
        // very raw value pointer the parameter tree hands out.
        EXPECT_EQ (n.onValue, *r.onParamId == 0 ? nullptr : rig.proc().apvts.getRawParameterValue (r.onParamId));
    }

    // With no order code read yet, the display order is the identity.
    EXPECT_EQ (rig.labels(), identityLabels);
    // The refresh timer runs every 33 ms.
    EXPECT_EQ (Access::timerInterval (rig.view), 33);
    // There is no tooltip until the mouse is over a tile.
    EXPECT_TRUE (rig.view.getTooltip().isEmpty());
}

TEST_F (SignalPathTest, OrderCodesPlaceTheTilesOnTheNextTick)
{
    struct Case
    {
        int gen, out;
        juce::StringArray expected;
        const char* what;
    };
    // 0x4642 decodes slot by slot to { 2, 0, 1, 3, 4 }, so Reverb comes first. The output code 1
    // decodes to { 1, 0 }, so ASR comes before Bounce.
    const juce::StringArray reordered { "SOURCE", "REVERB", "SHIFT/RING", "ECHO",   "FILTER",  "RESONATOR", "LIMITER",
                                        "BUFFER", "VOICES", "ASR",        "BOUNCE", "STUTTER", "OUTPUT" };
    // The cases check that an invalid code of any kind falls back to the identity rather than to a
    // partial order.
    const Case cases[] = {
        { OrderCode::genIdentity, OrderCode::outIdentity, identityLabels, "identity" },
        { 0x4642, 1, reordered, "reverb, shift/ring, echo, filter, resonator; ASR before Bounce" },
        // Codes that are not permutations show the identity order: no slot can name a missing block.
        { 0x4689, 0x3f, identityLabels, "slot values out of range" },
        { packOrder ({ 1, 1, 2, 3, 4 }), packOrder ({ 1, 1 }), identityLabels, "a block twice" },
        { -1, -1, identityLabels, "negative codes" },
        { 0x4642 | (1 << 20), 1 | (1 << 9), identityLabels, "bits above the slots" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new Rig per case, so no order carries over from the previous case.
        Rig rig (false);
        rig.proc().requestedGenOrder = c.gen;
        rig.proc().requestedOutOrder = c.out;
        // Requested codes reach an existing view only through its timer tick.
        EXPECT_EQ (rig.labels(), identityLabels) << "before the tick";

        Access::tick (rig.view);
        EXPECT_EQ (rig.labels(), c.expected);

        // Each node's bounds are the tile of its display position: 6 + p × (tile width + 20).
        const float tileWidth = (float) (editorWidth - 12 - 12 * 20) / 13.0f;
        // With tileWidth ≈ 71.69, position 1 starts at 6 + 91.69 = 97.69, and each later one 91.69
        // further on.
        for (int p = 0; p < 13; ++p)
        {
            const auto t = rig.tileAt (p);
            EXPECT_NEAR (t.getX(), 6.0f + (float) p * (tileWidth + 20.0f), 1e-3f) << p;
            EXPECT_NEAR (t.getWidth(), tileWidth, 1e-4f);
            EXPECT_EQ (t.getY(), 5.0f);
            EXPECT_EQ (t.getHeight(), (float) editorHeight - 10.0f);
        }

        // A view built while the codes stand reads them at once.
        SignalPathComponent fresh (rig.proc());
        // The constructor reads the codes itself, so a view made now matches one that has ticked.
        EXPECT_EQ (fresh.getDisplayOrder(), rig.view.getDisplayOrder());
    }
}

TEST_F (SignalPathTest, AClickListensAtTheTilesMonitorPoint)
{
    struct Case
    {
        const char* label;
        int monitorPoint;
    };
    // Buffer shares the Limiter's point 7, and every playback tile asks for point 0.
    const Case cases[] = { { "SOURCE", 1 },    { "SHIFT/RING", 2 }, { "ECHO", 3 },   { "REVERB", 4 }, { "FILTER", 5 },
                           { "RESONATOR", 6 }, { "LIMITER", 7 },    { "BUFFER", 7 }, { "VOICES", 0 }, { "BOUNCE", 0 },
                           { "ASR", 0 },       { "STUTTER", 0 },    { "OUTPUT", 0 } };

    // One Rig for every case; heard is cleared before each click.
    Rig rig (false);
    for (const auto& c : cases)
    {
        rig.heard.clear();
        const auto at = rig.centre (c.label);
        // A press and a release at the same point make a click. The callback receives the tile's
        // monitor point.
        rig.press (at);
        rig.release (at, at);
        EXPECT_EQ (rig.heard, std::vector<int> { c.monitorPoint }) << c.label;
    }

    // A press that ends on another tile, or starts between tiles, is no click.
    rig.heard.clear();
    // A release over a different tile than the press is not a click, so nothing is heard.
    rig.press (rig.centre ("SOURCE"));
    rig.release (rig.centre ("SOURCE"), rig.centre ("VOICES"));
    // 10 past Source's right edge is the middle of the 20-pixel gap. y 39 is the tile row's
    // vertical middle (5 + 68 / 2).
    const juce::Point<float> gap (rig.tile ("SOURCE").getRight() + 10.0f, 39.0f);
    rig.press (gap);
    rig.release (gap, gap);
    // Neither of the two non-clicks above reached onListen.
    EXPECT_TRUE (rig.heard.empty());

    // Without a listener a click does nothing.
    rig.view.onListen = nullptr;
    // With onListen empty, a click must return without calling it; this test has no assertion
    // after it, so only a crash would fail.
    rig.press (rig.centre ("ECHO"));
    rig.release (rig.centre ("ECHO"), rig.centre ("ECHO"));
}

TEST_F (SignalPathTest, AClickWiredAsTheEditorWiresItWritesTheMonitorPointAsOneHostGesture)
{
    // The owner's handler: the clicked point, or off when it is already the point.
    struct GestureRecorder : juce::AudioProcessorParameter::Listener
    {
        // Logs value changes and gesture edges in arrival order, so one click must read exactly
        // "begin value end".
        void parameterValueChanged (int, float) override { events.add ("value"); }
        void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
        juce::StringArray events;
    };

    Rig rig (false);
    // The cast must succeed before `monitor` is used; ASSERT stops the test on null.
    auto* monitor = dynamic_cast<juce::RangedAudioParameter*> (rig.proc().apvts.getParameter (ParamId::monitorPoint));
    ASSERT_NE (monitor, nullptr);
    // The recorder is declared after the Rig and is destroyed first, so it is removed from the
    // parameter before the test ends.
    GestureRecorder recorder;
    monitor->addListener (&recorder);

    // Stands in for the editor's handler: it listens at the clicked point, or goes back to 0 when
    // that point is already selected.
    rig.view.onListen = [&] (int point)
    {
        // The parameter's value is normalised; it is converted back to the point number and
        // rounded before comparing.
        const int current = juce::roundToInt (monitor->convertFrom0to1 (monitor->getValue()));
        // A click on the selected point clears it to 0.
        const int next = point == current ? 0 : point;
        // Brackets the write, so each click is one host gesture.
        monitor->beginChangeGesture();
        monitor->setValueNotifyingHost (monitor->convertTo0to1 ((float) next));
        monitor->endChangeGesture();
    };

    struct Step
    {
        const char* label;
        int monitorPoint;
    };
    // The steps trace the toggle. Echo goes 0 → 3, Echo again goes 3 → 0, and Limiter goes to 7.
    // Buffer also asks for 7, so it clears to 0. Voices asks for 0 while 0 is current and still
    // writes 0. Source goes to 1.
    const Step steps[] = { { "ECHO", 3 },   { "ECHO", 0 },   { "LIMITER", 7 },
                           { "BUFFER", 0 }, { "VOICES", 0 }, { "SOURCE", 1 } };
    for (const auto& step : steps)
    {
        recorder.events.clear();
        const auto at = rig.centre (step.label);
        rig.press (at);
        rig.release (at, at);
        // Every click, including one that writes an unchanged value, must give one value change
        // inside one gesture.
        EXPECT_EQ (recorder.events.joinIntoString (" "), "begin value end") << step.label;
        EXPECT_EQ (rawParam (rig.proc(), ParamId::monitorPoint), (float) step.monitorPoint) << step.label;
    }

    // The next tick shows the listened tile with its 1.5 outline.
    Access::tick (rig.view);
    const auto source = rig.tile ("SOURCE");
    // Renders at 2×. Device row 78 is y 39, and the column is the first one at or after (x − 0.25)
    // × 2, which must lie on Source's 1.5-wide outline.
    EXPECT_TRUE (colourNear (editortest::renderComponent (rig.view, 2.0f),
                             (int) std::ceil ((source.getX() - 0.25f) * 2.0f), 78, shown().lcd.text, 1));
    monitor->removeListener (&recorder);
}

// The drag threshold is a distance of 5: (3, 4) reaches it exactly, and (4, 0) does not.
TEST_F (SignalPathTest, FourPixelsOfMovementAreStillAClickAndFixedTilesNeverDrag)
{
    Rig rig (false);
    const auto echo = rig.centre ("ECHO");

    // A move of 4 still counts as a click: Echo's point 3 is heard and the order is not touched.
    rig.dragAndDrop (echo, echo + juce::Point<float> (4.0f, 0.0f));
    EXPECT_EQ (rig.heard, std::vector<int> { 3 });
    EXPECT_EQ (rig.proc().requestedGenOrder.load(), OrderCode::genIdentity);

    // Five pixels start a drag: the release is a drop, not a click.
    rig.heard.clear();
    // The distance √(3² + 4²) = 5 starts a drag.
    rig.press (echo);
    rig.dragTo (echo, echo + juce::Point<float> (3.0f, 4.0f));
    // While dragging, the cursor is the dragging hand.
    EXPECT_TRUE (Access::dragging (rig.view));
    EXPECT_EQ (rig.view.getMouseCursor(), juce::MouseCursor::DraggingHandCursor);
    // Dropping Echo back in its own slot rewrites the identity code; the cursor returns to normal
    // and no click is reported.
    rig.release (echo, echo + juce::Point<float> (3.0f, 4.0f));
    EXPECT_FALSE (Access::dragging (rig.view));
    EXPECT_EQ (rig.view.getMouseCursor(), juce::MouseCursor::NormalCursor);
    EXPECT_TRUE (rig.heard.empty());
    EXPECT_EQ (rig.proc().requestedGenOrder.load(), OrderCode::genIdentity);

    // The fixed tiles stay where they are; releasing on the same tile still listens.
    for (const char* label : { "SOURCE", "LIMITER", "BUFFER", "VOICES", "STUTTER", "OUTPUT" })
    {
        rig.heard.clear();
        const auto from = rig.centre (label);
        const auto to = from + juce::Point<float> (30.0f, 0.0f);
        rig.dragAndDrop (from, to);
        EXPECT_FALSE (Access::dragging (rig.view)) << label;
        EXPECT_EQ (rig.heard.size(), 1u) << label;
        EXPECT_EQ (rig.labels(), identityLabels) << label;
    }
}

TEST_F (SignalPathTest, ADropWritesTheNewOrderAndTheTilesFollowAtOnce)
{
    struct Case
    {
        const char* dragged;
        const char* target; // the dragged tile's centre ends just past this tile's centre
        float past;         // +1: right of the target's centre, -1: left of it
        int dropSlot, gen, out;
    };
    // Echo dropped past Resonator's centre lands in slot 4, giving { 0, 2, 3, 4, 1 } = 0x18d0.
    // Dropped just before it, Echo lands in slot 3.
    const Case cases[] = {
        { "ECHO", "RESONATOR", 1.0f, 4, 0x18d0, OrderCode::outIdentity },
        { "ECHO", "RESONATOR", -1.0f, 3, packOrder ({ 0, 2, 3, 1, 4 }), OrderCode::outIdentity },
        { "RESONATOR", "SHIFT/RING", -1.0f, 0, packOrder ({ 4, 0, 1, 2, 3 }), OrderCode::outIdentity },
        { "SHIFT/RING", "ECHO", 1.0f, 1, packOrder ({ 1, 0, 2, 3, 4 }), OrderCode::outIdentity },
        { "BOUNCE", "ASR", 1.0f, 1, OrderCode::genIdentity, packOrder ({ 1, 0 }) },
        { "ASR", "BOUNCE", -1.0f, 0, OrderCode::genIdentity, packOrder ({ 1, 0 }) },
        { "ASR", "BOUNCE", 1.0f, 1, OrderCode::genIdentity, OrderCode::outIdentity },
        // Far past every tile of the chain: the end of the chain, never another chain.
        { "ECHO", "OUTPUT", 1.0f, 4, 0x18d0, OrderCode::outIdentity },
        { "BOUNCE", "SOURCE", -1.0f, 0, OrderCode::genIdentity, OrderCode::outIdentity },
    };

    // A fresh Rig per case, so every drag starts from the identity order.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dragged) + " to " + c.target + (c.past > 0 ? " +1" : " -1"));
        Rig rig (false);

        // Pressed off-centre: the grab offset keeps the tile's centre where the tile would be.
        const auto from = rig.centre (c.dragged) + juce::Point<float> (-9.0f, 3.0f);
        // Because the grab offset is kept, moving the press point by `shift` moves the dragged
        // tile's centre to target centre ± 1.
        const float shift = rig.centre (c.target).x + c.past - rig.centre (c.dragged).x;
        const auto to = from + juce::Point<float> (shift, 0.0f);

        // dropSlot is known while the drag is still in progress.
        rig.press (from);
        rig.dragTo (from, to);
        EXPECT_EQ (Access::dropSlot (rig.view), c.dropSlot);

        // The drop happens wherever the button comes up.
        rig.release (from, { 2.0f, 2.0f });
        // Both chain codes are checked, so a drop in one chain never rewrites the other.
        EXPECT_EQ (rig.proc().requestedGenOrder.load(), c.gen);
        EXPECT_EQ (rig.proc().requestedOutOrder.load(), c.out);
        EXPECT_TRUE (rig.heard.empty());

        // Decodes the expected codes to rebuild the display order the view must show.
        int gen[5], out[2];
        OrderCode::decode (c.gen, gen, 5);
        OrderCode::decode (c.out, out, 2);
        // The display sequence is Source, the five generation blocks, Limiter, Buffer, Voices, the
        // two output blocks, Stutter, then Output.
        juce::StringArray expected { "SOURCE" };
        for (int b : gen)
            expected.add (identityLabels[b + 1]);
        expected.addArray (juce::StringArray { "LIMITER", "BUFFER", "VOICES" });
        for (int b : out)
            expected.add (identityLabels[b + 9]);
        expected.addArray (juce::StringArray { "STUTTER", "OUTPUT" });
        // A drop updates the tiles straight away, without waiting for a tick.
        EXPECT_EQ (rig.labels(), expected) << "without waiting for a tick";
    }
}

TEST_F (SignalPathTest, OrderChangesFromElsewhereWaitUntilTheDragEnds)
{
    // Starts a 10-pixel drag on Echo, above the threshold of 5.
    Rig rig (false);
    const auto echo = rig.centre ("ECHO");
    rig.press (echo);
    rig.dragTo (echo, echo + juce::Point<float> (10.0f, 0.0f));

    // A program change during the drag.
    rig.proc().requestedGenOrder = 0x4642;
    // While a drag is active, a tick does not apply the new requested code.
    Access::tick (rig.view);
    EXPECT_EQ (rig.labels(), identityLabels);

    // The drop writes the order from the view's own copy: Echo back at its place.
    rig.release (echo, echo + juce::Point<float> (10.0f, 0.0f));
    EXPECT_EQ (rig.proc().requestedGenOrder.load(), OrderCode::genIdentity);
    EXPECT_EQ (rig.labels(), identityLabels);

    // Without a drag the next change shows on the next tick.
    rig.proc().requestedGenOrder = 0x4642;
    // With no drag, the pending code is applied on the next tick: Reverb moves to position 1.
    Access::tick (rig.view);
    EXPECT_EQ (rig.labels()[1], "REVERB");
}

TEST_F (SignalPathTest, TheResetMenuRestoresTheIdentityOnlyWhileTheViewLives)
{
    // Held by pointer, so the Rig can be destroyed part-way through the test.
    auto rig = std::make_unique<Rig> (false);
    auto& proc = rig->proc();
    proc.requestedGenOrder = 0x4642;
    proc.requestedOutOrder = 1;
    Access::tick (rig->view);
    const auto reordered = rig->labels();

    // Dismissed: nothing changes.
    Access::finishResetMenu (&rig->view, 0);
    EXPECT_EQ (proc.requestedGenOrder.load(), 0x4642);
    EXPECT_EQ (proc.requestedOutOrder.load(), 1);

    // Result 1 writes both identity codes to the processor.
    Access::finishResetMenu (&rig->view, 1);
    EXPECT_EQ (proc.requestedGenOrder.load(), OrderCode::genIdentity);
    EXPECT_EQ (proc.requestedOutOrder.load(), OrderCode::outIdentity);
    // The view picks up the restored order only on its next tick.
    EXPECT_EQ (rig->labels(), reordered) << "the tiles follow on the next tick, not at once";
    Access::tick (rig->view);
    EXPECT_EQ (rig->labels(), identityLabels);

    // The menu ends after its view is gone: the result must not reach through a dead pointer.
    proc.requestedGenOrder = 0x4642;
    // The SafePointer becomes null once the view is deleted.
    juce::Component::SafePointer<SignalPathComponent> gone (&rig->view);
    // Moves the processor out of the Rig so it outlives the view and its codes can still be read.
    auto processor = std::move (rig->live.processor);
    rig.reset();
    // With a null view the menu result must not write anything: 0x4642 stays.
    Access::finishResetMenu (gone, 1);
    EXPECT_EQ (processor->requestedGenOrder.load(), 0x4642);
}

TEST_F (SignalPathTest, TooltipAndCursorFollowTheTileUnderTheMouse)
{
    const juce::String reset = " Right-click to reset the order.";
    const juce::String drag = " Drag to change its position in the chain.";
    const juce::String zone0 = ": output of this block, recorded into the buffer. Click to listen.";

    struct Case
    {
        const char* label;
        juce::String tooltip;
        juce::MouseCursor::StandardCursorType cursor;
    };
    // Fixed tiles get the pointing hand and no drag hint. Movable tiles get the dragging hand and
    // the drag sentence. Playback tiles use the "part of what you hear" wording.
    const Case cases[] = {
        { "BUFFER", "Capture buffer (20 s). Click to listen to what is being recorded." + reset,
          juce::MouseCursor::PointingHandCursor },
        { "LIMITER", "Limiter" + zone0 + reset, juce::MouseCursor::PointingHandCursor },
        { "ECHO", "Echo" + zone0 + drag + reset, juce::MouseCursor::DraggingHandCursor },
        { "REVERB", "Reverb" + zone0 + drag + reset, juce::MouseCursor::DraggingHandCursor },
        { "SOURCE", "Source" + zone0 + reset, juce::MouseCursor::PointingHandCursor },
        { "VOICES", "Voices: part of what you hear. Click to return to the normal output." + reset,
          juce::MouseCursor::PointingHandCursor },
        { "ASR", "ASR: part of what you hear. Click to return to the normal output." + drag + reset,
          juce::MouseCursor::DraggingHandCursor },
    };

    Rig rig (false);
    for (const auto& c : cases)
    {
        rig.view.mouseMove (mouseEventAt (rig.view, rig.centre (c.label)));
        EXPECT_EQ (rig.view.getTooltip(), c.tooltip) << c.label;
        EXPECT_EQ (rig.view.getMouseCursor(), c.cursor) << c.label;
        // hoverIndex is a node index, which is why it is compared with node() and not with a
        // display position.
        EXPECT_EQ (Access::hoverIndex (rig.view), rig.node (c.label));
    }

    // The hovered tile is drawn brighter.
    const auto filter = rig.tile ("FILTER");
    // 20 in from the filter tile's left edge at y 30: inside the body and clear of the label and
    // the scope trace.
    const juce::Point<int> inside ((int) filter.getX() + 20, 30);
    rig.view.mouseMove (mouseEventAt (rig.view, filter.getCentre()));
    // A hovered tile's body is 0.05 brighter.
    EXPECT_TRUE (
        colourNear (editortest::renderComponent (rig.view), inside.x, inside.y, surfaces().body.brighter (0.05f), 0));

    // Leaving keeps the text and cursor but forgets the hover; the empty space clears both.
    rig.view.mouseExit (mouseEventAt (rig.view, { -5.0f, -5.0f }));
    // mouseExit clears the hover but keeps the tooltip, as the next check shows.
    EXPECT_EQ (Access::hoverIndex (rig.view), -1);
    EXPECT_TRUE (rig.view.getTooltip().startsWith ("Filter"));
    EXPECT_TRUE (colourNear (editortest::renderComponent (rig.view), inside.x, inside.y, surfaces().body, 0));

    // (2, 2) is above and to the left of every tile (tiles start at x 6, y 5), so no tile is under
    // the mouse.
    rig.view.mouseMove (mouseEventAt (rig.view, rig.centre ("ECHO")));
    rig.view.mouseMove (mouseEventAt (rig.view, { 2.0f, 2.0f }));
    EXPECT_TRUE (rig.view.getTooltip().isEmpty());
    EXPECT_EQ (rig.view.getMouseCursor(), juce::MouseCursor::NormalCursor);
}

//==============================================================================
TEST_F (SignalPathTest, BeforePreparation)
{
    // Unprepared processor: the capture buffer has nothing to show yet.
    Rig rig (false);
    Access::tick (rig.view);
    EXPECT_EQ (Access::bufferSeconds (rig.view), 0.0f);

    for (int theme : Theme::all)
    {
        useTheme (theme);
        for (float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE ("theme " + juce::String (theme) + ", x" + juce::String (scale));
            const auto image = editortest::renderComponent (rig.view, scale);
            // Converts a logical coordinate to a device pixel by truncating after scaling.
            const auto at = [scale] (float v) { return (int) (v * scale); };

            // x 1 falls on the frame; x 4 falls on the panel between the frame and the first tile
            // at x 6.
            EXPECT_TRUE (colourNear (image, at (1), at (39), surfaces().frame, 0)) << "frame";
            EXPECT_TRUE (colourNear (image, at (4), at (39), surfaces().panel, 0)) << "panel";
            const auto source = TileGeometry (rig.tile ("SOURCE"));
            EXPECT_TRUE (colourNear (image, at (source.x + 30), at (source.top() + 4), surfaces().body, 0))
                << "tile body";

            // Every label lit in its zone colour, except the stutter, which is off by default.
            for (const auto& label : identityLabels)
            {
                const auto geometry = TileGeometry (rig.tile (label));
                const auto& node = rig.view.getNodes()[(size_t) rig.node (label)];
                const auto font = headingFont (10.5f, shown());
                // A movable block's name ends before its drag grip, at the tile's right - 15.
                const auto area = geometry.label().withTrimmedRight (node.showGrip ? 9.0f : 0.0f);
                // The compared area stops 4 short of where the text may be drawn, so only the
                // name's own pixels are checked.
                const auto compare = geometry.label().withTrimmedRight (node.showGrip ? 13.0f : 0.0f);
                // Stutter is off by default, so its name is drawn in the dim colour made legible
                // on the body. Every other name uses its zone's LED text colour.
                if (label == "STUTTER")
                    EXPECT_TRUE (drawnAsAlone (image, scale, compare, surfaces().body,
                                               [&] (juce::Graphics& g)
                                               {
                                                   g.setColour (legibleOn (shown().lcd.dim, surfaces().body));
                                                   TextFit::drawLine (g, label, area, juce::Justification::centredLeft,
                                                                      font);
                                               }));
                else
                    EXPECT_TRUE (drawnAsAlone (
                        image, scale, compare, surfaces().body,
                        displaytest::ledText (
                            label, area, font, juce::Justification::centredLeft,
                            node.zone == BlockFacts::Zone::playback ? shown().lcd.amber : shown().lcd.text, true)))
                        << label;
            }

            // A silent tap reads "-inf"; an off block "OFF"; the empty buffer "0.0 / 20 s".
            const auto sourceReadout = source.readout().withTrimmedBottom (1.5f);
            // The check leaves out the readout's bottom 1.5, and the text is drawn at 0.85 alpha
            // on the body.
            EXPECT_TRUE (drawnAsAlone (
                image, scale, sourceReadout, surfaces().body,
                displaytest::ledText ("-inf", source.readout(), BrimFonts::regular (10.5f),
                                      juce::Justification::centredRight,
                                      legibleOn (shown().lcd.text.withAlpha (0.85f), surfaces().body), false)));
            // An off block reads "OFF" in the same legible dim colour as its name.
            const auto stutter = TileGeometry (rig.tile ("STUTTER"));
            EXPECT_TRUE (drawnAsAlone (image, scale, stutter.readout().withTrimmedBottom (1.5f), surfaces().body,
                                       [&] (juce::Graphics& g)
                                       {
                                           g.setFont (BrimFonts::regular (10.5f));
                                           g.setColour (legibleOn (shown().lcd.dim, surfaces().body));
                                           g.drawText ("OFF", stutter.readout(), juce::Justification::centredRight,
                                                       true);
                                       }));
            // With nothing recorded, the buffer text is "0.0 / 20 s".
            const auto buffer = TileGeometry (rig.tile ("BUFFER"));
            EXPECT_TRUE (
                drawnAsAlone (image, scale, buffer.bufferText(), surfaces().body,
                              displaytest::ledText ("0.0 / 20 s", buffer.bufferText(), BrimFonts::regular (10.5f),
                                                    juce::Justification::centred, shown().lcd.text, false)));
        }
    }
}

TEST_F (SignalPathTest, AfterAudio)
{
    // A prepared processor, so the 3.1 s played below is recorded.
    Rig rig;
    // Switches every block on.
    rig.live.allBlocks (true);
    // Seeded: with every block on, the stutter may by chance be repeating a silent slice when
    // the render ends, and every tile must have a level to compare here.
    rig.proc().seedRandomGenerators (1);
    // 3.1 s of audio, then 60 ticks so the levels and scopes reach the view.
    rig.live.play (3.1);
    for (int i = 0; i < 60; ++i)
        Access::tick (rig.view);

    const auto filled = rig.proc().captureBuffer.filledForDisplay();
    // More than 3 s of samples have been captured.
    EXPECT_GT (filled, (int) (3.0 * displaytest::rate));
    // The view's seconds are the filled sample count divided by the 48 kHz rate.
    EXPECT_FLOAT_EQ (Access::bufferSeconds (rig.view), (float) filled / 48000.0f);

    for (const auto& node : rig.view.getNodes())
    {
        // Only the buffer tile has tap -1, so it has no level or scope of its own.
        if (node.tap < 0)
            continue;
        EXPECT_GT (node.level, 0.0f) << node.name;
        // The level is the tap's rms value, copied unchanged.
        EXPECT_EQ (node.level, rig.proc().scopes[(size_t) node.tap].rms.load()) << node.name;
        // writeIndex is the next slot to be written in the 256-entry ring.
        const int w = rig.proc().scopes[(size_t) node.tap].writeIndex.load();
        // scope[0] is ring[w], the oldest sample.
        EXPECT_EQ (node.scope[0], rig.proc().scopes[(size_t) node.tap].ring[(size_t) w].get()) << "oldest first";
        // scope[255] is the newest sample; & 255 wraps the index within the ring.
        EXPECT_EQ (node.scope[255], rig.proc().scopes[(size_t) node.tap].ring[(size_t) ((w + 255) & 255)].get());
    }
    EXPECT_GT (Access::flowLevel (rig.view, 0), 0.0f);
    // The buffer tile has no tap: it follows the limiter's flow on to the voices.
    EXPECT_NEAR (Access::flowLevel (rig.view, 7), Access::flowLevel (rig.view, 6), 1e-3f);

    for (int theme : Theme::all)
    {
        useTheme (theme);
        for (float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE ("theme " + juce::String (theme) + ", x" + juce::String (scale));
            const auto image = editortest::renderComponent (rig.view, scale);

            const auto buffer = TileGeometry (rig.tile ("BUFFER"));
            // The text clamps at 20 and shows one decimal: here 3.1.
            const auto text = juce::String (std::min (20.0f, Access::bufferSeconds (rig.view)), 1) + " / 20 s";
            EXPECT_EQ (text, "3.1 / 20 s");
            EXPECT_TRUE (drawnAsAlone (image, scale, buffer.bufferText(), surfaces().body,
                                       displaytest::ledText (text, buffer.bufferText(), BrimFonts::regular (10.5f),
                                                             juce::Justification::centred, shown().lcd.text, false)));

            // Each level read-out shows its tap's level in whole decibels.
            for (const char* label : { "SOURCE", "REVERB", "VOICES", "OUTPUT" })
            {
                const auto& node = rig.view.getNodes()[(size_t) rig.node (label)];
                // Converts to dB with a floor of -60. For example, a level of 0.1 gives -20 and
                // 0.0005 gives -60.
                const float db = std::max (20.0f * std::log10 (node.level), -60.0f);
                const auto readout = TileGeometry (node.bounds).readout();
                // At -59.9 dB or lower the readout reads "-inf"; otherwise it shows the rounded
                // integer, in the zone's colour at 0.85 alpha.
                EXPECT_TRUE (drawnAsAlone (
                    image, scale, readout.withTrimmedBottom (1.5f), surfaces().body,
                    displaytest::ledText (
                        db <= -59.9f ? juce::String ("-inf") : juce::String (juce::roundToInt (db)), readout,
                        BrimFonts::regular (10.5f), juce::Justification::centredRight,
                        legibleOn ((node.zone == BlockFacts::Zone::playback ? shown().lcd.amber : shown().lcd.text)
                                       .withAlpha (0.85f),
                                   surfaces().body),
                        false)))
                    << label << " at " << db << " dB";
            }
        }
    }
}

TEST_F (SignalPathTest, TheBufferReadoutMovesInStepsOfAtLeastFiveHundredths)
{
    struct Step
    {
        double seconds;
        float shown;
    };
    // Small changes do not move the readout. From 3.0, 3.04 (+0.04) keeps 3.0 while 3.06 moves it.
    // 3.02 is 0.04 back from 3.06, so 3.06 stays. 0 and 25 both move it: 25 is stored as it is,
    // and only the text clamps to 20.
    const Step steps[] = { { 3.0, 3.0f },   { 3.04, 3.0f }, { 3.06, 3.06f },
                           { 3.02, 3.06f }, { 0.0, 0.0f },  { 25.0, 25.0f } };

    Rig rig;
    auto& capture = rig.proc().captureBuffer;
    for (const auto& s : steps)
    {
        // Sets filled as a sample count at the display rate.
        capture.filled = (int) std::lround (s.seconds * displaytest::rate);
        Access::tick (rig.view);
        EXPECT_NEAR (Access::bufferSeconds (rig.view), s.shown, 1e-4f) << s.seconds;
    }

    // Past 20 s (never recorded, but a longer buffer would) the text stops at 20.0.
    const auto buffer = TileGeometry (rig.tile ("BUFFER"));
    // 25 s stored still draws "20.0 / 20 s".
    EXPECT_TRUE (drawnAsAlone (editortest::renderComponent (rig.view), 1.0f, buffer.bufferText(), surfaces().body,
                               displaytest::ledText ("20.0 / 20 s", buffer.bufferText(), BrimFonts::regular (10.5f),
                                                     juce::Justification::centred, shown().lcd.text, false)));

    // A rate of 0 never divides by zero.
    rig.proc().sampleRateForDisplay = 0.0;
    // With a rate of 0, the expected 10.0 equals the 10 filled samples, so the divisor used is 1.
    capture.filled = 10;
    Access::tick (rig.view);
    EXPECT_EQ (Access::bufferSeconds (rig.view), 10.0f);
}

TEST_F (SignalPathTest, ArrowsAreAmberFromTheArrowIntoTheVoicesOn)
{
    Rig rig (false);
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = editortest::renderComponent (rig.view, scale);
        // Twelve arrows join the thirteen tiles.
        for (int p = 0; p < 12; ++p)
        {
            // No flow yet: one line at alpha 0.55 from the tile's right edge + 2 to 8 before the next.
            const float start = rig.tileAt (p).getRight() + 2.0f;
            // Arrow 7, from Buffer into Voices, and every arrow after it are amber; the rest use
            // the LCD text colour.
            const auto colour = p >= 7 ? shown().lcd.amber : shown().lcd.text;
            // Alpha 140 ≈ 0.55 × 255 (140.25), sampled 2 device pixels past the line's start at
            // device row 78 (y 39 at 2×).
            EXPECT_TRUE (colourNear (image, (int) std::ceil (start * scale) + 2, (int) (39.0f * scale),
                                     surfaces().panel.overlaidWith (colour.withAlpha ((juce::uint8) 140))))
                << "arrow " << p << " at x" << scale;

            // The head: alpha 0.7 near its tip.
            const float end = rig.tileAt (p + 1).getX() - 2.0f;
            // The arrow head has alpha 179 ≈ 0.7 × 255 (178.5), sampled 4 before its tip.
            EXPECT_TRUE (colourNear (image, (int) std::floor ((end - 4.0f) * scale), (int) (39.0f * scale),
                                     surfaces().panel.overlaidWith (colour.withAlpha ((juce::uint8) 179))))
                << "head " << p << " at x" << scale;
        }
    }

    // With audio the arrows carry moving dashes, brighter with the flow.
    Rig live;
    live.live.play (0.5);
    for (int i = 0; i < 5; ++i)
        Access::tick (live.view);
    // Flow on the first arrow, out of Source; it must be positive for dashes to show.
    const float f = Access::flowLevel (live.view, 0);
    ASSERT_GT (f, 0.0f);
    const auto image = editortest::renderComponent (live.view, 2.0f);
    const float end = live.tileAt (1).getX() - 2.0f;
    // The head's alpha grows with flow. For example, f 0.4 gives 255 × (0.75 + 0.1) = 216.75,
    // which rounds to 217.
    const auto head = (juce::uint8) juce::roundToInt (255.0f * (0.75f + 0.25f * f));
    EXPECT_TRUE (colourNear (image, (int) std::floor ((end - 4.0f) * 2.0f), 78,
                             surfaces().panel.overlaidWith (shown().lcd.text.withAlpha (head))));
}

TEST_F (SignalPathTest, SoloShadesEveryTileBehindTheListenedPoint)
{
    struct Case
    {
        int monitorPoint;
        int soloPosition; // the last tile heard
        std::vector<int> listened;
    };
    // Capture lights Limiter and Buffer alike, since both share point 7. Solo shades from the
    // Buffer's arrow onward.
    const Case cases[] = { { MonitorPoint::Reverb, 3, { 3 } },
                           { MonitorPoint::Capture, 7, { 6, 7 } },
                           { MonitorPoint::Source, 0, { 0 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.monitorPoint);
        Rig rig (false);
        // The same monitor point is rendered with solo off, then with solo on, so the two images
        // can be compared.
        setParam (rig.proc(), ParamId::monitorPoint, (float) c.monitorPoint);
        setParam (rig.proc(), ParamId::monitorSolo, 0.0f);
        Access::tick (rig.view);
        const auto heard = editortest::renderComponent (rig.view, 2.0f);
        setParam (rig.proc(), ParamId::monitorSolo, 1.0f);
        Access::tick (rig.view);
        const auto solo = editortest::renderComponent (rig.view, 2.0f);

        // Nothing left of the arrow leaving the soloed tile changes.
        const float arrowStart = rig.tileAt (c.soloPosition).getRight() + 2.0f;
        // The box of pixels that differ between the two renders.
        const auto changed = editortest::differingArea (heard, solo);
        // The difference must start at the device pixel of the arrow leaving the soloed tile,
        // between its floor and its ceiling at 2×.
        EXPECT_GE (changed.getX(), (int) std::floor (arrowStart * 2.0f));
        EXPECT_LE (changed.getX(), (int) std::ceil (arrowStart * 2.0f));

        // Behind it: the body under the panel colour at alpha 0x99, between the hatch lines.
        for (int p = c.soloPosition + 1; p < 13; ++p)
        {
            const auto t = rig.tileAt (p);
            // 25 below the tile's top, in device pixels at 2×.
            const int y = (int) ((t.getY() + 25.0f) * 2.0f);
            int x = (int) ((t.getX() + 10.0f) * 2.0f);
            // Hatch lines run where x + y = t.x + t.y (mod 7): take a device pixel between two.
            while (std::fmod ((float) (x + y + 1) / 2.0f - t.getX() - t.getY() + 700.0f, 7.0f) < 3.0f
                   || std::fmod ((float) (x + y + 1) / 2.0f - t.getX() - t.getY() + 700.0f, 7.0f) > 4.0f)
                ++x;
            // 0x99 = 153 is the panel's alpha over the body, sampled between two hatch lines.
            EXPECT_TRUE (
                colourNear (solo, x, y, surfaces().body.overlaidWith (surfaces().panel.withAlpha ((juce::uint8) 0x99))))
                << "position " << p;
        }

        // The soloed tile is heard: not shaded, and listened tiles have the 1.5 outline.
        const auto own = rig.tileAt (c.soloPosition);
        // The soloed tile is not shaded: its body keeps the plain body colour.
        EXPECT_TRUE (colourNear (solo, (int) ((own.getX() + 10.0f) * 2.0f), (int) ((own.getY() + 25.0f) * 2.0f),
                                 surfaces().body, 0));
        for (int p : c.listened)
            EXPECT_TRUE (
                colourNear (solo, (int) std::ceil ((rig.tileAt (p).getX() - 0.25f) * 2.0f), 78, shown().lcd.text, 1))
                << "outline of position " << p;
    }
}

TEST_F (SignalPathTest, LevelReadouts)
{
    struct Case
    {
        float level;
        const char* text;
    };
    // -59.95 dB is at or below -59.9 and reads "-inf". -59.8 dB rounds to "-60", -20.4 dB to "-20"
    // and -0.4 dB to "0". A negative level also reads "-inf".
    const Case cases[] = { { 0.0f, "-inf" },
                           { std::pow (10.0f, -59.95f / 20.0f), "-inf" },
                           { std::pow (10.0f, -59.8f / 20.0f), "-60" },
                           { std::pow (10.0f, -20.4f / 20.0f), "-20" },
                           { std::pow (10.0f, -0.4f / 20.0f), "0" },
                           { -1.0f, "-inf" } };

    Rig rig (false);
    const auto source = TileGeometry (rig.tile ("SOURCE"));
    for (const auto& c : cases)
    {
        // Tap 0 is Source's, so only Source's readout follows.
        rig.proc().scopes[0].rms = c.level;
        Access::tick (rig.view);
        for (float scale : { 1.0f, 2.0f })
            EXPECT_TRUE (drawnAsAlone (
                editortest::renderComponent (rig.view, scale), scale, source.readout().withTrimmedBottom (1.5f),
                surfaces().body,
                displaytest::ledText (c.text, source.readout(), BrimFonts::regular (10.5f),
                                      juce::Justification::centredRight,
                                      legibleOn (shown().lcd.text.withAlpha (0.85f), surfaces().body), false)))
                << c.level << " at x" << scale;
    }

    // A block switched off: top bar at alpha 76, "OFF" in the dim colour made legible whatever
    // its level (no flow animation over the top bars here).
    BrimColours::motion = false;
    setParam (rig.proc(), ParamId::echoOn, 0.0f);
    // A strong level of 0.5 must still read "OFF" once Echo is switched off.
    rig.proc().scopes[2].rms = 0.5f;
    Access::tick (rig.view);
    const auto echo = TileGeometry (rig.tile ("ECHO"));
    const auto image = editortest::renderComponent (rig.view, 2.0f);
    EXPECT_TRUE (drawnAsAlone (image, 2.0f, echo.readout().withTrimmedBottom (1.5f), surfaces().body,
                               [&] (juce::Graphics& g)
                               {
                                   g.setFont (BrimFonts::regular (10.5f));
                                   g.setColour (legibleOn (shown().lcd.dim, surfaces().body));
                                   g.drawText ("OFF", echo.readout(), juce::Justification::centredRight, true);
                               }));
    // An off block's top bar has alpha 76 ≈ 0.3 × 255.
    EXPECT_TRUE (colourNear (image, (int) ((echo.x + 20.0f) * 2.0f), (int) ((echo.y + 2.0f) * 2.0f),
                             surfaces().body.overlaidWith (shown().lcd.text.withAlpha ((juce::uint8) 76))));
    const auto shift = TileGeometry (rig.tile ("SHIFT/RING"));
    // An on block's top bar, such as Shift/Ring's, has alpha 204 = 0.8 × 255.
    EXPECT_TRUE (colourNear (image, (int) ((shift.x + 20.0f) * 2.0f), (int) ((shift.y + 2.0f) * 2.0f),
                             surfaces().body.overlaidWith (shown().lcd.text.withAlpha ((juce::uint8) 204))));
}

TEST_F (SignalPathTest, AHundredPixelScopeHasTwoHundredColumnsAtTwiceTheScale)
{
    // Tiles 111 wide: the scope area of the source tile runs from x 11.5, 100 wide.
    Rig rig (false, 1695, editorHeight);
    // (1695 − 12 − 240) / 13 = 111 exactly, which gives a scope exactly 100 wide.
    ASSERT_EQ (rig.tile ("SOURCE").getWidth(), 111.0f);

    auto& scope = rig.proc().scopes[0];
    // With writeIndex 0, ring index 128 is scope[128] and sits in the middle of the trace.
    scope.writeIndex = 0;
    scope.ring[128] = 1.0f; // one full-scale value in the middle of the ring
    Access::tick (rig.view);

    // The trace colour is the LCD text at 0.75 over the body.
    const auto trace = surfaces().body.overlaidWith (shown().lcd.text.withAlpha (0.75f));
    struct Case
    {
        float scale;
        int firstLit, lastLit; // device columns of the spike
    };
    // x2: 200 half-pixel columns from device column 23; sample 128 is column 100, and the
    // next column draws the way back. x1: 100 columns from 12; column 50 holds samples 128 and
    // 129, so it goes up and back by itself.
    for (const auto& c : { Case { 2.0f, 123, 124 }, Case { 1.0f, 62, 62 } })
    {
        const auto image = editortest::renderComponent (rig.view, c.scale);
        // Rounds down to a device row: 56 at 2×, 28 at 1×.
        const int row = (int) (28.0f * c.scale); // between the top of the scope (26.5) and its middle (43)
        for (int x = c.firstLit - 3; x <= c.lastLit + 3; ++x)
        {
            // Checks three columns on each side of the spike as well, so a spike that is too wide
            // fails.
            const bool lit = x >= c.firstLit && x <= c.lastLit;
            EXPECT_TRUE (colourNear (image, x, row, lit ? trace : surfaces().body))
                << "column " << x << " at x" << c.scale;
        }
    }
}

TEST_F (SignalPathTest, FlowFallsByTwelvePercentPerTickWithMotionOff)
{
    Rig rig;
    rig.live.play (0.5);
    for (int i = 0; i < 8; ++i)
        Access::tick (rig.view);
    // The flow after 8 ticks of playing is the starting value for the decay.
    float flow = Access::flowLevel (rig.view, 0);
    ASSERT_GT (flow, 0.3f);

    // With motion off, the flow decays by a fixed factor per tick.
    BrimColours::motion = false;
    for (int tick = 0; tick < 60; ++tick)
    {
        Access::tick (rig.view);
        // Each tick multiplies by 0.88 and snaps below 0.01 to zero. Starting from 1.0 it reaches
        // zero by about tick 37, well within 60.
        const float expected = flow * 0.88f < 0.01f ? 0.0f : flow * 0.88f;
        EXPECT_NEAR (Access::flowLevel (rig.view, 0), expected, 1e-6f) << tick;
        flow = Access::flowLevel (rig.view, 0);
    }
    // The decay ends exactly at 0, with no residue.
    EXPECT_EQ (flow, 0.0f);
}

TEST_F (SignalPathTest, ADraggedTileLiftsAndAMarkerShowsWhereItWouldGo)
{
    // Echo dragged 50 to the left: still after Shift/Ring, so it would go before Reverb.
    Rig rig (false);
    const auto echo = rig.tile ("ECHO");
    const auto from = echo.getCentre();
    rig.press (from);
    rig.dragTo (from, from + juce::Point<float> (-50.0f, 0.0f));
    // Echo's centre moves from ≈225 to ≈175. That is still right of Shift/Ring's centre (≈133) and
    // left of Reverb's (≈317), so the drop slot is 1, its own slot.
    ASSERT_EQ (Access::dropSlot (rig.view), 1);

    const auto image = editortest::renderComponent (rig.view, 2.0f);
    // At 2×, rounds down to a device pixel.
    const auto px = [] (float v) { return (int) std::floor (v * 2.0f); };

    // The marker stands 7 left of Reverb's tile, over the whole height.
    const float markerX = rig.tile ("REVERB").getX() - 7.0f;
    EXPECT_TRUE (colourNear (image, px (markerX), px (10.0f), shown().lcd.text, 0));
    EXPECT_TRUE (colourNear (image, px (markerX), px (60.0f), shown().lcd.text, 0));
    EXPECT_TRUE (colourNear (image, px (markerX - 3.0f), px (10.0f), surfaces().panel, 0));

    // Echo's own place is an empty slot; the lifted copy is brighter, 2 higher, 50 to the left,
    // outlined in the accent at 1.5.
    EXPECT_TRUE (colourNear (image, px (echo.getX() + 40.0f), px (30.0f), surfaces().panel, 0));
    // The lifted copy spans Echo's x − 50 to x + 21.7, so x − 30 falls inside its brighter body.
    EXPECT_TRUE (colourNear (image, px (echo.getX() - 30.0f), px (30.0f), surfaces().body.brighter (0.12f), 0));
    EXPECT_TRUE (colourNear (image, px (echo.getX() - 30.0f), px (70.0f), shown().lcd.text, 1))
        << "bottom edge 69.75..71.25";
}

TEST_F (SignalPathTest, DegenerateSizesPaintAndHandleTheMouse)
{
    // A played processor with every block on, so levels, flow and solo shading are all drawn at
    // each size.
    LiveProcessor live;
    live.allBlocks (true);
    live.play (0.3);

    // 252 = 12 + 12 × 20 is the smallest width that leaves the tiles any room. Below it, every
    // tile is zero wide.
    for (auto [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 3, 3 }, { 20, 20 }, { 74, 74 }, { 251, 90 }, { 252, 90 } })
    {
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        // A fresh view per size; its constructor runs at size zero before setSize.
        SignalPathComponent view (*live.processor);
        view.setSize (w, h);

        // Below 252 the arrows' gaps fill the width: tiles shrink to nothing, never below.
        for (const auto& node : view.getNodes())
        {
            // Bounds never go negative, even at 0 × 0.
            EXPECT_GE (node.bounds.getWidth(), 0.0f);
            EXPECT_GE (node.bounds.getHeight(), 0.0f);
        }

        // Solo at point 4 makes the shaded branch paint too.
        setParam (*live.processor, ParamId::monitorSolo, 1.0f);
        setParam (*live.processor, ParamId::monitorPoint, 4.0f);
        for (int i = 0; i < 3; ++i)
            Access::tick (view);

        // Paints at both scales; paintAnySize is the helper for sizes with no room for the tiles.
        for (float scale : { 1.0f, 2.0f })
            displaytest::paintAnySize (view, scale);

        // Press, drag across and release in the middle, then paint while dragging.
        const juce::Point<float> from ((float) w * 0.2f, (float) h * 0.5f), to ((float) w * 0.8f, (float) h * 0.5f);
        // Moves, presses, drags 10 past the target, paints during the drag, then releases: the
        // drag path also runs at every size.
        view.mouseMove (mouseEventAt (view, from));
        view.mouseDown (mouseEventAt (view, from));
        view.mouseDrag (mouseEventAt (view, to + juce::Point<float> (10.0f, 0.0f), {}, 1, true, from));
        displaytest::paintAnySize (view, 2.0f);
        view.mouseUp (mouseEventAt (view, to, {}, 1, true, from));
        displaytest::paintAnySize (view, 1.0f);
    }
    // Only the output chain's code is checked: it stays at the identity after every degenerate
    // drag.
    EXPECT_EQ (live.processor->requestedOutOrder.load(), OrderCode::outIdentity);
}
