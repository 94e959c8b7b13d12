/*
 * Records the texts painted through a low-level graphics context while passing every call on to
 * the image's own context. A stack of states follows saveState, restoreState and transparency
 * layers to keep the logical-to-device transform, the fill and the opacity. drawGlyphs turns each
 * glyph run into one DrawnText per baseline, with its characters, glyph boxes, clip and copies of
 * its box's pixels from just before and just after the glyphs are drawn. Opaque plain fills drawn
 * after some text are noted with how many texts came before them. getTexts uses those fills to
 * mark covered texts, then joins the runs of one line into one text.
 */
#include "TextRecorder.h"

#include <cmath>
#include <map>
#include <mutex>

namespace editortest
{
namespace
{
/** The characters of a typeface by glyph number, for the ranges the editor's texts use: Latin,
    Greek (the pi sign), general punctuation (the ellipsis, dashes), arrows and a few symbols.
    and the ligatures of the letter f; any other glyph reads as '?'. */
class GlyphCharacters
{
public:
    // The table for a typeface is built on its first use, under the lock, since several threads
    // may paint at once; later calls only look it up.
    juce::String charactersOf (const juce::Typeface::Ptr& typeface, int glyph)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto& map = maps[typeface.get()];
        // An empty Ptr marks a table that is not built yet.
        if (map.typeface == nullptr)
        {
            map.typeface = typeface; // keeps the pointer valid as a key
            const std::pair<juce::juce_wchar, juce::juce_wchar> ranges[] = { { 0x20, 0x7e },     { 0xa0, 0x17f },
                                                                             { 0x370, 0x3ff },   { 0x2010, 0x205e },
                                                                             { 0x2190, 0x21ff }, { 0x2200, 0x22ff },
                                                                             { 0x25a0, 0x25ff }, { 0x2669, 0x266f } };
            for (const auto& [first, last] : ranges)
                for (auto c = first; c <= last; ++c)
                    if (const auto g = typeface->getNominalGlyphForCodepoint (c))
                        map.characters.emplace ((int) *g, juce::String::charToString (c)); // the first wins

            // Shaping a ligature's letters gives one glyph only when the typeface joins them.
            // emplace keeps a glyph already named by a single codepoint.
            for (const char* ligature : { "ff", "fi", "fl", "ffi", "ffl" })
            {
                juce::Array<int> shaped;
                juce::Array<float> offsets;
                typeface->getGlyphPositions (juce::TypefaceMetricsKind::portable, ligature, shaped, offsets);
                if (shaped.size() == 1)
                    map.characters.emplace (shaped[0], ligature);
            }
        }

        const auto found = map.characters.find (glyph);
        return found != map.characters.end() ? found->second : juce::String ("?");
    }

private:
    struct Map
    {
        juce::Typeface::Ptr typeface;
        std::map<int, juce::String> characters;
    };

