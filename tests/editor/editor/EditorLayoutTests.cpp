/*
 * Checks how the editor lays out its fixed 1200 × 800 design surface and scales it into any window
 * size. It checks which pixels get painted, and the design-space bounds of the header controls,
 * capture row, displays, panels, knobs, lamps and pills. Components are found by type, tooltip,
 * button text, panel title or knob name, and their bounds are compared in design coordinates,
 * which do not change when the window is resized. Several tests set parameters, call pollOnce so
 * the editor picks them up, and then check which controls are visible or overlap.
 */
#include "EditorWindowTestHelpers.h"

// The fixed 1200 × 800 design and its scaling into the window: the scale per window size, the
// rectangles of the header, the capture row, the displays and the panels, the lamps and pills
// in the panel headers, and a layout that gives the same result however often it runs.

using namespace editortest;

using EditorLayout = EditorWindowTest;

// The scale is the smaller of width / 1200 and height / 800. For example, 1800 × 800 gives
// min(1.5, 1.0) = 1.0 and 30 × 20 gives 0.1. The width stored for the next opening is limited on
// its own: 30 is stored as 720.
TEST_F (EditorLayout, ScalesTheDesignUniformlyFromTheTopLeftCorner)
{
    // storedWidth is the value the processor keeps in uiWidth after the resize, which is not
    // always the window width.
    struct Case
    {
        int width, height;
        float scale;
        int storedWidth;
    };
    const Case cases[] = {
        { 1800, 1200, 1.5f, 1800 }, { 1800, 800, 1.0f, 1800 },  { 1200, 1200, 1.0f, 1200 },
        { 720, 480, 0.6f, 720 },    { 1920, 1280, 1.6f, 1920 }, { 30, 20, 0.1f, 720 },
    };

    auto& editor = open();
    for (const auto& c : cases)
    {
        editor.setSize (c.width, c.height);
        const auto transform = editor.getContent().getTransform();
        EXPECT_FLOAT_EQ (transform.mat00, c.scale) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ (transform.mat11, c.scale) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ (transform.mat02, 0.0f);
        EXPECT_FLOAT_EQ (transform.mat12, 0.0f);
        // Only the transform scales the content; the content's own bounds stay at the design size
        // for every window.
        EXPECT_EQ (editor.getContent().getBounds(), juce::Rectangle<int> (0, 0, 1200, 800));
        EXPECT_EQ (processor.uiWidth.load(), c.storedWidth) << c.width << " x " << c.height;
    }
}

TEST_F (EditorLayout, AWindowOfOtherProportionsShowsTheBackgroundBesideTheDesign)
{
    // The theme is stored before opening, so the editor starts with the dark palette that is
    // compared against below.
    editorscene::storeTheme (Theme::dark);
    auto& editor = open();
    editor.setSize (1800, 800);
    // At scale 1.0 the design covers x 0 to 1199, so x = 1500 lies in the strip to its right that
    // only the editor paints.
    const auto image = renderComponent (editor);
    // The strip right of the scaled design is the editor's own background.
    EXPECT_TRUE (pixelIs (image, 1500, 400, editor.getPalette().background));

    editor.setSize (1800, 1200);
    const auto full = renderComponent (editor);
    // A panel body at design (300, 380) lands at (450, 570).
    EXPECT_TRUE (pixelIs (full, 450, 570, editor.getPalette().panel));
}

TEST_F (EditorLayout, EveryPixelOfTheWindowIsPaintedAtAnyScale)
{
    // The editor fills only what the design surface leaves uncovered, and the backdrop leaves
    // out the insides of the panels and displays, which paint themselves: no pixel may stay
    // unpainted, in any theme (each draws its panels' headers and corners its own way), and
    // with a panel switched off or past a soloed point under its cover.
    for (int theme : Theme::all)
    {
        editorscene::storeTheme (theme);
        // Each theme also checks a variant: the light theme with echo off and the constructivist
        // theme with the monitor point moved, so covered panels must still leave no hole.
        setParam (processor, ParamId::echoOn, theme == Theme::light ? 0.0f : 1.0f);
        setParam (processor, ParamId::monitorPoint, theme == Theme::constructivist ? 1.0f : 0.0f);
        auto& editor = open();
        pollOnce (editor);
        // These sizes include odd proportions and fractional scales (757 × 505 scales by about
        // 0.63), where rounding could leave seams of unpainted pixels.
        for (const auto& size :
             { juce::Point<int> (1000, 700), juce::Point<int> (1333, 800), juce::Point<int> (757, 505),
               juce::Point<int> (1800, 800), juce::Point<int> (1920, 1280) })
        {
            editor.setSize (size.x, size.y);
            const auto image = renderComponent (editor);
            // Any pixel whose alpha is not 255 counts as unpainted, including partly covered
            // seams.
            int unpainted = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    unpainted += rawPixel (image, x, y).getAlpha() != 255 ? 1 : 0;
            EXPECT_EQ (unpainted, 0) << "theme " << theme << ", " << size.toString();
        }
    }
}

