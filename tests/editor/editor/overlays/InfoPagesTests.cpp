/*
 * Checks what the help overlay's seven pages draw. Each page is rendered through the test bench,
 * and the result is compared with expected values: recorded glyph runs, text-layout cache keys,
 * registered hit boxes, live rectangles and single pixels. RecordedPaint captures one page's runs
 * and image, and findRun looks up a whole string among the runs. infoTextCache shows which wrapped
 * texts infoText laid out, so tests that read it clear it before painting. The chain pages are
 * driven through the processor's requested order values and its per-tap rms levels, and each is
 * then compared with a silent render to see which boxes and arrows glow.
 */
#include "CompositeColour.h"
#include "InfoOverlayTestHelpers.h"

#include "ui/look/BrimFonts.h"

#include <algorithm>
#include <set>

using editortest::shown;
using editortest::useTheme;

// The help sheet and its seven pages: the frame's texts, every page's texts, clickable boxes
// and live levels (the chain pages in the processor's current order), the Gate page's cursor,
// the Monitor page's hatching and the Macro cards.

namespace
{
using editortest::composite;
using editortest::pixelIs;
using infotest::findRun;
using infotest::OverlayBench;
using infotest::RecordedPaint;
using InfoPagesTest = infotest::InfoTest;

// Every expectation in this file assumes the bench's default size. If the overlay were resized,
// the content origin would move and all inContent rectangles would be wrong.
const juce::Point<float> contentOrigin { 90.0f, 174.0f }; // of a 1200 × 800 overlay

// Turns page-local coordinates, as the expectations write them, into overlay coordinates. For
// example, inContent (32, 96, 200, 62) gives (122, 270, 200, 62).
juce::Rectangle<float> inContent (float x, float y, float w, float h)
{
    return { contentOrigin.x + x, contentOrigin.y + y, w, h };
}

// Compares only typeface name, style, height and kerning. Height and kerning use exactlyEqual, so
// any float difference, such as 13.0 against 13.01, counts as a different font.
bool sameFont (const juce::Font& a, const juce::Font& b)
{
    return a.getTypefaceName() == b.getTypefaceName() && a.getTypefaceStyle() == b.getTypefaceStyle()
           && juce::exactlyEqual (a.getHeight(), b.getHeight())
           && juce::exactlyEqual (a.getExtraKerningFactor(), b.getExtraKerningFactor());
}

/** Whether two images differ anywhere inside area. */
bool differIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> area)
{
    // The float area is widened to every whole pixel it touches. A 1 × 1 area at a fractional
    // position can therefore check two pixels in each direction.
    const auto r = area.getSmallestIntegerContainer();
    // Native ARGB values are compared bit for bit, so even one level of antialiasing difference
    // counts. The scan stops at the first differing pixel.
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            if (editortest::rawPixel (a, x, y).getNativeARGB() != editortest::rawPixel (b, x, y).getNativeARGB())
                return true;
    return false;
}

/** Whether a live box shows a halo: the pixel 3 left of its top-left corner, clear of arrows. */
bool haloAround (const juce::Image& glowing, const juce::Image& silent, juce::Rectangle<float> box)
{
    // For the source box inContent (101, 6, 170, 54) = (191, 180, 170, 54), the probe is the pixel
    // at (188, 185). It only differs from the silent render when the halo is drawn.
    return differIn (glowing, silent, { box.getX() - 3.0f, box.getY() + 5.0f, 1.0f, 1.0f });
}

/** Whether a live arrow along y from x0 to x1 shows flow marks (time 0: marks every 22 from its
    start, so its middle holds one). */
bool marksOn (const juce::Image& glowing, const juce::Image& silent, float x0, float x1, float y)
{
    // Probes the arrow's middle, 12 in from each end and 5 above and below its line, so halos at
    // the ends do not count. For the arrow 271 to 315 at y 33, the probed area is (373, 202, 20,
    // 10).
    return differIn (glowing, silent, inContent (x0 + 12.0f, y - 5.0f, x1 - x0 - 24.0f, 10.0f));
}

/** The overlay with every tap silent except one at -6 dB. */
juce::Image renderWithTap (OverlayBench& bench, int page, int tap)
{
    // Every tap is silenced first, so a level left from an earlier call cannot make another box
    // glow.
    for (auto& scope : bench.processor.scopes)
        scope.rms.store (0.0f);
    // A tap of -1 gives the all-silent reference image. Any other tap is set to rms 0.5, and the
    // doc comment above gives that as -6 dB.
    if (tap >= 0)
        bench.processor.scopes[(size_t) tap].rms.store (0.5f);
    // The page is painted afresh, so the halos and flow marks follow the levels just stored.
    return bench.render (page);
}

// Every key a page registers for a hit box must be in this list. Adding a clickable block to a
// page means adding its key here as well.
const char* const editorBlockKeys[] = { "input",   "ring",   "echo",     "reverb", "filter", "resonator",
                                        "limiter", "voices", "position", "tune",   "loop",   "envelope",
                                        "bounce",  "asr",    "stutter",  "output" };
} // namespace

// For each page and in both a rounded and the constructivist theme, checks the frame's fixed
// texts, the per-page counter, and the fonts and positions of the title and version.
TEST_F (InfoPagesTest, TheFrameShowsTitleVersionPageCounterAndFooter)
{
    // A single bench serves every theme and page. Each RecordedPaint paints the requested page
    // anew.
    OverlayBench bench;
    // Only two themes are checked here, because the title font has one form for the constructivist
    // theme and another for the rest.
    for (int theme : { Theme::dark, Theme::constructivist })
    {
        // useTheme changes the colours shown(); the paint below reads them.
        useTheme (theme);
        for (int page = 0; page < InfoOverlay::numPages; ++page)
        {
            // The trace names the theme and page, so a failure inside the loops can be told apart.
            SCOPED_TRACE ("theme " + std::to_string (theme) + " page " + std::to_string (page));
            // Paints the page and keeps its glyph runs for the lookups below.
            const RecordedPaint paint (bench.overlay, page);
            // findRun gives null when the string is not drawn as one run, for example when it is
            // split or wrapped.
            const auto* title = findRun (paint.runs, "HOW BRIMVATTER WORKS");
            // The version text is checked as one fixed string.
            const auto* version = findRun (paint.runs, "version 1.0.1");
            // The counter is built from page + 1, so page 0 must show "1 / 7" and page 6 "7 / 7".
            const auto* counter =
                findRun (paint.runs, juce::String (page + 1) + " / 7   arrow keys: page   Esc: close");
            // The footer is one long run and is expected unwrapped on every page.
            const auto* footer = findRun (
                paint.runs, "Live: blocks glow with the sound passing them. Click a block to find it in the plugin.");
            // On failure, the ASSERT returns from the test before anything below reads through a
            // null run.
            ASSERT_TRUE (title != nullptr && version != nullptr && counter != nullptr && footer != nullptr);

            // The expected title font: poster 15 in the constructivist theme, bold 13 with extra
            // kerning elsewhere.
            const auto titleFont = theme == Theme::constructivist
                                       ? BrimFonts::poster (15.0f)
                                       : BrimFonts::bold (13.0f).withExtraKerningFactor (0.1f);
            // sameFont catches a wrong height or kerning as well as a wrong face.
            EXPECT_TRUE (sameFont (title->font, titleFont));
            // The title starts at 90, which is the sheet's left edge at 70 plus 20.
            EXPECT_EQ (title->origin.x, 90.0f);

            // The version starts 12 after the title's measured end.
            const auto titleWidth = juce::roundToInt (
                juce::GlyphArrangement::getStringBounds (titleFont, "HOW BRIMVATTER WORKS").getWidth());
            // The version starts at the title's rounded width plus 102, which is 12 past the
            // title's end at 90 + width. For a title 200 wide, it would start at 302.
            EXPECT_EQ (version->origin.x, 70.0f + (float) titleWidth + 32.0f);
            // The version uses the plain regular face at 12.
            EXPECT_TRUE (sameFont (version->font, BrimFonts::regular (12.0f)));
            // The footer is aligned with the title at x 90.
            EXPECT_EQ (footer->origin.x, 90.0f);
            // The counter is drawn in the secondary text colour, not the primary.
            EXPECT_EQ (counter->colour, shown().textSecondary);
        }
    }
}