    std::mutex mutex;
    std::map<const juce::Typeface*, Map> maps;
};

GlyphCharacters& glyphCharacters()
{
    static GlyphCharacters instance;
    return instance;
}

juce::Image copyOf (const juce::Image& image, juce::Rectangle<int> area)
{
    // At least 1 x 1, so an empty area still gives a valid image, and cleared, so whatever is not
    // copied stays transparent.
    juce::Image copy (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    juce::Graphics g (copy);
    g.drawImageAt (image.getClippedImage (area), 0, 0);
    return copy;
}
} // namespace

TextRecordingContext::TextRecordingContext (juce::Image& image)
    : target (image)
    , inner (image.createLowLevelContext())
{
    // The bottom state has the identity transform. restoreState and endTransparencyLayer never pop
    // it, so stack.back() is always valid.
    stack.push_back ({});
}

TextRecordingContext::~TextRecordingContext() = default;

void TextRecordingContext::setOrigin (juce::Point<int> origin)
{
    endGroup();
    inner->setOrigin (origin);
    auto& s = stack.back();
    // The state's transform maps logical to device pixels, with the new offset applied first. For
    // example, origin (10, 5) under a scale of 2 sends logical (0, 0) to device (20, 10).
    s.transform = juce::AffineTransform::translation ((float) origin.x, (float) origin.y).followedBy (s.transform);
}

void TextRecordingContext::addTransform (const juce::AffineTransform& t)
{
    endGroup();
    inner->addTransform (t);
    auto& s = stack.back();
    s.transform = t.followedBy (s.transform);
}

void TextRecordingContext::saveState()
{
    endGroup();
    inner->saveState();
    // A copy of the current state, which restoreState pops again.
    stack.push_back (stack.back());
}

void TextRecordingContext::restoreState()
{
    endGroup();
    inner->restoreState();
    if (stack.size() > 1)
        stack.pop_back();
}

void TextRecordingContext::beginTransparencyLayer (float opacity)
{
    endGroup();
    // While layers is above 0, drawGlyphs takes no pixel copies and noteFill notes nothing.
    ++layers;
    inner->beginTransparencyLayer (opacity);
    stack.push_back (stack.back());
}

void TextRecordingContext::endTransparencyLayer()
{
    endGroup();
    // Floored at 0, so an unmatched end cannot leave layers negative.
    layers = juce::jmax (0, layers - 1);
    inner->endTransparencyLayer();
    if (stack.size() > 1)
        stack.pop_back();
}

void TextRecordingContext::setFill (const juce::FillType& fill)
{
    inner->setFill (fill);
    // Kept here because drawGlyphs takes the text colour, and noteFill the fill and opacity, from
    // the state rather than from inner.
    stack.back().fill = fill;
}

void TextRecordingContext::setOpacity (float opacity)
{
    inner->setOpacity (opacity);
    stack.back().opacity = opacity;
}

void TextRecordingContext::setFont (const juce::Font& font) { inner->setFont (font); }

void TextRecordingContext::noteFill (juce::Rectangle<float> area)
{
    const auto& state = stack.back();
    // Only a fully opaque plain colour hides what lies under it, and a fill before any text has
    // nothing to hide. Inside a layer, the layer's own opacity may still let text show through.
    if (texts.empty() || layers > 0 || ! state.fill.isColour() || ! state.fill.colour.isOpaque()
        || state.opacity < 1.0f)
        return;

    const auto clip = getClipBounds().toFloat();
    // texts.size() counts the texts drawn before this fill; getTexts marks only those as covered.
    // The area is clipped, then taken to device pixels.
    opaqueFills.emplace_back (texts.size(), area.getIntersection (clip).transformedBy (state.transform));
}

void TextRecordingContext::drawGlyphs (juce::Span<const uint16_t> glyphs,
                                       juce::Span<const juce::Point<float>> positions, const juce::AffineTransform& t)
{
    // A new group number starts only when groupOpen is false. getTexts joins runs of one line only
    // within one group.
    if (! groupOpen)
        ++group;
    groupOpen = true;

    const auto font = inner->getFont();
    const auto& state = stack.back();
    const auto toDevice = t.followedBy (state.transform);
    const auto typeface = font.getTypefacePtr();
    const auto height = font.getHeight();
    const auto glyphScale = juce::AffineTransform::scale (height * font.getHorizontalScale(), height);
    // Heights and widths of this run in device pixels.
    const auto deviceScale = std::sqrt (std::abs (toDevice.getDeterminant()));

    // This run's lines, by baseline.
    std::vector<std::pair<float, DrawnText>> lines;

    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const auto position = positions[i];
        // Glyphs whose device baselines lie within 0.5 px share a line, so one run can give
        // several texts, one per line.
        const float baseline = position.transformedBy (toDevice).y;

        auto line = std::find_if (lines.begin(), lines.end(),
                                  [baseline] (const auto& l) { return std::abs (l.first - baseline) < 0.5f; });
        if (line == lines.end())
        {
            DrawnText text;
            text.group = group;
            // For example, a height of 14 under a transform that scales by 2 has determinant 4, so
            // deviceScale is 2 and the height is 28 device pixels.
            text.height = height * deviceScale;
            text.horizontalScale = font.getHorizontalScale();
            text.bold = font.isBold() || font.getTypefaceStyle().containsIgnoreCase ("bold");
            text.spaceWidth = juce::GlyphArrangement::getStringWidth (font, " ") * deviceScale;
            text.clip = getClipBounds().toFloat().transformedBy (state.transform);
            text.colour =
                state.fill.isColour() ? state.fill.colour.withMultipliedAlpha (state.opacity) : juce::Colour();
            lines.emplace_back (baseline, std::move (text));
            line = lines.end() - 1;
        }

        auto& text = line->second;
        // Every glyph adds its characters, even one with empty bounds such as a space, so spaces
        // stay in the text though they add no ink.
        text.text << glyphCharacters().charactersOf (typeface, glyphs[i]);

        const auto bounds = typeface->getGlyphBounds (font.getMetricsKind(), glyphs[i]);
        if (bounds.isEmpty())
            continue;

        // Glyph bounds are for a font of height 1. They are scaled by the height (times the
        // horizontal scale sideways), moved to the glyph's position, then taken to device pixels.
        // A box 0.5 wide at height 14 and horizontal scale 0.9 becomes 6.3 logical pixels wide.
        const auto ink = bounds.transformedBy (glyphScale.translated (position).followedBy (toDevice));
        text.glyphs.push_back (ink);
        // Only state.transform is undone, which gives the coordinates that inner's clip region is
        // tested in.
        const auto logical = ink.transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
        text.glyphsInClip += inner->clipRegionIntersects (logical) ? 1 : 0;
        text.ink = text.ink.isEmpty() ? ink : text.ink.getUnion (ink);
    }

