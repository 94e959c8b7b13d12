#pragma once

// A graphics context for tests that paints into an image like JUCE's software renderer (it
// hands every call on to one) and notes every line of text that reaches it: the characters
// (read back from the glyphs), where each glyph's ink falls in device pixels, the clip it was
// drawn into, its font and colour, and the pixels of its box just before and just after it was
// drawn. Text reaches a context only as glyph runs, whichever way a component drew it
// (Graphics::drawText, drawFittedText, a GlyphArrangement, a TextLayout, a Label), so what is
// noted is what a user sees. Text a component renders into an image of its own first and then
// draws as an image is not seen.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace editortest
{
/** One line of text as it was drawn. Coordinates are device pixels of the target image. */
struct DrawnText
{
    juce::String text;                          // the characters, glyph by glyph
    std::vector<juce::Rectangle<float>> glyphs; // the ink of each glyph that has any
    juce::Rectangle<float> ink;                 // their union
    juce::Rectangle<float> clip;                // the clip region's bounds while it was drawn
    int glyphsInClip = 0;                       // glyphs with ink that the clip region lets through
    bool coveredByOpaqueFill = false;           // an opaque fill drawn later covers all its ink
    juce::Colour colour;                        // the solid fill with the opacity applied
    float height = 0.0f;                        // font height in device pixels
    float horizontalScale = 1.0f;               // the font's horizontal squeeze (1: none)
    float spaceWidth = 0.0f;                    // advance of a space in this font, device pixels
    bool bold = false;
    juce::Rectangle<int> box;  // the pixels kept below (the ink's pixels grown by 2, in the image)
    juce::Image before, after; // box's pixels just before and just after the glyphs were drawn
    int order = 0;             // drawing order among the texts
    int group = 0;             // texts of one arrangement or layout share it
};

class TextRecordingContext final : public juce::LowLevelGraphicsContext
{
public:
    /** Paints into target (ARGB or RGB), as a juce::Graphics on the image would. */
    explicit TextRecordingContext (juce::Image& target);
    ~TextRecordingContext() override;

    /** The lines of text drawn so far, in drawing order. Runs of one arrangement that share a
        baseline (a line with a glyph from a fallback font) are one line. */
    std::vector<DrawnText> getTexts() const;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() const override { return inner->getPhysicalPixelScaleFactor(); }

    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner->clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner->clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner->excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { inner->clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override
    {
        inner->clipToImageAlpha (i, t);
    }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner->clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner->getClipBounds(); }
    bool isClipEmpty() const override { return inner->isClipEmpty(); }

    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;

    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner->setInterpolationQuality (q); }

    void fillAll() override { endGroup(), noteFill (getClipBounds().toFloat()), inner->fillAll(); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        endGroup(), noteFill (r.toFloat()), inner->fillRect (r, replace);
    }
    void fillRect (const juce::Rectangle<float>& r) override { endGroup(), noteFill (r), inner->fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& r) override { endGroup(), inner->fillRectList (r); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { endGroup(), inner->fillPath (p, t); }
    void drawRect (const juce::Rectangle<float>& r, float t) override { endGroup(), inner->drawRect (r, t); }
    void strokePath (const juce::Path& p, const juce::PathStrokeType& s, const juce::AffineTransform& t) override
    {
        endGroup(), inner->strokePath (p, s, t);
    }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        endGroup(), inner->drawImage (i, t);
    }
    void drawLine (const juce::Line<float>& l) override { endGroup(), inner->drawLine (l); }
    void drawLineWithThickness (const juce::Line<float>& l, float t) override
    {
        endGroup(), inner->drawLineWithThickness (l, t);
    }
    void drawRoundedRectangle (const juce::Rectangle<float>& r, float c, float t) override
    {
        endGroup(), inner->drawRoundedRectangle (r, c, t);
    }
    void fillRoundedRectangle (const juce::Rectangle<float>& r, float c) override
    {
        endGroup(), inner->fillRoundedRectangle (r, c);
    }
    void drawEllipse (const juce::Rectangle<float>& r, float t) override { endGroup(), inner->drawEllipse (r, t); }
    void fillEllipse (const juce::Rectangle<float>& r) override { endGroup(), inner->fillEllipse (r); }

    void setFont (const juce::Font& f) override;
    const juce::Font& getFont() override { return inner->getFont(); }
    void drawGlyphs (juce::Span<const uint16_t>, juce::Span<const juce::Point<float>>,
                     const juce::AffineTransform&) override;

    uint64_t getFrameId() const override { return inner->getFrameId(); }

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        float opacity = 1.0f;
    };

    /** Ends the current group of glyph runs: the runs of one arrangement or layout come one
        after the other with only font and fill changes between them. */
    void endGroup() noexcept { groupOpen = false; }

    /** Notes where a rectangle filled in an opaque colour hides what was drawn before. */
    void noteFill (juce::Rectangle<float> area);

    juce::Image& target;
    std::unique_ptr<juce::LowLevelGraphicsContext> inner;
    std::vector<State> stack;
    int layers = 0; // open transparency layers: their pixels reach the image only at the end
    bool groupOpen = false;
    int group = 0;
    std::vector<DrawnText> texts;
    std::vector<std::pair<size_t, juce::Rectangle<float>>> opaqueFills; // texts before it, device area
};
} // namespace editortest
