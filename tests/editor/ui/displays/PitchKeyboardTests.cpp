#include "CompositeColour.h"
#include "EditorTestHelpers.h"
#include "ParameterGestureLog.h"
#include "PartialRepaint.h"

#include "tests/TestHelpers.h"
#include "ui/displays/PitchKeyboard.h"
#include "ui/look/BrimFonts.h"

#include <memory>

using editortest::shown;
using editortest::useTheme;

using editortest::composite;
using editortest::pixelIs;
using editortest::renderComponent;

namespace
{
// The editor's header gives the keyboard 186 × 34: white keys 132 / 7 wide, 32 high from y 1;
// black keys 0.62 of that wide and 19.2 high.
constexpr int width = 186, height = 34;
constexpr float kw = (width - 54.0f) / 7.0f;
constexpr int whitePcs[7] = { 0, 2, 4, 5, 7, 9, 11 };

bool isBlack (int pc) { return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10; }

int whitePosition (int pc)
{
    int j = 0;
    for (int i = 0; i < 7; ++i)
        if (whitePcs[i] <= pc)
            j = i;
    return j;
}

// A point on a key clear of its LED, its outline and, for a white key, the black keys.
juce::Point<int> keyProbe (int pc)
{
    const auto j = (float) whitePosition (pc);
    if (isBlack (pc))
        return { (int) (54.0f + (j + 1.0f) * kw), 6 };
    return { (int) (54.0f + (j + 0.5f) * kw), 12 };
}

// The pixel at a key's LED centre: x at the key's middle, y 5 above a white key's bottom (33)
// or 4 above a black key's (20.2). Inside the LED's core for both diameters.
juce::Point<int> ledProbe (int pc)
{
    const auto j = (float) whitePosition (pc);
    if (isBlack (pc))
        return { (int) (54.0f + (j + 1.0f) * kw), 15 };
    return { (int) (54.0f + (j + 0.5f) * kw), 27 };
}

// Where a click lands on a key: the middle of a black key, the lower half of a white one.
juce::Point<float> keyPoint (int pc)
{
    const auto j = (float) whitePosition (pc);
    if (isBlack (pc))
        return { 54.0f + (j + 1.0f) * kw, 8.0f };
    return { 54.0f + (j + 0.5f) * kw, 28.0f };
}

juce::Colour keyFill (int pc, bool inScale, bool enabled)
{
    auto fill = isBlack (pc) ? (inScale ? shown().knobBody : juce::Colour (0xFF57554F))
                             : (inScale ? juce::Colour (0xFFF3F2EE) : juce::Colour (0xFFCFCDC6));
    return enabled ? fill : fill.interpolatedWith (shown().panel, 0.5f);
}

juce::Colour signalColour() { return shown().isConstructivist ? BrimColours::posterRed : BrimColours::accent; }

const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

struct PitchKeyboardTest : editortest::EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        processor = std::make_unique<BrimvatAudioProcessor>();
        bindings = std::make_unique<ParameterBindings> (processor->apvts);
        keyboard = makeKeyboard();
    }

    void TearDown() override
    {
        keyboard.reset();
        bindings.reset();
        processor.reset();
        editortest::EditorTest::TearDown();
    }

    std::unique_ptr<PitchKeyboard> makeKeyboard()
    {
        auto k = std::make_unique<PitchKeyboard> (*processor, *bindings);
        k->setSize (width, height);
        return k;
    }

    void setRootScale (int rootIndex, int scale, int customMask = 2741)
    {
        setParam (*processor, ParamId::pitchRoot, (float) rootIndex);
        setParam (*processor, ParamId::scale, (float) scale);
        setParam (*processor, ParamId::customScale, (float) customMask);
    }

    void click (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        keyboard->mouseDown (editortest::mouseEventAt (*keyboard, at, mods));
    }

    // One 33 ms tick. The timer is a private base; a C-style cast may name it all the same.
    void tick() { editortest::fireTimer ((juce::Timer&) *keyboard); }

    void sound (int slot, int note, int state = 3)
    {
        processor->voices[(size_t) slot].active = true;
        processor->voices[(size_t) slot].state = state;
        processor->voiceNotes[(size_t) slot].store (note);
    }

    std::unique_ptr<BrimvatAudioProcessor> processor;
    std::unique_ptr<ParameterBindings> bindings;
    std::unique_ptr<PitchKeyboard> keyboard;
};
} // namespace

