#include "InfoOverlay.h"

#include "processor/BrimvatAudioProcessor.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextLayouts.h"
#include "ui/render/DeviceTransform.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int sheetWidth = 1060;
constexpr int sheetHeight = 640;
constexpr int pageTabGroup = 4711;
// The sheet's rounded corners lie within this many pixels of its top and bottom edges; between
// them every pixel of the sheet is opaque.
constexpr int sheetCornerRows = 6;

// The rows at the top and bottom that the shields leave to the views beneath: the constructivist
// sheet is square, opaque to its corners.
int cornerRows (const BrimPalette& palette) { return palette.isConstructivist ? 0 : sheetCornerRows; }

// Outside these squares at the sheet's corners every pixel of the sheet is opaque.
constexpr int sheetCornerSize = 8;

const char* const pageNames[InfoOverlay::numPages] = { "Overview", "Generation", "Playback", "Pitch",
                                                       "Gate",     "Monitor",    "Macros" };

} // namespace

/** The page surface: opaque, painted by its overlay in overlay coordinates so that page
    drawing, clickable boxes and live rectangles share one coordinate system. */
class InfoOverlay::Sheet : public juce::Component
{
public:
    explicit Sheet (InfoOverlay& o)
        : owner (o)
    {
    }

    void mouseDown (const juce::MouseEvent& e) override { owner.sheetClicked (e.position + getPosition().toFloat()); }

    void paint (juce::Graphics& g) override
    {
        g.setOrigin (-getPosition());
        owner.paintSheet (g);
    }

    InfoOverlay& owner;
};

/** Hooked onto a view beneath the overlay while the sheet covers part of the parent: paints the
    view exactly as it paints without the hook, and asks the overlay about each repaint. */
class InfoOverlay::RepaintGate : public juce::CachedComponentImage
{
public:
    RepaintGate (InfoOverlay& o, juce::Component& v)
        : overlay (o)
        , view (v)
    {
    }

