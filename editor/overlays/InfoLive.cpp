#include "InfoLive.h"

#include "processor/BrimvatAudioProcessor.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/LevelGlow.h"
#include "ui/look/TextFit.h"
#include "ui/look/TextLayouts.h"
#include "ui/render/DeviceTransform.h"

#include <algorithm>
#include <cmath>

InfoLive infoLive;

void InfoLive::addLive (juce::Rectangle<float> r) const
{
    if (liveRects != nullptr && BrimColours::motion)
        liveRects->push_back (r);
}

const BrimPalette& infoPalette()
{
    return infoLive.palette != nullptr ? *infoLive.palette : BrimPalette::outsideAnyEditor();
}

ScopedInfoLive::ScopedInfoLive (const BrimvatAudioProcessor& processor, float time, InfoHitBoxes& hitBoxes,
                                InfoLiveRects& liveRects, const BrimPalette& palette) noexcept
{
    infoLive.palette = &palette;
    infoLive.processor = &processor;
    infoLive.time = time;
    infoLive.hitBoxes = &hitBoxes;
    infoLive.liveRects = &liveRects;
}

ScopedInfoLive::~ScopedInfoLive() noexcept { infoLive = InfoLive {}; }

InfoTextCache& infoTextCache()
{
    static InfoTextCache cache;
    return cache;
}

juce::String infoTextCacheKey (const juce::String& text, float width, float fontSize, juce::Colour colour)
{
    juce::String key;
    key << text << '|' << juce::String ((double) width, 1) << '|' << juce::String (fontSize) << '|'
        << juce::String::toHexString ((juce::int64) colour.getARGB());
    return key;
}

float infoGlow (int level)
{
    if (level < 0 || infoLive.processor == nullptr || infoLive.still)
        return 0.0f;

    const auto& scopes = infoLive.processor->scopes;
    return LevelGlow::glow (
        scopes[(size_t) std::min (level, (int) scopes.size() - 1)].rms.load (std::memory_order_relaxed), 50.0f);
}

namespace
{
// A page has a few dashed arrows; a resize makes new ones.
constexpr std::size_t maxKeptDashedStrokes = 32;

juce::Colour boxFill (BoxKind kind, const BrimPalette& palette)
{
    switch (kind)
    {
        case BoxKind::Generate: return palette.generate;
        case BoxKind::Playback: return palette.playback;
        case BoxKind::Neutral:
        default: return palette.control;
    }
}

juce::Colour boxText (BoxKind kind, const BrimPalette& palette)
{
    switch (kind)
    {
        case BoxKind::Generate: return palette.isConstructivist ? palette.panel : BrimColours::generateBoxInk;
        case BoxKind::Playback: return palette.isConstructivist ? palette.panel : BrimColours::darkInk;
        case BoxKind::Neutral:
        default: return palette.textPrimary;
    }
}

juce::Colour haloColour (BoxKind kind, const BrimPalette& palette)
{
    if (kind == BoxKind::Playback)
        return palette.playback;
    return palette.isConstructivist ? BrimColours::posterRed : palette.generate.brighter (0.4f);
}

// Unknown kinds (a cast from an int) draw as neutral boxes.
BoxKind knownKind (BoxKind kind)
{
    return kind == BoxKind::Generate || kind == BoxKind::Playback ? kind : BoxKind::Neutral;
}

/** Draws a laid-out text at the top of area; returns the layout's height. */
float drawWrappedText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float fontSize,
                       juce::Colour colour)
{
    const auto& palette = infoPalette();
    if (colour.getAlpha() == 0)
        colour = palette.textPrimary;

    auto& cache = infoTextCache();
    const auto key = infoTextCacheKey (text, area.getWidth(), fontSize, colour);
    auto found = cache.find (key);
    if (found == cache.end())
    {
        if (cache.size() > infoTextCacheMaxEntries)
            cache.clear();

        juce::AttributedString string;
        string.append (text, BrimFonts::regular (fontSize), colour);
        string.setJustification (juce::Justification::left);
        string.setWordWrap (juce::AttributedString::byWord);
        string.setLineSpacing (3.0f);

        juce::TextLayout layout;
        layout.createLayout (string, area.getWidth());
        found = cache.emplace (key, std::move (layout)).first;
    }

    const auto& layout = found->second;
    const float height = layout.getHeight();
    const juce::Rectangle<float> drawn (area.getX(), area.getY(), area.getWidth(), std::max (0.0f, height));
    if (clipReaches (g, drawn.getSmallestIntegerContainer()))
        layout.draw (g, drawn);
    return height;
}