    const auto imageBounds = target.getBounds();
    // The box is the ink rounded out with two pixels of margin for antialiasing, and clipped so
    // the pixel copies stay inside the image.
    for (auto& [baseline, text] : lines)
        text.box = text.ink.getSmallestIntegerContainer().expanded (2).getIntersection (imageBounds);

    // Pixels of text inside a transparency layer reach the image only when the layer ends.
    if (layers == 0)
        for (auto& [baseline, text] : lines)
            if (! text.box.isEmpty())
                text.before = copyOf (target, text.box);

    inner->drawGlyphs (glyphs, positions, t);

    for (auto& [baseline, text] : lines)
    {
        // after is taken only where before was, so a text inside a layer has neither image.
        if (text.before.isValid())
            text.after = copyOf (target, text.box);
        // order is the text's index in texts.
        text.order = (int) texts.size();
        texts.push_back (std::move (text));
    }
}

std::vector<DrawnText> TextRecordingContext::getTexts() const
{
    // Each text hidden by an opaque fill drawn after it, before the lines are merged (the last
    // run of a line is the last one drawn).
    auto raw = texts;
    // before > i means the fill was noted after text i. The whole ink must lie inside the fill,
    // with half a pixel of slack.
    for (size_t i = 0; i < raw.size(); ++i)
        for (const auto& [before, area] : opaqueFills)
            if (before > i && ! raw[i].ink.isEmpty() && area.expanded (0.5f).contains (raw[i].ink))
                raw[i].coveredByOpaqueFill = true;

    // A line of one group drawn in several runs (another font for some of its glyphs): one text.
    std::vector<DrawnText> merged;
    for (const auto& text : raw)
    {
        auto* previous = merged.empty() ? nullptr : &merged.back();
        // A run continues the previous text when it is in the same group, its ink bottom is within
        // half its height of the previous one, it starts no further left, and the gap between them
        // is under one height.
        const bool continues =
            previous != nullptr && previous->group == text.group && ! text.ink.isEmpty() && ! previous->ink.isEmpty()
            && std::abs (previous->ink.getBottom() - text.ink.getBottom()) < 0.5f * text.height
            && text.ink.getX() >= previous->ink.getX() && text.ink.getX() - previous->ink.getRight() < text.height;
        if (! continues)
        {
            merged.push_back (text);
            // order is renumbered to the text's index among the merged texts.
            merged.back().order = (int) merged.size() - 1;
            continue;
        }

        auto& line = *previous;
        const auto box = line.box.getUnion (text.box);
        if (line.before.isValid() && text.before.isValid())
        {
            // The earlier run's "before" is the truer one where both have pixels, the later
            // run's "after" likewise.
            juce::Image before (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
            juce::Image after (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
            {
                juce::Graphics g (before);
                g.drawImageAt (text.before, text.box.getX() - box.getX(), text.box.getY() - box.getY());
                g.drawImageAt (line.before, line.box.getX() - box.getX(), line.box.getY() - box.getY());
            }
            {
                juce::Graphics g (after);
                g.drawImageAt (line.after, line.box.getX() - box.getX(), line.box.getY() - box.getY());
                g.drawImageAt (text.after, text.box.getX() - box.getX(), text.box.getY() - box.getY());
            }
            line.before = before;
            line.after = after;
        }
        line.box = box;
        line.text << text.text;
        line.glyphsInClip += text.glyphsInClip;
        // A merged line counts as covered only if every run of it was.
        line.coveredByOpaqueFill = line.coveredByOpaqueFill && text.coveredByOpaqueFill;
        line.glyphs.insert (line.glyphs.end(), text.glyphs.begin(), text.glyphs.end());
        line.ink = line.ink.getUnion (text.ink);
        // The line's height is the tallest of its runs, which also widens the gap that the next
        // run may leave.
        line.height = juce::jmax (line.height, text.height);
    }
    return merged;
}
} // namespace editortest
