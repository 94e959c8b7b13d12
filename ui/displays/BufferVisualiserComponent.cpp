#include "BufferVisualiserComponent.h"

#include "processor/ParameterIds.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/LedText.h"
#include "ui/render/DeviceClip.h"
#include "ui/render/DeviceTransform.h"
#include "ui/render/OpaqueImageCopy.h"
#include "ui/render/OwnBox.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int tickMs = 33;
constexpr float bufferSeconds = CircularAudioBuffer::lengthSeconds;
constexpr size_t maxStartMarks = 48;
constexpr double markLifeMs = 4000.0;
constexpr double markRemovalMs = 4100.0;

/** Nearest integer with halves to the even neighbour. */
int roundHalfEven (double v) noexcept { return (int) std::nearbyint (v); }

BrimvatAudioProcessor::VoiceReadInfo readInfoOf (const Voice& v) noexcept
{
    BrimvatAudioProcessor::VoiceReadInfo info;
    info.readPos = v.readPos.get();
    info.active = v.active.get();
    info.level = v.env.get() * v.gain.get();
    info.rate = v.rate.get();
    info.age = v.age.get();

    if (v.loopSize.get() > 0.0)
    {
        const double loopStart = v.loopStart.get();
        const double scrubRange = v.scrubRange.get();
        info.windowStart = loopStart + scrubOffset (v.scrubPhase.get(), scrubRange);
        info.loopLength = v.loopLength.get();
        info.loopStart = loopStart;
        info.scrubRange = scrubRange;
    }
    return info;
}
} // namespace

BufferVisualiserComponent::BufferVisualiserComponent (BrimvatAudioProcessor& p)
    : processor (p)
{
    readReach = processor.apvts.getRawParameterValue (ParamId::readReach);
    startMarks.reserve (maxStartMarks + 16);
    setInterceptsMouseClicks (false, false);
    startTimer (tickMs);
}

BufferVisualiserComponent::~BufferVisualiserComponent() { stopTimer(); }

float BufferVisualiserComponent::fractionOf (double frames) const noexcept
{
    const auto length = (double) captureLength;
    if (length <= 0.0 || ! std::isfinite (frames))
        return 0.0f;

    double q = std::fmod (frames, length);
    if (q < 0.0)
        q += length;
    return (float) (q / length);
}

int BufferVisualiserComponent::columnOf (float fraction) const noexcept
{
    const int innerW = juce::jmax (getWidth() - 2, 0);
    return 1 + (int) std::floor (fraction * (float) innerW);
}

//==============================================================================
void BufferVisualiserComponent::timerCallback()
{
    const int cols = juce::jmax (getWidth(), 3) - 2;
    previousPeaks = peaks;
    const int oldFilled = filledColumns;

    int length = 0;
    int writePos = 0;
    {
        // Held only for the peaks: it keeps preparation from resizing the samples away
        // meanwhile. The audio thread never takes it.
        auto& capture = processor.captureBuffer;
        const juce::ScopedLock sl (capture.lock);
        length = capture.length;
        writePos = length > 0 ? capture.writePosForDisplay() : 0;
        scanPeaks (cols);
    }

    const float oldReach = reachFraction;
    const float oldWrite = writeFraction;
    const auto oldVoices = voiceInfo;
    const auto oldLength = captureLength;
    const auto oldRate = hostSampleRate;

    captureLength = length;
    hostSampleRate = processor.getSampleRate();
    writeFraction = length > 0 ? (float) writePos / (float) length : 0.0f;

    for (size_t k = 0; k < voiceInfo.size(); ++k)
        voiceInfo[k] = readInfoOf (processor.voices[k]);
    const auto oldLooks = headLooks;
    for (size_t k = 0; k < voiceInfo.size(); ++k)
        headLooks[k] = headLookOf (voiceInfo[k]);

    const float reachSeconds = readReach != nullptr ? readReach->load (std::memory_order_relaxed) : bufferSeconds;
    reachFraction = std::isfinite (reachSeconds) ? juce::jlimit (0.0f, 1.0f, reachSeconds / bufferSeconds) : 1.0f;

    const auto oldSignature = thumbnailSignature;
    thumbnailSignature = thumbnail != nullptr
                             ? thumbnail->getNumSamplesFinished() + (juce::int64) (thumbnail->getTotalLength() * 1000.0)
                             : -1;

    // A new length or rate moves every head and mark.
    if ((size_t) cols != previousPeaks.size() || thumbnailSignature != oldSignature
        || ! juce::exactlyEqual (reachFraction, oldReach) || length != oldLength
        || ! juce::exactlyEqual (hostSampleRate, oldRate))
    {
        changedColumns.assign ((size_t) cols, 0);
        waveDirty = true;
        waveNeedsFullRedraw = true;
        repaint();
        return;
    }

    repaintChanges (oldReach, oldWrite, oldVoices, oldLooks, oldFilled);
}

void BufferVisualiserComponent::scanPeaks (int cols)
{
    // The peaks change only where the recording wrote since the last scan: from the write head
    // the last scan saw to the one this one sees (read before the samples, so a frame written
    // while they are read is read again next time). A new size, length or preparation (the
    // count of frames starts again) scans every column. Each tick a few more columns are read
    // again in turn: between two ticks the recording could lap the ring, or start again after a
    // preparation and outgrow what it held before, unseen.
    const auto& capture = processor.captureBuffer;
    const int length = capture.length;
    const int filled = length > 0 ? capture.filledForDisplay() : 0;
    const int writePos = length > 0 ? capture.writePosForDisplay() : 0;
    const bool everyColumn =
        (int) peaks.size() != cols || length != scannedLength || filled < scannedFilled || length < cols;
    peaks.resize ((size_t) cols, 0.0f);

    if (length <= 0)
    {
        std::fill (peaks.begin(), peaks.end(), 0.0f);
        filledColumns = 0;
    }
    else
    {
        const double framesPerColumn = (double) length / (double) cols;
        const auto columnOfFrame = [&] (int frame) { return (int) ((double) frame / framesPerColumn); };

        // The columns that hold frames below the count; the rest stay empty.
        int n = juce::jlimit (0, cols, columnOfFrame (filled));
        while (n > 0 && (int) ((double) (n - 1) * framesPerColumn) >= filled)
            --n;
        while (n < cols && (int) ((double) n * framesPerColumn) < filled)
            ++n;
        filledColumns = n;
        std::fill (peaks.begin() + n, peaks.end(), 0.0f);

        if (everyColumn)
        {
            scanColumns (0, n);
        }
        else if (writePos != scannedWritePos)
        {
            // A column more on each side: a frame at a column's edge may fall either way.
            const int from = columnOfFrame (scannedWritePos) - 1;
            const int to = columnOfFrame (writePos) + 2;
            if (writePos > scannedWritePos)
            {
                scanColumns (juce::jmax (from, 0), juce::jmin (to, n));
            }
            else
            {
                scanColumns (juce::jmax (from, 0), n);
                scanColumns (0, juce::jmin (to, n));
            }
        }

        constexpr int turnColumns = 8;
        if (! everyColumn && n > 0)
        {
            refreshColumn = refreshColumn < n ? refreshColumn : 0;
            const int to = juce::jmin (refreshColumn + turnColumns, n);
            scanColumns (refreshColumn, to);
            refreshColumn = to;
        }
    }

    scannedLength = length;
    scannedFilled = filled;
    scannedWritePos = writePos;
}