// Checks the frame's shape in two themes: a square corner under a posterRed band, and a rounded
// corner with a translucent band.
TEST_F (InfoPagesTest, TheFrameIsRoundedOrSquareWithItsBand)
{
    // One bench is shared by both themes. Each render repaints page 0.
    OverlayBench bench;
    // The square frame with its red band is the constructivist theme's.
    useTheme (Theme::constructivist);
    // This render is opaque from the sheet's corner at (70, 80) inwards.
    auto image = bench.render (0);
    // The sheet's top-left pixel is fully red, which shows the frame is not rounded there.
    EXPECT_TRUE (pixelIs (image, 70, 80, BrimColours::posterRed)); // the band covers the corner
    // The band runs across the sheet's top.
    EXPECT_TRUE (pixelIs (image, 600, 85, BrimColours::posterRed));
    // The band ends between rows 85 and 86, so it covers rows 80 to 85.
    EXPECT_TRUE (pixelIs (image, 600, 86, shown().panel));
    // Pixel x 72 is still border, so the border's inner edge lies between x 72 and 73.
    EXPECT_TRUE (pixelIs (image, 72, 400, shown().panelBorder));
    // The panel colour begins at x 73.
    EXPECT_TRUE (pixelIs (image, 73, 400, shown().panel));

    // The dark theme's frame is rounded, so its corner pixel is left at backdrop colours.
    useTheme (Theme::dark);
    // The image is reused for the second theme's render.
    image = bench.render (0);
    // Outside a rounded corner, the sheet's top-left pixel is not plain panel.
    EXPECT_FALSE (pixelIs (image, 70, 80, shown().panel)); // a rounded corner
    // Row 82 lies in the band, which is the generate colour at alpha 0xCC over the panel.
    EXPECT_TRUE (
        pixelIs (image, 600, 82, composite ({ shown().panel, shown().generate.withAlpha ((juce::uint8) 0xCC) })));
    // By row 90 the band is over and the panel shows.
    EXPECT_TRUE (pixelIs (image, 600, 90, shown().panel));
}

