#include "LabelledKnob.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/KnobProperties.h"
#include "ui/look/TextFit.h"
#include "ui/render/DeviceTransform.h"

#include <cmath>
#include <cstdint>

LabelledKnob::LabelledKnob (const juce::String& captionText)
    : caption (captionText)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseDragSensitivity (220);
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    // The value row follows every change: mouse, host automation, preset loads.
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);
}

LabelledKnob::~LabelledKnob()
{
    // The binding goes before the slider it drives.
    binding.reset();
}

void LabelledKnob::attach (ParameterBindings& bindings, const juce::String& paramId,
                           std::function<juce::String (float)> newFormatter)
{
    formatter = std::move (newFormatter);

    auto* parameter = bindings.getState().getParameter (paramId);

    // The old binding goes first: the new one takes over the slider's range and texts.
    binding.reset();
    binding = bindControl<SliderBinding> (bindings, paramId, slider);

    // Replaces the binding's own text function, so the slider's texts read like the value row.
    slider.textFromValueFunction = [this] (double value) { return formatValue (value); };

    if (parameter != nullptr)
    {
        slider.setDoubleClickReturnValue (true, (double) parameter->convertFrom0to1 (parameter->getDefaultValue()));
        slider.setTooltip (parameter->getName (64) + " (double-click to reset)");
    }
    else
    {
        slider.setDoubleClickReturnValue (false, 0.0);
        slider.setTooltip ({});
    }

    repaint();
}

void LabelledKnob::setCaption (const juce::String& newCaption)
{
    if (caption == newCaption)
        return;

    caption = newCaption;
    repaint();
}

void LabelledKnob::setCaptionHeight (float height)
{
    if (juce::approximatelyEqual (captionHeight, height))
        return;

    captionHeight = height;
    repaint();
}

void LabelledKnob::enablementChanged() { repaint(); }

void LabelledKnob::visibilityChanged()
{
    // A knob the source or resonator hid gives its image back; it draws a new one when shown.
    if (! isVisible())
    {
        kept.reset();
        keptInner = {};
    }
}

juce::String LabelledKnob::formatValue (double value) const
{
    if (formatter)
        return formatter ((float) value);
    return juce::String (value, 2);
}

namespace
{
/** True when every pixel of image outside inner is panelColour. */
bool onlyPanelOutside (const juce::Image& image, juce::Rectangle<int> inner, juce::Colour panelColour)
{
    const auto panel = panelColour.getPixelARGB();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (inner.contains (x, y))
                continue;
            const auto* p = reinterpret_cast<const juce::PixelRGB*> (pixels.getPixelPointer (x, y));
            if (p->getRed() != panel.getRed() || p->getGreen() != panel.getGreen() || p->getBlue() != panel.getBlue())
                return false;
        }
    return true;
}
} // namespace

void LabelledKnob::setDrawnOnPanel (bool onPanel)
{
    if (drawnOnPanel == onPanel)
        return;

    drawnOnPanel = onPanel;
    kept.reset();
    keptInner = {};
    repaint();
}

std::size_t LabelledKnob::keptImageBytes() const noexcept
{
    const auto& image = kept.get();
    if (! image.isValid() || ! keptInner.isValid())
        return 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return (std::size_t) pixels.lineStride * (std::size_t) image.getHeight();
}

void LabelledKnob::paint (juce::Graphics& g)
{
    faceInKeptImage = drawnOnPanel && paintKept (g);
    if (! faceInKeptImage)
        paintTexts (g);
}

void LabelledKnob::paintOverChildren (juce::Graphics&) { faceInKeptImage = false; }

void LabelledKnob::Face::paint (juce::Graphics& g)
{
    if (! knob.faceInKeptImage)
        juce::Slider::paint (g);
}