void BufferVisualiserComponent::scanColumns (int from, int to)
{
    const auto& capture = processor.captureBuffer;
    const int length = capture.length;
    const int cols = (int) peaks.size();
    const int channels = juce::jmin (capture.numChannels, capture.buffer.getNumChannels());
    const double framesPerColumn = (double) length / (double) cols;
    // About 64 frames per channel and column, whatever the sample rate.
    const int stride = juce::jmax (1, (int) (framesPerColumn / 64.0));

    for (int c = from; c < to; ++c)
    {
        const int start = (int) ((double) c * framesPerColumn);
        int end = (int) ((double) (c + 1) * framesPerColumn);
        end = start < end ? juce::jmin (end, length) : start + 1;

        float peak = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
            for (int f = start; f < end; f += stride)
            {
                const float a = std::abs (capture.sampleForDisplay (ch, f));
                if (a > peak) // NaN never compares greater: it does not enter the peak
                    peak = a;
            }
        peaks[(size_t) c] = peak;
    }
}

void BufferVisualiserComponent::repaintColumns (int x0, int x1, int y0, int y1)
{
    const auto area = juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1, y1).getIntersection (getLocalBounds());
    if (! area.isEmpty())
    {
        repaint (area);
        tickRepaints.add (area);
    }
}

void BufferVisualiserComponent::repaintCutLabels()
{
    // A label's halo is an image, drawn resampled at a fractional scale: JUCE cuts such an image
    // at the clip's bounds one step short of a pixel's edge, so a strip that ended inside a
    // label would leave its last column a level fainter than a whole paint does. A label that
    // a strip reaches is repainted whole.
    const int innerW = juce::jmax (getWidth() - 2, 0);
    const int innerH = juce::jmax (getHeight() - 2, 0);
    for (int t = 0; t < 20; t += 5)
    {
        const auto box = timeLabelArea (t, innerW, innerH).expanded (4.0f).getSmallestIntegerContainer();
        if (tickRepaints.intersectsRectangle (box) && ! tickRepaints.containsRectangle (box))
            repaint (box);
    }

    if (wavName.isNotEmpty())
    {
        const auto box = wavNameArea (innerW, innerH).getSmallestIntegerContainer();
        if (tickRepaints.intersectsRectangle (box) && ! tickRepaints.containsRectangle (box))
            repaint (box);
    }
}

juce::Rectangle<float> BufferVisualiserComponent::timeLabelArea (int seconds, int innerW, int innerH)
{
    const float x = 1.0f + (float) seconds * (float) innerW / 20.0f;
    return { x + 5.0f, (float) (1 + innerH) - 16.0f, 40.0f, 12.0f };
}

juce::Rectangle<float> BufferVisualiserComponent::wavNameArea (int innerW, int innerH)
{
    // Set against the right end of its area, no wider than the text or the area, with room for
    // the halo and the glyphs' overhang around it.
    const auto font = BrimFonts::lcd (11.0f);
    const juce::Rectangle<float> area { 9.0f, 6.0f, (float) juce::jmax (innerW - 16, 0),
                                        (float) juce::jmax (innerH - 10, 0) };
    const float width = juce::jmin (area.getWidth(), labelWidth (font, "WAV " + wavName));
    return area.withLeft (area.getRight() - width).withHeight (font.getHeight()).expanded (6.0f);
}

void BufferVisualiserComponent::repaintAround (int a, int b, int before, int after, int y0, int y1)
{
    // One strip spanning both columns unless they lie far apart.
    if (std::abs (a - b) > juce::jmax (getWidth() - 2, 0) / 2)
    {
        repaintColumns (a - before, a + after, y0, y1);
        repaintColumns (b - before, b + after, y0, y1);
    }
    else
    {
        repaintColumns (juce::jmin (a, b) - before, juce::jmax (a, b) + after, y0, y1);
    }
}

void BufferVisualiserComponent::repaintChanges (float oldReach, float oldWrite, const VoiceInfos& old,
                                                const HeadLooks& oldLooks, int oldFilled)
{
    tickRepaints.clear();
    repaintStrips (oldReach, oldWrite, old, oldLooks, oldFilled);
    repaintCutLabels();
}

void BufferVisualiserComponent::repaintStrips (float oldReach, float oldWrite, const VoiceInfos& old,
                                               const HeadLooks& oldLooks, int oldFilled)
{
    const int h = getHeight();

    repaintPoolChanges (oldFilled);

    // The write head.
    repaintAround (columnOf (oldWrite), columnOf (writeFraction), 3, 4, 0, h);

    // The reach's edge and its label.
    if (reachFraction < 0.999f)
    {
        const auto windowStart = [] (float write, float reach)
        { return write - reach < 0.0f ? write - reach + 1.0f : write - reach; };
        const int xOld = columnOf (windowStart (oldWrite, oldReach));
        const int xNew = columnOf (windowStart (writeFraction, reachFraction));
        repaintAround (xOld, xNew, 2, 3, 0, h);
        // The label stands on either side of the edge (paintLabels).
        repaintColumns (xOld - 90, xOld + 90, 0, juce::jmin (20, h));
        repaintColumns (xNew - 90, xNew + 90, 0, juce::jmin (20, h));
    }

    if (captureLength <= 0)
        return;

    updateStartMarks (old);
    repaintVoiceChanges (old, oldLooks);
}

void BufferVisualiserComponent::repaintPoolChanges (int oldFilled)
{
    // Pool columns whose peak or fill changed, one pixel more on each side (the outline of the
    // next column depends on this one).
    const int h = getHeight();
    const int cols = (int) peaks.size();
    changedColumns.resize ((size_t) cols, 0);
    int runStart = -1;
    for (int c = 0; c <= cols; ++c)
    {
        const bool changed = c < cols
                             && (! juce::exactlyEqual (peaks[(size_t) c], previousPeaks[(size_t) c])
                                 || (c < filledColumns) != (c < oldFilled));
        if (changed)
        {
            changedColumns[(size_t) c] = 1;
            if (runStart < 0)
                runStart = c;
        }
        else if (runStart >= 0)
        {
            repaintColumns (runStart, c + 2, 0, h); // pixel columns runStart .. c + 1
            waveDirty = true;
            runStart = -1;
        }
    }
}

