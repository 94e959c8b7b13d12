#include "SectionPanel.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextFit.h"
#include "ui/render/DeviceTransform.h"
#include "ui/render/OpaqueImageCopy.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace
{
constexpr int frameMilliseconds = 33;

// The panel colour's share in the wash over a header past the soloed point.
constexpr juce::uint8 hatchWashAlpha = 0x59;

/** One axis of parentClipOf: the first and the end pixel, or nothing when the candidates
    disagree. shift is the panel's transform's translation, scale its scale. */
std::optional<std::pair<int, int>> clipEdges (float scale, float shift, int position, int size)
{
    // The renderer moved the parent's translation c by the scaled position: shift is
    // scale * position + c, rounded. Every c that gives it back is tried.
    const float scaledPosition = scale * (float) position;
    const float scaledEnd = scale * (float) (position + size);
    float c = shift - scaledPosition;
    for (int i = 0; i < 3; ++i)
        c = std::nextafter (c, -std::numeric_limits<float>::infinity());

    std::optional<std::pair<int, int>> edges;
    for (int i = 0; i < 7; ++i, c = std::nextafter (c, std::numeric_limits<float>::infinity()))
    {
        if (! juce::exactlyEqual (scaledPosition + c, shift))
            continue;

        // As Rectangle<int>::transformedBy and getSmallestIntegerContainer compute it.
        const float start = shift;
        const float end = scaledEnd + c;
        const float extent = end - start;
        const std::pair<int, int> found { (int) std::floor (start), (int) std::ceil (start + extent) };
        if (edges.has_value() && *edges != found)
            return {};
        edges = found;
    }
    return edges;
}

/** The whole target pixels to which the parent clips the panel's paint, under the panel's own
    transform device (which only scales and moves). JUCE transforms the panel's bounds with the
    parent's transform and keeps the smallest rectangle of whole pixels around them; the panel's
    own transform rounds differently (it is the parent's moved by the position), and an edge
    that lies a hair past a pixel border takes one more column. So the parent's translation is
    found back from the panel's, and when rounding leaves it open which pixels those are,
    there is no answer. */
std::optional<juce::Rectangle<int>> parentClipOf (juce::Rectangle<int> bounds, const juce::AffineTransform& device)
{
    const auto x = clipEdges (device.mat00, device.mat02, bounds.getX(), bounds.getWidth());
    const auto y = clipEdges (device.mat11, device.mat12, bounds.getY(), bounds.getHeight());
    if (! x.has_value() || ! y.has_value())
        return {};
    return juce::Rectangle<int>::leftTopRightBottom (x->first, y->first, x->second, y->second);
}

template <typename Value>
bool storeIfChanged (Value& stored, const Value& newValue)
{
    if (stored == newValue)
        return false;
    stored = newValue;
    return true;
}
} // namespace

SectionPanel::SectionPanel (const juce::String& titleText)
    : title (titleText)
{
    setInterceptsMouseClicks (false, false);
}

SectionPanel::~SectionPanel() { stopTimer(); }

void SectionPanel::setTitle (const juce::String& newTitle)
{
    if (storeIfChanged (title, newTitle))
        repaint();
}

void SectionPanel::setActive (bool isActive)
{
    if (storeIfChanged (active, isActive))
        repaint();
}

void SectionPanel::setHatched (bool isHatched)
{
    if (storeIfChanged (hatched, isHatched))
        repaint();
}

void SectionPanel::setHighlighted (bool isHighlighted)
{
    if (storeIfChanged (highlighted, isHighlighted))
        repaint();
}

void SectionPanel::setOrderNumber (int number)
{
    if (storeIfChanged (orderNumber, number))
        repaint();
}

void SectionPanel::setHeaderRightInset (int pixels)
{
    if (storeIfChanged (headerRightInset, pixels))
        repaint();
}

void SectionPanel::setAccentColour (juce::Colour colour)
{
    accentColour = colour;
    repaint();
}

void SectionPanel::startGlitch (int frames)
{
    glitchFrames = frames;
    startTimer (frameMilliseconds);
    repaint (0, 0, getWidth(), headerHeight);
}

void SectionPanel::startFlash (int frames)
{
    flashFrames = frames;
    startTimer (frameMilliseconds);
    repaint();
}