// For each page, every one-line text must be drawn as a whole run, and the set of texts infoText
// lays out must be exactly the listed one: same text, width, size and colour.
TEST_F (InfoPagesTest, EveryPageDrawsItsTexts)
{
    // The dark theme fixes the colours that go into the expected cache keys.
    useTheme (Theme::dark);
    // One bench is painted page by page, with the cache emptied in between.
    OverlayBench bench;

    // Chooses which of shown()'s two text colours a wrapped text's cache key uses.
    enum Colour
    {
        primary,
        secondary
    };
    // Holds the four values that infoTextCacheKey combines for one wrapped text.
    struct Wrapped
    {
        const char* text;
        float width, size;
        Colour colour;
    };
    // Holds the expected texts of one page.
    struct PageTexts
    {
        int page;
        std::vector<const char*> lines; // drawn on one line each, in full
        std::vector<Wrapped> wrapped;   // laid out by infoText: the whole set of the page
    };

    // clang-format off
    const PageTexts pages[] = {
        { 0, { "MIDI + ARP", "GENERATION", "source + effect chain", "BUFFER", "20 s recording", "VOICES", "up to 16 readers",
               "OUTPUT BUS", "bounce, ASR, stutter", "Play mode: the keys play the chain", "Direct: hear the chain at once",
               "TWO WORLDS", "QUICK START" },
             { { "The generation blocks make sound on their own and record it into a 20-second loop. On their own you do not hear them: they are the material.", 494, 13.5f, primary },
               { "Every MIDI note starts a voice. A voice jumps to a point in the recording and reads it back at its own speed, pitch and envelope. The voices, through the output bus, are what you hear.", 494, 13.5f, primary },
               { "1.  Pick a preset and hold a few notes (or turn on the ARP with Latch).", 494, 13.5f, primary },
               { "2.  Turn up DIRECT (OUTPUT panel) to hear what is being recorded; turn it down to hear only the voices.", 494, 13.5f, primary },
               { "3.  Try the four macros (SIMPLE view, or the sliders in the capture row). At 0 they change nothing.", 494, 13.5f, primary },
               { "4.  MON on a panel lets you listen to the chain at that point.", 494, 13.5f, primary } } },
        { 1, { "SOURCE", "noise, FM, maths", "1  SHIFT/RING", "2  ECHO", "3  REVERB", "4  FILTER/LFO", "5  RESONATOR",
               "drag to reorder", "LIMITER", "protects the recording", "BUFFER", "20 s recording",
               "SHIFT/RING", "ECHO", "REVERB", "FILTER/LFO", "RESONATOR" },
             { { "Sound flows left to right, then on to the second row. Drag the five numbered blocks in the signal strip to change their order (shown here as it is now). The source always stays first, the limiter last.", 1020, 13.5f, secondary },
               { "Noise, clicks, a WAV file, FM pings, mathematical figures played as sound, or a strange attractor (Flow).", 900, 13, primary },
               { "The shifter moves every partial by the same Hz: metallic, inharmonic. The ring modulator adds sum and difference tones.", 900, 13, primary },
               { "A short feedback delay, from comb-filter metal to slap. Drive dirties the loop.", 900, 13, primary },
               { "An 8-line feedback network: from small rooms to endless tails.", 900, 13, primary },
               { "A bandpass swept by an LFO; the LFO can be a sine or an attractor.", 900, 13, primary },
               { "Turns noise into pitch: comb, modal bodies (bell, marimba, tine, drum), string or pipe.", 900, 13, primary } } },
        { 2, { "BUFFER", "20 s recording", "VOICE  (one per note, 1-4 with Stack)", "START", "where it reads", "PITCH", "how fast",
               "TUNE", "Key mode", "LOOP", "granular", "ENVELOPE", "ADSR", "BOUNCE", "ASR", "STUTTER", "OUTPUT",
               "Output bus: Bounce and ASR can be swapped in the signal strip" },
             { { "High velocity reads fresh material just behind the write head, low velocity reaches further back (Reach, Spread).", 900, 13, primary },
               { "Read speed sets the pitch: the note plus a random interval inside the pitch range, from the Scale.", 900, 13, primary },
               { "Key mode: measures the material's pitch and pulls the voice exactly onto its note.", 900, 13, primary },
               { "Loops each voice over a short window for granular textures; Scrub moves the window.", 900, 13, primary },
               { "Each stage is drawn at random between its min and max.", 900, 13, primary },
               { "Tempo-synced repeats of the slice just played: rolls that fall in pitch and speed up.", 900, 13, primary } } },
        { 3, { "MIDI NOTE", "ARP (optional)", "VOICES", "always: start + pitch", "THE CHAIN", "Play mode only",
               "FREE", "KEY", "LOCK", "PLAY", "CHAIN" },
             { { "Read speed follows the note. No key: the raw material, transposed.", 219, 12.5f, primary },
               { "Notes move into the Root's key; Tune pulls pitched material exactly there.", 219, 12.5f, primary },
               { "In key, computed exactly from the pitch tags in the recording.", 219, 12.5f, primary },
               { "Play the pressed note; intervals count from it.", 219, 12.5f, primary },
               { "Runs on its own settings.", 219, 12.5f, primary },
               { "Resonator, echo, ring, FM and maths sources are tuned to the Root.", 219, 12.5f, primary },
               { "MIDI plays the chain: sources, resonator and echo follow the key. Turn up Direct.", 219, 12.5f, primary },
               { "Key and Lock show a keyboard in the header: click a key to make it the Root, right-click to add or remove a tone (Custom scale). The pitch range slider (VOICES) sets how far each voice may wander from the note.", 1020, 13, secondary } } },
        { 4, { "NOTE ON", "NOTE OFF", "KEY", "SOURCE GATE", "FM PINGS", "VOICE", "Release", "every Interval",
               "its own ADSR release", "KEY DOWN (PLAY MODE)", "KEY UP", "GATE OFF" },
             { { "The chain moves to the pressed note at that very sample. The gate opens in 3 ms; FM Ping and Click strike, then repeat every Interval while the key is held. The same note starts a voice that reads what was just recorded.", 988.0f / 3.0f, 13, primary },
               { "If no other key is held, the source fades over Release; echo and reverb tails die away on their own. If another key is held, the chain returns to it legato (the last pressed note wins). The voice follows its own envelope.", 988.0f / 3.0f, 13, primary },
               { "The source runs all the time; only its pitch follows the last key, and stays there. Good for drones. With Direct down you hear the chain only through the voices.", 988.0f / 3.0f, 13, primary } } },
        { 5, { "SOURCE", "SHIFT/RING", "ECHO", "REVERB", "FILTER", "RESONATOR", "VOICES", "OUTPUT", "MON + SOLO",
               "you hear the chain up to here", "not heard while SOLO is on (hatched)",
               "MON", "SOLO ON", "SOLO OFF", "MONITOR", "DIRECT", "SWITCHED OFF" },
             { { "Listen to the chain at this point, before the voices. The key lights and breathes, the panel gets a lit frame. The monitor is auto-levelled, so every point plays at a similar, safe loudness.", 890, 13, primary },
               { "Hear only the monitored point. Everything after it (later blocks, the voices, the output bus) is hatched: you can still edit it, you just don't hear it now.", 890, 13, primary },
               { "The monitored point is added on top of the voices; nothing is muted.", 890, 13, primary },
               { "The same choice as a menu in the capture row (Monitor off, Source ... Capture).", 890, 13, primary },
               { "Different from monitoring: Direct (OUTPUT panel) mixes the whole chain into the output, at its real level.", 890, 13, primary },
               { "A block whose lamp is off is bypassed: its panel is dimmed further and its title turns grey.", 890, 13, primary } } },
        { 6, { "CHAOS", "Voices scatter", "SPACE", "More room", "GRIT", "Dirt", "BODY", "More resonator", "HOW THEY WORK" },
             { { "wider pitch range (up to +/-12 st)", 199.5f, 13, primary },
               { "more reverse playback", 199.5f, 13, primary },
               { "looser start points and loops", 199.5f, 13, primary },
               { "deeper filter LFO", 199.5f, 13, primary },
               { "reverb level and length", 199.5f, 13, primary },
               { "echo repeats", 199.5f, 13, primary },
               { "bouncing taps", 199.5f, 13, primary },
               { "echo and ASR drive", 199.5f, 13, primary },
               { "fewer bits", 199.5f, 13, primary },
               { "more ring modulation", 199.5f, 13, primary },
               { "resonator level", 199.5f, 13, primary },
               { "how long it rings", 199.5f, 13, primary },
               { "Each macro pushes several parameters at once toward one character, on top of their knobs. At 0 a macro changes nothing, so every preset sounds as it was saved; turning it up moves its parameters part of the way toward an extreme.", 1020, 13.5f, primary },
               { "They are on the SIMPLE page (with the essentials: source, scale, resonator, pitch range, stack, voices, reach, resonator mix, direct, volume) and as small sliders in the capture row.", 1020, 13.5f, secondary } } },
    };
    // clang-format on

    for (const auto& expected : pages)
    {
        // The trace names the page, so a failure points at the page it came from.
        SCOPED_TRACE ("page " + std::to_string (expected.page));
        // Without clearing, layouts from earlier pages would stay in the cache, and the set
        // comparison below would see extra keys.
        infoTextCache().clear();
        // The paint both records runs and fills the cache through infoText.
        const RecordedPaint paint (bench.overlay, expected.page);

        // A line found only in pieces fails here, so a change that wraps or splits one of these
        // texts is caught.
        for (const auto* line : expected.lines)
            EXPECT_TRUE (findRun (paint.runs, line) != nullptr) << "not drawn in full: " << line;

        // Sets make the order of layout irrelevant and merge duplicates.
        std::set<juce::String> wanted, laidOut;
        for (const auto& w : expected.wrapped)
            wanted.insert (infoTextCacheKey (w.text, w.width, w.size,
                                             w.colour == primary ? shown().textPrimary : shown().textSecondary));
        // cachedTextKeys lists every key left in the cache after this page's paint.
        for (const auto& key : infotest::cachedTextKeys())
            laidOut.insert (key);
        // Exact equality: a text laid out but not listed fails as surely as a listed text not laid
        // out, or one laid out at another width or size.
        EXPECT_EQ (laidOut, wanted);
    }
}

