#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

/** An image a view draws once and keeps while what its pixels depend on stays the same (a view's
    still parts, a waveform). Before each use the owner lists that key: sizes, pixel scale,
    colours, states; isStale() then tells whether the image must be drawn again, and from then on
    holds the listed key as the image's own. The key keeps its storage from use to use, so a
    paint that finds the image fresh allocates nothing. Message thread only. */
class KeyedImage
{
public:
    /** Starts listing the key anew. */
    KeyedImage& beginKey() noexcept
    {
        freshKey.clear();
        return *this;
    }

    KeyedImage& add (std::uint32_t value)
    {
        freshKey.push_back (value);
        return *this;
    }

    KeyedImage& add (std::initializer_list<std::uint32_t> values)
    {
        freshKey.insert (freshKey.end(), values);
        return *this;
    }

    KeyedImage& add (juce::Colour colour) { return add (colour.getARGB()); }

    /** A float by its bits: any change of value is a change of key. */
    KeyedImage& add (float value)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return add (bits);
    }

    /** True when there is no image or the key listed since beginKey differs from the one the
        image was drawn from; the listed key becomes the image's, so the caller must then draw
        it (replace() gives an empty image to draw into). */
    bool isStale()
    {
        if (image.isValid() && freshKey == drawnKey)
            return false;

        drawnKey.swap (freshKey);
        return true;
    }

    /** A new image of the given pixel size in place of the old one, cleared (an ARGB one fully
        transparent). An opaque drawing kept as RGB is copied onto an RGB target as it is. */
    juce::Image& replace (int width, int height, juce::Image::PixelFormat format = juce::Image::ARGB)
    {
        image = juce::Image (format, width, height, true);
        return image;
    }

    juce::Image& get() noexcept { return image; }
    const juce::Image& get() const noexcept { return image; }

    /** Forgets the image and its key: the next isStale() is true. */
    void reset()
    {
        image = {};
        drawnKey.clear();
    }

private:
    juce::Image image;
    std::vector<std::uint32_t> drawnKey, freshKey;
};

/** An image that shows pixels as lying at topLeft (whole pixels, not negative) of a larger image
    that is not there. A Graphics on it draws in the coordinates of a target on which topLeft is
    that same pixel, so a drawing made with the target's own transform comes out exactly as it
    would on the target (the same float arithmetic, the same coverage), only into pixels. The
    caller first reduces the clip to the area pixels covers (topLeft, its size): nothing else
    exists. */
juce::Image imageAtDevicePosition (const juce::Image& pixels, juce::Point<int> topLeft);