juce::Path triangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path p;
    p.addTriangle (a, b, c);
    return p;
}
} // namespace

juce::Rectangle<float> infoHeading (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text)
{
    const auto& palette = infoPalette();
    const auto strip = area.removeFromTop (std::min (20.0f, area.getHeight()));
    g.setFont (headingFont (12.5f, palette));
    g.setColour (palette.textPrimary);
    TextLayouts::drawText (g, text, strip, juce::Justification::centredLeft, true);
    area.removeFromTop (4.0f);
    return area;
}

juce::Rectangle<float> infoText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                                 float fontSize, juce::Colour colour)
{
    const float height = drawWrappedText (g, area, text, fontSize, colour);
    area.removeFromTop (height + 10.0f);
    return area;
}

void infoBox (juce::Graphics& g, juce::Rectangle<float> area, BoxKind kind, const juce::String& title,
              const juce::String& body, int level, const char* blockKey, bool hatched)
{
    const auto& palette = infoPalette();
    kind = knownKind (kind);

    // Clickable whether or not it is live: the key names the panel to show.
    if (blockKey != nullptr && infoLive.hitBoxes != nullptr)
        infoLive.hitBoxes->emplace_back (area, juce::String (blockKey));

    // Flow marks reach 3.5 into a box from an arrow's end, the level bar's track starts 6 above
    // its bottom; the texts stand between. Under an opaque fill nothing else reaches them, live
    // box or not.
    const bool textsKept = boxFill (kind, palette).isOpaque();

    if (level >= 0)
    {
        const auto outer = area.expanded (7.0f);
        if (textsKept)
        {
            // Under an opaque fill only the halo around the box and the level bar move: the box's
            // inside above the bar, clear of its rounded corners, stays as it is.
            const auto still = area.reduced (4.0f).withTrimmedBottom (3.0f);
            infoLive.addLive (outer.withBottom (still.getY()));
            infoLive.addLive (outer.withTop (still.getBottom()));
            infoLive.addLive ({ outer.getX(), still.getY(), still.getX() - outer.getX(), still.getHeight() });
            infoLive.addLive (
                { still.getRight(), still.getY(), outer.getRight() - still.getRight(), still.getHeight() });
        }
        else
        {
            infoLive.addLive (outer);
        }
    }
    if (textsKept && infoLive.liveInsides != nullptr)
        infoLive.liveInsides->push_back (area.withTrimmedBottom (6.0f).reduced (4.0f));

    // Nothing below reaches further than the largest halo: a box the clip misses draws nothing.
    const auto reach = area.expanded (7.0f).getSmallestIntegerContainer();
    if (! clipReaches (g, reach))
        return;

    // Within its own reach: JUCE builds a shape's edge table over the clip's bounds, which for
    // a paint of the live areas spans the page.
    const juce::Graphics::ScopedSaveState reachOnly (g);
    g.reduceClipRegion (reach);

    const float glow = level >= 0 ? infoGlow (level) : 0.0f;

    if (glow > 0.0f && BrimColours::motion)
    {
        // Beneath an opaque box the halo shows only through the box's edge pixels: the pixels
        // the fill covers whole, clear of the rounded corners, take the fill alone.
        const juce::Graphics::ScopedSaveState haloOnly (g);
        if (boxFill (kind, palette).isOpaque())
        {
            const float corner = palette.isConstructivist ? 0.0f : 4.0f;
            g.excludeClipRegion (area.reduced (corner, 0.0f).getLargestIntegerWithin());
            g.excludeClipRegion (area.reduced (0.0f, corner).getLargestIntegerWithin());
        }
        g.setColour (haloColour (kind, palette).withAlpha (0.15f + 0.35f * glow));
        g.fillRect (area.expanded (2.0f + 4.0f * glow));
    }

    g.setColour (boxFill (kind, palette));
    if (palette.isConstructivist)
    {
        g.fillRect (area);
        g.setColour (palette.panelBorder);
        g.drawRect (area, 2.0f);
    }
    else
    {
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (palette.panelBorder.brighter (0.2f));
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
    }

    auto fill = boxFill (kind, palette);
    if (hatched)
    {
        // Not heard: washed and hatched under its texts, which stay whole and readable on top.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.getSmallestIntegerContainer());
        const auto wash = palette.panel.withAlpha ((juce::uint8) 0x8C);
        g.setColour (wash);
        g.fillRect (area);
        g.setColour (palette.textPrimary.withAlpha ((juce::uint8) 0x40));
        for (float d = area.getX() - area.getHeight(); d < area.getRight(); d += 7.0f)
            g.drawLine ({ d, area.getBottom(), d + area.getHeight(), area.getY() }, 1.0f);
        fill = fill.overlaidWith (wash);
    }

    // Over hatching a little more than the wash alone asks for: the lines cross the glyphs.
    const auto text = legibleOn (boxText (kind, palette), fill, hatched ? textContrast + 0.5f : textContrast);
    g.setColour (text);

    // A text is drawn only where the clip reaches the line it stands on: a paint of a box's
    // edges (its halo, the marks of the arrows beside it) leaves its texts alone.
    const auto drawTextLine = [&g, textsKept] (const juce::String& line, juce::Rectangle<float> where,
                                               juce::Justification justification, const juce::Font& font)
    {
        if (textsKept && infoLive.liveTextsKept)
            return;
        const float height = std::min (where.getHeight(), font.getHeight() + 2.0f);
        auto band = where;
        if (justification.testFlags (juce::Justification::top))
            band = where.withHeight (height);
        else if (justification.testFlags (juce::Justification::bottom))
            band = where.withTrimmedTop (where.getHeight() - height);
        else
            band = where.withSizeKeepingCentre (where.getWidth(), height);
        if (clipReaches (g, band.getSmallestIntegerContainer()))
            TextFit::drawLine (g, line, where, justification, font);
    };

    if (body.isEmpty())
    {
        drawTextLine (title, area.reduced (4.0f), juce::Justification::centred, headingFont (12.0f, palette));
        return;
    }

    auto inner = area.reduced (5.0f, 4.0f);
    const auto titleArea = inner.removeFromTop (inner.getHeight() * 0.55f);
    drawTextLine (title, titleArea, juce::Justification::centredBottom, headingFont (12.0f, palette));

    g.setColour (legibleOn (text.withMultipliedAlpha (0.85f), fill));
    drawTextLine (body, inner, juce::Justification::centredTop, BrimFonts::regular (11.5f));

    if (level >= 0)
    {
        // The bar shows the level with motion off as well: it is a reading, not an animation.
        const juce::Rectangle<float> track (area.getX() + 6.0f, area.getBottom() - 6.0f, area.getWidth() - 12.0f, 2.5f);
        g.setColour (boxText (kind, palette).withAlpha ((juce::uint8) 0x33));
        g.fillRect (track);
        g.setColour (boxText (kind, palette).withAlpha ((juce::uint8) 0xE6));
        g.fillRect (track.withWidth (std::max (0.0f, track.getWidth() * glow)));
    }
}

