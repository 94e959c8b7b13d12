#include "TextReadability.h"

#include <algorithm>
#include <cmath>

namespace editortest
{
namespace
{
/** Reads the pixels of an image (any format) as opaque colours, without one bitmap lock per
    pixel. */
class Pixels
{
public:
    Pixels (const juce::Image& image, juce::Rectangle<int> area)
        : shared (image)
        , data (shared, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::readOnly)
    {
    }

    juce::Colour at (int x, int y) const { return data.getPixelColour (x, y); }

private:
    juce::Image shared;
    juce::Image::BitmapData data;
};

int channelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

float linearChannel (juce::uint8 value)
{
    const float c = (float) value / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}

float luminance (juce::Colour c)
{
    return 0.2126f * linearChannel (c.getRed()) + 0.7152f * linearChannel (c.getGreen())
           + 0.0722f * linearChannel (c.getBlue());
}

juce::String describe (const DrawnText& text, float designScale)
{
    const auto ink = text.ink / designScale;
    return "\"" + text.text.trim() + "\" at (" + juce::String (ink.getX(), 1) + ", " + juce::String (ink.getY(), 1)
           + ") " + juce::String (ink.getWidth(), 1) + " x " + juce::String (ink.getHeight(), 1) + ", "
           + juce::String (text.height / designScale, 1) + " px";
}

/** What the pixels say about one text. */
struct PixelReading
{
    bool measured = false;
    bool hidden = false;    // something drawn later left nothing of its glyphs' shapes
    bool covered = false;   // something drawn later covers all of its box (a cover, a page)
    bool drawnOver = false; // something drawn later changes part of its glyphs
    float contrast = 21.0f;
    juce::Colour foreground, background;
};

PixelReading readPixels (const DrawnText& text, const juce::Image& final)
{
    PixelReading reading;
    if (! text.before.isValid() || ! text.after.isValid() || text.box.isEmpty())
        return reading;

    const int w = text.box.getWidth(), h = text.box.getHeight();
    const Pixels before (text.before, { 0, 0, w, h });
    const Pixels after (text.after, { 0, 0, w, h });
    const Pixels now (final, text.box);

    std::vector<int> drawn ((size_t) (w * h));
    int strongest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int d = channelDifference (before.at (x, y), after.at (x, y));
            drawn[(size_t) (y * w + x)] = d;
            strongest = juce::jmax (strongest, d);
        }

    reading.measured = true;

    if (strongest < 8)
    {
        // The glyphs changed nothing: drawn in (nearly) their background's colour, they are as
        // faint as that background under them says. A fully transparent text is not drawn at all.
        if (text.colour.getAlpha() == 0)
        {
            reading.measured = false;
            return reading;
        }

        juce::Colour under;
        for (const auto& glyph : text.glyphs)
        {
            const auto centre = glyph.getCentre().toInt() - text.box.getPosition();
            if (juce::isPositiveAndBelow (centre.x, w) && juce::isPositiveAndBelow (centre.y, h))
                under = before.at (centre.x, centre.y);
        }
        reading.background = under;
        reading.foreground = under.overlaidWith (text.colour);
        reading.contrast = contrastRatio (reading.foreground, reading.background);
        return reading;
    }

    // Later drawing over the box, over the glyphs' own pixels in particular.
    int changedLater = 0, inkPixels = 0, inkChangedLater = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool ink = drawn[(size_t) (y * w + x)] * 10 >= strongest * 3;
            inkPixels += ink ? 1 : 0;
            if (channelDifference (after.at (x, y), now.at (x, y)) > 3)
            {
                ++changedLater;
                inkChangedLater += ink ? 1 : 0;
            }
        }

    reading.covered = changedLater * 100 >= w * h * 97;
    const bool inkAllChanged = inkChangedLater * 100 >= inkPixels * 97;
    reading.drawnOver = ! reading.covered && ! inkAllChanged && inkChangedLater >= 2;