// Every page's clickable boxes must appear in this order, with these rectangles and keys. Pages 4
// to 6 register none.
TEST_F (InfoPagesTest, EveryPageRegistersItsClickableBlocks)
{
    // The bench's default size makes inContent's offsets the right ones.
    OverlayBench bench;
    using Hit = std::pair<juce::Rectangle<float>, const char*>;
    // clang-format off
    const std::vector<Hit> expected[InfoOverlay::numPages] = {
        { { inContent (32, 96, 200, 62), "input" }, { inContent (536, 96, 200, 62), "voices" }, { inContent (788, 96, 200, 62), "output" } },
        { { inContent (101, 6, 170, 54), "input" }, { inContent (317, 6, 170, 54), "ring" }, { inContent (533, 6, 170, 54), "echo" },
          { inContent (749, 6, 170, 54), "reverb" }, { inContent (101, 106, 170, 54), "filter" }, { inContent (317, 106, 170, 54), "resonator" },
          { inContent (533, 106, 170, 54), "limiter" } },
        { { inContent (222, 38, 128, 58), "position" }, { inContent (384, 38, 128, 58), "voices" }, { inContent (546, 38, 128, 58), "tune" },
          { inContent (708, 38, 128, 58), "loop" }, { inContent (870, 38, 128, 58), "envelope" },
          { inContent (290, 152, 150, 48), "bounce" }, { inContent (480, 152, 150, 48), "asr" },
          { inContent (670, 152, 150, 48), "stutter" }, { inContent (860, 152, 150, 48), "output" } },
        { { inContent (250, 154, 220, 54), "voices" }, { inContent (550, 154, 220, 54), "input" } },
        {}, {}, {},
    };
    // clang-format on

    const std::set<juce::String> known (std::begin (editorBlockKeys), std::end (editorBlockKeys));
    // The boxes are rebuilt by each paint, so each page is rendered before its boxes are read.
    for (int page = 0; page < InfoOverlay::numPages; ++page)
    {
        // The trace ties each failure to its page.
        SCOPED_TRACE ("page " + std::to_string (page));
        // The render fills the overlay's hit boxes for this page.
        bench.render (page);
        // Each hit box pairs a rectangle with a block key.
        const auto& hits = bench.overlay.getHitBoxes();
        // Stops on a wrong count, so the index loop below never reads past the expected list.
        ASSERT_EQ (hits.size(), expected[page].size());
        // Order matters: the i-th registered box is compared with the i-th expected one.
        for (size_t i = 0; i < hits.size(); ++i)
        {
            // Rectangles are compared exactly, float for float.
            EXPECT_EQ (hits[i].first, expected[page][i].first) << expected[page][i].second;
            // The key must be the expected one for that position.
            EXPECT_EQ (hits[i].second, expected[page][i].second);
            // Each key must also be one that has a panel in the editor.
            EXPECT_EQ (known.count (hits[i].second), 1u) << "no panel for " << hits[i].second;
        }
    }
}

// The Generation page must show the five movable blocks in the processor's requested order. The
// slot texts, hit-box keys, halos and arrow marks must follow the order. Any code the table marks
// as not a permutation must fall back to the identity order.
TEST_F (InfoPagesTest, TheGenerationPageFollowsTheProcessorsOrder)
{
    // The bench's processor holds the requested order that the page reads.
    OverlayBench bench;
    // requestedGenOrder is changed between paints.
    auto& processor = bench.processor;
    // The dark theme fixes the colours of the comparisons.
    useTheme (Theme::dark);
    // Motion must be on, because with it off no page draws live halos or marks, and every
    // comparison below would fail.
    BrimColours::motion = true;

    // Indexed by block number 0 to 4, as in the orders table.
    const char* const names[] = { "SHIFT/RING", "ECHO", "REVERB", "FILTER/LFO", "RESONATOR" };
    // The block keys, indexed by block number like the names above.
    const char* const keys[] = { "ring", "echo", "reverb", "filter", "resonator" };
    // Slot rectangles in display order 1 to 5. They equal hit boxes 1 to 5 of this page.
    const juce::Rectangle<float> slotBoxes[] = { inContent (317, 6, 170, 54), inContent (533, 6, 170, 54),
                                                 inContent (749, 6, 170, 54), inContent (101, 106, 170, 54),
                                                 inContent (317, 106, 170, 54) };
    // The arrow leaving each slot, as (x0, x1, y) in the content area.
    const float leaving[][3] = {
        { 487, 531, 33 }, { 703, 747, 33 }, { 186, 834, 80 }, { 271, 315, 133 }, { 487, 531, 133 }
    };

    // clang-format off
    const struct { int code; std::array<int, 5> blocks; } orders[] = {
        { 0x4688, { 0, 1, 2, 3, 4 } },
        { 0x29C,  { 4, 3, 2, 1, 0 } },
        { 0x2A3,  { 3, 4, 2, 1, 0 } },
        { 0x4689, { 0, 1, 2, 3, 4 } }, // not a permutation: shown as the identity
        { -1,     { 0, 1, 2, 3, 4 } },
        { 0x7FFF, { 0, 1, 2, 3, 4 } },
    };
    // clang-format on
    for (const auto& order : orders)
    {
        // The code is shown in hex in the trace, as the table writes it.
        SCOPED_TRACE ("order code " + juce::String::toHexString (order.code).toStdString());
        // The next paint reads this requested order.
        processor.requestedGenOrder.store (order.code);

        // Paints page 1 with the stored order and records its runs.
        const RecordedPaint paint (bench.overlay, 1);
        // Walks the five display slots from left to right.
        for (int s = 0; s < 5; ++s)
        {
            // b is the block the table expects in slot s. For code 0x29C, slot 0 holds block 4,
            // RESONATOR.
            const int b = order.blocks[(size_t) s];
            // The slot text is its number, two spaces, then the block name, such as "1
            // RESONATOR".
            EXPECT_TRUE (findRun (paint.runs, juce::String (s + 1) + "  " + names[b]) != nullptr) << "slot " << s + 1;
            // Index s + 1 skips hit box 0, which is always the source's "input".
            EXPECT_EQ (bench.overlay.getHitBoxes()[(size_t) s + 1].second, keys[b]);
        }

        // Each slot box and the arrow leaving it glow with the block's own tap (b + 1); the source
        // with tap 0, the limiter and its arrow with tap 6 whatever the order.
        const auto silent = renderWithTap (bench, 1, -1);
        // Taps 0 to 6 cover the source, the five blocks in block order, and the limiter.
        for (int tap = 0; tap <= 6; ++tap)
        {
            // The trace adds the tap to the order code.
            SCOPED_TRACE ("tap " + std::to_string (tap));
            // Only this tap is at -6 dB, so any difference from silent belongs to it.
            const auto glowing = renderWithTap (bench, 1, tap);
            // The source box is fixed before slot 1 and glows only with tap 0.
            EXPECT_EQ (haloAround (glowing, silent, inContent (101, 6, 170, 54)), tap == 0);
            // The arrow from the source into slot 1, from 271 to 315 at y 33, also carries tap 0.
            EXPECT_EQ (marksOn (glowing, silent, 271, 315, 33), tap == 0);
            // Each slot is checked against this tap.
            for (int s = 0; s < 5; ++s)
            {
                // Block b's tap is b + 1, so the glow moves with the block. In the reversed order,
                // slot 1 glows with tap 5.
                const bool own = order.blocks[(size_t) s] + 1 == tap;
                // Only the slot holding this tap's block may show a halo.
                EXPECT_EQ (haloAround (glowing, silent, slotBoxes[s]), own) << "slot " << s + 1;
                // (The arrow down to the second row is checked on its run back to the left.)
                EXPECT_EQ (marksOn (glowing, silent, leaving[s][0], leaving[s][1], leaving[s][2]), own)
                    << "arrow leaving slot " << s + 1;
            }
            // The limiter is fixed at the end of the second row and glows with tap 6.
            EXPECT_EQ (haloAround (glowing, silent, inContent (533, 106, 170, 54)), tap == 6);
            // The arrow leaving the limiter, from 703 to 747 at y 133, carries tap 6.
            EXPECT_EQ (marksOn (glowing, silent, 703, 747, 133), tap == 6);
        }
    }

    // A click on the second slot follows the block shown there.
    juce::String shown;
    // Records the key the overlay asks for.
    bench.overlay.onShowBlock = [&] (const juce::String& key) { shown = key; };
    // With the identity order, the second slot holds ECHO. With 0x29C, whose blocks run 4, 3, 2,
    // 1, 0, it holds block 3, FILTER/LFO.
    for (auto [code, key] : { std::pair<int, const char*> { 0x4688, "echo" }, { 0x29C, "filter" } })
    {
        // The hit boxes follow the order from the next paint.
        processor.requestedGenOrder.store (code);
        // The overlay is opened first, because the click closes it before it asks for the block.
        bench.overlay.open();
        // The render rebuilds the hit boxes under the new order.
        bench.render (1);
        // Clicks the centre of the second slot.
        bench.clickSheetAt (slotBoxes[1].getCentre());
        // The key must be that of the block shown there, not a fixed one.
        EXPECT_EQ (shown, key);
    }
}