void infoArrow (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, juce::Colour colour, bool dashed,
                int level)
{
    const auto& palette = infoPalette();
    if (points.size() < 2)
        return;

    juce::Path path;
    path.startNewSubPath (*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        path.lineTo (*it);

    if (level >= 0)
        infoLive.addLive (path.getBounds().expanded (6.0f));

    // The stroke, the flow marks and the head all lie within a few pixels of the line.
    const auto reach = path.getBounds().expanded (10.0f).getSmallestIntegerContainer();
    if (! clipReaches (g, reach))
        return;

    const juce::Graphics::ScopedSaveState reachOnly (g);
    g.reduceClipRegion (reach);

    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (colour);
    if (dashed)
    {
        // The outline depends on the points alone; cutting it into dashes is the costly part.
        const auto outline = [&stroke, &path]
        {
            const float dashes[] = { 6.0f, 4.0f };
            juce::Path dashedPath;
            stroke.createDashedStroke (dashedPath, path, dashes, 2);
            return dashedPath;
        };
        if (auto* kept = infoLive.dashedStrokes)
        {
            std::vector<float> key;
            for (const auto& p : points)
                key.insert (key.end(), { p.x, p.y });
            auto found = kept->find (key);
            if (found == kept->end())
            {
                if (kept->size() >= maxKeptDashedStrokes)
                    kept->clear();
                found = kept->emplace (std::move (key), outline()).first;
            }
            g.fillPath (found->second);
        }
        else
        {
            g.fillPath (outline());
        }
    }
    else
    {
        g.strokePath (path, stroke);
    }

    if (level >= 0)
    {
        const float glow = infoGlow (level);
        if (BrimColours::motion && infoLive.processor != nullptr && glow > 0.0f)
        {
            const float length = path.getLength();
            const float offset = std::fmod (infoLive.time * (25.0f + 70.0f * glow), 22.0f);
            const auto markColour = (palette.isConstructivist ? BrimColours::posterRed : colour.brighter (0.5f))
                                        .withAlpha (0.5f + 0.5f * glow);
            const auto mark = triangle ({ 3.5f, 0.0f }, { -3.5f, -4.0f }, { -3.5f, 4.0f });

            g.setColour (markColour);
            for (float d = offset; d < length - 10.0f; d += 22.0f)
            {
                const auto p = path.getPointAlongPath (d);
                const auto q = path.getPointAlongPath (std::min (d + 1.0f, length));
                const auto angle = std::atan2 (q.y - p.y, q.x - p.x);
                g.fillPath (mark, juce::AffineTransform::rotation (angle).translated (p));
            }
        }
    }

    const auto last = *(points.end() - 1);
    const auto beforeLast = *(points.end() - 2);
    const auto angle = std::atan2 (last.y - beforeLast.y, last.x - beforeLast.x);
    g.setColour (colour);
    g.fillPath (triangle ({ 0.0f, 0.0f }, { -9.0f, -5.0f }, { -9.0f, 5.0f }),
                juce::AffineTransform::rotation (angle).translated (last));
}

void infoRows (juce::Graphics& g, juce::Rectangle<float> area,
               std::initializer_list<std::pair<const char*, const char*>> rows, float keyWidth)
{
    const auto& palette = infoPalette();
    const auto keyFont = headingFont (11.5f, palette);
    const float valueAscent = BrimFonts::regular (13.0f).getAscent();

    for (const auto& [key, value] : rows)
    {
        const juce::Rectangle<float> valueArea (area.getX() + keyWidth, area.getY() + 1.0f,
                                                std::max (0.0f, area.getWidth() - keyWidth),
                                                std::max (0.0f, area.getHeight() - 1.0f));

        // The key stands on the baseline of its value's first line.
        const float baseline = valueArea.getY() + valueAscent;
        g.setFont (keyFont);
        g.setColour (palette.textPrimary);
        TextLayouts::drawText (g, key,
                               juce::Rectangle<float> (area.getX(), baseline - keyFont.getAscent(),
                                                       std::max (0.0f, keyWidth - 6.0f), keyFont.getHeight()),
                               juce::Justification::centredLeft, true);

        const float valueHeight = drawWrappedText (g, valueArea, value, 13.0f, juce::Colour());
        area.removeFromTop (std::max (22.0f, valueHeight + 5.0f));
    }
}