void SectionPanel::timerCallback()
{
    const bool wasFlashing = flashFrames >= 1;
    glitchFrames = juce::jmax (0, glitchFrames - 1);
    flashFrames = juce::jmax (0, flashFrames - 1);

    if (glitchFrames == 0 && flashFrames == 0)
        stopTimer();

    // The tick that ends an effect repaints once more to clear its last frame.
    if (wasFlashing)
        repaint();
    else
        repaint (0, 0, getWidth(), headerHeight);
}

juce::Colour SectionPanel::getAccentColour() const { return accentColour.value_or (BrimPalette::of (*this).playback); }

juce::Colour SectionPanel::bandColour() const
{
    const auto& palette = BrimPalette::of (*this);
    const auto accent = getAccentColour();
    juce::Colour band;
    if (palette.isConstructivist)
        band = active ? accent : BrimColours::inactivePosterBand;
    else
        band = active ? accent : BrimColours::inactiveBand.withAlpha (accent.getAlpha());

    // The wash of a header past the soloed point lies over the band and under the title.
    const auto shown = palette.panel.overlaidWith (band);
    return hatched ? shown.overlaidWith (palette.panel.withAlpha (hatchWashAlpha)) : shown;
}

void SectionPanel::setDrawnOnBackground (bool onBackground)
{
    if (drawnOnBackground == onBackground)
        return;

    drawnOnBackground = onBackground;
    kept.reset();
    repaint();
}

void SectionPanel::visibilityChanged()
{
    // A hidden panel gives its image back; it draws a new one when shown.
    if (! isVisible())
        kept.reset();
}

std::size_t SectionPanel::keptImageBytes() const noexcept
{
    const auto& image = kept.get();
    if (! image.isValid())
        return 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return (std::size_t) pixels.lineStride * (std::size_t) image.getHeight();
}

void SectionPanel::paint (juce::Graphics& g)
{
    // A displaced copy of the header (the glitch) is drawn as it is, from paintOverChildren.
    // So is a panel that an opaque sibling above it covers in part: JUCE's rasteriser shades
    // the last pixels before a clip's edge that cuts a filled shape a little differently, and
    // the pixels beside such a sibling would differ from a drawing made whole.
    if (drawnOnBackground && ! paintingGlitch && ! coveredInPart() && paintKept (g))
        return;

    paintDirectly (g);
}

bool SectionPanel::coveredInPart() const
{
    const auto* parent = getParentComponent();
    if (parent == nullptr)
        return false;

    const auto& siblings = parent->getChildren();
    for (auto i = parent->getIndexOfChildComponent (this) + 1; i > 0 && i < siblings.size(); ++i)
    {
        const auto* sibling = siblings.getUnchecked (i);
        if (sibling->isOpaque() && sibling->isVisible() && sibling->getBounds().intersects (getBounds()))
            return true;
    }
    return false;
}

bool SectionPanel::paintKept (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    if (! palette.background.isOpaque() || getLocalBounds().isEmpty())
        return false;

    const auto device = deviceTransformOf (g);
    if (! device.has_value())
        return false;

    const auto clip = parentClipOf (getBounds(), *device);
    if (! clip.has_value() || clip->isEmpty() || clip->getX() < 0 || clip->getY() < 0)
        return false;
    const auto pixels = *clip;

    // Kept by the scale and the fraction of a pixel at which the panel lies: a window repaints
    // regions at many whole-pixel offsets, and the same image serves them all.
    const auto fraction = [] (float v) { return v - std::floor (v); };

    kept.beginKey()
        .add ({ (std::uint32_t) getWidth(), (std::uint32_t) getHeight(), (std::uint32_t) pixels.getWidth(),
                (std::uint32_t) pixels.getHeight(), (std::uint32_t) palette.theme, (std::uint32_t) palette.isDark,
                (std::uint32_t) palette.isConstructivist, (std::uint32_t) active, (std::uint32_t) hatched,
                (std::uint32_t) orderNumber, (std::uint32_t) headerRightInset,
                (std::uint32_t) opaqueimage::targetFormat (g) })
        .add (device->mat00)
        .add (device->mat11)
        .add (fraction (device->mat02))
        .add (fraction (device->mat12))
        .add (getAccentColour())
        .add (bandColour())
        .add (slashColour())
        .add (palette.background)
        .add (palette.panel)
        .add (palette.panelBorder);

    // Every part of the key is listed before isStale, which makes it the image's own.
    if (kept.isStale() || title != keptTitle)
    {
        keptTitle = title;

        // Drawn where the panel lies on this target, with its transform, over the background
        // that lies beneath it there: the same arithmetic and so the same pixels as drawing the
        // panel there, corners and edges included. The whole panel is drawn, whatever part of
        // it this paint needs: a display on it repaints a small part many times.
        auto& image = kept.replace (pixels.getWidth(), pixels.getHeight(), opaqueimage::targetFormat (g));
        juce::Graphics k (imageAtDevicePosition (image, pixels.getPosition()));
        k.reduceClipRegion (pixels);
        k.setColour (palette.background);
        k.fillAll();
        k.addTransform (*device);
        paintDirectly (k);
    }

    // Only the part the clip reaches is handed on: the renderer builds its coverage for the
    // whole of the image it is given, and a display on the panel repaints a small part of it.
    const auto reached =
        devicePixelsOf (g.getClipBounds().toFloat(), *device).getIntersection (pixels) - pixels.getPosition();
    if (reached.isEmpty())
        return true;
    // Every pixel of it is opaque (the background fills it first): its rows are copied, in
    // the target's own format (kept in it) by whole rows.
    opaqueimage::lay (g, kept.get(), reached, onDevicePixels (pixels.getPosition() + reached.getPosition(), *device));
    return true;
}