    void paint (juce::Graphics& g) override { view.paintEntireComponent (g, false); }
    bool invalidateAll() override { return overlay.passRepaint (view, view.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override { return overlay.passRepaint (view, area); }
    void releaseResources() override {}

    InfoOverlay& overlay;
    juce::Component& view;
};

InfoOverlay::InfoOverlay (BrimvatAudioProcessor& p)
    : processor (p)
{
    setWantsKeyboardFocus (true);

    sheet = std::make_unique<Sheet> (*this);
    sheet->setOpaque (true);
    addAndMakeVisible (*sheet);

    for (int k = 0; k < numPages; ++k)
    {
        auto& tab = pageButtons[(size_t) k];
        tab.setButtonText (pageNames[k]);
        tab.setClickingTogglesState (true);
        tab.setRadioGroupId (pageTabGroup);
        // A tab switched off by its radio group is told with a click as well; only the tab
        // that went on turns the page, or the old page's handler would light its tab again.
        tab.onClick = [this, k]
        {
            if (pageButtons[(size_t) k].getToggleState())
                showPage (k);
        };
        sheet->addAndMakeVisible (tab);
    }
    pageButtons[0].setToggleState (true, juce::dontSendNotification);

    closeButton.onClick = [this] { close(); };
    sheet->addAndMakeVisible (closeButton);
}

InfoOverlay::~InfoOverlay()
{
    stopTimer();
    gateSiblings (false);
}

juce::Component& InfoOverlay::getSheet() noexcept { return *sheet; }

void InfoOverlay::parentHierarchyChanged()
{
    auto* parent = getParentComponent();
    if (shield.getParentComponent() == parent)
        return;

    gateSiblings (false);
    for (auto* s : { &shield, &bandShields[0], &bandShields[1] })
    {
        if (auto* old = s->getParentComponent())
            old->removeChildComponent (s);
        // Hidden, they wait at the bottom of the stack; opening puts them just beneath the overlay.
        if (parent != nullptr)
            parent->addChildComponent (s, 0);
    }
    placeShield();
}

void InfoOverlay::visibilityChanged()
{
    placeShield();
    if (! isVisible())
        releaseKept();
}

void InfoOverlay::releaseKept()
{
    kept.reset();
    keptInsides.clear();
    InfoLiveRects().swap (liveInsides);
    dashedStrokes.clear();
}

void InfoOverlay::moved() { placeShield(); }

// The shape of the sheet's corners goes with the theme.
void InfoOverlay::lookAndFeelChanged() { placeShield(); }

void InfoOverlay::placeShield()
{
    // Components that an opaque sibling above them covers are not painted: with the sheet a
    // child of the translucent overlay, every repaint of its live areas would paint the panels
    // beneath it first. The shields are such siblings; the sheet paints every pixel they cover.
    const auto sheetInParent = sheetBounds + getPosition();
    const int rows = cornerRows (BrimPalette::of (*this));
    shield.setBounds (sheetInParent.withTrimmedTop (rows).withTrimmedBottom (rows));
    const auto band = sheetInParent.reduced (rows, 0).withHeight (rows);
    bandShields[0].setBounds (band);
    bandShields[1].setBounds (band.withY (sheetInParent.getBottom() - rows));

    const bool shown = isVisible() && shield.getParentComponent() != nullptr;
    for (auto* s : { &shield, &bandShields[0], &bandShields[1] })
    {
        s->setVisible (shown);
        if (shown)
            s->toBehind (this);
    }
    gateSiblings (shown);
}

bool InfoOverlay::isShield (const juce::Component* c) const noexcept
{
    return c == &shield || c == &bandShields[0] || c == &bandShields[1];
}

void InfoOverlay::gateSiblings (bool gated)
{
    if (! gated)
    {
        for (auto& view : gatedViews)
            if (view != nullptr && dynamic_cast<RepaintGate*> (view->getCachedComponentImage()) != nullptr)
                view->setCachedComponentImage (nullptr);
        gatedViews.clear();
        return;
    }

    // Every view beneath the shields; one with an image cache of its own is left as it is.
    auto* parent = shield.getParentComponent();
    if (parent == nullptr)
        return;
    for (auto* view : parent->getChildren())
    {
        if (isShield (view))
            break;
        if (view->getCachedComponentImage() != nullptr)
            continue;
        gatedViews.emplace_back (view);
        view->setCachedComponentImage (new RepaintGate (*this, *view));
    }
}

bool InfoOverlay::passRepaint (juce::Component& view, juce::Rectangle<int> area)
{
    auto* parent = shield.getParentComponent();
    if (! shield.isVisible() || parent == nullptr || view.getParentComponent() != parent || view.isTransformed()
        || parent->getIndexOfChildComponent (&view) > parent->getIndexOfChildComponent (this))
        return true;

    // The shields cover only sheet pixels that are opaque: nothing beneath them shows.
    juce::RectangleList<int> covered;
    for (const auto* s : { &shield, &bandShields[0], &bandShields[1] })
        covered.add (s->getBounds());
    const auto inParent = area + view.getPosition();
    if (! covered.intersectsRectangle (inParent))
        return true;

    juce::RectangleList<int> uncovered (inParent);
    uncovered.subtract (covered);
    for (const auto& r : uncovered)
        parent->repaint (r);
    return false;
}

void InfoOverlay::open()
{
    time = 0.0f;
    startTimer (33);
    setVisible (true);
    toFront (true);
    placeShield();
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void InfoOverlay::close()
{
    stopTimer();
    setVisible (false);
    releaseKept();
}

void InfoOverlay::showPage (int k)
{
    page = juce::jlimit (0, numPages - 1, k);
    pageButtons[(size_t) page].setToggleState (true, juce::dontSendNotification);
    repaint();
}

void InfoOverlay::resized()
{
    sheetBounds = { (getWidth() - sheetWidth) / 2, (getHeight() - sheetHeight) / 2, sheetWidth, sheetHeight };
    sheet->setBounds (sheetBounds);

    // removeFromTop and removeFromLeft never hand out more than is left.
    auto inner = sheet->getLocalBounds().reduced (20, 14);
    auto header = inner.removeFromTop (30);
    closeButton.setBounds (header.removeFromRight (80).reduced (0, 3));
    inner.removeFromTop (8);

    auto tabRow = inner.removeFromTop (28);
    for (auto& tab : pageButtons)
    {
        tab.setBounds (tabRow.removeFromLeft (110));
        tabRow.removeFromLeft (6);
    }
    inner.removeFromTop (14);

    contentBounds = inner + sheetBounds.getPosition();
    placeShield();
}

void InfoOverlay::paint (juce::Graphics& g)
{
    // The opaque sheet paints every pixel the shields stand for: the shade beneath it would
    // only be painted over.
    for (const auto* s : { &shield, &bandShields[0], &bandShields[1] })
        if (s->isVisible())
            g.excludeClipRegion (s->getBounds() - getPosition());
    g.fillAll (BrimColours::helpShade);
}

bool InfoOverlay::keyPressed (const juce::KeyPress& key)
{
    // Keys with a modifier belong to the host or to other shortcuts.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::rightKey)
    {
        showPage ((page + 1) % numPages);
        return true;
    }
    if (code == juce::KeyPress::leftKey)
    {
        showPage ((page + numPages - 1) % numPages);
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    return false;
}

void InfoOverlay::mouseDown (const juce::MouseEvent&)
{
    // Only the dimmed margin reaches here: the sheet and its buttons take their own clicks.
    close();
}

void InfoOverlay::sheetClicked (juce::Point<float> position)
{
    for (const auto& [box, key] : hitBoxes)
    {
        if (! box.contains (position))
            continue;

        const auto blockKey = key; // the list belongs to the painted page; keep the key
        stopTimer();
        setVisible (false);
        if (onShowBlock)
            onShowBlock (blockKey);
        return;
    }
}

std::vector<juce::Rectangle<int>> InfoOverlay::sheetRepaintAreas() const
{
    std::vector<juce::Rectangle<int>> areas;
    const auto offset = sheetBounds.getPosition().toFloat();
    const juce::Rectangle<int> local (0, 0, sheetBounds.getWidth(), sheetBounds.getHeight());
    for (const auto& r : liveRects)
    {
        const auto area = (r - offset).getSmallestIntegerContainer().getIntersection (local);
        if (! area.isEmpty())
            areas.push_back (area);
    }
    return areas;
}

void InfoOverlay::timerCallback()
{
    time += 1.0f / 30.0f;

    // Only what moves: every repaint runs paintSheet again, which rebuilds the list.
    for (const auto& area : sheetRepaintAreas())
        sheet->repaint (area);
}

void InfoOverlay::paintSheet (juce::Graphics& g)
{
    if (! paintKept (g))
        drawSheet (g, false, nullptr, false);
}

bool InfoOverlay::paintKept (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const auto device = deviceTransformOf (g);
    juce::RectangleList<int> clip;
    if (! device.has_value() || ! palette.panel.isOpaque() || ! softwareRendererClip (g, clip))
        return false;

    const auto sheetPixels = devicePixelsOf (sheetBounds.toFloat(), *device);
    clip.clipTo (sheetPixels);
    if (clip.isEmpty() || sheetPixels.getX() < 0 || sheetPixels.getY() < 0)
        return false;

    kept.beginKey()
        .add ({ (std::uint32_t) page, (std::uint32_t) palette.theme, (std::uint32_t) palette.isConstructivist,
                (std::uint32_t) sheetBounds.getX(), (std::uint32_t) sheetBounds.getY(),
                (std::uint32_t) sheetBounds.getWidth(), (std::uint32_t) sheetBounds.getHeight(),
                (std::uint32_t) processor.requestedGenOrder.load(),
                (std::uint32_t) processor.requestedOutOrder.load() })
        .add (device->mat00)
        .add (device->mat11)
        .add (device->mat02)
        .add (device->mat12)
        .add (palette.panel)
        .add (palette.panelBorder)
        .add (palette.control)
        .add (palette.textPrimary)
        .add (palette.textSecondary)
        .add (palette.generate)
        .add (palette.playback);

    if (kept.isStale())
    {
        // The page standing still, drawn as a paint of the whole sheet draws it: on the same
        // pixels, with the same transform and within the same clip.
        auto& image = kept.replace (sheetPixels.getWidth(), sheetPixels.getHeight());
        liveInsides.clear();
        {
            juce::Graphics k (imageAtDevicePosition (image, sheetPixels.getPosition()));
            k.reduceClipRegion (sheetPixels);
            k.addTransform (*device);
            k.reduceClipRegion (sheetBounds);
            drawSheet (k, true, &liveInsides, false);
        }
        keptInsides.clear();
        for (const auto& r : liveInsides)
            keptInsides.add (r.transformedBy (*device).getLargestIntegerWithin().getIntersection (sheetPixels));
    }

    // Everything as a direct paint draws it, but for the live boxes' texts, which are laid
    // down from the kept picture over the boxes' fill. Where the paint's coordinates are the
    // target's pixels moved by whole pixels, the insides are left out of the drawing as well.
    juce::RectangleList<int> inside (clip);
    inside.clipTo (keptInsides);
    {
        const juce::Graphics::ScopedSaveState state (g);
        const auto offset = juce::Point<float> (device->getTranslationX(), device->getTranslationY());
        if (device->isOnlyTranslation() && juce::exactlyEqual (offset.x, std::round (offset.x))
            && juce::exactlyEqual (offset.y, std::round (offset.y)))
            for (const auto& r : inside)
                g.excludeClipRegion (r - offset.toInt());
        drawSheet (g, false, nullptr, true);
    }
    for (const auto& r : inside)
        g.drawImageTransformed (kept.get().getClippedImage (r - sheetPixels.getPosition()),
                                onDevicePixels (r.getPosition(), *device));
    return true;
}

void InfoOverlay::drawSheet (juce::Graphics& g, bool still, InfoLiveRects* insides, bool textsKept)
{
    const auto& palette = BrimPalette::of (*this);
    const auto sheetArea = sheetBounds.toFloat();
    const float x = sheetArea.getX(), y = sheetArea.getY();
    const float w = (float) sheetWidth, h = (float) sheetHeight;

    // The live areas lie well inside the frame: there the sheet is its fill and nothing else.
    const auto frame = sheetBounds;
    const juce::Rectangle<int> frameStrips[] = { frame.withHeight (8), frame.withTrimmedTop (frame.getHeight() - 8),
                                                 frame.withWidth (8), frame.withTrimmedLeft (frame.getWidth() - 8) };
    const bool frameInClip = std::any_of (std::begin (frameStrips), std::end (frameStrips),
                                          [&g] (const juce::Rectangle<int>& strip) { return clipReaches (g, strip); });

    // JUCE builds a shape's edge table over the clip's bounds, and a paint of the sheet's corners
    // and its live boxes spans the sheet: the frame's shapes, which lie within the strips, are
    // drawn within them, and the opaque fill between them is a plain rectangle.
    juce::RectangleList<int> frameBand;
    for (const auto& strip : frameStrips)
        frameBand.add (strip);
    const bool opaque = palette.panel.isOpaque();

    if (! frameInClip)
    {
        g.setColour (palette.panel);
        g.fillRect (x, y, w, h);
    }
    else if (palette.isConstructivist)
    {
        g.setColour (palette.panel);
        g.fillRect (x, y, w, h);
        const juce::Graphics::ScopedSaveState withinFrame (g);
        g.reduceClipRegion (frameBand);
        g.setColour (palette.panelBorder);
        g.drawRect (x, y, w, h, 3.0f);
        g.setColour (BrimColours::posterRed);
        g.fillRect (x, y, w, 6.0f);
    }
    else
    {
        if (opaque)
        {
            // Filled twice where the two clips meet on a pixel: an opaque fill comes out the same.
            const juce::Graphics::ScopedSaveState between (g);
            g.reduceClipRegion (frame.reduced (8));
            g.setColour (palette.panel);
            g.fillRect (x, y, w, h);
        }
        const juce::Graphics::ScopedSaveState withinFrame (g);
        if (opaque)
            g.reduceClipRegion (frameBand);
        g.setColour (palette.panel);
        g.fillRoundedRectangle (x, y, w, h, 6.0f);
        g.setColour (palette.panelBorder.brighter (0.2f));
        g.drawRoundedRectangle (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f, 6.0f, 1.0f);
        g.setColour (palette.generate.withAlpha ((juce::uint8) 0xCC));
        g.fillRoundedRectangle (x + 8.0f, y + 2.0f, w - 16.0f, 2.0f, 1.0f);
    }

    if (clipReaches (g, juce::Rectangle<float> (x, y + 14.0f, w, 30.0f).getSmallestIntegerContainer()))
    {
        const juce::String title ("HOW BRIMVATTER WORKS");
        const auto titleFont = palette.isConstructivist ? BrimFonts::poster (15.0f)
                                                        : BrimFonts::bold (13.0f).withExtraKerningFactor (0.1f);
        g.setFont (titleFont);
        g.setColour (palette.textPrimary);
        TextLayouts::drawText (g, title, juce::Rectangle<float> (x + 20.0f, y + 14.0f, 400.0f, 30.0f),
                               juce::Justification::centredLeft, true);

        // The version follows the title 12 pixels after its end, whatever the face measures.
        const int titleWidth = juce::roundToInt (juce::GlyphArrangement::getStringBounds (titleFont, title).getWidth());
        g.setFont (BrimFonts::regular (12.0f));
        g.setColour (palette.textSecondary);
        TextLayouts::drawText (g, "version " + juce::String (JucePlugin_VersionString),
                               juce::Rectangle<float> (x + (float) titleWidth + 32.0f, y + 14.0f, 160.0f, 30.0f),
                               juce::Justification::centredLeft, true);

        TextLayouts::drawText (
            g, juce::String (page + 1) + " / " + juce::String (numPages) + "   arrow keys: page   Esc: close",
            juce::Rectangle<float> (x + 620.0f, y + 14.0f, 330.0f, 30.0f), juce::Justification::centredRight, true);
    }
    g.setFont (BrimFonts::regular (12.0f));
    g.setColour (palette.textSecondary);

    hitBoxes.clear();
    liveRects.clear();
    const ScopedInfoLive live (processor, time, hitBoxes, liveRects, palette);
    infoLive.still = still;
    infoLive.liveInsides = insides;
    infoLive.liveTextsKept = textsKept;
    infoLive.dashedStrokes = &dashedStrokes;

    TextLayouts::drawText (g, "Live: blocks glow with the sound passing them. Click a block to find it in the plugin.",
                           juce::Rectangle<float> (x + 20.0f, y + h - 30.0f, 1020.0f, 18.0f),
                           juce::Justification::centredLeft, true);

    using Painter = void (InfoOverlay::*) (juce::Graphics&, juce::Rectangle<float>);
    static const Painter painters[numPages] = { &InfoOverlay::paintOverview, &InfoOverlay::paintGeneration,
                                                &InfoOverlay::paintPlayback, &InfoOverlay::paintPitch,
                                                &InfoOverlay::paintGate,     &InfoOverlay::paintMonitor,
                                                &InfoOverlay::paintMacros };
    if (page >= 0 && page < numPages)
        (this->*painters[page]) (g, contentBounds.toFloat());
}
