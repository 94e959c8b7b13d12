#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "BufferVisualiserState.h"
#include "ui/render/KeyedImage.h"

#include <vector>

/** The recorded waveform (the pool) as a kept image on the target's pixels of the inner area,
    one image column per pixel column, drawn again column by column: the columns whose peak or
    fill changed since the image was last drawn, or all of them after a size, scale, file or
    reach change. The tick notes what changed; a paint brings the image up to date and lays it.
    Message thread only. */
class BufferVisualiserPool
{
public:
    /** The tick found these runs of peak columns changed (cols columns in all). */
    void noteChanged (int cols, const std::vector<juce::Range<int>>& runs);
    /** The tick changed the whole view: every column is drawn again. */
    void noteChangedWhole (int cols);

    /** Brings the image up to date for a paint at pixel scale s of a view of that size, the
        waveform in ink. */
    void update (const BufferVisualiserState&, bool showPool, int width, int height, float s, juce::Colour ink);
    /** Lays the image over the inner area (when the last update found the pool drawn). */
    void draw (juce::Graphics&, int innerW, int innerH) const;

    /** Whether the last update found the pool drawn. */
    bool isShown() const noexcept { return shown; }
    /** Columns of the image drawn again since the still image last took them in (rectangles
        one row high, in the image's pixels); the still image clears them when it has. */
    juce::RectangleList<int>& columnsRedrawn() noexcept { return redrawn; }

private:
    void drawColumns (const BufferVisualiserState&, int innerH, bool everyColumn, int n, float s, juce::Colour ink);

    KeyedImage image; // keyed by its pixel size, scale and colour
    bool shown = false;
    juce::RectangleList<int> redrawn;
    std::vector<juce::uint8> changedColumns; // by peak column: changed since the image was drawn
    bool dirty = true;                       // some or all of the columns must be drawn again
    bool needsFullRedraw = true;
    int drawnColumnCount = 0; // columns the image holds
};
