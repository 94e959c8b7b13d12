#include "SignalPathKeptDrawing.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/LedText.h"
#include "ui/look/TextLayouts.h"
#include "ui/render/DeviceClip.h"
#include "ui/render/DeviceTransform.h"
#include "ui/render/OpaqueImageCopy.h"

#include <cmath>
#include <cstring>

namespace SignalPathKeptDrawing
{
void TileText::draw (juce::Graphics& g) const
{
    g.setFont (BrimFonts::regular (10.5f));
    if (glowing)
    {
        drawLedText (g, text, box, justification, colour, false);
    }
    else
    {
        g.setColour (colour);
        TextLayouts::drawText (g, text, box, justification, true);
    }
}

namespace
{
/** Where a text lies on the still layer's pixels (inStill) and on the target's (pixels),
        from the scale and the fraction of a pixel at which the view lies, that fraction counted
        in 1/1024: a window paints regions at many whole-pixel offsets, and the float sums of the
        same fraction at other offsets differ in their last bits. One image serves them all. */
struct Place
{
    int stepsX, stepsY;
    juce::Rectangle<int> inStill, pixels;
};

Place placeOf (const Keeping& keeping, juce::Rectangle<float> reach)
{
    const auto& device = keeping.device;
    const auto steps = [] (float v) { return (int) std::lround ((v - std::floor (v)) * 1024.0); };
    const int stepsX = steps (device.mat02), stepsY = steps (device.mat12);
    const juce::AffineTransform onStill (device.mat00, 0.0f, (float) stepsX / 1024.0f, 0.0f, device.mat11,
                                         (float) stepsY / 1024.0f);
    const auto inStill = devicePixelsOf (reach, onStill);
    return { stepsX, stepsY, inStill, inStill + keeping.stillPixels.getPosition() };
}

/** Whether the still layer's pixels there can be kept: inside `within`, where everything else
        moving (arrows, other tiles, the comet) lies outside, and on the layer's opaque part, clear
        of its corners. */
bool keepable (const Keeping& keeping, juce::Rectangle<float> within, juce::Rectangle<int> pixels)
{
    if (! within.transformedBy (keeping.device).getLargestIntegerWithin().contains (pixels))
        return false;
    if (! keeping.opaquePixels.contains (pixels))
        return false;
    for (const auto& corner : keeping.corners)
        if (corner.intersects (pixels))
            return false;
    return true;
}

void listKey (KeyedImage& image, const Keeping& keeping, const Place& at, const TileText& text)
{
    const auto& inStill = at.inStill;
    image.beginKey()
        .add ({ keeping.stillGeneration, (std::uint32_t) inStill.getX(), (std::uint32_t) inStill.getY(),
                (std::uint32_t) inStill.getWidth(), (std::uint32_t) inStill.getHeight(), (std::uint32_t) at.stepsX,
                (std::uint32_t) at.stepsY, (std::uint32_t) text.glowing, keeping.theme,
                (std::uint32_t) text.text.length() })
        .add (keeping.device.mat00)
        .add (keeping.device.mat11)
        .add (text.colour);
    for (auto c = text.text.getCharPointer(); ! c.isEmpty();)
        image.add ((std::uint32_t) c.getAndAdvance());
}

/** Copies the still layer's pixels beneath into the image; false where they are not all
        opaque (a theme's translucent display: what lies beneath shows through). */
bool copyStill (juce::Image& to, const Keeping& keeping, const Place& at)
{
    const juce::Image::BitmapData from (keeping.still, at.inStill.getX(), at.inStill.getY(), at.pixels.getWidth(),
                                        at.pixels.getHeight());
    juce::Image::BitmapData into (to, juce::Image::BitmapData::writeOnly);
    bool opaque = true;
    for (int y = 0; y < at.pixels.getHeight(); ++y)
        for (int x = 0; x < at.pixels.getWidth(); ++x)
        {
            const auto& p = *reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (x, y));
            opaque = opaque && p.getAlpha() == 255;
            *reinterpret_cast<juce::PixelARGB*> (into.getPixelPointer (x, y)) = p;
        }
    return opaque;
}

/** The pixels the text changed on the still layer, in the image's pixels. */
juce::Rectangle<int> changedPixels (const juce::Image& drawnImage, const Keeping& keeping, const Place& at)
{
    const juce::Image::BitmapData from (keeping.still, at.inStill.getX(), at.inStill.getY(), at.pixels.getWidth(),
                                        at.pixels.getHeight());
    const juce::Image::BitmapData drawn (drawnImage, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> changed;
    for (int y = 0; y < at.pixels.getHeight(); ++y)
    {
        int first = at.pixels.getWidth(), last = -1;
        for (int x = 0; x < at.pixels.getWidth(); ++x)
        {
            const auto& still = *reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (x, y));
            const auto& now = *reinterpret_cast<const juce::PixelARGB*> (drawn.getPixelPointer (x, y));
            if (now.getRed() != still.getRed() || now.getGreen() != still.getGreen()
                || now.getBlue() != still.getBlue())
            {
                first = std::min (first, x);
                last = x;
            }
        }
        if (last >= first)
            changed = changed.getUnion ({ first, y, last - first + 1, 1 });
    }
    return changed;
}

/** Draws the kept image anew when it does not show this text here; false when it cannot. */
bool refresh (Kept& kept, const Keeping& keeping, const Place& at, const TileText& text)
{
    auto& image = kept.image;
    listKey (image, keeping, at, text);
    if (! image.isStale())
        return true;

    // Drawn whole even when the clip lets only part of it through (a tick's repaint often
    // ends inside it): the pixels the clip lets through are those of the whole drawing.
    // The target must hold all of it to draw it where it lies.
    const auto& pixels = at.pixels;
    if (pixels.getX() < 0 || pixels.getY() < 0)
    {
        image.reset();
        return false;
    }

    auto& pixelsKept = image.replace (pixels.getWidth(), pixels.getHeight());
    // The still layer's pixels, all opaque here: on the target they are exactly these.
    if (! copyStill (pixelsKept, keeping, at))
    {
        image.reset();
        return false;
    }

    // Drawn where it lies on the target, with the target's transform: the same arithmetic.
    {
        juce::Graphics k (imageAtDevicePosition (pixelsKept, pixels.getPosition()));
        k.reduceClipRegion (pixels);
        k.addTransform (keeping.device);
        text.draw (k);
    }

    // Where nothing moving lies beneath, laying the pixels the text changed gives what
    // drawing gives, and the rest hold the still layer already.
    kept.changed = changedPixels (pixelsKept, keeping, at);
    kept.inkKnown = false;
    kept.sharedInkKnown = false;
    return true;
}

/** Whether something moving was drawn this time within area (the target's pixels): the
        level bar, a scope's columns. Most columns are far from it: the view's units it spans,
        a unit to spare. */
bool crossed (juce::Rectangle<int> area, const Surroundings& around, const juce::AffineTransform& device)
{
    if (around.movingPixels.intersects (area))
        return true;
    if (around.scopeColumns == nullptr)
        return false;
    const auto inView = area.toFloat().transformedBy (device.inverted()).expanded (1.0f);
    for (const auto& column : *around.scopeColumns)
        if (column.intersects (inView) && devicePixelsOf (column, device).intersects (area))
            return true;
    return false;
}

/** Whether the text gives any coverage on a clear image within area (the target's pixels),
        in the image's pixels: where it gives none, drawing it leaves them as they are. */
juce::Rectangle<int> coverageWithin (const TileText& text, juce::Rectangle<int> pixels, juce::Rectangle<int> area,
                                     const juce::AffineTransform& device, bool stopAtFirst)
{
    juce::Image clear (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
    {
        juce::Graphics k (imageAtDevicePosition (clear, pixels.getPosition()));
        k.reduceClipRegion (area);
        k.addTransform (device);
        text.draw (k);
    }
    const auto rows = area - pixels.getPosition();
    const juce::Image::BitmapData inked (clear, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> covered;
    for (int y = rows.getY(); y < rows.getBottom(); ++y)
        for (int x = rows.getX(); x < rows.getRight(); ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (inked.getPixelPointer (x, y))->getAlpha() != 0)
            {
                covered = covered.getUnion ({ x, y, 1, 1 });
                if (stopAtFirst)
                    return covered;
            }
    return covered;
}

/** The rows the moving part reaches drawn directly, through the clip to them, over what it
        drew; in the others nothing moving lies beneath and the image's pixels are laid. One
        drawing of the text in all, where working out its ink would take a second. False when
        something moving lies in those others too. */
bool layAroundRows (juce::Graphics& g, Kept& kept, const TileText& text, const Surroundings& around,
                    juce::Rectangle<int> pixels, const juce::AffineTransform& device)
{
    const auto& moving = around.movingPixels;
    const auto shared =
        pixels.getIntersection ({ pixels.getX(), moving.getY(), pixels.getWidth(), moving.getHeight() });
    juce::RectangleList<int> rest (pixels);
    rest.subtract (shared);
    for (const auto& part : rest)
        if (crossed (part, around, device))
            return false;

    if (! shared.isEmpty() && (! kept.sharedInkKnown || kept.sharedRows != shared - pixels.getPosition()))
    {
        kept.sharedInk = ! coverageWithin (text, pixels, shared, device, true).isEmpty();
        kept.sharedRows = shared - pixels.getPosition();
        kept.sharedInkKnown = true;
    }
    if (! shared.isEmpty() && kept.sharedInk)
    {
        juce::Graphics::ScopedSaveState saved (g);
        if (deviceclip::reduceTo (g, shared))
            text.draw (g);
    }
    const auto changed = kept.changed + pixels.getPosition();
    for (const auto& part : rest)
        if (const auto laid = changed.getIntersection (part); ! laid.isEmpty())
            opaqueimage::lay (g, kept.image.get(), laid - pixels.getPosition(),
                              onDevicePixels (laid.getPosition(), device));
    return true;
}

/** The text's ink: the pixels the same drawing gives any coverage on a clear image, from the
        cache when the same text was measured at the same place before. Elsewhere drawing it
        leaves every pixel as it was, whatever lies beneath. */
juce::Rectangle<int> inkOf (InkCache& inks, const TileText& text, const Place& at, const juce::AffineTransform& device,
                            std::uint32_t theme)
{
    const auto& inStill = at.inStill;
    std::vector<std::uint32_t> inkKey { (std::uint32_t) inStill.getX(),
                                        (std::uint32_t) inStill.getY(),
                                        (std::uint32_t) inStill.getWidth(),
                                        (std::uint32_t) inStill.getHeight(),
                                        (std::uint32_t) at.stepsX,
                                        (std::uint32_t) at.stepsY,
                                        (std::uint32_t) text.glowing,
                                        theme,
                                        text.colour.getARGB() };
    for (const float v : { device.mat00, device.mat11 })
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &v, sizeof (bits));
        inkKey.push_back (bits);
    }
    for (auto c = text.text.getCharPointer(); ! c.isEmpty();)
        inkKey.push_back ((std::uint32_t) c.getAndAdvance());

    if (auto known = inks.find (inkKey); known != inks.end())
        return known->second;

    const auto ink = coverageWithin (text, at.pixels, at.pixels, device, false);
    if (inks.size() >= inkCacheMaxEntries)
        inks.clear();
    inks.emplace (std::move (inkKey), ink);
    return ink;
}
} // namespace

