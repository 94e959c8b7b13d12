// The help pages that show the signal flow: Overview, Generation and Playback. The two chain
// pages show the re-orderable blocks in the order the processor has now.

#include "InfoOverlay.h"
#include "InfoPageGeometry.h"

#include "editor/PanelTable.h"
#include "processor/BrimvatAudioProcessor.h"
#include "processor/OrderCode.h"
#include "ui/BlockFacts.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextLayouts.h"

namespace
{
// The counts of re-orderable slots on each side; they size the arrays that OrderCode::decode fills
// and choose the fallback block in chainTitle.
constexpr int genSlotCount = GenBlock::count;
constexpr int outSlotCount = OutBlock::count;

using BlockFacts::Block;

/** The title of a re-orderable block's box: a generation block's when generation, else an
    output block's; the chain's last block's for a number outside it. */
juce::String chainTitle (bool generation, int block)
{
    // Generation blocks are looked up in the generation zone and all others in the playback zone,
    // so the same number names different blocks on the two sides.
    const auto zone = generation ? BlockFacts::Zone::generation : BlockFacts::Zone::playback;
    const auto* facts = BlockFacts::ofChainBlock (zone, block);
    // A number that has no facts, such as one past the chain, falls back to the chain's last
    // block, for generation the block numbered genSlotCount - 1.
    if (facts == nullptr)
        facts = BlockFacts::ofChainBlock (zone, (generation ? genSlotCount : outSlotCount) - 1);
    return facts->chainTitle;
}

// The fixed blocks (source, buffer, limiter, voices, stutter, output) take their box label from
// their BlockFacts row, not from a literal.
juce::String labelOf (Block block) { return BlockFacts::row (block).label; }
} // namespace