// The Playback page must place BOUNCE and ASR in the requested output order. Their hit boxes and
// tap glows follow, and any code the table marks as not a permutation shows the identity.
TEST_F (InfoPagesTest, ThePlaybackPageFollowsTheOutputOrder)
{
    // The bench's processor holds the requested output order.
    OverlayBench bench;
    // requestedOutOrder is changed for each case.
    auto& processor = bench.processor;
    // The dark theme fixes the colours of the comparisons.
    useTheme (Theme::dark);
    // Motion on is needed for halos and flow marks to be drawn.
    BrimColours::motion = true;

    // The output row's boxes are 150 wide and 190 apart. Box i starts at content x 290 + 190 i, so
    // box 2, STUTTER, starts at 670.
    const auto outBox = [] (int i) { return inContent (290.0f + 190.0f * (float) i, 152, 150, 48); };

    // clang-format off
    const struct { int code; std::array<int, 2> blocks; } orders[] = {
        { 8, { 0, 1 } },
        { 1, { 1, 0 } },
        { 9, { 0, 1 } }, // 1, 1: not a permutation
        { 0, { 0, 1 } },
        { 0x48, { 0, 1 } },
    };
    // clang-format on
    const char* const titles[] = { "BOUNCE", "ASR" };
    // The output blocks' keys, indexed like titles.
    const char* const keys[] = { "bounce", "asr" };
    // Each case sets an output order code and the two blocks expected in it.
    for (const auto& order : orders)
    {
        // The trace names the output code.
        SCOPED_TRACE ("output code " + std::to_string (order.code));
        // The next paint reads this output order.
        processor.requestedOutOrder.store (order.code);
        // The silent reference is rendered under this case's order, so only the tap's glow can
        // differ.
        const auto silent = renderWithTap (bench, 2, -1);

        // The recorded paint is used for the title positions below.
        const RecordedPaint paint (bench.overlay, 2);
        // The title expected first.
        const auto* first = findRun (paint.runs, titles[order.blocks[0]]);
        // The title expected second.
        const auto* second = findRun (paint.runs, titles[order.blocks[1]]);
        // Both titles must be drawn before their positions can be compared.
        ASSERT_TRUE (first != nullptr && second != nullptr);
        // The expected first block's title must lie left of the second's.
        EXPECT_LT (first->origin.x, second->origin.x);
        // Both must lie left of box 2, STUTTER, which does not move.
        EXPECT_LT (second->origin.x, outBox (2).getX());
        // Hit box 5 follows the five voice stages, so it is the first output slot.
        EXPECT_EQ (bench.overlay.getHitBoxes()[5].second, keys[order.blocks[0]]);
        // Hit box 6 is the second output slot.
        EXPECT_EQ (bench.overlay.getHitBoxes()[6].second, keys[order.blocks[1]]);

        // Taps 7 to 11: the voices, then BOUNCE at 8, ASR at 9, STUTTER at 10 and OUTPUT at 11.
        for (int tap = 7; tap <= 11; ++tap)
        {
            // The trace adds the tap.
            SCOPED_TRACE ("tap " + std::to_string (tap));
            // Only this tap is lit for the render.
            const auto glowing = renderWithTap (bench, 2, tap);
            // Output block k's tap is 8 + k, whichever slot it is shown in.
            EXPECT_EQ (haloAround (glowing, silent, outBox (0)), 8 + order.blocks[0] == tap);
            // The second slot glows with its own block's tap.
            EXPECT_EQ (haloAround (glowing, silent, outBox (1)), 8 + order.blocks[1] == tap);
            // STUTTER's box is fixed and glows with tap 10.
            EXPECT_EQ (haloAround (glowing, silent, outBox (2)), tap == 10);
            // OUTPUT's box is fixed and glows with tap 11.
            EXPECT_EQ (haloAround (glowing, silent, outBox (3)), tap == 11);
            // The arrow from box 0's right edge at 440 to box 1 carries the first slot's tap.
            EXPECT_EQ (marksOn (glowing, silent, 440, 478, 176), 8 + order.blocks[0] == tap);
            // The arrow leaving the second slot carries that slot's tap.
            EXPECT_EQ (marksOn (glowing, silent, 630, 668, 176), 8 + order.blocks[1] == tap);
            // The arrow leaving STUTTER carries tap 10.
            EXPECT_EQ (marksOn (glowing, silent, 820, 858, 176), tap == 10);
            // The voice's own stages are not live, the arrows between them carry the voices' tap.
            EXPECT_FALSE (haloAround (glowing, silent, inContent (384, 38, 128, 58)));
            // A 32-long arrow holds one mark, at its start (time 0).
            EXPECT_EQ (differIn (glowing, silent, inContent (512, 62, 4, 10)), tap == 7);
        }
    }
}