void BufferVisualiserComponent::updateStartMarks (const VoiceInfos& old)
{
    // A voice that started, or a slot restarted (its age went down), leaves a mark.
    const int h = getHeight();
    const double now = clock();
    for (size_t k = 0; k < voiceInfo.size(); ++k)
    {
        const auto& v = voiceInfo[k];
        if (v.active && (! old[k].active || v.age < old[k].age))
        {
            const float position = v.loopLength > 0.0 ? fractionOf (v.loopStart)
                                                      : fractionOf (v.readPos - (double) v.age * (double) v.rate);
            startMarks.push_back ({ position, now });
        }
    }

    // Every mark fades, and the ones dropped below go, where the last picture showed them: a
    // mark beyond the newest 48 is still visible, as is one the ticks missed for a while.
    for (const auto& mark : startMarks)
    {
        const int x = columnOf (mark.position);
        repaintColumns (x - 5, x + 6, juce::jmax (h, 12) - 12, h);
    }

    startMarks.erase (std::remove_if (startMarks.begin(), startMarks.end(),
                                      [now] (const StartMark& m) { return now - m.timeMs > markRemovalMs; }),
                      startMarks.end());
    if (startMarks.size() > maxStartMarks)
        startMarks.erase (startMarks.begin(), startMarks.end() - (std::ptrdiff_t) maxStartMarks);
}

void BufferVisualiserComponent::repaintVoiceChanges (const VoiceInfos& old, const HeadLooks& oldLooks)
{
    // Loop windows, and read heads with their trails and rings, where they were and where they are.
    const int w = getWidth();
    const int h = getHeight();
    const auto repaintLoopWindow = [&] (const BrimvatAudioProcessor::VoiceReadInfo& v)
    {
        if (! v.active || v.loopLength <= 0.0)
            return;

        const bool scrubbed = v.scrubRange > 1.0;
        const double from = scrubbed ? v.loopStart - v.scrubRange : v.windowStart;
        const double to = scrubbed ? v.loopStart + v.scrubRange + v.loopLength : v.windowStart + v.loopLength;
        const int xa = columnOf (fractionOf (from));
        const int xb = columnOf (fractionOf (to));
        const int y0 = juce::jmax (h - 14, 0);

        if (xb >= xa)
        {
            repaintColumns (xa - 3, xb + 4, y0, h);
        }
        else
        {
            repaintColumns (xa - 3, w, y0, h);
            repaintColumns (0, xb + 4, y0, h);
        }
    };

    for (size_t k = 0; k < voiceInfo.size(); ++k)
    {
        repaintLoopWindow (old[k]);
        repaintLoopWindow (voiceInfo[k]);

        repaintHead (oldLooks[k], headLooks[k]);
    }
}

juce::Range<float> BufferVisualiserComponent::HeadLook::reach() const noexcept
{
    float lo = x - juce::jmax (0.5f, top), hi = x + juce::jmax (1.0f, top);
    if (dir > 0.0f)
    {
        hi = juce::jmax (hi, x + 1.6f * middle);
        lo = juce::jmin (lo, x - trail);
    }
    else
    {
        lo = juce::jmin (lo, x - 1.6f * middle);
        hi = juce::jmax (hi, x + trail);
    }

    if (ring >= 0.0f)
    {
        // Its radius and half the stroke.
        const float r = 18.0f * ring + 4.0f + 1.0f;
        lo = juce::jmin (lo, x - r);
        hi = juce::jmax (hi, x + r);
    }
    return { lo, hi };
}

BufferVisualiserComponent::HeadLook
    BufferVisualiserComponent::headLookOf (const BrimvatAudioProcessor::VoiceReadInfo& v) const
{
    HeadLook look;
    if (! v.active || captureLength <= 0)
        return look;

    const int innerW = juce::jmax (getWidth() - 2, 0);
    const float lv = juce::jlimit (0.0f, 1.0f, v.level);
    look.shown = true;
    look.x = 1.0f + fractionOf (v.readPos) * (float) innerW;
    look.dir = v.rate < 0.0f ? -1.0f : 1.0f;
    look.line = withClampedAlpha (Lcd::amber, 0.35f + 0.6f * lv);
    look.top = 5.0f * lv + 4.0f;
    look.middle = 3.0f * lv + 3.0f;

    if (BrimColours::motion)
    {
        // Five bands fading away behind the head, against its direction of travel.
        look.trail = juce::jlimit (10.0f, 60.0f, std::abs (v.rate) * 30.0f + 12.0f);
        const float a = lv * 0.3f + 0.08f;
        for (size_t i = 0; i < look.bands.size(); ++i)
            look.bands[i] = withClampedAlpha (Lcd::amber, a * (1.0f - 0.2f * (float) i));

        // A ring growing from 8 to 44 px across while it fades over the voice's first 0.18 s.
        const double ringSamples = hostSampleRate > 0.0 ? 0.18 * hostSampleRate : 8640.0;
        const float f = (float) ((double) v.age / ringSamples);
        if (f >= 0.0f && f < 1.0f)
            look.ring = f;
    }
    return look;
}

void BufferVisualiserComponent::repaintHead (const HeadLook& before, const HeadLook& now)
{
    // Two pixels more on each side: a path's edge pixels come out the same only away from the
    // edges of the repainted area.
    const int h = getHeight();
    const auto columnsOf = [] (juce::Range<float> r)
    { return juce::Range<int> ((int) std::floor (r.getStart()) - 2, (int) std::ceil (r.getEnd()) + 3); };

    if (before.shown && now.shown)
    {
        const auto a = columnsOf (before.reach()), b = columnsOf (now.reach());
        if (a.getEnd() >= b.getStart() && b.getEnd() >= a.getStart())
        {
            const auto both = a.getUnionWith (b);
            repaintColumns (both.getStart(), both.getEnd(), 0, h);
            return;
        }
    }

    for (const auto* look : { &before, &now })
        if (look->shown)
        {
            const auto c = columnsOf (look->reach());
            repaintColumns (c.getStart(), c.getEnd(), 0, h);
        }
}