void InfoOverlay::paintOverview (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& palette = BrimPalette::of (*this);
    const InfoPageGeometry at { area };
    const auto secondary = palette.textSecondary;

    // The MIDI box (x 561..711, y 4..48) is centred on x 636, as the voices box below it is (536 +
    // 100), so a straight vertical arrow joins them. Like every box given -1 and nullptr, it
    // passes no scope point and no help key.
    infoBox (g, at.rect (561, 4, 150, 44), BoxKind::Neutral, "MIDI + ARP", {}, -1, nullptr);
    // The four main boxes are 200 wide at x 32, 284, 536 and 788. They are 252 apart, which leaves
    // 52 between boxes, and each arrow runs from one box's right edge to 2 short of the next, e.g.
    // 232 to 282.
    infoBox (g, at.rect (32, 96, 200, 62), BoxKind::Generate, "GENERATION", "source + effect chain",
             ScopePoint::capture, PanelTable::HelpKey::input);
    infoBox (g, at.rect (284, 96, 200, 62), BoxKind::Neutral, labelOf (Block::buffer), "20 s recording", -1, nullptr);
    infoBox (g, at.rect (536, 96, 200, 62), BoxKind::Playback, labelOf (Block::voices), "up to 16 readers",
             ScopePoint::voices, PanelTable::HelpKey::voices);
    infoBox (g, at.rect (788, 96, 200, 62), BoxKind::Playback, "OUTPUT BUS", "bounce, ASR, stutter", ScopePoint::output,
             PanelTable::HelpKey::output);

    // Each arrow carries the scope point of the box it leaves. The arrow from the voices into the
    // output bus also carries voices.
    infoArrow (g, { at.point (232, 127), at.point (282, 127) }, secondary, false, ScopePoint::capture);
    infoArrow (g, { at.point (484, 127), at.point (534, 127) }, secondary, false, ScopePoint::voices);
    infoArrow (g, { at.point (736, 127), at.point (786, 127) }, secondary, false, ScopePoint::voices);
    // This arrow runs straight down from the MIDI box's bottom (4 + 44 = 48) to 2 above the voices
    // box at y 96.
    infoArrow (g, { at.point (636, 48), at.point (636, 94) }, secondary, false, -1);
    // The MIDI path in Play mode uses the generation colour and the true flag. It leaves the MIDI
    // box's left edge at its mid-height (26) and drops onto the generation box's centre (32 + 100
    // = 132).
    infoArrow (g, { at.point (561, 26), at.point (132, 26), at.point (132, 94) }, palette.generate, true, -1);
    // The Direct path leaves the generation box's bottom (96 + 62 = 158), runs under the row at y
    // 192 and rises into the output bus's bottom at its centre (788 + 100 = 888).
    infoArrow (g, { at.point (132, 158), at.point (132, 192), at.point (888, 192), at.point (888, 160) },
               palette.generate, true, -1);
    // The last arrow leaves the output bus's right edge (788 + 200 = 988) and has no box at its
    // end.
    infoArrow (g, { at.point (988, 127), at.point (1014, 127) }, secondary, false, -1);

    g.setFont (BrimFonts::regular (12.5f));
    g.setColour (secondary);
    // The two captions label the two generation-coloured paths: the first sits beside the MIDI
    // path at the top, the second under the Direct path at y 196.
    at.text (g, "Play mode: the keys play the chain", 142, 6, 300, 16, juce::Justification::centredLeft);
    at.text (g, "Direct: hear the chain at once", 284, 196, 300, 16, juce::Justification::centredLeft);

    // Two text columns share the width, with 8 at each side and 16 between them. For an area 1020
    // wide each column is (1020 - 32) / 2 = 494, and the right one starts at 8 + 494 + 16 = 518.
    const float column = (area.getWidth() - 32.0f) / 2.0f;
    auto left = infoHeading (g, at.rect (8, 250, column, area.getHeight() - 250.0f), "TWO WORLDS");
    // infoText draws the paragraph and returns the area left below it, and the next call continues
    // from that area.
    left = infoText (g, left,
                     "The generation blocks make sound on their own and record it into a 20-second loop. On their "
                     "own you do not hear them: they are the material.",
                     13.5f, {});
    infoText (g, left,
              "Every MIDI note starts a voice. A voice jumps to a point in the recording and reads it back at its "
              "own speed, pitch and envelope. The voices, through the output bus, are what you hear.",
              13.5f, {});

    auto right =
        infoHeading (g, at.rect (8.0f + column + 16.0f, 250, column, area.getHeight() - 250.0f), "QUICK START");
    // Each quick-start item is laid below the one before by feeding the returned area back in.
    for (const char* item : { "1.  Pick a preset and hold a few notes (or turn on the ARP with Latch).",
                              "2.  Turn up DIRECT (OUTPUT panel) to hear what is being recorded; turn it down to "
                              "hear only the voices.",
                              "3.  Try the four macros (SIMPLE view, or the sliders in the capture row). At 0 they "
                              "change nothing.",
                              "4.  MON on a panel lets you listen to the chain at that point." })
        right = infoText (g, right, item, 13.5f, {});
}