// The bounds are design coordinates in the 1200 × 800 surface, so they hold at any window size.
TEST_F (EditorLayout, PlacesHeaderCaptureRowAndDisplays)
{
    auto& editor = open();
    using R = juce::Rectangle<int>;

    const std::pair<juce::Component*, R> expected[] = {
        { childrenOfType<VoiceMeter> (editor).front(), R (1002, 11, 168, 20) },
        { &editor.getPresetBar(), R (184, 8, 292, 26) },
        { withTooltip<juce::ComboBox> (editor, "Free: no pitch"), R (534, 9, 72, 24) },
        { withTooltip<PitchKeyboard> (editor, "Root and scale"), R (610, 4, 186, 34) },
        { buttonWithText<juce::ToggleButton> (editor, "Gate"), R (802, 9, 60, 24) },
        { buttonWithText<juce::TextButton> (editor, "Arp"), R (868, 9, 64, 24) },
        { buttonWithText<juce::TextButton> (editor, "Info"), R (938, 9, 52, 24) },
        { &editor.getArpOverlay(), R (0, 0, 1200, 800) },
        { &editor.getInfoOverlay(), R (0, 0, 1200, 800) },
        { buttonWithText<juce::ToggleButton> (editor, "Pool"), R (78, 50, 66, 24) },
        { buttonWithText<juce::ToggleButton> (editor, "WAV"), R (150, 50, 66, 24) },
        { withTooltip<juce::ComboBox> (editor, "Listen directly"), R (232, 50, 150, 24) },
        { buttonWithText<juce::ToggleButton> (editor, "Solo"), R (388, 50, 66, 24) },
        { buttonWithText<juce::ToggleButton> (editor, "Simple"), R (470, 50, 80, 24) },
        { withTooltip<MiniMacro> (editor, "Chaos:"), R (562, 50, 96, 24) },
        { withTooltip<MiniMacro> (editor, "Space:"), R (664, 50, 96, 24) },
        { withTooltip<MiniMacro> (editor, "Grit:"), R (766, 50, 96, 24) },
        { withTooltip<MiniMacro> (editor, "Body:"), R (868, 50, 96, 24) },
        { buttonWithText<juce::TextButton> (editor, "Import WAV"), R (1092, 50, 100, 24) },
        { buttonWithText<juce::TextButton> (editor, "Preview"), R (1006, 50, 80, 24) },
        { childrenOfType<BufferVisualiserComponent> (editor).front(), R (8, 80, 1184, 96) },
        { childrenOfType<SignalPathComponent> (editor).front(), R (8, 182, 1184, 78) },
        { editor.getSimplePage(), R (8, 268, 1184, 524) },
    };

    for (const auto& [component, bounds] : expected)
    {
        // A missing component stops the test here, and the expected bounds in the message show
        // which entry was not found.
        ASSERT_NE (component, nullptr) << bounds.toString();
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << bounds.toString();
    }
}