// Checks the Gate page's cursor, live areas, held-key bar, FM pings and lane fonts at several
// times, in two themes and with motion off.
TEST_F (InfoPagesTest, TheGateCursorSweepsTheTimelineAndLightsTheHeldKey)
{
    // Also used by the RecordedPaint at the end.
    OverlayBench bench;
    // paintGate is called directly, without the sheet and frame.
    auto& overlay = bench.overlay;
    // The whole content area, (90, 174, 1020, 532).
    const auto area = inContent (0, 0, 1020, 532);
    // on and off are the note-on and note-off x positions inside the area. keyY is the key lane's
    // row in overlay coordinates.
    const float on = 286.6f, off = 669.4f, keyY = area.getY() + 44.0f;
    const int probeY = (int) area.getY() + 240; // below the VOICE lane, above the diagram's end

    // Paints only the Gate diagram at a chosen time. ScopedInfoLive hands the processor, time, hit
    // boxes, live rectangles and colours to the page for this paint.
    const auto paintGate = [&] (float time, InfoLiveRects& live)
    {
        InfoHitBoxes boxes;
        // The same vector is reused across calls, so it is emptied before each paint adds to it.
        live.clear();
        return editortest::paintImage (1200, 800, 1.0f,
                                       [&] (juce::Graphics& g)
                                       {
                                           g.fillAll (shown().panel);
                                           const ScopedInfoLive context (bench.processor, time, boxes, live, shown());
                                           overlay.paintGate (g, area);
                                       });
    };

    // Two themes, because the cursor colour differs between them.
    for (int theme : { Theme::dark, Theme::constructivist })
    {
        // Switches the colours shown() returns.
        useTheme (theme);
        // Motion on is needed for the cursor and live areas.
        BrimColours::motion = true;
        // The cursor is posterRed in the constructivist theme and the playback colour otherwise.
        const auto cursorColour = theme == Theme::constructivist ? BrimColours::posterRed : shown().playback;

        // clang-format off
        const struct { float time, cursor, next; bool lit; } cases[] = {
            { 0.0f,  130.0f,  137.25f, false },
            { 0.5f,  238.75f, 246.0f,  false },
            { 1.7f,  499.75f, 507.0f,  true },
            { 3.3f,  847.75f, 855.0f,  false },
            { 3.99f, 997.83f, 135.08f, false },
            { 4.0f,  130.0f,  137.25f, false },
        };
        // clang-format on
        for (const auto& c : cases)
        {
            // The trace names the theme and time.
            SCOPED_TRACE ("theme " + std::to_string (theme) + " time " + std::to_string (c.time));
            // Fresh live rectangles for each case.
            InfoLiveRects live;
            // The Gate diagram alone at this case's time.
            const auto image = paintGate (c.time, live);

            // Three live areas: the cursor now, the cursor one tick later, and the held-key bar.
            ASSERT_EQ (live.size(), 3u);
            // Each cursor area starts 5 before the cursor. The cases' values follow x = 130 +
            // 217.5 t over a 4 s cycle. At t 1.7, that gives 499.75.
            EXPECT_NEAR (live[0].getX(), area.getX() + c.cursor - 5.0f, 0.01f);
            // The next tick is 1/30 s later, 7.25 further on. At 3.99 it wraps: 4.0233 minus 4
            // gives 130 + 5.075 = 135.08.
            EXPECT_NEAR (live[1].getX(), area.getX() + c.next - 5.0f, 0.01f);
            // The cursor areas start 16 below the area's top.
            EXPECT_EQ (live[0].getY(), area.getY() + 16.0f);
            // The cursor areas are 236 tall.
            EXPECT_EQ (live[0].getHeight(), 236.0f);
            // The bar runs from note-on to note-off, 16 tall and centred on keyY.
            EXPECT_EQ (live[2], juce::Rectangle<float> (area.getX() + on, keyY - 8.0f, off - on, 16.0f));

            // The cursor: 2 wide from c - 1, at alpha 0xD9.
            const int cursorX = (int) std::ceil (area.getX() + c.cursor - 1.0f);
            // The cursor pixel is its colour at alpha 0xD9 over the panel.
            EXPECT_TRUE (pixelIs (image, cursorX, probeY,
                                  composite ({ shown().panel, cursorColour.withAlpha ((juce::uint8) 0xD9) })));
            // Two columns left of the cursor, the panel is plain.
            EXPECT_TRUE (pixelIs (image, cursorX - 2, probeY, shown().panel));

            // The held-key bar lights from the note-on up to the cursor.
            EXPECT_TRUE (
                pixelIs (image, (int) area.getX() + 300, (int) keyY, c.lit ? cursorColour : shown().textPrimary));
            // In no case is the cursor between 600 and the note-off, so x 600 stays unlit.
            EXPECT_TRUE (pixelIs (image, (int) area.getX() + 600, (int) keyY, shown().textPrimary));
        }

        // Reused for both paints of the cycle check.
        InfoLiveRects live;
        // Times 0 and 4 draw the same image, because the sweep repeats every 4 seconds.
        EXPECT_TRUE (editortest::differingArea (paintGate (0.0f, live), paintGate (4.0f, live)).isEmpty());
    }

    // Motion off: no cursor, the whole bar plain, nothing live.
    useTheme (Theme::dark);
    // With motion off, the drawing must not depend on time.
    BrimColours::motion = false;
    // Fresh live rectangles for the motion-off paint.
    InfoLiveRects live;
    // At 1.7, the time that lights the bar with motion on.
    const auto still = paintGate (1.7f, live);
    // With motion off, nothing registers as live.
    EXPECT_TRUE (live.empty());
    // The bar stays plain where motion would light it.
    EXPECT_TRUE (pixelIs (still, (int) area.getX() + 300, (int) keyY, shown().textPrimary));
    // No cursor where the 1.7 cursor would be.
    EXPECT_TRUE (pixelIs (still, (int) area.getX() + 499, probeY, shown().panel));

    // Four FM pings from the note-on, every (off - on) / 3.2, none at or past the note-off.
    const float pingY = area.getY() + 148.0f;
    // The ping spacing is (669.4 - 286.6) / 3.2 = 119.625, giving pings at about 286.6, 406.2,
    // 525.9 and 645.5. A fifth, at 765.1, would lie past the note-off.
    for (int x : { 286, 406, 525, 645 })
        EXPECT_TRUE (pixelIs (still, (int) area.getX() + x, (int) pingY, shown().generate)) << "ping at " << x;
    // So x 765 on the ping row stays panel.
    EXPECT_TRUE (pixelIs (still, (int) area.getX() + 765, (int) pingY, shown().panel));

    // Fonts: "Release" plain, the two lane notes in the lane label's font.
    const RecordedPaint paint (overlay, 4);
    // The "Release" label.
    const auto* release = findRun (paint.runs, "Release");
    // A lane note.
    const auto* interval = findRun (paint.runs, "every Interval");
    // The other lane note.
    const auto* adsr = findRun (paint.runs, "its own ADSR release");
    // All three labels must be drawn before their fonts are read.
    ASSERT_TRUE (release != nullptr && interval != nullptr && adsr != nullptr);
    // "Release" uses the regular face at 12.
    EXPECT_TRUE (sameFont (release->font, BrimFonts::regular (12.0f)));
    // The lane notes use headingFont at 11.5 with the current colours.
    EXPECT_TRUE (sameFont (interval->font, headingFont (11.5f, shown())));
    // The same heading font as the other lane note.
    EXPECT_TRUE (sameFont (adsr->font, headingFont (11.5f, shown())));
}

