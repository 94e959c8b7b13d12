// The help pages Monitor (a model chain with the Echo point monitored and soloed, everything
// after it hatched) and Macros (four cards of what each macro pushes). Both are static.

#include "InfoOverlay.h"
#include "InfoPageGeometry.h"

#include "ui/BlockFacts.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextLayouts.h"

void InfoOverlay::paintMonitor (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& palette = BrimPalette::of (*this);
    using BlockFacts::Block;
    // This is the model chain the diagram draws, left to right. The first six entries are
    // generation blocks and the last two playback blocks, which sets each box's kind below.
    static constexpr Block monitorChain[] = { Block::source, Block::shiftRing, Block::echo,   Block::reverb,
                                              Block::filter, Block::resonator, Block::voices, Block::output };
    // This must equal the length of monitorChain, since both loops index it up to count.
    constexpr int count = 8;
    constexpr int monitored = 2; // the example monitors the Echo point with solo on

    const InfoPageGeometry at { area };
    // Eight boxes and seven gaps of 26 fill the width. For an area 1020 wide each box is (1020 -
    // 182) / 8 = 104.75, and box k starts at 130.75 × k.
    const float boxWidth = (area.getWidth() - 7.0f * 26.0f) / 8.0f;
    const auto boxX = [boxWidth] (int k) { return (boxWidth + 26.0f) * (float) k; };

    juce::Rectangle<float> boxes[count];
    for (int k = 0; k < count; ++k)
        boxes[k] = at.rect (boxX (k), 36, boxWidth, 52);

    for (int k = 0; k < count; ++k)
    {
        // The last argument hatches every box after the monitored one (k > 2, reverb through
        // output), matching the caption on the right.
        infoBox (g, boxes[k], k < 6 ? BoxKind::Generate : BoxKind::Playback, BlockFacts::row (monitorChain[k]).label,
                 {}, -1, nullptr, k > monitored);

        // Each box after the first gets an arrow from the previous box's right edge to 2 short of
        // its own. Arrows into hatched boxes are drawn at 40% of the secondary text alpha.
        if (k >= 1)
        {
            const auto colour =
                k > monitored ? palette.textSecondary.withMultipliedAlpha (0.4f) : palette.textSecondary;
            infoArrow (g, { at.point (boxX (k - 1) + boxWidth, 62), at.point (boxX (k) - 2.0f, 62) }, colour, false,
                       -1);
        }
    }

    const auto mark = palette.isConstructivist ? BrimColours::posterRed : BrimColours::accent.brighter (0.25f);
    g.setColour (mark);
    // The mark is a 3-wide frame 5 beyond the Echo box on every side: the box spans y 36..88 and
    // the frame 31..93.
    g.drawRect (at.rect (boxX (monitored) - 5.0f, 31, boxWidth + 10.0f, 62), 3.0f);
    // The label is placed above the mark, centred in a strip 30 wider on each side than the box,
    // in a colour made readable against the panel.
    g.setColour (legibleOn (mark, palette.panel));
    g.setFont (headingFont (11.5f, palette));
    at.text (g, "MON + SOLO", boxX (monitored) - 30.0f, 6, boxWidth + 60.0f, 18, juce::Justification::centred);

    g.setFont (BrimFonts::regular (12.5f));
    g.setColour (palette.textSecondary);
    // The first caption spans from the left edge to the end of the monitored box. The second runs
    // from the next box to the right edge.
    at.text (g, "you hear the chain up to here", 0, 98, boxX (monitored) + boxWidth, 16, juce::Justification::centred);
    at.text (g, "not heard while SOLO is on (hatched)", boxX (monitored + 1), 98,
             area.getWidth() - boxX (monitored + 1), 16, juce::Justification::centred);

    // clang-format off
    infoRows (g, at.rect (0, 142, area.getWidth(), area.getHeight() - 142.0f), {
        { "MON",          "Listen to the chain at this point, before the voices. The key lights and breathes, the panel gets a lit frame. The monitor is auto-levelled, so every point plays at a similar, safe loudness." },
        { "SOLO ON",      "Hear only the monitored point. Everything after it (later blocks, the voices, the output bus) is hatched: you can still edit it, you just don't hear it now." },
        { "SOLO OFF",     "The monitored point is added on top of the voices; nothing is muted." },
        { "MONITOR",      "The same choice as a menu in the capture row (Monitor off, Source ... Capture)." },
        { "DIRECT",       "Different from monitoring: Direct (OUTPUT panel) mixes the whole chain into the output, at its real level." },
        { "SWITCHED OFF", "A block whose lamp is off is bypassed: its panel is dimmed further and its title turns grey." },
    }, 130.0f);
    // clang-format on
}