void SectionPanel::paintDirectly (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto header = (float) headerHeight;
    // The band, badge and title stay inside the header's rows (and a few below): the displays
    // on a panel repaint often, and the title's text layout is the costliest part to redo.
    const bool headerInClip = clipReaches (g, { 0, 0, getWidth(), headerHeight + 4 });

    g.setColour (palette.panel);

    if (! palette.isConstructivist)
    {
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

        g.setColour (palette.panelBorder);
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 3.0f, 1.0f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (palette.isDark ? 0x0d : 0x59)));
        g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (w - 3.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f), 2.5f, 0.8f);

        if (! headerInClip)
            return;

        const auto accent = getAccentColour();
        g.setColour (active ? accent : BrimColours::inactiveBand.withAlpha (accent.getAlpha()));
        g.fillRoundedRectangle (3.0f, 3.0f, juce::jmax (w - 6.0f, 0.0f), 20.0f, 2.0f);
    }
    else
    {
        g.fillRect (0.0f, 0.0f, w, h);
        g.setColour (palette.panelBorder);
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 2.0f);

        if (! headerInClip)
            return;

        g.setColour (active ? getAccentColour() : BrimColours::inactivePosterBand);
        juce::Path band;
        band.addQuadrilateral (0.0f, 0.0f, w, 0.0f, w, header, 0.0f, header);
        g.fillPath (band);

        // The slash follows the title where the header has room for both; a narrow header
        // gives the title the slash's room.
        const auto layout = titleLayout (g);
        if (layout.withSlash)
        {
            const float slashX = layout.area.getX() + layout.width;
            g.setColour (active ? slashColour() : slashColour().withAlpha ((juce::uint8) 0x66));
            juce::Path slash;
            slash.addQuadrilateral (slashX, header, slashX + 10.0f, 0.0f, slashX + 16.0f, 0.0f, slashX + 6.0f, header);
            g.fillPath (slash);
        }
    }

    // Past the soloed point the badge and the title go over the header's wash (paintOverChildren).
    if (! hatched)
        paintBadgeAndTitle (g);
}

juce::Colour SectionPanel::slashColour() const
{
    const auto& palette = BrimPalette::of (*this);
    // The slash contrasts with the block's own side colour, also while the band is greyed out.
    return getAccentColour() == palette.playback ? palette.generate : palette.playback;
}