//==============================================================================
void BufferVisualiserComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int innerW = juce::jmax (w - 2, 0);
    const int innerH = juce::jmax (h - 2, 0);

    updatePoolImage (juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor()));

    // On a target whose pixels are known, at a pixel scale of 1 or more (where the pool image is
    // laid on the pixels one to one), the paint is split (paintOnPixels); the corner squares
    // and the frame's bands must not meet, and the frame and the kept image are opaque.
    const auto device = deviceTransformOf (g);
    if (device.has_value() && w >= 16 && h >= 16 && device->mat00 >= 1.0f && BrimColours::display.isOpaque()
        && frameColour().isOpaque())
    {
        paintOnPixels (g, *device, innerW, innerH);
        return;
    }

    paintDirectly (g, innerW, innerH);
    g.setColour (frameColour());
    g.fillPath (framePathFor (g));
}

void BufferVisualiserComponent::paintDirectly (juce::Graphics& g, int innerW, int innerH)
{
    paintBackground (g);

    // Everything else inside the rounded inner area, bottom to top.
    juce::Graphics::ScopedSaveState state (g);
    clipToInner (g, innerW, innerH);
    paintStillLayers (g, innerW, innerH);
    paintMovingLayers (g, innerW, innerH);
}

namespace
{
/** The device transform as it places the view on an image whose first pixel is the target's
    pixel topLeft. The whole pixels of a view's place on the target differ from paint to paint
    (a window paints into an image of the area it repaints), and with them the last bits of
    the fraction: it is held to 1/4096 of a pixel, so that the same place draws the same. */
juce::AffineTransform onImageAt (const juce::AffineTransform& device, juce::Point<int> topLeft)
{
    const auto held = [] (float v) { return (float) std::lround (v * 4096.0f) / 4096.0f; };
    return juce::AffineTransform::scale (device.mat00)
        .translated (held (device.getTranslationX() - (float) topLeft.x),
                     held (device.getTranslationY() - (float) topLeft.y));
}
} // namespace

void BufferVisualiserComponent::paintOnPixels (juce::Graphics& g, const juce::AffineTransform& device, int innerW,
                                               int innerH)
{
    // The target's pixels fall into three parts, each painted on its own, and the frame goes
    // over them:
    // - the core: pixels wholly inside the inner area and clear of the corner squares. Every
    //   layer covers them whole (the background, the rounded clip), so the still layers are
    //   copied from the kept image, and the rest goes on through a clip of rectangles.
    // - the corner squares (6 units, past the rounded background and clip): drawn as ever,
    //   through the rounded clip, into a small image a little larger than the square. JUCE
    //   cuts a path at the clip's bounds one step short of a pixel's edge (the last column
    //   comes out a level fainter): drawn straight through the clip, the square's pixels would
    //   depend on how far the repainted area reaches.
    // - the ring between the core and the view's edges, away from the corners. The opaque
    //   frame covers all of it that an inner layer reaches (within 3 units of the edge, and a
    //   pixel is no wider than a unit), so only the background goes there: a rectangle, as
    //   the rounded one is straight there.
    const int w = getWidth();
    const int h = getHeight();
    const auto viewPixels = devicePixelsOf (getLocalBounds().toFloat(), device);
    const auto innerPixels = juce::Rectangle<float> (1.0f, 1.0f, (float) innerW, (float) innerH)
                                 .transformedBy (device)
                                 .getLargestIntegerWithin();

    const juce::Rectangle<int> corners[] = {
        devicePixelsOf ({ 0.0f, 0.0f, 6.0f, 6.0f }, device).getIntersection (viewPixels),
        devicePixelsOf ({ (float) w - 6.0f, 0.0f, 6.0f, 6.0f }, device).getIntersection (viewPixels),
        devicePixelsOf ({ 0.0f, (float) h - 6.0f, 6.0f, 6.0f }, device).getIntersection (viewPixels),
        devicePixelsOf ({ (float) w - 6.0f, (float) h - 6.0f, 6.0f, 6.0f }, device).getIntersection (viewPixels),
    };
    juce::RectangleList<int> core (innerPixels), ring (viewPixels);
    ring.subtract (innerPixels);
    for (const auto& corner : corners)
    {
        core.subtract (corner);
        ring.subtract (corner);
    }

    const auto reached = [&g] (const juce::RectangleList<int>& pixels)
    {
        for (const auto& r : pixels)
            if (deviceclip::intersects (g, r))
                return true;
        return false;
    };

    if (reached (ring))
    {
        juce::Graphics::ScopedSaveState state (g);
        if (deviceclip::reduceTo (g, ring))
        {
            g.setColour (BrimColours::display);
            g.fillRect (getLocalBounds().toFloat());
        }
    }

    for (const auto& corner : corners)
    {
        if (! deviceclip::intersects (g, corner))
            continue;

        const auto area = corner.expanded (2);
        juce::Image square (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics sg (square);
            sg.addTransform (onImageAt (device, area.getPosition()));
            paintBackground (sg);
            juce::Path clip;
            clip.addRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, (float) innerW, (float) innerH), 3.5f);
            sg.reduceClipRegion (clip);
            paintStillLayers (sg, innerW, innerH);
            paintMovingLayers (sg, innerW, innerH);
        }

        juce::Graphics::ScopedSaveState state (g);
        if (deviceclip::reduceTo (g, corner))
        {
            g.setOpacity (1.0f);
            g.drawImageTransformed (square, onDevicePixels (area.getPosition(), device));
        }
    }

    if (reached (core))
    {
        juce::Graphics::ScopedSaveState state (g);
        if (deviceclip::reduceTo (g, core))
        {
            refreshStillImage (device, innerPixels, innerW, innerH);
            g.setOpacity (1.0f);
            opaqueimage::lay (g, stillImage.get(), onDevicePixels (innerPixels.getPosition(), device));
            paintMovingLayers (g, innerW, innerH);
        }
    }

    // The frame covers only pixels within 3 units of an edge, and within 6 of a corner (the
    // inside of its rounded corners): its kept image is laid on those bands alone.
    const auto top = devicePixelsOf ({ 0.0f, 0.0f, (float) w, 3.0f }, device);
    const auto bottom = devicePixelsOf ({ 0.0f, (float) h - 3.0f, (float) w, 3.0f }, device);
    const auto left = devicePixelsOf ({ 0.0f, 0.0f, 6.0f, (float) h }, device);
    const auto right = devicePixelsOf ({ (float) w - 6.0f, 0.0f, 6.0f, (float) h }, device);
    juce::RectangleList<int> bands;
    for (const auto& band : { top, bottom, left.withTop (top.getBottom()).withBottom (bottom.getY()),
                              right.withTop (top.getBottom()).withBottom (bottom.getY()) })
        if (deviceclip::intersects (g, band))
            bands.addWithoutMerging (band);

    if (bands.isEmpty())
        return;

    // Band by band, each from the part of the image over it: JUCE lays an image through its
    // whole area less every gap of the clip there, row by row, and the tick's strips leave
    // many gaps across the view.
    refreshFrameImage (device, viewPixels);
    for (const auto& band : bands)
    {
        const auto part = (band - viewPixels.getPosition()).getIntersection (frameImage.get().getBounds());
        juce::Graphics::ScopedSaveState state (g);
        if (! part.isEmpty() && deviceclip::reduceTo (g, band))
        {
            g.setOpacity (1.0f);
            g.drawImageTransformed (frameImage.get().getClippedImage (part),
                                    onDevicePixels (viewPixels.getPosition() + part.getPosition(), device));
        }
    }
}