void InfoOverlay::paintGeneration (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& palette = BrimPalette::of (*this);
    using PanelTable::Side;

    // One load per paint, so one paint never mixes two orders; a code that is not a
    // permutation shows the identity rather than indexing past the tables.
    int b[genSlotCount];
    OrderCode::decode (processor.requestedGenOrder.load(), b, genSlotCount);

    const InfoPageGeometry at { area };
    // Four columns of 170-wide boxes, 216 apart, span 3 × 216 + 170 = 818, centred by left. An
    // area 1020 wide gives left 101 and columns at 101, 317, 533 and 749. The arrows below use
    // fixed x values that meet the box edges at that width, e.g. 101 + 170 = 271 and 317 - 2 =
    // 315.
    const float left = (area.getWidth() - 818.0f) / 2.0f;
    const auto column = [left] (int c) { return left + 216.0f * (float) c; };
    // A slot's title is its 1-based number, two spaces, and the title of the block now in that
    // slot. For example, slot 0 holding block 3 reads 1 followed by block 3's chain title.
    const auto slotTitle = [&b] (int s) { return juce::String (s + 1) + "  " + chainTitle (true, b[s]); };

    infoBox (g, at.rect (column (0), 6, 170, 54), BoxKind::Generate, labelOf (Block::source), "noise, FM, maths",
             ScopePoint::source, PanelTable::HelpKey::input);
    // Slots 0..2 fill columns 1..3 of the top row after the source. Slots 3 and 4 take columns 0
    // and 1 of the second row at y 106, before the limiter (column 2) and the buffer (column 3),
    // so the layout holds five slots. The scope point and help key come from the block in the
    // slot, so they move with it when the order changes.
    for (int s = 0; s < genSlotCount; ++s)
    {
        const bool firstRow = s < 3;
        const auto box = at.rect (column (firstRow ? s + 1 : s - 3), firstRow ? 6.0f : 106.0f, 170, 54);
        infoBox (g, box, BoxKind::Generate, slotTitle (s), "drag to reorder", ScopePoint::forGenBlock (b[s]),
                 PanelTable::helpKeyOfChainBlock (Side::generation, b[s]));
    }
    infoBox (g, at.rect (column (2), 106, 170, 54), BoxKind::Neutral, labelOf (Block::limiter),
             "protects the recording", ScopePoint::capture, PanelTable::HelpKey::limiter);
    infoBox (g, at.rect (column (3), 106, 170, 54), BoxKind::Neutral, labelOf (Block::buffer), "20 s recording", -1,
             nullptr);

    const auto secondary = palette.textSecondary;
    infoArrow (g, { at.point (271, 33), at.point (315, 33) }, secondary, false, ScopePoint::source);
    // Each arrow carries the scope point of the block in the slot it leaves: the source feeds slot
    // 0, slot 0 feeds slot 1, and so on.
    infoArrow (g, { at.point (487, 33), at.point (531, 33) }, secondary, false, ScopePoint::forGenBlock (b[0]));
    infoArrow (g, { at.point (703, 33), at.point (747, 33) }, secondary, false, ScopePoint::forGenBlock (b[1]));
    // The row break runs from the bottom centre of the top-right box (749 + 85 = 834, y 6 + 54 =
    // 60) down to y 80. It then runs back to the centre of column 0 (101 + 85 = 186) and down to 2
    // above the second row.
    infoArrow (g, { at.point (834, 60), at.point (834, 80), at.point (186, 80), at.point (186, 104) }, secondary, false,
               ScopePoint::forGenBlock (b[2]));
    // On the second row the arrows run slot 3 to slot 4, slot 4 to the limiter, and the limiter to
    // the buffer. The last one carries the capture point, like the limiter box.
    infoArrow (g, { at.point (271, 133), at.point (315, 133) }, secondary, false, ScopePoint::forGenBlock (b[3]));
    infoArrow (g, { at.point (487, 133), at.point (531, 133) }, secondary, false, ScopePoint::forGenBlock (b[4]));
    infoArrow (g, { at.point (703, 133), at.point (747, 133) }, secondary, false, ScopePoint::capture);

    // The intro paragraph starts at 184, below the second row's bottom (106 + 54 = 160). The block
    // rows continue in the area it leaves.
    const auto rest = infoText (g, at.rect (0, 184, area.getWidth(), area.getHeight() - 184.0f),
                                "Sound flows left to right, then on to the second row. Drag the five numbered blocks "
                                "in the signal strip to change their order (shown here as it is now). The source "
                                "always stays first, the limiter last.",
                                13.5f, secondary);

    // clang-format off
    infoRows (g, rest, {
        { "SOURCE",     "Noise, clicks, a WAV file, FM pings, mathematical figures played as sound, or a strange attractor (Flow)." },
        { "SHIFT/RING", "The shifter moves every partial by the same Hz: metallic, inharmonic. The ring modulator adds sum and difference tones." },
        { "ECHO",       "A short feedback delay, from comb-filter metal to slap. Drive dirties the loop." },
        { "REVERB",     "An 8-line feedback network: from small rooms to endless tails." },
        { "FILTER/LFO", "A bandpass swept by an LFO; the LFO can be a sine or an attractor." },
        { "RESONATOR",  "Turns noise into pitch: comb, modal bodies (bell, marimba, tine, drum), string or pipe." },
    }, 120.0f);
    // clang-format on
}