void InfoOverlay::paintMacros (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& palette = BrimPalette::of (*this);
    struct MacroCard
    {
        const char* title;
        const char* subtitle;
        const char* lines;
        bool playbackSide;
    };
    // clang-format off
    static const MacroCard macroCards[] = {
        { "CHAOS", "Voices scatter", "wider pitch range (up to +/-12 st)\nmore reverse playback\nlooser start points and loops\ndeeper filter LFO", true },
        { "SPACE", "More room",      "reverb level and length\necho repeats\nbouncing taps", false },
        { "GRIT",  "Dirt",           "echo and ASR drive\nfewer bits\nmore ring modulation", false },
        { "BODY",  "More resonator", "resonator level\nhow long it rings", false },
    };
    // clang-format on

    const InfoPageGeometry at { area };
    // Four cards with three gaps of 18 fill the width. For an area 1020 wide each card is 241.5,
    // and card k starts at 259.5 × k.
    const float cardWidth = (area.getWidth() - 3.0f * 18.0f) / 4.0f;

    for (int k = 0; k < 4; ++k)
    {
        const auto& card = macroCards[k];
        const float x = (cardWidth + 18.0f) * (float) k;
        // The band takes the colour of the side the macro works on; only CHAOS is marked as
        // playback-side.
        const auto band = card.playbackSide ? palette.playback : palette.generate;

        g.setColour (band);
        g.fillRect (at.rect (x, 4, cardWidth, 52));

        // In the constructivist palette the title takes the panel colour. Otherwise it is dark ink
        // on the playback band and white on the generation band.
        g.setColour (palette.isConstructivist ? palette.panel
                     : card.playbackSide      ? BrimColours::darkInk
                                              : juce::Colours::white);
        g.setFont (palette.isConstructivist ? BrimFonts::poster (20.0f)
                                            : BrimFonts::bold (17.0f).withExtraKerningFactor (0.1f));
        at.text (g, card.title, x + 14.0f, 4, cardWidth - 28.0f, 52, juce::Justification::centredLeft);

        // The body runs from the band's bottom (56) down to 254, and one outline is drawn around
        // band and body together (4..254).
        const auto body = at.rect (x, 56, cardWidth, 198);
        g.setColour (palette.control);
        g.fillRect (body);
        g.setColour (palette.panelBorder);
        g.drawRect (at.rect (x, 4, cardWidth, 250), palette.isConstructivist ? 2.0f : 1.0f);

        auto inner = body.reduced (14.0f, 12.0f);
        g.setFont (headingFont (12.0f, palette));
        g.setColour (palette.textPrimary);
        TextLayouts::drawText (g, card.subtitle, inner.removeFromTop (20.0f), juce::Justification::centredLeft, true);
        inner.removeFromTop (6.0f);

        // addLines splits the card's text at each newline, and each resulting line gets its own
        // bullet.
        juce::StringArray lines;
        lines.addLines (card.lines);
        for (const auto& line : lines)
        {
            g.setColour (band);
            // Each bullet is a 6 × 6 square in the band's colour, 8 below the line's top; the text
            // begins 14 to its right.
            g.fillRect (inner.getX(), inner.getY() + 8.0f, 6.0f, 6.0f);
            const auto r = infoText (g, inner.withTrimmedLeft (14.0f), line, 13.0f, {});
            // One text height plus 6 to the next line: infoText leaves 10 below, 4 come back.
            inner = juce::Rectangle<float> (inner.getX(), r.getY() - 4.0f, inner.getWidth(),
                                            r.getBottom() - (r.getY() - 4.0f));
        }
    }

    // The explanation starts at 280, below the cards' bottom at 254.
    const auto rest = infoHeading (g, at.rect (0, 280, area.getWidth(), area.getHeight() - 280.0f), "HOW THEY WORK");
    const auto after = infoText (g, rest,
                                 "Each macro pushes several parameters at once toward one character, on top of their "
                                 "knobs. At 0 a macro changes nothing, so every preset sounds as it was saved; turning "
                                 "it up moves its parameters part of the way toward an extreme.",
                                 13.5f, {});
    infoText (g, after,
              "They are on the SIMPLE page (with the essentials: source, scale, resonator, pitch range, stack, voices, "
              "reach, resonator mix, direct, volume) and as small sliders in the capture row.",
              13.5f, palette.textSecondary);
}
