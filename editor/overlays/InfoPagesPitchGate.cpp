// The help pages Pitch (how a note reaches the voices and the chain, the four pitch modes on
// cards) and Gate (a timing diagram of one key press in Play mode with a sweeping cursor).

#include "InfoOverlay.h"
#include "InfoPageGeometry.h"

#include "editor/PanelTable.h"
#include "processor/SignalPath.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextLayouts.h"

#include <cmath>

void InfoOverlay::paintPitch (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& palette = BrimPalette::of (*this);
    struct ModeCard
    {
        const char* title;
        const char* voices;
        const char* chain;
    };
    // One card per PitchMode, in its order.
    // clang-format off
    static const ModeCard pitchModeCards[] = {
        { "FREE", "Read speed follows the note. No key: the raw material, transposed.", "Runs on its own settings." },
        { "KEY",  "Notes move into the Root's key; Tune pulls pitched material exactly there.", "Runs on its own settings." },
        { "LOCK", "In key, computed exactly from the pitch tags in the recording.", "Resonator, echo, ring, FM and maths sources are tuned to the Root." },
        { "PLAY", "Play the pressed note; intervals count from it.", "MIDI plays the chain: sources, resonator and echo follow the key. Turn up Direct." },
    };
    // clang-format on

    const InfoPageGeometry at { area };
    const auto secondary = palette.textSecondary;

    // MIDI NOTE and ARP are both centred on x 510 (430 + 80), one above the other, so the arrow
    // between them runs straight down from 44 to 66.
    infoBox (g, at.rect (430, 4, 160, 40), BoxKind::Neutral, "MIDI NOTE", {}, -1, nullptr);
    infoBox (g, at.rect (430, 68, 160, 40), BoxKind::Neutral, "ARP (optional)", {}, -1, nullptr);
    // The voices box is centred at 250 + 110 = 360 and the chain box at 550 + 110 = 660. These are
    // the two ends of the split under the ARP box.
    infoBox (g, at.rect (250, 154, 220, 54), BoxKind::Playback, "VOICES", "always: start + pitch", ScopePoint::voices,
             PanelTable::HelpKey::voices);
    infoBox (g, at.rect (550, 154, 220, 54), BoxKind::Generate, "THE CHAIN", "Play mode only", ScopePoint::source,
             PanelTable::HelpKey::input);

    infoArrow (g, { at.point (510, 44), at.point (510, 66) }, secondary, false, -1);
    // Every note reaches the voices. The arrow leaves the ARP box's bottom (68 + 40 = 108), drops
    // to y 130, turns left to 360 and ends 2 above the voices box's top at 154.
    infoArrow (g, { at.point (510, 108), at.point (510, 130), at.point (360, 130), at.point (360, 152) }, secondary,
               false, -1);
    // The branch to the chain leaves the same point (510, 130). It is drawn in the generation
    // colour with the true flag, the same pairing used for the Play-mode paths on the Overview
    // page.
    infoArrow (g, { at.point (510, 130), at.point (660, 130), at.point (660, 152) }, palette.generate, true, -1);

    // Four cards with three gaps of 16 fill the width. For an area 1020 wide each card is 243 and
    // card k starts at 259 × k; the cards run from y 238 to 408.
    const float cardWidth = (area.getWidth() - 48.0f) / 4.0f;
    for (int k = 0; k < 4; ++k)
    {
        // Only the card whose index equals PitchMode::play takes the generation colour for its
        // title; the other three take the playback colour.
        const auto& card = pitchModeCards[k];
        const auto box = at.rect ((cardWidth + 16.0f) * (float) k, 238, cardWidth, 170);
        g.setColour (palette.control);
        g.fillRect (box);
        g.setColour (palette.panelBorder);
        g.drawRect (box, palette.isConstructivist ? 2.0f : 1.0f);

        // The title, VOICES label, voices text, CHAIN label and chain text are stacked by taking
        // each one off the top of inner in turn.
        auto inner = box.reduced (12.0f, 10.0f);
        g.setFont (palette.isConstructivist ? BrimFonts::poster (15.0f)
                                            : BrimFonts::bold (14.0f).withExtraKerningFactor (0.1f));
        // The side's colour, as far towards black or white as a large title needs on the card.
        g.setColour (
            legibleOn (k == PitchMode::play ? palette.generate : palette.playback, palette.control, largeTextContrast));
        TextLayouts::drawText (g, card.title, inner.removeFromTop (22.0f), juce::Justification::centredLeft, true);

        g.setFont (headingFont (10.5f, palette));
        // The small labels use the secondary text colour, made readable against the card's fill.
        g.setColour (legibleOn (secondary, palette.control));
        TextLayouts::drawText (g, "VOICES", inner.removeFromTop (16.0f), juce::Justification::centredLeft, true);

        // The CHAIN label follows the height of the voices text.
        auto rest = infoText (g, inner, card.voices, 12.5f, {});
        g.setFont (headingFont (10.5f, palette));
        g.setColour (legibleOn (secondary, palette.control));
        // The CHAIN label takes at most the height left under the voices text. If that text fills
        // the card, the label gets an empty strip rather than a negative height.
        TextLayouts::drawText (g, "CHAIN", rest.removeFromTop (std::min (16.0f, rest.getHeight())),
                               juce::Justification::centredLeft, true);
        infoText (g, rest, card.chain, 12.5f, {});
    }

    // The closing note starts at 422, 14 below the cards' bottom at 238 + 170 = 408.
    infoText (g, at.rect (0, 422, area.getWidth(), area.getHeight() - 422.0f),
              "Key and Lock show a keyboard in the header: click a key to make it the Root, right-click to add or "
              "remove a tone (Custom scale). The pitch range slider (VOICES) sets how far each voice may wander from "
              "the note.",
              13.0f, secondary);
}