// The rows start at y = 268, 472 and 676 with 8-pixel gaps; the first two rows are 196 high and
// the last is 116. For example, 268 + 196 + 8 = 472.
TEST_F (EditorLayout, PlacesTheSeventeenPanelsInThreeRows)
{
    auto& editor = open();
    using R = juce::Rectangle<int>;

    // clang-format off
    const std::pair<const char*, R> expected[] = {
        { "INPUT",        R (8, 268, 212, 196) },  { "FM PING",   R (228, 268, 212, 196) },
        { "SHIFT/RING",   R (448, 268, 148, 196) },{ "ECHO",      R (604, 268, 212, 196) },
        { "REVERB",       R (824, 268, 148, 196) },{ "FILTER / LFO", R (980, 268, 212, 196) },
        { "RESONATOR",    R (8, 472, 368, 196) },  { "VOICES",    R (384, 472, 212, 196) },
        { "ENVELOPE",     R (604, 472, 276, 196) },{ "POSITION",  R (888, 472, 148, 196) },
        { "LOOP",         R (1044, 472, 148, 196) },
        { "LIMITER",      R (8, 676, 122, 116) },  { "TUNE",      R (138, 676, 173, 116) },
        { "BOUNCE",       R (319, 676, 224, 116) },{ "ASR",       R (551, 676, 173, 116) },
        { "STUTTER",      R (732, 676, 275, 116) },{ "OUTPUT",    R (1015, 676, 177, 116) },
    };
    // clang-format on

    for (const auto& [title, bounds] : expected)
    {
        auto* panel = panelTitled (editor, title);
        ASSERT_NE (panel, nullptr) << title;
        EXPECT_EQ (panel->getBounds(), bounds) << title;
    }
    // 1015 + 177 = 1192 leaves the same 8-pixel margin on the right as the 8 on the left of the
    // 1200-wide design.
    EXPECT_EQ (panelTitled (editor, "OUTPUT")->getRight(), 1192);
}

TEST_F (EditorLayout, PlacesKnobsInTheCellsOfTheirPanels)
{
    auto& editor = open();
    using R = juce::Rectangle<int>;

    // A sample of each kind of place: upper cells, centred knobs, bottom cells, shared places.
    const std::pair<const char*, R> expected[] = {
        { "Input Gain", R (146, 294, 64, 80) },      { "Click Interval", R (18, 374, 64, 80) },
        { "Click Length", R (82, 374, 64, 80) },     { "FM Spread", R (82, 374, 64, 80) },
        { "Key Release", R (146, 374, 64, 80) },     { "FM Decay", R (366, 374, 64, 80) },
        { "Freq Shift", R (490, 294, 64, 80) },      { "Ring Mix", R (522, 374, 64, 80) },
        { "Echo Mod Depth", R (678, 374, 64, 80) },  { "Reverb Feedback", R (898, 374, 64, 80) },
        { "LFO Q Depth", R (1118, 374, 64, 80) },    { "Comb Decay (g)", R (82, 498, 64, 80) },
        { "Modal Decay", R (82, 498, 64, 80) },      { "Modal Modes", R (82, 578, 64, 80) },
        { "Stack", R (458, 498, 64, 80) },           { "Max Voices", R (522, 498, 64, 80) },
        { "Velocity > Time", R (806, 578, 64, 80) }, { "Reverse Prob", R (930, 578, 64, 80) },
        { "Loop Scrub", R (1086, 578, 64, 80) },     { "Limiter Release", R (69, 702, 51, 80) },
        { "Tune Threshold", R (250, 702, 51, 80) },  { "Stutter Shrink", R (946, 702, 51, 80) },
        { "Bounce Mix", R (482, 702, 51, 80) },      { "ASR Bits", R (663, 702, 51, 80) },
        { "Voice Gain", R (1025, 702, 51, 80) },     { "Direct", R (1076, 702, 51, 80) },
        { "Master Volume", R (1127, 702, 51, 80) },
    };

    for (const auto& [name, bounds] : expected)
    {
        // Knobs that share a place are both listed: Click Length and FM Spread sit in the same
        // cell, and so do Comb Decay (g) and Modal Decay.
        auto* knob = knobNamed (editor, name);
        ASSERT_NE (knob, nullptr) << name;
        // Bounds are compared as strings so a failure prints readable rectangles.
        EXPECT_EQ (knob->getBounds().toString(), bounds.toString()) << name;
    }

    // The pitch range slider spans two knob rows: 498 + 160 = 658, matching the bottom of the
    // Modal Modes cell (578 + 80).
    EXPECT_EQ (withTooltip<PitchRangeSlider> (editor, "")->getBounds(), R (394, 498, 64, 160));
    EXPECT_EQ (childrenOfType<XYScopeComponent> (editor).front()->getBounds(), R (18, 378, 128, 72));
    EXPECT_EQ (childrenOfType<ModalResonatorDisplay> (editor).front()->getBounds(), R (220, 562, 146, 96));
    EXPECT_EQ (withTooltip<juce::ComboBox> (editor, "Comb: 8 delay")->getBounds(), R (220, 502, 146, 24));
    EXPECT_EQ (withTooltip<juce::ComboBox> (editor, "Where the modes sit")->getBounds(), R (220, 530, 146, 24));
    EXPECT_EQ (withTooltip<juce::ComboBox> (editor, "Sound recorded")->getBounds(), R (18, 322, 120, 26));
    EXPECT_EQ (withTooltip<juce::ComboBox> (editor, "Pitch Lo / Hi")->getBounds(), R (458, 606, 120, 26));
    EXPECT_EQ (withTooltip<juce::ComboBox> (editor, "Sine, or an attractor")->getBounds(), R (1118, 322, 60, 26));
}