    // The picture around the glyphs (no pixel the glyphs touched, nor one next to such a pixel):
    // what a cover laid over the text later did to its background.
    std::vector<std::pair<float, juce::Colour>> around;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            bool nearInk = false;
            for (int dy = -1; dy <= 1 && ! nearInk; ++dy)
                for (int dx = -1; dx <= 1 && ! nearInk; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    nearInk = nx >= 0 && ny >= 0 && nx < w && ny < h && drawn[(size_t) (ny * w + nx)] > 4;
                }
            if (! nearInk)
            {
                const auto c = now.at (x, y);
                around.emplace_back (luminance (c), c);
            }
        }

    const auto median = [] (std::vector<std::pair<float, juce::Colour>>& colours)
    {
        std::nth_element (colours.begin(), colours.begin() + (long) colours.size() / 2, colours.end(),
                          [] (const auto& x, const auto& y) { return x.first < y.first; });
        return colours[colours.size() / 2].second;
    };

    std::vector<std::pair<float, juce::Colour>> beneath, afterCore, nowCore;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (drawn[(size_t) (y * w + x)] * 10 >= strongest * 7)
            {
                beneath.emplace_back (luminance (before.at (x, y)), before.at (x, y));
                afterCore.emplace_back (luminance (after.at (x, y)), after.at (x, y));
                nowCore.emplace_back (luminance (now.at (x, y)), now.at (x, y));
            }

    // The text's own colour over what lay beneath its glyphs: the colour a person judges, which
    // the few pixels of a thin stem at a small size need not reach. Its background is what lay
    // beneath the glyphs, or the picture around them, whichever the text stands out from more:
    // a glow drawn under glyphs belongs to the text, as a frame drawn close around them does.
    auto background = median (beneath);
    auto foreground = text.colour.isTransparent() ? median (nowCore) : background.overlaidWith (text.colour);
    auto surrounding = around.empty() ? background : median (around);

    if ((reading.covered || inkAllChanged) && ! around.empty())
    {
        // Something laid over the whole text later (a dimming cover) moved the glyphs' and the
        // background's pixels alike, channel by channel: both colours move with them.
        const auto coreThen = median (afterCore), coreNow = median (nowCore);
        std::vector<std::pair<float, juce::Colour>> aroundThen;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (drawn[(size_t) (y * w + x)] == 0)
                    aroundThen.emplace_back (luminance (now.at (x, y)), after.at (x, y));
        const auto aroundNow = median (around);
        const auto backgroundThen = aroundThen.empty() ? aroundNow : median (aroundThen);

        const auto moved = [&] (juce::Colour c)
        {
            const auto channel =
                [] (juce::uint8 v, juce::uint8 bgThen, juce::uint8 bgNow, juce::uint8 cThen, juce::uint8 cNow)
            {
                const float span = (float) cThen - (float) bgThen;
                const float k = std::abs (span) > 12.0f ? ((float) cNow - (float) bgNow) / span : 1.0f;
                return (juce::uint8) juce::jlimit (0, 255,
                                                   juce::roundToInt ((float) bgNow + k * ((float) v - (float) bgThen)));
            };
            return juce::Colour (
                channel (c.getRed(), backgroundThen.getRed(), aroundNow.getRed(), coreThen.getRed(), coreNow.getRed()),
                channel (c.getGreen(), backgroundThen.getGreen(), aroundNow.getGreen(), coreThen.getGreen(),
                         coreNow.getGreen()),
                channel (c.getBlue(), backgroundThen.getBlue(), aroundNow.getBlue(), coreThen.getBlue(),
                         coreNow.getBlue()));
        };
        foreground = moved (foreground);
        background = moved (background);
        surrounding = aroundNow;
    }

    if (contrastRatio (foreground, surrounding) > contrastRatio (foreground, background))
        background = surrounding;

    reading.foreground = foreground;
    reading.background = background;
    reading.contrast = contrastRatio (reading.foreground, reading.background);
    // Something drawn later over most of the glyphs that left no trace of their shapes (the
    // picture no longer follows the text's own pixels, as it does under a translucent cover)
    // hid the text: nothing of it is left to read, so nothing of it is judged.
    double sa = 0.0, sf = 0.0, saa = 0.0, sff = 0.0, saf = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const double a = luminance (after.at (x, y)), f = luminance (now.at (x, y));
            sa += a, sf += f, saa += a * a, sff += f * f, saf += a * f;
        }
    const double n = (double) (w * h);
    const double covariance = saf / n - (sa / n) * (sf / n);
    const double spread = std::sqrt (juce::jmax (0.0, saa / n - (sa / n) * (sa / n)))
                          * std::sqrt (juce::jmax (0.0, sff / n - (sf / n) * (sf / n)));
    const double correlation = spread > 1.0e-9 ? covariance / spread : 0.0;
    reading.hidden = inkChangedLater * 2 >= inkPixels && correlation < 0.8;
    return reading;
}