bool paint (juce::Graphics& g, const Keeping& keeping, Kept& kept, InkCache& inks, const TileText& text,
            const Surroundings& around)
{
    const auto at = placeOf (keeping, around.reach);
    const auto& pixels = at.pixels;
    const auto& device = keeping.device;
    if (! keepable (keeping, around.within, pixels) || ! refresh (kept, keeping, at, text))
        return false;

    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    if (! crossed (pixels, around, device))
    {
        // Nothing moving lies beneath: the pixels the text changed are laid down, the rest hold
        // the still layer already. Its ink is not needed.
        if (! kept.changed.isEmpty())
            opaqueimage::lay (g, kept.image.get(), kept.changed,
                              onDevicePixels (pixels.getPosition() + kept.changed.getPosition(), device));
        return true;
    }

    if (around.rowsApart && ! around.movingPixels.isEmpty() && layAroundRows (g, kept, text, around, pixels, device))
        return true;

    if (! kept.inkKnown)
    {
        kept.ink = inkOf (inks, text, at, device, keeping.theme);
        kept.inkKnown = true;
    }

    // Pixels the level bar or the scope drew this time within the ink would be covered.
    const auto ink = kept.ink + pixels.getPosition();
    if (ink.isEmpty())
        return true;
    if (crossed (ink, around, device))
        return false;

    opaqueimage::lay (g, kept.image.get(), kept.ink, onDevicePixels (ink.getPosition(), device));
    return true;
}
} // namespace SignalPathKeptDrawing