bool LabelledKnob::paintKept (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    if (! palette.panel.isOpaque() || getLocalBounds().isEmpty() || slider.getAlpha() < 1.0f || slider.isTransformed()
        || slider.getComponentEffect() != nullptr || slider.getNumChildComponents() > 0)
        return false;

    const auto device = deviceTransformOf (g);
    if (! device.has_value())
        return false;

    const auto pixels = devicePixelsOf (getLocalBounds().toFloat(), *device);
    if (pixels.isEmpty())
        return false;

    // The pixels the knob's bounds cover whole; the others it shares with what lies beside it.
    const auto whole = getLocalBounds().toFloat().transformedBy (*device).getLargestIntegerWithin();

    const auto shownCaption = caption.toUpperCase();
    const auto value = formatValue (slider.getValue());
    const auto face = slider.getBounds();
    const auto rotary = slider.getRotaryParameters();
    const auto address = (std::uint64_t) reinterpret_cast<std::uintptr_t> (&slider.getLookAndFeel());

    // Kept by the scale and the fraction of a pixel at which the knob lies: a window repaints
    // regions at many whole-pixel offsets, and the same image serves them all.
    const auto fraction = [] (float v) { return v - std::floor (v); };

    kept.beginKey()
        .add ({ (std::uint32_t) pixels.getWidth(), (std::uint32_t) pixels.getHeight(), (std::uint32_t) face.getX(),
                (std::uint32_t) face.getY(), (std::uint32_t) face.getWidth(), (std::uint32_t) face.getHeight(),
                (std::uint32_t) palette.theme, (std::uint32_t) isEnabled(), (std::uint32_t) slider.isEnabled(),
                (std::uint32_t) slider.isVisible(), (std::uint32_t) slider.isMouseOverOrDragging(),
                (std::uint32_t) (bool) slider.getProperties().getWithDefault (KnobProperties::bipolar, false),
                (std::uint32_t) address, (std::uint32_t) (address >> 32) })
        .add (device->mat00)
        .add (device->mat11)
        .add (fraction (device->mat02))
        .add (fraction (device->mat12))
        .add (rotary.startAngleRadians)
        .add (rotary.endAngleRadians)
        .add ((float) slider.valueToProportionOfLength (slider.getValue()))
        .add (captionHeight)
        .add (slider.findColour (juce::Slider::rotarySliderFillColourId))
        .add (palette.panel)
        .add (palette.knobBody)
        .add (BrimColours::posterRed)
        .add (palette.textPrimary)
        .add (palette.textDim);

    // Every part of the key is listed before isStale, which makes it the image's own.
    const bool textsChanged = shownCaption != keptCaption || value != keptValue;
    if (kept.isStale() || textsChanged)
    {
        // Drawn where the knob lies on this target, with its transform: the same arithmetic
        // and so the same pixels as drawing the knob there. JUCE's rasteriser rounds an edge
        // that meets the clip's edge a little differently, so a knob the clip cuts (a region
        // repainted across it, a sheet over part of it) is drawn as it is this time, as is one
        // reaching past the target's top or left edge.
        // A value that moves from paint to paint (automation, a drag) would have the image
        // drawn anew each time, dearer than drawing the knob: it is kept once the value rests.
        const bool moving = value != lastPaintedValue;
        lastPaintedValue = value;
        if (moving || pixels.getX() < 0 || pixels.getY() < 0 || ! g.getClipBounds().contains (getLocalBounds()))
        {
            kept.reset();
            keptInner = {};
            return false;
        }

        keptCaption = shownCaption;
        keptValue = value;

        auto& image = kept.replace (pixels.getWidth(), pixels.getHeight(), juce::Image::RGB);
        {
            juce::Graphics k (imageAtDevicePosition (image, pixels.getPosition()));
            k.reduceClipRegion (pixels);
            k.setColour (palette.panel);
            k.fillAll();
            k.addTransform (*device);

            // As the component tree paints the knob: its own paint within its bounds, then the
            // slider's within the slider's.
            k.reduceClipRegion (getLocalBounds());
            paintTexts (k);
            if (slider.isVisible() && k.reduceClipRegion (face))
            {
                k.setOrigin (face.getPosition());
                slider.juce::Slider::paint (k);
            }
        }

        // The pixels the knob's bounds cover only in part are shared with what lies beside it
        // (a header's edge, a neighbour): they are left to be painted as they are, so only the
        // whole pixels are laid down, and only while the knob drew nothing into the others.
        keptInnerArea = whole - pixels.getPosition();
        keptInner = {};
        if (! whole.isEmpty() && onlyPanelOutside (image, keptInnerArea, palette.panel))
            keptInner = image.getClippedImage (keptInnerArea);
    }

    if (! keptInner.isValid())
        return false;

    // Rounding could place the whole pixels differently at another whole-pixel offset.
    if (whole - pixels.getPosition() != keptInnerArea)
    {
        kept.reset();
        keptInner = {};
        return false;
    }

    g.drawImageTransformed (keptInner, onDevicePixels (whole.getPosition(), *device));
    return true;
}

void LabelledKnob::paintTexts (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const int width = getWidth();
    const int top = juce::jmax (0, getHeight() - textRowsHeight);
    const bool enabled = isEnabled();

    // Both rows keep clear of the knob's sides, so that the texts of knobs side by side never
    // run into each other.
    const auto row = [&] (int y, int height)
    { return juce::Rectangle<int> (textMargin, y, juce::jmax (0, width - 2 * textMargin), height).toFloat(); };

    // Each text row only when the clip reaches it: a display beside the knob repaints often,
    // and laying out the text is the costly part.
    if (clipReaches (g, { 0, top - 2, width, 18 }))
    {
        g.setColour (enabled ? palette.textPrimary : palette.textDim);
        TextFit::drawLine (g, caption.toUpperCase(), row (top, 14), juce::Justification::centred,
                           headingFont (captionHeight, palette));
    }

    if (! clipReaches (g, { 0, top + 12, width, 19 }))
        return;

    juce::Colour valueColour = palette.textDim;
    if (enabled)
        valueColour = slider.isMouseOverOrDragging()
                          ? legibleOn (slider.findColour (juce::Slider::rotarySliderFillColourId), palette.panel)
                          : palette.textPrimary;

    g.setColour (valueColour);
    TextFit::drawLine (g, formatValue (slider.getValue()), row (top + 14, 15), juce::Justification::centred,
                       BrimFonts::regular (12.5f));
}

void LabelledKnob::resized() { slider.setBounds (0, 0, getWidth(), juce::jmax (0, getHeight() - textRowsHeight)); }