void BufferVisualiserComponent::refreshFrameImage (const juce::AffineTransform& device, juce::Rectangle<int> viewPixels)
{
    // Laid over the target, the frame's image gives the pixels that filling the outline there
    // gives: each pixel of it is the colour at the outline's coverage, blended the same way.
    const auto toImage = onImageAt (device, viewPixels.getPosition());
    if (! frameImage.beginKey()
              .add ({ (std::uint32_t) getWidth(), (std::uint32_t) getHeight(), (std::uint32_t) viewPixels.getWidth(),
                      (std::uint32_t) viewPixels.getHeight() })
              .add (toImage.mat00)
              .add (toImage.getTranslationX())
              .add (toImage.getTranslationY())
              .add (frameColour())
              .isStale())
        return;

    juce::Graphics fg (frameImage.replace (viewPixels.getWidth(), viewPixels.getHeight()));
    fg.addTransform (toImage);
    fg.setColour (frameColour());
    fg.fillPath (framePathFor (fg));
}

void BufferVisualiserComponent::refreshStillImage (const juce::AffineTransform& device,
                                                   juce::Rectangle<int> innerPixels, int innerW, int innerH)
{
    // Drawn on the target's pixels of the inner area: the background covers all of them, so it
    // fills the image.
    const auto toImage = onImageAt (device, innerPixels.getPosition());
    const bool fileShown = showWav && thumbnail != nullptr && thumbnail->getTotalLength() > 0.0;
    const auto fileKey = fileShown ? thumbnail->getHashCode() + thumbnail->getNumSamplesFinished() : (juce::int64) -1;
    stillImage.beginKey()
        .add ({ (std::uint32_t) getWidth(), (std::uint32_t) getHeight(), (std::uint32_t) innerPixels.getWidth(),
                (std::uint32_t) innerPixels.getHeight(), (std::uint32_t) poolShown, (std::uint32_t) fileShown,
                (std::uint32_t) fileKey, (std::uint32_t) (fileKey >> 32) })
        .add (toImage.mat00)
        .add (toImage.getTranslationX())
        .add (toImage.getTranslationY())
        .add (fileShown ? (float) thumbnail->getTotalLength() : 0.0f)
        .add (BrimColours::display)
        .add (Lcd::grid)
        .add (Lcd::dim);

    if (stillImage.isStale())
    {
        poolColumnsRedrawn.clear();
        juce::Graphics sg (stillImage.replace (innerPixels.getWidth(), innerPixels.getHeight()));
        sg.fillAll (BrimColours::display);
        sg.addTransform (toImage);
        paintStillLayers (sg, innerW, innerH);
        return;
    }

    if (poolColumnsRedrawn.isEmpty())
        return;

    // The pool columns drawn again, with everything beneath them: the image's pixels there, one
    // more on each side. Nothing of these layers is a path, so nothing depends on how far the
    // clip reaches.
    const float s = juce::jmax (1.0f, device.mat00);
    juce::RectangleList<int> columns;
    for (const auto& r : poolColumnsRedrawn)
    {
        const auto logical = juce::Rectangle<float> (1.0f + (float) r.getX() / s, 1.0f, (float) r.getWidth() / s, 1.0f);
        const auto pixels = devicePixelsOf (logical, toImage);
        columns.add (juce::Rectangle<int> (pixels.getX() - 1, 0, pixels.getWidth() + 2, stillImage.get().getHeight()));
    }
    columns.clipTo (stillImage.get().getBounds());
    poolColumnsRedrawn.clear();

    juce::Graphics sg (stillImage.get());
    if (deviceclip::reduceTo (sg, columns))
    {
        sg.fillAll (BrimColours::display);
        sg.addTransform (toImage);
        paintStillLayers (sg, innerW, innerH);
    }
}

void BufferVisualiserComponent::paintBackground (juce::Graphics& g)
{
    g.setColour (BrimColours::display);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 4.0f);
}

void BufferVisualiserComponent::paintStillLayers (juce::Graphics& g, int innerW, int innerH)
{
    paintTimeAxis (g, innerW, innerH);
    paintImportedFile (g, innerW, innerH);
    drawPoolImage (g, innerW, innerH);
}

void BufferVisualiserComponent::paintMovingLayers (juce::Graphics& g, int innerW, int innerH)
{
    const auto reach = paintReach (g, innerW, innerH);
    if (captureLength > 0)
        paintVoices (g, innerW, innerH);
    paintWriteHead (g, innerW, innerH);
    paintLabels (g, innerW, innerH, reach);
    paintDropHint (g, innerW, innerH);
}

juce::Colour BufferVisualiserComponent::frameColour() const
{
    return dragHighlight ? Lcd::amber : BrimColours::panelBorder.darker (0.35f);
}

const juce::Path& BufferVisualiserComponent::framePathFor (juce::Graphics& g)
{
    // Stroked as drawRoundedRectangle strokes it, once per size and scale.
    const int w = getWidth();
    const int h = getHeight();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! juce::exactlyEqual (frameKey[0], (float) w) || ! juce::exactlyEqual (frameKey[1], (float) h)
        || ! juce::exactlyEqual (frameKey[2], scale))
    {
        juce::Path outline;
        outline.addRoundedRectangle (1.5f, 1.5f, (float) juce::jmax (w - 3, 0), (float) juce::jmax (h - 3, 0), 4.0f);
        framePath.clear();
        juce::PathStrokeType (3.0f).createStrokedPath (framePath, outline, {}, scale);
        frameKey = { (float) w, (float) h, scale };
    }
    return framePath;
}