SectionPanel::TitleLayout SectionPanel::titleLayout (juce::Graphics& g) const
{
    const auto& palette = BrimPalette::of (*this);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Laid out again only when something it depends on changed: the header repaints often
    // while a lit listen pill on it pulses.
    juce::String key;
    key << title << '|' << getWidth() << '|' << headerRightInset << '|' << orderNumber << '|' << palette.theme << '|'
        << juce::String (scale, 3);
    if (key == titleLayoutKey)
        return titleLayoutMemo;

    TitleLayout layout;

    if (! palette.isConstructivist)
    {
        const float left = orderNumber > 0 ? 28.0f : 10.0f;
        layout.area = { left, 3.0f, juce::jmax (0.0f, (float) (getWidth() - headerRightInset) - left), 20.0f };
        layout.font = TextFit::fit (title, BrimFonts::bold (11.5f).withExtraKerningFactor (0.1f),
                                    layout.area.getWidth(), layout.area.getHeight(), scale);
        titleLayoutKey = key;
        titleLayoutMemo = layout;
        return layout;
    }

    constexpr float slashRoom = 14.0f;
    const float left = orderNumber > 0 ? 25.0f : 8.0f;
    const float room = juce::jmax (0.0f, (float) (getWidth() - headerRightInset) - left);
    const auto font = BrimFonts::poster (13.0f);

    layout.area = { left, 1.0f, juce::jmax (0.0f, room - slashRoom), 24.0f };
    layout.font = TextFit::fit (title, font, layout.area.getWidth(), layout.area.getHeight(), scale);
    layout.withSlash = juce::approximatelyEqual (layout.font.getHeight(), font.getHeight())
                       && juce::approximatelyEqual (layout.font.getHorizontalScale(), font.getHorizontalScale());
    if (! layout.withSlash)
    {
        layout.area.setWidth (room);
        layout.font = TextFit::fit (title, font, room, layout.area.getHeight(), scale);
    }
    layout.width = juce::jmin (layout.area.getWidth(), juce::GlyphArrangement::getStringWidth (layout.font, title));
    titleLayoutKey = key;
    titleLayoutMemo = layout;
    return layout;
}

void SectionPanel::paintBadgeAndTitle (juce::Graphics& g) const
{
    const auto& palette = BrimPalette::of (*this);
    if (! clipReaches (g, { 0, 0, getWidth(), headerHeight + 4 }))
        return;

    if (orderNumber > 0 && ! palette.isConstructivist)
    {
        const juce::Rectangle<float> badge (8.0f, 6.5f, 13.0f, 13.0f);
        g.setColour (inkOn (bandColour(), palette));
        g.drawRect (badge, 1.0f);
        g.setFont (BrimFonts::bold (10.5f));
        g.drawText (juce::String (orderNumber), badge, juce::Justification::centred, false);
    }
    else if (orderNumber > 0)
    {
        const juce::Rectangle<float> badge (6.0f, 5.5f, 15.0f, 15.0f);
        g.setColour (slashColour());
        g.fillEllipse (badge);
        g.setColour (inkOn (slashColour(), palette));
        g.setFont (BrimFonts::poster (11.0f));
        g.drawText (juce::String (orderNumber), badge, juce::Justification::centred, false);
    }

    if (title.isEmpty())
        return;

    const auto layout = titleLayout (g);
    g.setFont (layout.font);
    g.setColour (inkOn (bandColour(), palette));
    g.drawText (title, layout.area, juce::Justification::centredLeft, true);
}

void SectionPanel::paintOverChildren (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (glitchFrames > 0 && ! paintingGlitch && BrimColours::motion)
    {
        // Seeded from the frame and the panel's position: a frame always looks the same on one
        // panel, and neighbouring panels glitch differently.
        juce::Random random ((juce::int64) glitchFrames * 7919 + getX());

        struct Band
        {
            int y, height;
        };
        for (const Band b : { Band { 0, 8 }, Band { 8, 7 }, Band { 15, 11 } })
        {
            if (random.nextFloat() < 0.3f)
                continue;

            const int offset = random.nextInt (33) - 16;
            for (int k = 0; k < (random.nextFloat() < 0.4f ? 2 : 1); ++k)
            {
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (0, b.y, getWidth(), b.height);
                g.setOrigin ((k + 1) * offset, 0);
                paintingGlitch = true;
                paint (g);
                paintingGlitch = false;
            }
        }
    }

    if (highlighted || (flashFrames > 0 && (flashFrames / 5) % 2 == 0))
    {
        g.setColour (palette.isConstructivist ? BrimColours::posterRed : BrimColours::accent.brighter (0.25f));
        g.drawRect (juce::Rectangle<float> (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f)),
                    3.0f);
    }

    if (hatched)
    {
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (0, 0, getWidth(), headerHeight);
            g.setColour (palette.panel.withAlpha (hatchWashAlpha));
            g.fillRect (0.0f, 0.0f, w, h);
            g.setColour (palette.textPrimary.withAlpha ((juce::uint8) 0x21));
            for (float x = -h; x < w; x += 8.0f)
                g.drawLine (x, h, x + h, 0.0f, 1.2f);
        }

        // The badge and the title stay whole and readable over the wash and the hatching.
        paintBadgeAndTitle (g);
    }
}