TEST_F (PitchKeyboardTest, KeyAtTestsBlackKeysFirstWithHalfOpenRectangles)
{
    struct Case
    {
        juce::Point<float> at;
        int key;
    };
    // clang-format off
    const Case cases[] = {
        { { 54.0f, 1.0f }, 0 },                      // top left corner of C belongs to it
        { { 53.99f, 10.0f }, -1 },                   // the strip left of the keys
        { { 60.0f, 0.99f }, -1 },                    // above the keys
        { { 60.0f, 33.0f }, -1 },                    // bottom edge (1 + 32) is outside
        { { 60.0f, 32.99f }, 0 },
        { { 54.0f + kw - 0.31f * kw, 5.0f }, 1 },    // left edge of C#
        { { 54.0f + kw - 0.32f * kw, 5.0f }, 0 },
        { { 54.0f + kw, 20.1f }, 1 },                // black keys end at 1 + 19.2
        { { 54.0f + kw, 20.3f }, 2 },                // below C#: D
        { { 54.0f + kw + 0.3f * kw, 5.0f }, 1 },
        { { 54.0f + kw + 0.32f * kw, 5.0f }, 2 },    // right edge of C# is D's
        { { 54.0f + 3.0f * kw - 0.01f, 5.0f }, 4 },  // no black key between E and F
        { { 54.0f + 3.0f * kw, 5.0f }, 5 },
        { { 54.0f + 6.0f * kw + 0.3f * kw, 5.0f }, 10 },
        { { 54.0f + 6.0f * kw + 0.32f * kw, 5.0f }, 11 },
        { { 185.99f, 20.0f }, 11 },
        { { 186.0f, 20.0f }, -1 },                   // right edge of B is outside
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (keyboard->keyAt (c.at), c.key) << c.at.toString();

    // Keys have no width left of 54 pixels: nothing is found anywhere.
    keyboard->setSize (54, height);
    for (float x : { 0.0f, 20.0f, 53.0f, 54.0f, 60.0f })
        EXPECT_EQ (keyboard->keyAt ({ x, 10.0f }), -1) << x;
}

TEST_F (PitchKeyboardTest, ClicksAndArrowsSetTheRootAsOneGestureEach)
{
    const juce::Point<float> downArrow { 6.0f, 17.0f }, upArrow { 45.0f, 17.0f };
    struct Case
    {
        int root;
        juce::Point<float> at;
        int expectedRoot;
        const char* what;
    };
    const Case cases[] = {
        { 24, keyPoint (7), 31, "C3, click G: G3" },
        { 24, keyPoint (0), 24, "C3, click C: a gesture with the same value" },
        { 30, keyPoint (0), 24, "F#3, click C: C3" },
        { 59, keyPoint (1), 49, "B5, click C#: C#5" },
        { 60, keyPoint (2), 60, "C6, click D: stays C6" },
        { 60, keyPoint (0), 60, "C6, click C" },
        { 60, upArrow, 60, "C6, up: stays" },
        { 60, downArrow, 48, "C6, down: C5" },
        { 0, downArrow, 0, "C1, down: stays" },
        { 0, keyPoint (11), 11, "C1, click B: B1" },
        { 24, upArrow, 36, "C3, up: C4" },
        { 31, downArrow, 19, "G3, down: G2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setRootScale (c.root, 5);
        keyboard = makeKeyboard();
        renderComponent (*keyboard); // the arrow areas exist once painted
        editortest::ParameterGestureLog log (*processor, { ParamId::pitchRoot, ParamId::scale, ParamId::customScale });

        click (c.at);
        EXPECT_EQ (log.text(), "begin pitchRoot, pitchRoot = " + juce::String (c.expectedRoot) + ", end pitchRoot");
        EXPECT_EQ (rawParam (*processor, ParamId::pitchRoot), (float) c.expectedRoot);
    }
}

TEST_F (PitchKeyboardTest, ArrowsAnswerOnlyAfterTheFirstPaint)
{
    setRootScale (24, 0);
    editortest::ParameterGestureLog log (*processor, { ParamId::pitchRoot });

    click ({ 45.0f, 17.0f });
    click ({ 6.0f, 17.0f });
    EXPECT_EQ (log.text(), "");

    renderComponent (*keyboard);
    click ({ 45.0f, 17.0f });
    EXPECT_EQ (log.text(), "begin pitchRoot, pitchRoot = 36, end pitchRoot");

    // Between the arrows (the root label) and left of the keys nothing answers.
    log.clear();
    click ({ 20.0f, 17.0f });
    click ({ 52.0f, 17.0f });
    EXPECT_EQ (log.text(), "");
}

TEST_F (PitchKeyboardTest, RightClickTogglesAToneOfTheCustomScale)
{
    struct Case
    {
        int root, scale, customMask;
        juce::Point<float> at;
        const char* expected;
        const char* what;
    };
    const Case cases[] = {
        { 24, 5, 2741, keyPoint (4),
          "begin customScale, customScale = 2725, end customScale, begin scale, scale = 16, end scale",
          "C Major, E removed" },
        { 24, 0, 2741, keyPoint (1),
          "begin customScale, customScale = 4093, end customScale, begin scale, scale = 16, end scale",
          "Free counts as all twelve: C# removed from them" },
        { 26, 8, 2741, keyPoint (0),
          "begin customScale, customScale = 1169, end customScale, begin scale, scale = 16, end scale",
          "D major triad, C added as the tone 10 above D" },
        { 24, 16, 1, keyPoint (2),
          "begin customScale, customScale = 5, end customScale, begin scale, scale = 16, end scale",
          "custom root only, D added" },
        { 24, 16, 5, keyPoint (2),
          "begin customScale, customScale = 1, end customScale, begin scale, scale = 16, end scale",
          "custom root and D, D removed: root alone" },
        { 31, 5, 2741, keyPoint (7), "", "the root's key: nothing" },
        { 55, 5, 2741, keyPoint (7), "", "the root's key in another octave: nothing" },
        { 24, 5, 2741, { 20.0f, 17.0f }, "", "the label: nothing" },
        { 24, 5, 2741, { 45.0f, 17.0f }, "begin pitchRoot, pitchRoot = 36, end pitchRoot", "the up arrow still steps" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setRootScale (c.root, c.scale, c.customMask);
        keyboard = makeKeyboard();
        renderComponent (*keyboard);
        editortest::ParameterGestureLog log (*processor, { ParamId::pitchRoot, ParamId::scale, ParamId::customScale });

        click (c.at, rightButton);
        EXPECT_EQ (log.text(), c.expected);
    }
}

TEST_F (PitchKeyboardTest, DisabledKeyboardIgnoresClicks)
{
    setRootScale (24, 5);
    renderComponent (*keyboard);
    editortest::ParameterGestureLog log (*processor, { ParamId::pitchRoot, ParamId::scale, ParamId::customScale });

    keyboard->setEnabled (false);
    click (keyPoint (7));
    click (keyPoint (4), rightButton);
    click ({ 45.0f, 17.0f });
    EXPECT_EQ (log.text(), "");

    // A disabled parent disables it as well.
    keyboard->setEnabled (true);
    juce::Component parent;
    parent.addAndMakeVisible (*keyboard);
    parent.setEnabled (false);
    click (keyPoint (7));
    EXPECT_EQ (log.text(), "");

    parent.setEnabled (true);
    click (keyPoint (7));
    EXPECT_EQ (log.text(), "begin pitchRoot, pitchRoot = 31, end pitchRoot");
    parent.removeChildComponent (keyboard.get());
}

TEST_F (PitchKeyboardTest, ScaleLedsFollowTheScaleAndTheRoot)
{
    struct Case
    {
        int root, scale, customMask;
        std::vector<int> lit; // pitch classes with an LED, the root's first
    };
    const Case cases[] = {
        { 24, 5, 2741, { 0, 2, 4, 5, 7, 9, 11 } },                 // C major
        { 26, 5, 2741, { 2, 4, 6, 7, 9, 11, 1 } },                 // D major
        { 33, 9, 2741, { 9, 0, 4 } },                              // A minor triad
        { 24, 0, 2741, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } }, // Free: every tone
        { 31, 4, 2741, { 7 } },                                    // Octaves on G
        { 24, 16, 0x1002 & 4095, { 0, 1 } },                       // custom: root and the semitone above
        { 27, 16, 0x880, { 3, 10, 2 } },                           // custom on D#: the 7th and 11th above
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("root " + juce::String (c.root) + ", scale " + juce::String (c.scale));
        setRootScale (c.root, c.scale, c.customMask);
        const auto image = renderComponent (*keyboard);

        for (int pc = 0; pc < 12; ++pc)
        {
            const auto lit = std::find (c.lit.begin(), c.lit.end(), pc) != c.lit.end();
            const auto isRoot = pc == c.lit.front();
            const auto led = ledProbe (pc);
            const auto expected = lit ? (isRoot ? BrimColours::ledRed : BrimColours::ledGreen).brighter (0.25f)
                                      : keyFill (pc, false, true);
            EXPECT_TRUE (pixelIs (image, led.x, led.y, expected)) << "key " << pc;

            const auto fill = keyProbe (pc);
            EXPECT_TRUE (pixelIs (image, fill.x, fill.y, keyFill (pc, lit, true))) << "key " << pc;
        }
    }
}

TEST_F (PitchKeyboardTest, KeyAndLedColoursEnabledAndDisabled)
{
    // C minor triad on C3: C root, D# in the scale (black), D out (white), C# out (black).
    // The glow ring of D#'s LED (diameter 4 + 4) covers the pixel 3 to the right of the LED.
    for (int theme : Theme::all)
        for (bool enabled : { true, false })
        {
            SCOPED_TRACE ("theme " + juce::String (theme) + (enabled ? ", enabled" : ", disabled"));
            useTheme (theme);
            setRootScale (24, 9);
            keyboard->setEnabled (enabled);
            const auto image = renderComponent (*keyboard);

            for (int pc : { 0, 2, 3, 1 })
            {
                const auto inScale = pc == 0 || pc == 3;
                const auto p = keyProbe (pc);
                EXPECT_TRUE (pixelIs (image, p.x, p.y, keyFill (pc, inScale, enabled))) << "key " << pc;
            }

            const auto ledAlpha = (juce::uint8) (enabled ? 255 : 115); // round (255 × 0.45)
            for (auto [pc, led] : { std::pair { 0, BrimColours::ledRed }, std::pair { 3, BrimColours::ledGreen } })
            {
                const auto p = ledProbe (pc);
                const auto expected =
                    composite ({ keyFill (pc, true, enabled), led.brighter (0.25f).withAlpha (ledAlpha) });
                EXPECT_TRUE (pixelIs (image, p.x, p.y, expected)) << "LED of key " << pc;
            }

            // D# LED centre x 91.7, y 16.2: the pixel (94, 15) lies in the glow, not the LED.
            const auto glow =
                enabled ? composite ({ keyFill (3, true, true), BrimColours::ledGreen.withAlpha ((juce::uint8) 76) })
                        : keyFill (3, true, false);
            EXPECT_TRUE (pixelIs (image, 94, 15, glow)) << "glow";
        }
}

TEST_F (PitchKeyboardTest, HoverOutlinesTheKeyOnlyWhileEnabled)
{
    // D's left edge at x 72.86: the 1.5 hover outline covers pixel 73 whole, the 0.8 one does not.
    setRootScale (24, 5);
    for (int theme : { Theme::dark, Theme::constructivist })
    {
        useTheme (theme);
        keyboard->setEnabled (true);
        keyboard->mouseMove (editortest::mouseEventAt (*keyboard, keyPoint (2)));
        auto image = renderComponent (*keyboard);
        EXPECT_TRUE (pixelIs (image, 73, 24, signalColour())) << "theme " << theme;
        EXPECT_TRUE (pixelIs (image, 75, 24, keyFill (2, true, true)));

        keyboard->setEnabled (false);
        image = renderComponent (*keyboard);
        EXPECT_FALSE (pixelIs (image, 73, 24, signalColour())) << "no hover outline while disabled";

        keyboard->setEnabled (true);
        keyboard->mouseExit (editortest::mouseEventAt (*keyboard, { 200.0f, 17.0f }));
        image = renderComponent (*keyboard);
        EXPECT_FALSE (pixelIs (image, 73, 24, signalColour())) << "gone after the mouse left";
        EXPECT_TRUE (pixelIs (image, 75, 24, keyFill (2, true, true)));
    }
}

TEST_F (PitchKeyboardTest, RootLabelAndArrows)
{
    // The label reads like the "pitchRoot" choice; it and the arrows dim with the keyboard.
    struct Case
    {
        int root;
        const char* name;
    };
    for (const auto& c : { Case { 24, "C3" }, Case { 30, "F#3" }, Case { 0, "C1" }, Case { 60, "C6" } })
        for (bool enabled : { true, false })
        {
            SCOPED_TRACE (juce::String (c.name) + (enabled ? "" : ", disabled"));
            useTheme (c.root == 30 ? 2 : 0);
            setRootScale (c.root, 5);
            keyboard->setEnabled (enabled);
            const auto colour = enabled ? shown().textPrimary : shown().textDim;

            const auto image = renderComponent (*keyboard);
            const auto label =
                editortest::paintImage (width, height, 1.0f,
                                        [&] (juce::Graphics& g)
                                        {
                                            g.setColour (colour);
                                            g.setFont (headingFont (11.5f, shown()));
                                            g.drawText (c.name, juce::Rectangle<float> (12.0f, 0.0f, 28.0f, 34.0f),
                                                        juce::Justification::centred, false);
                                        });
            EXPECT_TRUE (editortest::differingArea (image.getClippedImage ({ 12, 0, 28, 34 }),
                                                    label.getClippedImage ({ 12, 0, 28, 34 }))
                             .isEmpty());
            EXPECT_GT (editortest::countVisiblePixels (label, { 12, 0, 28, 34 }), 20);

            // Both triangles, pointing out: (9, 12)-(9, 22)-(2, 17) and (43, 12)-(43, 22)-(50, 17).
            EXPECT_TRUE (pixelIs (image, 7, 16, colour));
            EXPECT_TRUE (pixelIs (image, 44, 16, colour));
            EXPECT_EQ (editortest::rawPixel (image, 1, 16).getAlpha(), 0);
            EXPECT_EQ (editortest::rawPixel (image, 50, 16).getAlpha(), 0);
        }
}

TEST_F (PitchKeyboardTest, SoundingVoicesLightTheirKeysAndFade)
{
    useTheme (Theme::constructivist);
    setRootScale (24, 5);
    const auto unlit = renderComponent (*keyboard);

    sound (0, 64);                        // E4
    sound (5, 43);                        // G2
    sound (9, 67, 0);                     // idle state: not sounding
    sound (11, -3);                       // a negative note is ignored
    processor->voices[12].active = false; // ended voice keeps its note
    processor->voiceNotes[12].store (62);
    tick();

    auto image = renderComponent (*keyboard);
    const auto signal = signalColour();
    for (int pc = 0; pc < 12; ++pc)
    {
        const auto p = keyProbe (pc);
        const auto lit = pc == 4 || pc == 7;
        const auto fill = keyFill (pc, ! isBlack (pc), true); // C major: the white keys
        const auto expected = lit ? composite ({ fill, signal.withAlpha (0.75f) }) : fill;
        EXPECT_TRUE (pixelIs (image, p.x, p.y, expected)) << "key " << pc;
    }

    // E stops; G plays on. E fades by 0.82 per tick and goes dark on the 20th tick.
    processor->voices[0].state = 4;
    processor->voices[0].active = false;
    float level = 1.0f;
    for (int n = 1; n <= 20; ++n)
    {
        tick();
        level *= 0.82f;
        image = renderComponent (*keyboard);
        const auto e = keyProbe (4);
        const auto expected = n < 20 ? composite ({ keyFill (4, true, true), signal.withAlpha (level * 0.75f) })
                                     : keyFill (4, true, true);
        EXPECT_TRUE (pixelIs (image, e.x, e.y, expected)) << "tick " << n;
        if (n == 19)
        {
            EXPECT_FALSE (pixelIs (image, e.x, e.y, keyFill (4, true, true))) << "still lit on tick 19";
        }

        const auto g = keyProbe (7);
        EXPECT_TRUE (pixelIs (image, g.x, g.y, composite ({ keyFill (7, true, true), signal.withAlpha (0.75f) })));
    }

    processor->voices[5].active = false;
    for (int n = 0; n < 20; ++n)
        tick();
    EXPECT_TRUE (editortest::differingArea (renderComponent (*keyboard), unlit).isEmpty());
}

TEST_F (PitchKeyboardTest, RepaintingWhatEachTickInvalidatesGivesTheWholePaintsPixels)
{
    // A fading key repaints only its own area: kept on a target tick by tick, with black keys
    // over the white ones that light and fade, neighbours lit together, a hover, a change of
    // root and scale and the keyboard disabled, it must show what a whole paint shows. At the
    // editor's scales and its fractional position, as in a window.
    useTheme (Theme::constructivist);
    setRootScale (24, 5);
    struct Step
    {
        const char* name;
        std::function<void()> change;
        int ticks;
    };
    const auto silence = [this]
    {
        for (size_t v = 0; v < processor->voices.size(); ++v)
            processor->voices[v].active = false;
    };
    const Step steps[] = {
        { "C, C# and D light",
          [this]
          {
              sound (0, 60);
              sound (1, 61);
              sound (2, 62);
          },
          1 },
        { "C# stops and fades under its neighbours", [this] { processor->voices[1].active = false; }, 6 },
        { "F#, G and B light, the rest fades",
          [&]
          {
              silence();
              sound (3, 66);
              sound (4, 67);
              sound (5, 71);
          },
          3 },
        { "hovering over G", [this] { keyboard->mouseMove (editortest::mouseEventAt (*keyboard, keyPoint (7))); }, 2 },
        { "everything fades", silence, 8 },
        { "a new root and scale",
          [this]
          {
              setRootScale (27, 2);
              sound (0, 63);
          },
          2 },
        { "disabled while fading",
          [&]
          {
              silence();
              keyboard->setEnabled (false);
          },
          4 },
        { "enabled again and faded out", [this] { keyboard->setEnabled (true); }, 20 },
    };
    const juce::AffineTransform placements[] = { {},
                                                 juce::AffineTransform::scale (1.6f).translated (0.0f, 0.4f),
                                                 juce::AffineTransform::scale (2.0f).translated (3.0f, 1.0f) };

    for (const auto& placement : placements)
    {
        SCOPED_TRACE ("x" + juce::String (placement.mat00));
        silence();
        keyboard = makeKeyboard();
        editortest::PartialRepaintTarget target (*keyboard, placement, shown().header);

        bool partial = false;
        for (const auto& step : steps)
        {
            step.change();
            for (int t = 0; t < step.ticks; ++t)
            {
                tick();
                const auto painted = target.paintInvalidated();
                partial = partial || (! painted.isEmpty() && painted.getBounds() != target.image().getBounds());
                // The outlines run across every key: a key's repaint cuts them (see PartialRepaint.h).
                const auto [count, area] = target.differencesFromFresh (2);
                ASSERT_EQ (count, 0) << step.name << ", tick " << t << ": within " << area.toString();
            }
        }
        EXPECT_TRUE (partial) << "a fading key repaints only its own area";
        keyboard.reset(); // before the target it lies on
    }
}

TEST_F (PitchKeyboardTest, PlayedNoteLightsTheKeyOfItsVoice)
{
    // The real engine: a note starts a voice at a pitch it draws from the scale above the
    // played key (pitch mode Free); that pitch class lights.
    useTheme (Theme::dark);
    setRootScale (24, 8); // C major triad: played on C, the voice sounds C, E or G
    processor->prepareToPlay (48000.0, 512);
    renderBlock (*processor, 1024); // voices start only once something is recorded
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    renderBlock (*processor, 512, midi);

    int sounding = -1;
    for (size_t v = 0; v < processor->voices.size(); ++v)
        if (processor->voices[v].active.get() && processor->voices[v].state.get() != 0)
            sounding = processor->voiceNotes[v].load() % 12;
    ASSERT_GE (sounding, 0) << "no voice started";
    EXPECT_TRUE (sounding == 0 || sounding == 4 || sounding == 7) << sounding;

    tick();
    const auto image = renderComponent (*keyboard);
    for (int pc : { 0, 4, 7 })
    {
        const auto p = keyProbe (pc);
        const auto fill = keyFill (pc, true, true);
        const auto expected = pc == sounding ? composite ({ fill, signalColour().withAlpha (0.75f) }) : fill;
        EXPECT_TRUE (pixelIs (image, p.x, p.y, expected)) << "key " << pc;
    }
}

TEST_F (PitchKeyboardTest, SetsItsOwnTooltip)
{
    EXPECT_EQ (
        keyboard->getTooltip(),
        "Root and scale. Click a key: it becomes the Root. Right-click a key: add or remove that tone "
        "(Custom scale). Arrows: octave. Green LED = in the scale, red = Root; keys light while voices play them");
}