// The Pitch page's four cards: each CHAIN label sits one wrapped text's height below its VOICES
// label, the cards are 259 apart, and the PLAY and FREE titles' colours, fonts and outlines are
// checked.
TEST_F (InfoPagesTest, ThePitchCardsStackTheirChainTextUnderTheVoicesText)
{
    // One bench is painted in both themes.
    OverlayBench bench;
    // Two themes, because the title font and outline width differ between them.
    for (int theme : { Theme::dark, Theme::constructivist })
    {
        // Switches the colours the paint reads.
        useTheme (theme);
        // The trace names the theme.
        SCOPED_TRACE ("theme " + std::to_string (theme));
        // Cleared so that the cache lookup below finds the layouts this paint made, with this
        // theme's colours in their keys.
        infoTextCache().clear();
        // Paints page 3 and records its runs.
        const RecordedPaint paint (bench.overlay, 3);

        // The four cards' VOICES texts, in card order.
        const char* const voicesTexts[] = {
            "Read speed follows the note. No key: the raw material, transposed.",
            "Notes move into the Root's key; Tune pulls pitched material exactly there.",
            "In key, computed exactly from the pitch tags in the recording.",
            "Play the pressed note; intervals count from it.",
        };
        // Runs are collected by their glyphs, so labels that share a string can be found in order.
        std::vector<const infotest::GlyphRun*> voicesLabels, chainLabels;
        // Goes through every recorded run of the page.
        for (const auto& run : paint.runs)
        {
            // Runs are matched by shaped glyphs in their own font. Only those below y 400 count,
            // which leaves out the VOICES box in the diagram above.
            if (run.glyphs == infotest::shape (run.font, "VOICES") && run.origin.y > 400.0f)
                voicesLabels.push_back (&run);
            // Every CHAIN run is collected, one per card.
            if (run.glyphs == infotest::shape (run.font, "CHAIN"))
                chainLabels.push_back (&run);
        }
        // One VOICES label per card.
        ASSERT_EQ (voicesLabels.size(), 4u);
        // One CHAIN label per card.
        ASSERT_EQ (chainLabels.size(), 4u);
        // Card k's VOICES and CHAIN labels are checked against each other.
        for (int k = 0; k < 4; ++k)
        {
            // The layout of card k's VOICES text, as the paint laid it out at width 219 and size
            // 12.5.
            const auto& layout =
                infoTextCache().at (infoTextCacheKey (voicesTexts[k], 219.0f, 12.5f, shown().textPrimary));
            // The CHAIN label sits 16 + the text's height + 10 below the VOICES label. For a text
            // 45 high, that is 71.
            EXPECT_NEAR (chainLabels[(size_t) k]->origin.y - voicesLabels[(size_t) k]->origin.y,
                         16.0f + layout.getHeight() + 10.0f, 0.01f);
            // Card k starts at 90 + 259 k, and its label sits 12 in.
            EXPECT_EQ (voicesLabels[(size_t) k]->origin.x, 90.0f + 259.0f * (float) k + 12.0f);
        }

        // The title on the generate side.
        const auto* play = findRun (paint.runs, "PLAY");
        // The title on the playback side.
        const auto* free = findRun (paint.runs, "FREE");
        // Both titles must be drawn.
        ASSERT_TRUE (play != nullptr && free != nullptr);
        // The sides' colours, as far towards black or white as a large title needs on the card.
        EXPECT_EQ (play->colour, legibleOn (shown().generate, shown().control, largeTextContrast));
        // FREE is derived from the playback colour.
        EXPECT_EQ (free->colour, legibleOn (shown().playback, shown().control, largeTextContrast));
        // The derived colour must reach the large-text contrast ratio on the card.
        EXPECT_GE (contrastRatio (play->colour, shown().control), largeTextContrast);
        // The card titles use poster 15 in the constructivist theme and bold 14 with kerning
        // elsewhere.
        EXPECT_TRUE (sameFont (free->font, theme == Theme::constructivist
                                               ? BrimFonts::poster (15.0f)
                                               : BrimFonts::bold (14.0f).withExtraKerningFactor (0.1f)));

        // Card outlines: 1 thick, 2 in the constructivist theme (card 0 starts at x 90).
        EXPECT_TRUE (pixelIs (paint.image, 90, 174 + 300, shown().panelBorder));
        // The second column is still border only in the constructivist theme.
        EXPECT_TRUE (pixelIs (paint.image, 91, 174 + 300,
                              theme == Theme::constructivist ? shown().panelBorder : shown().control));
    }
}