void BufferVisualiserComponent::clipToInner (juce::Graphics& g, int innerW, int innerH)
{
    // Away from the rounded corners the rounded clip lets every pixel of the inner area
    // through whole: a rectangle clips the same there, and keeps the renderer's clip a
    // list of rectangles (the strips of a tick), far cheaper to fill than a path's.
    const int cornerW = juce::jmin (5, innerW), cornerH = juce::jmin (5, innerH);
    bool nearCorner = false;
    for (const auto& corner : { juce::Rectangle<int> (1, 1, cornerW, cornerH),
                                juce::Rectangle<int> (1 + innerW - cornerW, 1, cornerW, cornerH),
                                juce::Rectangle<int> (1, 1 + innerH - cornerH, cornerW, cornerH),
                                juce::Rectangle<int> (1 + innerW - cornerW, 1 + innerH - cornerH, cornerW, cornerH) })
        nearCorner = nearCorner || g.clipRegionIntersects (corner);

    if (nearCorner)
    {
        juce::Path clip;
        clip.addRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, (float) innerW, (float) innerH), 3.5f);
        g.reduceClipRegion (clip);
    }
    else
    {
        g.reduceClipRegion (1, 1, innerW, innerH);
    }
}

void BufferVisualiserComponent::paintTimeAxis (juce::Graphics& g, int innerW, int innerH)
{
    // A line per second, stronger every five (the labels go on top of the heads, paintLabels),
    // and the centre line.
    for (int t = 1; t < 20; ++t)
    {
        const float x = 1.0f + (float) t * (float) innerW / 20.0f;
        g.setColour (t % 5 == 0 ? Lcd::grid : Lcd::grid.withAlpha (0.45f));
        g.fillRect (x, 1.0f, 1.0f, (float) innerH);
    }

    g.setColour (Lcd::grid.withAlpha (0.6f));
    g.fillRect (1.0f, (float) (1 + innerH / 2), (float) innerW, 1.0f);
}

void BufferVisualiserComponent::paintImportedFile (juce::Graphics& g, int innerW, int innerH)
{
    // Stretched over the whole buffer whatever its own length.
    if (showWav && thumbnail != nullptr && thumbnail->getTotalLength() > 0.0)
    {
        g.setColour (Lcd::dim.withAlpha (0.22f));
        thumbnail->drawChannels (g, { 1, 9, innerW, juce::jmax (innerH - 16, 0) }, 0.0, thumbnail->getTotalLength(),
                                 1.0f);
    }
}

BufferVisualiserComponent::ReachEdge BufferVisualiserComponent::paintReach (juce::Graphics& g, int innerW, int innerH)
{
    // How far back from the write head voices may start (its label goes on top, paintLabels).
    ReachEdge reach;
    if (reachFraction >= 0.999f)
        return reach;

    const float rw = reachFraction * (float) innerW;
    const float hx = writeFraction * (float) innerW;
    const float start = 1.0f + hx - rw;
    float edge = start;

    g.setColour (Lcd::amber.withAlpha (0.08f));
    g.fillRect (juce::jmax (start, 1.0f), 1.0f, juce::jmin (hx, rw), (float) innerH);
    if (start < 1.0f)
    {
        g.fillRect (1.0f + (float) innerW - (rw - hx), 1.0f, rw - hx, (float) innerH);
        edge = 1.0f + (float) innerW + hx - rw;
    }

    g.setColour (Lcd::amber.withAlpha (0.6f));
    g.fillRect (edge, 1.0f, 1.0f, (float) innerH);
    reach.x = edge;
    reach.labelled = rw > 84.0f;
    return reach;
}

void BufferVisualiserComponent::paintWriteHead (juce::Graphics& g, int innerW, int innerH)
{
    const float hx = 1.0f + writeFraction * (float) innerW;
    g.setColour (Lcd::text.withAlpha (0.9f));
    g.fillRect (hx, 1.0f, 1.0f, (float) innerH);
    g.fillRect (hx - 2.0f, 1.0f, 5.0f, 2.0f); // its cap
}

void BufferVisualiserComponent::paintLabels (juce::Graphics& g, int innerW, int innerH, ReachEdge reach)
{
    // Over the heads and the waveform: the time axis at 0, 5, 10 and 15 s and the reach, each on
    // a backing of the display's colour, then the imported file's name.
    // Most repaints are narrow strips around the heads: a label they miss is left out. Under a
    // scaled transform Graphics answers from the clip's bounds alone, which span every strip.
    const auto device = deviceTransformOf (g);
    const auto reached = [&] (juce::Rectangle<float> area)
    {
        return device.has_value() ? deviceclip::intersects (g, devicePixelsOf (area, *device))
                                  : g.clipRegionIntersects (area.getSmallestIntegerContainer());
    };

    const auto backedLabel =
        [&] (size_t index, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour)
    {
        if (! reached (area.expanded (3.0f)))
            return;

        const float width = juce::jmin (area.getWidth(), labelWidth (g.getCurrentFont(), text));
        drawLabel (g, index, area.expanded (4.0f), text, colour,
                   [&] (juce::Graphics& lg)
                   {
                       lg.setColour (Lcd::bg.withAlpha (0.75f));
                       lg.fillRect (area.withWidth (width).expanded (3.0f, 0.0f).getSmallestIntegerContainer());
                       drawLedText (lg, text, area, juce::Justification::centredLeft, colour, false);
                   });
    };

    g.setFont (BrimFonts::regular (11.0f));
    for (int t = 0; t < 20; t += 5)
        backedLabel ((size_t) t / 5, juce::String (t) + " s", timeLabelArea (t, innerW, innerH),
                     Lcd::text.withAlpha (0.8f));

    if (reach.labelled)
    {
        // Beside the reach's edge, on the side with room for it.
        g.setFont (headingFont (10.0f));
        const auto text = "REACH " + juce::String (reachFraction * bufferSeconds, 1) + " s";
        const float width = juce::jmin (71.0f, labelWidth (g.getCurrentFont(), text));
        const float x = reach.x + 7.0f + width <= (float) innerW - 2.0f ? reach.x + 7.0f : reach.x - 7.0f - width;
        backedLabel (4, text, { x, 4.0f, 71.0f, 13.0f }, Lcd::text);
    }

    if (wavName.isNotEmpty())
    {
        g.setFont (BrimFonts::lcd (11.0f));
        const juce::Rectangle<float> area { 9.0f, 6.0f, (float) juce::jmax (innerW - 16, 0),
                                            (float) juce::jmax (innerH - 10, 0) };
        const auto around = wavNameArea (innerW, innerH);
        if (reached (around))
        {
            // The halo's image spans the whole area, transparent away from the text: drawn only
            // around the text, it leaves the same pixels.
            const auto text = "WAV " + wavName;
            drawLabel (g, 5, around, text, Lcd::text,
                       [&] (juce::Graphics& lg)
                       {
                           juce::Graphics::ScopedSaveState state (lg);
                           lg.reduceClipRegion (around.getSmallestIntegerContainer());
                           drawLedText (lg, text, area, juce::Justification::topRight, Lcd::text, false);
                       });
        }
    }
}