void InfoOverlay::paintPlayback (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& palette = BrimPalette::of (*this);
    using PanelTable::Side;

    const InfoPageGeometry at { area };
    const auto secondary = palette.textSecondary;

    // The buffer box ends at x 160, where the arrow into the voice frame starts; that arrow stops
    // 2 short of the frame's left edge at 210.
    infoBox (g, at.rect (10, 6, 150, 50), BoxKind::Neutral, labelOf (Block::buffer), "20 s recording", -1, nullptr);

    // The voice frame runs from 210 to 10 short of the area's right edge and is 112 high. It is
    // filled with a translucent tint of the playback colour, stronger in the constructivist
    // palette, and then outlined 2 wide.
    const auto frame = at.rect (210, 0, area.getWidth() - 220.0f, 112);
    const auto tint = palette.playback.withAlpha ((juce::uint8) (palette.isConstructivist ? 0x29 : 0x1F));
    g.setColour (tint);
    g.fillRect (frame);
    g.setColour (palette.playback);
    g.drawRect (frame, 2.0f);

    // The title's colour is chosen against the panel as seen through the tint, because that is the
    // colour it lies on.
    g.setColour (legibleOn (palette.playback, palette.panel.overlaidWith (tint)));
    g.setFont (headingFont (12.0f, palette));
    TextLayouts::drawText (
        g, "VOICE  (one per note, 1-4 with Stack)",
        juce::Rectangle<float> (frame.getX() + 12.0f, frame.getY() + 6.0f, frame.getWidth() - 24.0f, 18.0f),
        juce::Justification::centredLeft, true);

    infoArrow (g, { at.point (160, 31), at.point (208, 31) }, secondary, false, -1);

    struct Stage
    {
        const char* title;
        const char* body;
        const char* key;
    };
    // There is one stage box per entry, drawn in this order. The PITCH stage opens the voices help
    // key.
    static const Stage stages[] = { { "START", "where it reads", PanelTable::HelpKey::position },
                                    { "PITCH", "how fast", PanelTable::HelpKey::voices },
                                    { "TUNE", "Key mode", PanelTable::HelpKey::tune },
                                    { "LOOP", "granular", PanelTable::HelpKey::loop },
                                    { "ENVELOPE", "ADSR", PanelTable::HelpKey::envelope } };

    // Spread over the frame's inner width with gaps of 34.
    const float innerWidth = frame.getWidth() - 24.0f;
    // Five stages and four gaps of 34 (136 in all) fill the inner width, which is 12 in from each
    // side of the frame and starts at 210 + 12 = 222. For an area 1020 wide the frame is 800, the
    // inner width 776 and each stage 128; the last stage starts at 222 + 162 × 4 = 870 and ends at
    // 998 = 1010 - 12.
    const float stageWidth = (innerWidth - 136.0f) / 5.0f;
    const auto stageX = [&] (int i) { return 222.0f + (stageWidth + 34.0f) * (float) i; };
    for (int i = 0; i < 5; ++i)
    {
        infoBox (g, at.rect (stageX (i), 38, stageWidth, 58), BoxKind::Playback, stages[i].title, stages[i].body, -1,
                 stages[i].key);
        // Each stage after the first gets an arrow from the previous stage's right edge to 2 short
        // of its own left edge. All these arrows carry the voices scope point.
        if (i > 0)
            infoArrow (g, { at.point (stageX (i - 1) + stageWidth, 67), at.point (stageX (i) - 2.0f, 67) }, secondary,
                       false, ScopePoint::voices);
    }

    // The output order is read once for this paint.
    int o[outSlotCount];
    OrderCode::decode (processor.requestedOutOrder.load(), o, outSlotCount);

    // Right-aligned 10 from the area's right edge, gaps of 40.
    const auto outX = [&] (int i)
    { return area.getWidth() - 10.0f - 150.0f * (float) (4 - i) - 40.0f * (float) (3 - i); };
    // For an area 1020 wide the four boxes sit at 290, 480, 670 and 860, e.g. outX(0) = 1020 - 10
    // - 600 - 120 = 290. Only the first two boxes follow the decoded order; each shows whichever
    // output block the order puts in that place.
    infoBox (g, at.rect (outX (0), 152, 150, 48), BoxKind::Playback, chainTitle (false, o[0]), {},
             ScopePoint::forOutBlock (o[0]), PanelTable::helpKeyOfChainBlock (Side::playback, o[0]));
    infoBox (g, at.rect (outX (1), 152, 150, 48), BoxKind::Playback, chainTitle (false, o[1]), {},
             ScopePoint::forOutBlock (o[1]), PanelTable::helpKeyOfChainBlock (Side::playback, o[1]));
    // Stutter and output keep the last two places whatever the order is.
    infoBox (g, at.rect (outX (2), 152, 150, 48), BoxKind::Playback, labelOf (Block::stutter), {}, ScopePoint::stutter,
             PanelTable::HelpKey::stutter);
    infoBox (g, at.rect (outX (3), 152, 150, 48), BoxKind::Playback, labelOf (Block::output), {}, ScopePoint::output,
             PanelTable::HelpKey::output);

    // This arrow starts at the voice frame's bottom (y 112) near its right edge and drops to y
    // 134. It then runs back to the first output box's centre (290 + 75 = 365) and into that box's
    // top at 152.
    infoArrow (g, { at.point (980, 112), at.point (980, 134), at.point (365, 134), at.point (365, 150) }, secondary,
               false, -1);
    // These arrows meet the box edges for an area 1020 wide, e.g. 290 + 150 = 440 to 480 - 2 =
    // 478. Each carries the scope point of the box it leaves.
    infoArrow (g, { at.point (440, 176), at.point (478, 176) }, secondary, false, ScopePoint::forOutBlock (o[0]));
    infoArrow (g, { at.point (630, 176), at.point (668, 176) }, secondary, false, ScopePoint::forOutBlock (o[1]));
    infoArrow (g, { at.point (820, 176), at.point (858, 176) }, secondary, false, ScopePoint::stutter);

    g.setFont (BrimFonts::regular (12.5f));
    g.setColour (secondary);
    // The caption starts at x 290, the first output box's left edge at that width.
    at.text (g, "Output bus: Bounce and ASR can be swapped in the signal strip", 290, 206, 500, 18,
             juce::Justification::centredLeft);

    // clang-format off
    infoRows (g, at.rect (0, 244, area.getWidth(), area.getHeight() - 244.0f), {
        { "START",    "High velocity reads fresh material just behind the write head, low velocity reaches further back (Reach, Spread)." },
        { "PITCH",    "Read speed sets the pitch: the note plus a random interval inside the pitch range, from the Scale." },
        { "TUNE",     "Key mode: measures the material's pitch and pulls the voice exactly onto its note." },
        { "LOOP",     "Loops each voice over a short window for granular textures; Scrub moves the window." },
        { "ENVELOPE", "Each stage is drawn at random between its min and max." },
        { "STUTTER",  "Tempo-synced repeats of the slice just played: rolls that fall in pitch and speed up." },
    }, 120.0f);
    // clang-format on
}