TEST_F (EditorLayout, PutsLampsPillsAndTitleBarChildrenIntoThePanelHeaders)
{
    auto& editor = open();
    using R = juce::Rectangle<int>;

    // power and listen are the expected bounds of the panel's lamp and pill, and an empty
    // rectangle skips that check. reserve is the header's expected right inset, which also covers
    // title-bar children: TUNE has neither lamp nor pill yet reserves 84 for its detected-pitch
    // label.
    struct Case
    {
        const char* panel;
        R power, listen; // empty: none
        int reserve;
    };
    // clang-format off
    const Case cases[] = {
        { "INPUT",        {},                    R (176, 272, 36, 16),  48 },
        { "SHIFT/RING",   R (570, 272, 18, 18),  R (528, 272, 36, 16),  72 },
        { "ECHO",         R (790, 272, 18, 18),  R (748, 272, 36, 16),  72 },
        { "REVERB",       R (946, 272, 18, 18),  R (904, 272, 36, 16),  72 },
        { "FILTER / LFO", R (1166, 272, 18, 18), R (1124, 272, 36, 16), 72 },
        { "RESONATOR",    R (350, 476, 18, 18),  R (308, 476, 36, 16),  72 },
        { "LIMITER",      R (104, 680, 18, 18),  R (62, 680, 36, 16),   72 },
        { "BOUNCE",       R (517, 680, 18, 18),  {},                    36 },
        { "ASR",          R (698, 680, 18, 18),  {},                    114 },
        { "STUTTER",      R (981, 680, 18, 18),  {},                    36 },
        { "TUNE",         {},                    {},                    84 },
        { "FM PING",      {},                    {},                    12 },
        { "OUTPUT",       {},                    {},                    12 },
    };
    // clang-format on

    const auto powerAt = [&] (R bounds) -> PowerButton*
    {
        // Matches a lamp only by exact bounds and returns nullptr when none sits there, so a lamp
        // shifted by a single pixel fails.
        for (auto* b : childrenOfType<PowerButton> (editor))
            if (b->getBounds() == bounds)
                return b;
        return nullptr;
    };
    const auto listenAt = [&] (R bounds) -> ListenButton*
    {
        // Like powerAt, but for the listen pills.
        for (auto* b : childrenOfType<ListenButton> (editor))
            if (b->getBounds() == bounds)
                return b;
        return nullptr;
    };

    // Passes 0, 1 and 2 check and then resize to 1500 × 1000, 1200 × 800 and 900 × 600. The second
    // and third passes therefore recheck the same design-space bounds after a relayout at a
    // different scale.
    for (int pass = 0; pass < 3; ++pass) // the same result after repeated layouts
    {
        for (const auto& c : cases)
        {
            auto* panel = panelTitled (editor, c.panel);
            ASSERT_NE (panel, nullptr) << c.panel;
            // ASR reserves 114, the most, because its header also holds the sample-rate chooser
            // checked below, at x 614 inside ASR's span from 551 to 724.
            EXPECT_EQ (panel->getHeaderRightInset(), c.reserve) << c.panel;
            if (! c.power.isEmpty())
            {
                EXPECT_NE (powerAt (c.power), nullptr) << c.panel;
            }
            if (! c.listen.isEmpty())
            {
                EXPECT_NE (listenAt (c.listen), nullptr) << c.panel;
            }
        }

        EXPECT_EQ (withTooltip<juce::ComboBox> (editor, "Sample-rate reduction")->getBounds(), R (614, 679, 72, 20));
        EXPECT_EQ (withTooltip<juce::Label> (editor, "Pitch detected")->getBounds(), R (231, 680, 74, 18));
        editor.setSize (1500 - 300 * pass, 1000 - 200 * pass);
    }
}