void BufferVisualiserComponent::drawLabel (juce::Graphics& g, size_t index, juce::Rectangle<float> box,
                                           const juce::String& text, juce::Colour colour,
                                           const std::function<void (juce::Graphics&)>& draw)
{
    // On known pixels at a scale of 1 or more, a label is drawn once into an image on the
    // target's pixels around it and laid from there, one image pixel on one target pixel: the
    // text is not shaped and rasterised again for every strip that passes, and the label comes
    // out the same however the repainted area cuts it (a halo drawn at a fractional scale is
    // resampled from where each run of the clip begins).
    const auto device = deviceTransformOf (g);
    if (! device.has_value() || device->mat00 < 1.0f)
    {
        draw (g);
        return;
    }

    const auto pixels = devicePixelsOf (box, *device);
    const auto toImage = onImageAt (*device, pixels.getPosition());
    auto& kept = labelImages[index];
    kept.beginKey()
        .add ({ (std::uint32_t) pixels.getWidth(), (std::uint32_t) pixels.getHeight(),
                (std::uint32_t) BrimColours::theme })
        .add (toImage.mat00)
        .add (toImage.getTranslationX())
        .add (toImage.getTranslationY())
        .add (colour)
        .add (Lcd::bg)
        .add (g.getCurrentFont().getHeight());
    for (const auto c : text)
        kept.add ((std::uint32_t) c);

    if (kept.isStale())
    {
        juce::Graphics lg (kept.replace (pixels.getWidth(), pixels.getHeight()));
        lg.addTransform (toImage);
        lg.setFont (g.getCurrentFont());
        draw (lg);
    }

    g.setOpacity (1.0f);
    g.drawImageTransformed (kept.get(), onDevicePixels (pixels.getPosition(), *device));
}

float BufferVisualiserComponent::labelWidth (const juce::Font& font, const juce::String& text)
{
    // Measuring shapes the text anew each time, and the heads sweep across the labels several
    // times a second: the few labels keep their widths.
    for (const auto& known : labelWidths)
        if (known.text == text && known.font == font)
            return known.width;

    if (labelWidths.size() >= maxLabelWidths)
        labelWidths.clear();
    const float width = juce::GlyphArrangement::getStringWidth (font, text);
    labelWidths.push_back ({ text, font, width });
    return width;
}

void BufferVisualiserComponent::paintDropHint (juce::Graphics& g, int innerW, int innerH)
{
    if (! dragHighlight)
        return;

    const auto inner = juce::Rectangle<float> (1.0f, 1.0f, (float) innerW, (float) innerH);
    g.setColour (BrimColours::display.withAlpha (0.8f));
    g.fillRect (inner);
    g.setColour (Lcd::text);
    g.setFont (BrimFonts::regular (13.0f));
    g.drawText ("Drop an audio file: it becomes the WAV source", inner, juce::Justification::centred, true);
}

void BufferVisualiserComponent::updatePoolImage (float s)
{
    // A view of 3 px or less has no room for a waveform (its image would have no rows).
    poolShown = false;
    if (! showPool || filledColumns < 2 || getHeight() <= 3)
        return;

    const int innerW = juce::jmax (getWidth() - 2, 0);
    const int innerH = juce::jmax (getHeight() - 2, 0);
    const int n = juce::jmin (filledColumns, (int) peaks.size(), innerW);
    const int iw = roundHalfEven ((double) innerW * s);
    const int ih = roundHalfEven ((double) innerH * s);
    if (n < 1 || iw < 1 || ih < 2)
        return;

    poolShown = true;

    // A new size, pixel scale or colour draws every column again; otherwise the columns that
    // changed.
    if (waveImage.beginKey().add ({ (std::uint32_t) iw, (std::uint32_t) ih }).add (s).add (Lcd::text).isStale())
    {
        if (waveImage.get().getWidth() != iw || waveImage.get().getHeight() != ih)
            waveImage.replace (iw, ih);
        drawPoolColumns (true, n, s);
    }
    else if (waveDirty)
    {
        drawPoolColumns (waveNeedsFullRedraw, n, s);
    }

    waveDirty = false;
    waveNeedsFullRedraw = false;
    std::fill (changedColumns.begin(), changedColumns.end(), (juce::uint8) 0);
    drawnColumnCount = n;

    // Recording goes on while no paint lays the core: the runs, more than a few, become one.
    if (poolColumnsRedrawn.getNumRectangles() > 16)
        poolColumnsRedrawn = juce::RectangleList<int> (poolColumnsRedrawn.getBounds());
}

void BufferVisualiserComponent::drawPoolImage (juce::Graphics& g, int innerW, int innerH)
{
    if (! poolShown)
        return;

    const float s = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int iw = waveImage.get().getWidth();
    const int ih = waveImage.get().getHeight();
    g.setOpacity (1.0f); // the image carries its own alphas

    // Drawn at the target's own scale, the image is laid on its pixels as they are, from the
    // pixel where the waveform's area begins: at a scale such as 1.6 the area's size in pixels
    // is not whole, and stretching the image to it would resample every pixel of it on every
    // paint.
    if (const auto device = deviceTransformOf (g); device.has_value() && juce::exactlyEqual (device->mat00, s))
    {
        const auto area = devicePixelsOf ({ 1.0f, 1.0f, (float) innerW, (float) innerH }, *device);
        g.drawImageTransformed (waveImage.get(), onDevicePixels (area.getPosition(), *device));
        return;
    }

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (waveImage.get(), 1, 1, innerW, innerH, 0, 0, iw, ih);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
}