// The Monitor page with ECHO soloed: boxes from REVERB on are hatched inside their bounds, their
// arrows fade, the monitored box gets a 3-thick frame, and the page registers nothing clickable or
// live.
TEST_F (InfoPagesTest, TheMonitorPageHatchesWhatSoloLeavesOut)
{
    // One bench is painted in every theme.
    OverlayBench bench;
    // The row's boxes are 104.75 wide and 130.75 apart, so 26 apart between edges.
    const float boxWidth = 104.75f;
    // Box k's left edge. For example, box 3 is at 482.25.
    const auto boxX = [&] (int k) { return 90.0f + 130.75f * (float) k; };
    // The boxes' top row, at content y 36.
    const int boxTop = 174 + 36;

    // Every theme, because the hatching must stay in its boxes in each of them.
    for (int theme : Theme::all)
    {
        // Switches the colours the paint reads.
        useTheme (theme);
        // The trace names the theme.
        SCOPED_TRACE ("theme " + std::to_string (theme));
        // Paints page 5 and records its runs and image.
        const RecordedPaint paint (bench.overlay, 5);
        // The image the pixel checks below read.
        const auto& image = paint.image;

        // Left of each hatched box, where lines from its left would run, the sheet stays clear:
        // the clip keeps the hatching inside the box (rows clear of the arrow at y 62).
        for (int k = 3; k < 8; ++k)
            for (int y : { boxTop + 4, boxTop + 10, boxTop + 44, boxTop + 48 })
                EXPECT_TRUE (pixelIs (image, (int) std::floor (boxX (k)) - 3, y, shown().panel))
                    << "box " << k << " row " << y;

        // Inside a hatched box: the wash, crossed by a line every 7 along a row.
        const auto fill = shown().generate;
        // The wash is the panel at alpha 0x8C over the fill. Any pixel other than the wash counts
        // as a hatching line.
        const auto wash = composite ({ fill, shown().panel.withAlpha ((juce::uint8) 0x8C) });
        // Row 44 of the boxes, clear of the arrow at y 62.
        const int row = boxTop + 44;
        // Counts the hatching lines the scan meets.
        int crossings = 0;
        // Whether the previous pixel was part of a line.
        bool onLine = false;
        // Scans from 485 to 583 inside box 3, keeping 3 pixels off its edges.
        for (int x = (int) boxX (3) + 3; x < (int) (boxX (3) + boxWidth) - 3; ++x)
        {
            // A pixel that differs from the wash by any bit belongs to a line.
            const bool line =
                editortest::rawPixel (image, x, row).getNativeARGB() != wash.getPixelARGB().getNativeARGB();
            crossings += line && ! onLine ? 1 : 0;
            // Remembers this pixel for the next one.
            onLine = line;
        }
        EXPECT_EQ (crossings, 15);                                     // 99 pixels scanned, a line every 7
        EXPECT_TRUE (pixelIs (image, (int) boxX (1) + 10, row, fill)); // SHIFT/RING: not hatched

        // Arrows into SHIFT/RING and ECHO opaque, into REVERB .. OUTPUT at 40 % alpha.
        const auto secondary = shown().textSecondary;
        // 12 left of box 1, the arrow into SHIFT/RING is fully opaque.
        EXPECT_TRUE (pixelIs (image, (int) boxX (1) - 12, 174 + 61, secondary));
        // The arrow into ECHO is opaque as well.
        EXPECT_TRUE (pixelIs (image, (int) boxX (2) - 12, 174 + 61, secondary));
        // Alpha 0x66 is the 40 % of the arrows into the hatched boxes.
        for (int k = 3; k < 8; ++k)
            EXPECT_TRUE (pixelIs (image, (int) boxX (k) - 12, 174 + 61,
                                  composite ({ shown().panel, secondary.withAlpha ((juce::uint8) 0x66) })));

        // The monitored ECHO: a 3-thick frame in the mark colour, its caption in the mark colour
        // made legible on the sheet.
        const auto mark =
            theme == Theme::constructivist ? BrimColours::posterRed : BrimColours::accent.brighter (0.25f);
        // ECHO starts at 351.5, so its frame begins at ceil (346.5) = 347, 5 left of the box.
        EXPECT_TRUE (pixelIs (image, (int) std::ceil (boxX (2) - 5.0f), 174 + 50, mark));
        // The frame's second column is in the mark colour too.
        EXPECT_TRUE (pixelIs (image, (int) std::ceil (boxX (2) - 5.0f) + 1, 174 + 50, mark));
        // The caption over the monitored box.
        const auto* caption = findRun (paint.runs, "MON + SOLO");
        // The caption must be drawn before its colour is read.
        ASSERT_TRUE (caption != nullptr);
        // The caption uses the mark colour made legible on the panel.
        EXPECT_EQ (caption->colour, legibleOn (mark, shown().panel));
        // The caption uses headingFont at 11.5.
        EXPECT_TRUE (sameFont (caption->font, headingFont (11.5f, shown())));
        // The monitor page has no clickable boxes.
        EXPECT_TRUE (bench.overlay.getHitBoxes().empty());
        // The monitor page has no live areas.
        EXPECT_TRUE (bench.overlay.getLiveRects().empty());
    }
}

// The Macros page's four cards, 259.5 apart: the band in its side's colour, the title's colour and
// font, one bullet per wrapped line up to the card's count, and the card outline.
TEST_F (InfoPagesTest, TheMacroCardsShowBandTitleAndOneBulletPerLine)
{
    // One bench is painted in every theme.
    OverlayBench bench;
    // Card k starts at 90 + 259.5 k, so card 1 is at 349.5.
    const auto cardX = [&] (int k) { return 90.0f + 259.5f * (float) k; };

    // Every theme, because the band and title colours differ between them.
    for (int theme : Theme::all)
    {
        // Switches the colours the paint reads.
        useTheme (theme);
        // The trace names the theme.
        SCOPED_TRACE ("theme " + std::to_string (theme));
        // Cleared so the lookup below finds the layout from this paint.
        infoTextCache().clear();
        // Paints page 6 and records its runs and image.
        const RecordedPaint paint (bench.overlay, 6);
        // The image the pixel checks below read.
        const auto& image = paint.image;

        // clang-format off
        const struct { const char* title; bool playbackSide; int bullets; } cards[] = {
            { "CHAOS", true, 4 }, { "SPACE", false, 3 }, { "GRIT", false, 3 }, { "BODY", false, 2 },
        };
        // clang-format on
        const auto& oneLine = infoTextCache().at (infoTextCacheKey ("fewer bits", 199.5f, 13.0f, shown().textPrimary));
        const float pitch = oneLine.getHeight() + 6.0f;

        // Each of the four cards.
        for (int k = 0; k < 4; ++k)
        {
            // The trace names the card.
            SCOPED_TRACE (cards[k].title);
            // Only CHAOS is on the playback side.
            const auto band = cards[k].playbackSide ? shown().playback : shown().generate;
            // 3 pixels inside the card's left edge, rounded up to whole pixels.
            const int x = (int) std::ceil (cardX (k)) + 3;
            // The band is at content y 30.
            EXPECT_TRUE (pixelIs (image, x, 174 + 30, band));

            // The card's title.
            const auto* title = findRun (paint.runs, cards[k].title);
            // The title must be drawn before its colour and font are read.
            ASSERT_TRUE (title != nullptr);
            // In the constructivist theme the title is panel coloured. Elsewhere it is dark on the
            // playback side and white on the generate side.
            const auto titleColour = theme == Theme::constructivist ? shown().panel
                                     : cards[k].playbackSide        ? juce::Colour (0xFF1A1206)
                                                                    : juce::Colours::white;
            // The title colour must match its side.
            EXPECT_EQ (title->colour, titleColour);
            // The card titles use poster 20 in the constructivist theme and bold 17 with kerning
            // elsewhere.
            EXPECT_TRUE (sameFont (title->font, theme == Theme::constructivist
                                                    ? BrimFonts::poster (20.0f)
                                                    : BrimFonts::bold (17.0f).withExtraKerningFactor (0.1f)));

            // Bullets at y 102, then one text height plus 6 apart; nothing after the last.
            const int bulletX = (int) std::ceil (cardX (k) + 14.0f) + 2;
            // Four bullet rows are checked on every card, so a card with fewer bullets must show
            // none in the remaining rows.
            for (int i = 0; i < 4; ++i)
            {
                // Bullet row i lies at floor (276 + spacing × i) + 3 in overlay coordinates.
                const int y = (int) std::floor (174.0f + 102.0f + pitch * (float) i) + 3;
                // The band colour appears there exactly when the card has a bullet in row i.
                EXPECT_EQ (pixelIs (image, bulletX, y, band), i < cards[k].bullets) << "bullet " << i;
            }
        }

        // The outline of the first card (on whole pixels): 1 thick, 2 in the constructivist theme.
        EXPECT_TRUE (pixelIs (image, 90, 174 + 150, shown().panelBorder));
        // The second column is border only in the constructivist theme, and the card colour
        // elsewhere.
        EXPECT_TRUE (
            pixelIs (image, 91, 174 + 150, theme == Theme::constructivist ? shown().panelBorder : shown().control));
    }
}