bool glyphsTouch (const DrawnText& a, const DrawnText& b)
{
    if (! a.ink.reduced (0.5f).intersects (b.ink.reduced (0.5f)))
        return false;

    for (const auto& ga : a.glyphs)
        for (const auto& gb : b.glyphs)
            if (ga.reduced (0.5f).intersects (gb.reduced (0.5f)))
                return true;
    return false;
}

bool sameLine (const DrawnText& a, const DrawnText& b)
{
    const auto top = juce::jmax (a.ink.getY(), b.ink.getY());
    const auto bottom = juce::jmin (a.ink.getBottom(), b.ink.getBottom());
    return bottom - top >= 0.5f * juce::jmin (a.ink.getHeight(), b.ink.getHeight());
}

/** The same text drawn again at the same place (a repaint of a component), not a second text. */
bool redrawn (const DrawnText& a, const DrawnText& b)
{
    return a.text == b.text && a.ink.getPosition().getDistanceFrom (b.ink.getPosition()) < 0.5f;
}
} // namespace

std::vector<ReadabilityFault> findReadabilityFaults (const std::vector<DrawnText>& texts, const juce::Image& final,
                                                     const ReadabilityRules& rules)
{
    std::vector<ReadabilityFault> faults;
    const auto scale = rules.designScale;
    const auto add = [&faults] (const char* kind, const juce::String& description) {
        faults.push_back ({ kind, juce::String (kind) + ": " + description });
    };

    std::vector<PixelReading> readings;
    std::vector<bool> shown;
    for (const auto& text : texts)
    {
        readings.push_back (readPixels (text, final));
        // Texts outside the clip region, or hidden under something opaque drawn later (a page,
        // a sheet), are not seen and not judged.
        shown.push_back (text.glyphsInClip > 0 && ! text.coveredByOpaqueFill && ! readings.back().hidden);
    }

    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (! shown[i])
            continue;

        const auto& text = texts[i];
        const auto& reading = readings[i];
        const auto what = describe (text, scale);
        const bool inactive = rules.inactive != nullptr && rules.inactive (text);

        if (text.text.containsChar ((juce::juce_wchar) 0x2026)
            && (rules.ellipsisAllowed == nullptr || ! rules.ellipsisAllowed (text)))
            add ("cut", what + " ends in an ellipsis");

        const auto visible = text.clip.getIntersection (final.getBounds().toFloat());
        const bool outside =
            std::any_of (text.glyphs.begin(), text.glyphs.end(),
                         [&] (const auto& glyph) { return ! visible.expanded (0.5f).contains (glyph); });
        if (outside)
            add ("cut", what + " reaches outside its clip " + (text.clip / scale).toString());

        if (text.horizontalScale < rules.minimumHorizontalScale)
            add ("squeezed", what + " squeezed to " + juce::String (text.horizontalScale, 2));

        if (reading.drawnOver && ! inactive)
            add ("drawn over", what + " has its glyphs drawn over by what follows");

        if (reading.measured && ! inactive)
        {
            const bool large = text.bold && text.height / scale >= rules.largeBoldHeight - 0.01f;
            const auto needed = large ? rules.largeBoldContrast : rules.minimumContrast;
            if (reading.contrast < needed)
                add ("contrast", what + " has " + juce::String (reading.contrast, 2) + " : 1 ("
                                     + reading.foreground.toDisplayString (false) + " on "
                                     + reading.background.toDisplayString (false) + "), needs "
                                     + juce::String (needed, 1));
        }

        for (size_t j = i + 1; j < texts.size(); ++j)
        {
            if (! shown[j] || redrawn (text, texts[j]))
                continue;

            const auto& other = texts[j];
            if (glyphsTouch (text, other))
            {
                add ("overlap", what + " and " + describe (other, scale) + " overlap");
                continue;
            }

            if (! sameLine (text, other))
                continue;

            const auto gap =
                juce::jmax (other.ink.getX() - text.ink.getRight(), text.ink.getX() - other.ink.getRight());
            const auto needed = rules.minimumGapInSpaces * juce::jmax (text.spaceWidth, other.spaceWidth);
            if (gap >= 0.0f && gap < needed)
                add ("run together", what + " and " + describe (other, scale) + " stand "
                                         + juce::String (gap / scale, 1) + " px apart (need "
                                         + juce::String (needed / scale, 1) + ")");
        }
    }
    return faults;
}
} // namespace editortest