void BufferVisualiserComponent::drawPoolColumns (bool everyColumn, int n, float s)
{
    auto& image = waveImage.get();
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    const int innerH = juce::jmax (getHeight() - 2, 0);
    const int cols = (int) peaks.size();

    const auto body = Lcd::text.withAlpha (0.3f).getPixelARGB(); // premultiplied
    const auto edge = Lcd::text.withAlpha (0.75f).getPixelARGB();
    const int mid = (int) ((float) ih * 0.5f);
    const int emax = ih / 2 - 1;
    const int xEnd = juce::jmin (iw, roundHalfEven ((double) n * s));
    const double scale = (double) innerH * 0.5 * 0.88 * (double) s;

    const auto peakColumn = [s] (int x) { return (int) ((float) x / s); };
    const auto extent = [&] (int x)
    {
        float p = peaks[(size_t) juce::jmin (peakColumn (x), n - 1)];
        p = std::isfinite (p) ? juce::jlimit (0.0f, 1.0f, p) : 0.0f;
        return juce::jlimit (0, emax, roundHalfEven ((double) p * scale));
    };

    // Every image column depends only on its own peak, the previous column's peak and whether
    // it lies inside the filled part, so redrawing the changed ones (and the one after each)
    // gives the same pixels as drawing the whole image. Around a changed fill the columns
    // near both ends are redrawn too, as rounding may move the end by a column either way.
    const auto changed = [&] (int x)
    {
        const int c = juce::jmin (peakColumn (x), cols - 1);
        return c >= 0 && changedColumns[(size_t) c] != 0;
    };
    const int oldEnd = juce::jmin (iw, roundHalfEven ((double) drawnColumnCount * s));
    const int forcedFrom = n != drawnColumnCount ? juce::jmin (oldEnd, xEnd) - 2 : iw;
    const int forcedTo = n != drawnColumnCount ? juce::jmax (oldEnd, xEnd) + 2 : -1;

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto pixel = [&] (int x, int y) { return reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y)); };

    if (everyColumn)
    {
        image.clear (image.getBounds());
        poolColumnsRedrawn = juce::RectangleList<int> ({ 0, 0, iw, 1 });
    }

    int runStart = -1; // the columns drawn again, in runs, for the still image
    for (int x = 0; x <= iw; ++x)
    {
        if (! everyColumn)
        {
            const bool redraw =
                x < iw && (changed (x) || (x > 0 && changed (x - 1)) || (x >= forcedFrom && x <= forcedTo));
            if (redraw && runStart < 0)
                runStart = x;
            if (! redraw && runStart >= 0)
            {
                poolColumnsRedrawn.add ({ runStart, 0, x - runStart, 1 });
                runStart = -1;
            }
            if (! redraw)
                continue;

            for (int y = 0; y < ih; ++y)
                pixel (x, y)->setARGB (0, 0, 0, 0);
        }
        else if (x == iw)
        {
            break;
        }

        if (x >= xEnd)
            continue;

        const int e = extent (x);
        const int prev = x > 0 ? extent (x - 1) : e;
        for (int y = mid - e; y <= juce::jmin (mid + e, ih - 1); ++y)
            *pixel (x, y) = body;

        // The outline joins this column's extent to the previous one's.
        const int lo = juce::jmin (prev, e);
        const int hi = juce::jmax (prev, e);
        for (int y = juce::jmax (mid - hi, 0); y <= juce::jmin (mid - lo, ih - 1); ++y)
            pixel (x, y)->blend (edge);
        for (int y = juce::jmax (mid + lo, 0); y <= juce::jmin (mid + hi, ih - 1); ++y)
            pixel (x, y)->blend (edge);
    }
}

void BufferVisualiserComponent::paintVoices (juce::Graphics& g, int innerW, int innerH)
{
    const float bottom = (float) (1 + innerH);
    const float cy = (float) (1 + innerH / 2);
    const auto xOf = [innerW] (float fraction) { return 1.0f + fraction * (float) innerW; };

    // What lies wholly outside the clip is left out: the corners of the view are painted on
    // their own, and most heads are far from them.
    const auto clip = g.getClipBounds().toFloat();
    const auto missed = [&clip] (float x0, float x1) { return x1 < clip.getX() - 1.0f || x0 > clip.getRight() + 1.0f; };

    // Loop windows with their scrub range.
    for (const auto& v : voiceInfo)
    {
        if (! v.active || v.loopLength <= 0.0)
            continue;

        const float lv = juce::jlimit (0.0f, 1.0f, v.level);
        if (v.scrubRange > 1.0)
        {
            const float xa = xOf (fractionOf (v.loopStart - v.scrubRange));
            const float xb = xOf (fractionOf (v.loopStart + v.scrubRange + v.loopLength));
            if (xb > xa) // a scrub range that wraps past the end is left out
            {
                g.setColour (Lcd::amber.withAlpha (0.3f));
                g.fillRect (xa, bottom - 3.0f, xb - xa, 1.0f);
            }
        }

        const float wx = xOf (fractionOf (v.windowStart));
        const float ww = juce::jmax ((float) (v.loopLength / (double) captureLength) * (float) innerW, 3.0f);
        if (missed (wx, wx + ww))
            continue;
        g.setColour (withClampedAlpha (Lcd::amber, 0.5f + 0.5f * lv));
        g.fillRect (wx, bottom - 6.0f, ww, 2.5f);
        g.fillRect (wx, bottom - 12.0f, 1.5f, 8.0f);
        g.fillRect (wx + ww - 1.5f, bottom - 12.0f, 1.5f, 8.0f);
    }

    // Start marks, fading out over four seconds.
    const double now = clock();
    for (const auto& mark : startMarks)
    {
        const float fade = (float) (1.0 - (now - mark.timeMs) / markLifeMs);
        if (fade <= 0.0f)
            continue;

        const float x = xOf (mark.position);
        if (missed (x - 3.5f, x + 3.5f))
            continue;
        juce::Path triangle;
        triangle.addTriangle (x - 3.5f, bottom, x + 3.5f, bottom, x, bottom - 7.0f);
        g.setColour (withClampedAlpha (Lcd::text, fade * 0.9f));
        drawInOwnBox (g, triangle.getBounds(), [&] { g.fillPath (triangle); });
    }

    // Read heads.
    for (const auto& v : voiceInfo)
    {
        const auto look = headLookOf (v);
        if (! look.shown)
            continue;

        const float x = look.x;
        const auto reach = look.reach();
        if (missed (reach.getStart(), reach.getEnd()))
            continue;

        if (look.trail > 0.0f)
        {
            const float band = look.trail / 5.0f;
            for (int i = 1; i <= 5; ++i)
            {
                const float bx = look.dir > 0.0f ? x - (float) i * band : x + (float) (i - 1) * band;
                g.setColour (look.bands[(size_t) i - 1]);
                g.fillRect (bx, 1.0f, band, (float) innerH);
            }
        }

        g.setColour (look.line);
        g.fillRect (x - 0.5f, 1.0f, 1.5f, (float) innerH);

        const float s = look.top;
        const float d = look.middle;
        juce::Path markers;
        markers.addTriangle (x - s, 1.0f, x + s, 1.0f, x, 1.0f + 1.4f * s);
        markers.addTriangle (x, cy - d, x, cy + d, x + look.dir * 1.6f * d, cy);
        g.setColour (Lcd::amber.brighter (0.2f));
        drawInOwnBox (g, markers.getBounds(), [&] { g.fillPath (markers); });

        if (look.ring >= 0.0f)
        {
            const float diameter = 2.0f * (18.0f * look.ring + 4.0f);
            const juce::Rectangle<float> circle { x - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter };
            g.setColour (withClampedAlpha (Lcd::amber, (1.0f - look.ring) * 0.8f));
            drawInOwnBox (g, circle.expanded (1.0f), [&] { g.drawEllipse (circle, 2.0f); });
        }
    }
}
