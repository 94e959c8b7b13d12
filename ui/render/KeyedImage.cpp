#include "KeyedImage.h"

#include <cstdint>

namespace
{
/** The pixel data of imageAtDevicePosition: the window's own pixels, addressed as if they lay
    at an offset inside a larger image. Addresses are computed as integers: the start of the
    larger image lies before the window's memory, and only rows and pixels inside the window
    are ever read or written (the clip sees to that). */
class OffsetPixelData final : public juce::ImagePixelData
{
public:
    OffsetPixelData (const juce::Image& pixelsToShow, juce::Point<int> topLeft)
        : juce::ImagePixelData (pixelsToShow.getFormat(), topLeft.x + pixelsToShow.getWidth(),
                                topLeft.y + pixelsToShow.getHeight())
        , shown (pixelsToShow)
        , offset (topLeft)
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const juce::Image::BitmapData inner (shown, mode);
        const auto start = reinterpret_cast<std::intptr_t> (inner.data);
        const auto at = start + (std::intptr_t) (x - offset.x) * inner.pixelStride
                        + (std::intptr_t) (y - offset.y) * inner.lineStride;
        bitmap.data = reinterpret_cast<juce::uint8*> (at);
        bitmap.size = (size_t) (start + (std::intptr_t) inner.size - at);
        bitmap.pixelFormat = inner.pixelFormat;
        bitmap.lineStride = inner.lineStride;
        bitmap.pixelStride = inner.pixelStride;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    // Never copied: it lives only while one drawing is made into it.
    juce::ImagePixelData::Ptr clone() override { return new OffsetPixelData (shown.createCopy(), offset); }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    juce::Image shown;
    juce::Point<int> offset;
};
} // namespace

juce::Image imageAtDevicePosition (const juce::Image& pixels, juce::Point<int> topLeft)
{
    jassert (pixels.isValid() && topLeft.x >= 0 && topLeft.y >= 0);
    return juce::Image (juce::ImagePixelData::Ptr (new OffsetPixelData (pixels, topLeft)));
}