void InfoOverlay::paintGate (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& palette = BrimPalette::of (*this);
    const InfoPageGeometry at { area };
    const auto secondary = palette.textSecondary;

    // The dashed note-on and note-off markers, and the cursor, all end at this y.
    const float diagramBottom = 250.0f;
    // The time axis runs from x0 = 130, just past the 125-wide label column, to 20 short of the
    // right edge. Note on lies at 18% of the axis and note off at 62%. For an area 1020 wide:
    // width 870, on = 286.6, off = 669.4.
    const float x0 = 130.0f, x1 = area.getWidth() - 20.0f, width = x1 - x0;
    const float on = x0 + 0.18f * width, off = x0 + 0.62f * width;

    // This lambda draws a lane's label in the left column and returns the lane's centre line. Lane
    // n sits at the area's top + 44 + 52 n, so lanes 0..3 fall 44, 96, 148 and 200 below the top.
    const auto laneLabel = [&g, &area, &palette] (int lane, const char* label)
    {
        const float laneY = area.getY() + 44.0f + 52.0f * (float) lane;
        g.setFont (headingFont (11.5f, palette));
        g.setColour (palette.textPrimary);
        TextLayouts::drawText (g, label, juce::Rectangle<float> (area.getX(), laneY - 10.0f, 125.0f, 20.0f),
                               juce::Justification::centredLeft, true);
        return laneY;
    };

    g.setColour (palette.textDim);
    const float dashes[] = { 3.0f, 3.0f };
    for (float x : { on, off })
        g.drawDashedLine ({ at.point (x, 18), at.point (x, diagramBottom) }, dashes, 2, 1.0f);

    g.setFont (headingFont (11.0f, palette));
    g.setColour (secondary);
    at.text (g, "NOTE ON", on - 50.0f, 0, 100, 16, juce::Justification::centred);
    at.text (g, "NOTE OFF", off - 50.0f, 0, 100, 16, juce::Justification::centred);

    // Lane centre lines are in overlay coordinates; x positions are relative to the area.
    const float ax = area.getX();
    const auto lanePoint = [ax] (float x, float y) { return juce::Point<float> (ax + x, y); };
    const juce::PathStrokeType curveStroke (2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    const float y0 = laneLabel (0, "KEY");
    // The key is shown held from note on to note off as a bar 14 high, centred on the KEY lane.
    const juce::Rectangle<float> keyBar (ax + on, y0 - 7.0f, off - on, 14.0f);
    g.setColour (palette.textPrimary);
    g.fillRect (keyBar);

    const float y1 = laneLabel (1, "SOURCE GATE");
    {
        // The gate stays low at y + 16 until note on and opens within 4 px to y - 14. It holds
        // there until note off, then curves back to the low line by off + 90 as the release.
        juce::Path gate;
        gate.startNewSubPath (lanePoint (x0, y1 + 16.0f));
        gate.lineTo (lanePoint (on, y1 + 16.0f));
        gate.lineTo (lanePoint (on + 4.0f, y1 - 14.0f));
        gate.lineTo (lanePoint (off, y1 - 14.0f));
        gate.quadraticTo (lanePoint (off + 30.0f, y1 + 12.0f), lanePoint (off + 90.0f, y1 + 16.0f));
        gate.lineTo (lanePoint (x1, y1 + 16.0f));
        g.setColour (palette.generate);
        g.strokePath (gate, curveStroke);
    }
    g.setFont (BrimFonts::regular (12.0f));
    g.setColour (secondary);
    // The Release label sits above the falling part, 20 to the right of note off.
    TextLayouts::drawText (g, "Release", juce::Rectangle<float> (ax + off + 20.0f, y1 - 30.0f, 80.0f, 14.0f),
                           juce::Justification::centredLeft, true);

    const float y2 = laneLabel (2, "FM PINGS");
    {
        g.setColour (palette.generate);
        // Pings start at note on, one every (off - on) / 3.2, and stop at note off. At on + 3 ×
        // spacing a ping is still drawn (0.94 of the span), while 4 × spacing passes off, so there
        // are four pings. With a width of 0 or less, on >= off and the loop breaks at once.
        const float spacing = (off - on) / 3.2f;
        for (int i = 0;; ++i)
        {
            const float p = on + spacing * (float) i;
            if (p >= off)
                break;
            juce::Path ping;
            // Each ping strikes straight up from the low line and then decays over 46 px.
            ping.startNewSubPath (lanePoint (p, y2 + 16.0f));
            ping.lineTo (lanePoint (p, y2 - 14.0f));
            ping.quadraticTo (lanePoint (p + 10.0f, y2 + 10.0f), lanePoint (p + 46.0f, y2 + 16.0f));
            g.strokePath (ping, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }
    g.setFont (headingFont (11.5f, palette)); // the lane label's font
    g.setColour (secondary);
    TextLayouts::drawText (g, "every Interval", juce::Rectangle<float> (ax + on + 50.0f, y2 - 24.0f, 120.0f, 14.0f),
                           juce::Justification::centredLeft, true);

    // The cursor and its live areas are left out when motion is off, or when the page is being
    // drawn standing still.
    if (BrimColours::motion && ! infoLive.still)
    {
        // One sweep per 4 units of time. The next tick repaints the cursor where it is now, to
        // take it away, and where that tick will draw it, with the bar it lights.
        const float t = infoLive.time;
        // fmod wraps the time into 0..4, so the cursor crosses the axis once every 4 units and
        // then restarts at x0. At t = 5 it is a quarter of the way along: x0 + width / 4.
        const float c = x0 + width * std::fmod (t, 4.0f) / 4.0f;
        // The time step to the next tick is taken as 1/30, so next is where that tick will draw
        // the cursor.
        const float next = x0 + width * std::fmod (t + 1.0f / 30.0f, 4.0f) / 4.0f;
        infoLive.addLive (at.rect (c - 5.0f, 16, 10, 236));
        infoLive.addLive (at.rect (next - 5.0f, 16, 10, 236));
        // The key bar's rectangle, 1 px taller than the bar above and below, is repainted on each
        // tick, so its lit part grows with the cursor and is cleared again.
        infoLive.addLive ({ ax + on, y0 - 8.0f, off - on, 16.0f });

        const auto cursorColour = palette.isConstructivist ? BrimColours::posterRed : palette.playback;
        // The cursor is a partly transparent line, 2 wide and 232 high, inside the 10-wide live
        // strip around it.
        g.setColour (cursorColour.withAlpha ((juce::uint8) 0xD9));
        g.fillRect (at.rect (c - 1.0f, 18, 2, 232));
        // While the cursor lies between note on and note off, the bar is lit from note on up to
        // the cursor in the full cursor colour, drawn over the plain bar.
        if (on <= c && c <= off)
        {
            g.setColour (cursorColour);
            g.fillRect (keyBar.withWidth (c - on));
        }
    }

    const float y3 = laneLabel (3, "VOICE");
    {
        juce::Path voice;
        // The voice's envelope is flat before the note, attacks within 14 px to y - 14, and decays
        // to the lane's centre by on + 50. It sustains until note off, then releases over 120 px,
        // longer than the source gate's 90.
        voice.startNewSubPath (lanePoint (x0, y3 + 16.0f));
        voice.lineTo (lanePoint (on, y3 + 16.0f));
        voice.lineTo (lanePoint (on + 14.0f, y3 - 14.0f));
        voice.lineTo (lanePoint (on + 50.0f, y3));
        voice.lineTo (lanePoint (off, y3));
        voice.quadraticTo (lanePoint (off + 40.0f, y3 + 14.0f), lanePoint (off + 120.0f, y3 + 16.0f));
        voice.lineTo (lanePoint (x1, y3 + 16.0f));
        g.setColour (palette.playback);
        g.strokePath (voice, curveStroke);
    }
    g.setFont (headingFont (11.5f, palette)); // the lane label's font
    g.setColour (secondary);
    // This label sits to the right of the voice's release, 110 past note off.
    TextLayouts::drawText (g, "its own ADSR release",
                           juce::Rectangle<float> (ax + off + 110.0f, y3 - 4.0f, 160.0f, 14.0f),
                           juce::Justification::centredLeft, true);

    struct Column
    {
        const char* heading;
        const char* text;
    };
    // clang-format off
    static const Column columns[] = {
        { "KEY DOWN (PLAY MODE)", "The chain moves to the pressed note at that very sample. The gate opens in 3 ms; FM Ping and Click strike, then repeat every Interval while the key is held. The same note starts a voice that reads what was just recorded." },
        { "KEY UP", "If no other key is held, the source fades over Release; echo and reverb tails die away on their own. If another key is held, the chain returns to it legato (the last pressed note wins). The voice follows its own envelope." },
        { "GATE OFF", "The source runs all the time; only its pitch follows the last key, and stays there. Good for drones. With Direct down you hear the chain only through the voices." },
    };
    // clang-format on
    const float columnWidth = (area.getWidth() - 32.0f) / 3.0f;
    // Three columns with two gaps of 16 each hold a heading over its text. They start at 270,
    // below the diagram's bottom at 250.
    for (int i = 0; i < 3; ++i)
    {
        const auto rest =
            infoHeading (g, at.rect ((columnWidth + 16.0f) * (float) i, 270, columnWidth, area.getHeight() - 270.0f),
                         columns[i].heading);
        infoText (g, rest, columns[i].text, 13.0f, {});
    }
}