TEST_F (EditorLayout, HidesTheCaptionsWhoseChoosersSitInTitleBars)
{
    auto& editor = open();
    for (auto* label : childrenOfType<juce::Label> (editor))
    {
        const auto text = label->getText();
        // DETECTED and RATE label choosers that sit in panel title bars, so these captions must be
        // hidden. SOURCE, SCALE and SHAPE must stay visible, and all other labels are not checked.
        const bool inTitleBar = text == "DETECTED" || text == "RATE";
        const bool shown = text == "SOURCE" || text == "SCALE" || text == "SHAPE";
        if (inTitleBar || shown)
        {
            EXPECT_EQ (label->isVisible(), shown) << text;
        }
    }
}

TEST_F (EditorLayout, KnobsKeptAsImagesLieOnTheirPanelsFlatInsidesAlone)
{
    // A knob drawn on its panel keeps its drawing as an opaque image filled with the panel
    // colour: whatever lay beneath its bounds would be painted over. So each such knob lies
    // inside one panel, clear of its edges (outline, highlight frame) and header, and no other
    // control beneath it in the stacking order reaches into it, for every source, resonator
    // and pitch mode (they show and hide knobs that share places).
    auto& editor = open();
    // The count shows that the loops below checked at least one knob, so the test cannot pass with
    // nothing checked.
    int checkedKnobs = 0;
    // 10 sources × 4 resonators × 4 pitch modes make 160 settings, each applied and polled before
    // checking.
    for (int source = 0; source < 10; ++source)
        for (int resonator = 0; resonator < 4; ++resonator)
            for (int pitchMode = 0; pitchMode < 4; ++pitchMode)
            {
                setParam (processor, ParamId::inputMode, (float) source);
                setParam (processor, ParamId::resonatorType, (float) resonator);
                setParam (processor, ParamId::pitchMode, (float) pitchMode);
                pollOnce (editor);
                const auto setting =
                    juce::String (source) + "/" + juce::String (resonator) + "/" + juce::String (pitchMode);

                // The children are in stacking order, so index k paints over every child with a
                // smaller index.
                const auto& children = editor.getContent().getChildren();
                for (int k = 0; k < children.size(); ++k)
                {
                    auto* knob = dynamic_cast<LabelledKnob*> (children[k]);
                    if (knob == nullptr || ! knob->isVisible() || ! knob->isDrawnOnPanel())
                        continue;
                    ++checkedKnobs;
                    const auto bounds = knob->getBounds();

                    bool onAPanel = false;
                    for (auto* panel : childrenOfType<SectionPanel> (editor))
                    {
                        // A panel's usable inside is its bounds without the header and a 4-pixel
                        // edge on the other three sides.
                        const auto inside = panel->getBounds()
                                                .withTrimmedTop (SectionPanel::headerHeight)
                                                .withTrimmedLeft (4)
                                                .withTrimmedRight (4)
                                                .withTrimmedBottom (4);
                        // A hidden panel does not count, since nothing of it would sit beneath the
                        // knob's image.
                        onAPanel = onAPanel || (panel->isVisible() && inside.contains (bounds));
                    }
                    EXPECT_TRUE (onAPanel) << knob->slider.getTooltip() << " at " << setting;

                    // Only children painted earlier matter, and panels are skipped: the knob is
                    // meant to lie on one. Its opaque image would hide any other overlapping
                    // control beneath it.
                    for (int below = 0; below < k; ++below)
                    {
                        auto* other = children[below];
                        if (other->isVisible() && dynamic_cast<SectionPanel*> (other) == nullptr)
                        {
                            // A knob below is named by its tooltip: a new knob put in a held
                            // cell names the knob it lies on.
                            auto* knobBelow = dynamic_cast<LabelledKnob*> (other);
                            EXPECT_FALSE (other->getBounds().intersects (bounds))
                                << knob->slider.getTooltip() << " over "
                                << (knobBelow != nullptr ? knobBelow->slider.getTooltip()
                                                         : juce::String (typeid (*other).name()))
                                << " at " << setting;
                        }
                    }
                }
            }
    // At least one visible knob drawn on its panel must exist in some setting, or the checks above
    // never ran.
    EXPECT_GT (checkedKnobs, 0);
}
