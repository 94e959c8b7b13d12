#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "InfoLive.h"
#include "ui/render/KeyedImage.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class BrimvatAudioProcessor;

/** The seven-page illustrated manual laid over the whole editor: a dimmed backdrop, a sheet of
    1060 × 640 with page tabs and "Close", and pages whose diagrams glow with the processor's
    levels while it is open. A click on a block box closes it and asks the owner to show that
    block (onShowBlock). Message thread only. */
class InfoOverlay : public juce::Component, private juce::Timer
{
public:
    class Sheet;

    explicit InfoOverlay (BrimvatAudioProcessor& processor);
    ~InfoOverlay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void moved() override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

    /** Called with a block key ("echo", "output", ...) when the user clicks a block box; the
        overlay has already closed. May be empty. */
    std::function<void (const juce::String&)> onShowBlock;

    /** Opens on the page shown last: the animation clock restarts at 0, the 33 ms timer starts,
        the overlay comes to the front with the keyboard focus and repaints. */
    void open();

    /** Stops the timer and hides the overlay; the page is kept for the next opening. */
    void close();

    /** Shows page k (clamped to 0..6) and lights its tab. */
    void showPage (int k);

    /** Draws the sheet and the current page in overlay coordinates; rebuilds the clickable
        boxes and the live rectangles. Called by the sheet's paint. */
    void paintSheet (juce::Graphics& g);

    /** Draws what paintSheet draws, always directly, never from the kept picture of the page. */
    void paintSheetDirectly (juce::Graphics& g) { drawSheet (g, false, nullptr, false); }

    /** The page painters, by page index; each draws into area (the content area, overlay
        coordinates) and reads the animation time and level taps through infoLive, so they are
        called only while a ScopedInfoLive is in place. */
    void paintOverview (juce::Graphics& g, juce::Rectangle<float> area);
    void paintGeneration (juce::Graphics& g, juce::Rectangle<float> area);
    void paintPlayback (juce::Graphics& g, juce::Rectangle<float> area);
    void paintPitch (juce::Graphics& g, juce::Rectangle<float> area);
    void paintGate (juce::Graphics& g, juce::Rectangle<float> area);
    void paintMonitor (juce::Graphics& g, juce::Rectangle<float> area);
    void paintMacros (juce::Graphics& g, juce::Rectangle<float> area);

    static constexpr int numPages = 7;

    int getPage() const noexcept { return page; }
    float getTime() const noexcept { return time; }
    bool isAnimating() const noexcept { return isTimerRunning(); }
    juce::Rectangle<int> getSheetBounds() const noexcept { return sheetBounds; }
    juce::Rectangle<int> getContentBounds() const noexcept { return contentBounds; }
    const InfoHitBoxes& getHitBoxes() const noexcept { return hitBoxes; }
    const InfoLiveRects& getLiveRects() const noexcept { return liveRects; }
    juce::Component& getSheet() noexcept;
    /** The opaque stand-in for the sheet among the overlay's siblings (see InfoOverlay.cpp). */
    const juce::Component& getShield() const noexcept { return shield; }
    juce::TextButton& getPageButton (int k) { return pageButtons[(size_t) k]; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    /** The sheet areas the next tick repaints: the live rectangles in sheet coordinates, widened
        to whole pixels and clipped to the sheet; empty results left out. */
    std::vector<juce::Rectangle<int>> sheetRepaintAreas() const;

private:
    /** Opaque siblings just beneath the overlay that paint nothing: together they cover the part
        of the sheet that is opaque, so that JUCE leaves out what lies under the sheet when the
        sheet repaints. */
    class Shield : public juce::Component
    {
    public:
        Shield()
        {
            setOpaque (true);
            setInterceptsMouseClicks (false, false);
        }

        void paint (juce::Graphics&) override {}
    };

    /** A sibling beneath the overlay that the sheet covers in whole or in part keeps repainting
        (the displays follow the audio). Its repaints reach the window through this hook on it:
        what lies wholly under the shield is dropped, the rest repainted. */
    class RepaintGate;

    void placeShield();
    void gateSiblings (bool gated);

    /** Draws the sheet and the page as paintSheet describes; still draws the page standing
        still (see InfoLive::still); insides, when given, collects the live boxes' insides;
        textsKept leaves out the texts inside them. */
    void drawSheet (juce::Graphics& g, bool still, InfoLiveRects* insides, bool textsKept);

    /** Draws the sheet as drawSheet does but for the texts inside live boxes, which it lays
        down from the kept picture of the page; false when the target is not one on which the
        kept pixels are those of drawing (paintSheet then draws). */
    bool paintKept (juce::Graphics& g);

    /** Frees the kept picture. */
    void releaseKept();
    bool isShield (const juce::Component* c) const noexcept;

    /** Decides a repaint of view's area (view's coordinates): true lets it through as it is;
        false drops it, after repainting in the parent what the shield leaves uncovered. */
    bool passRepaint (juce::Component& view, juce::Rectangle<int> area);

    Shield shield;
    std::array<Shield, 2> bandShields; // the rows of the rounded corners, between the corners
    std::vector<juce::Component::SafePointer<juce::Component>> gatedViews;
    std::unique_ptr<Sheet> sheet;
    InfoLiveRects liveRects;
    BrimvatAudioProcessor& processor;
    juce::Rectangle<int> sheetBounds;
    juce::Rectangle<int> contentBounds;
    int page = 0;
    float time = 0.0f;
    InfoHitBoxes hitBoxes;

    // The page standing still on the target's pixels and the insides of its live boxes there:
    // one page at one size and scale, freed on closing.
    KeyedImage kept;
    juce::RectangleList<int> keptInsides;
    InfoLiveRects liveInsides;
    std::map<std::vector<float>, juce::Path> dashedStrokes; // see InfoLive::dashedStrokes

    std::array<juce::TextButton, numPages> pageButtons;
    juce::TextButton closeButton { "Close" };

    void timerCallback() override;
    void sheetClicked (juce::Point<float> overlayPosition);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoOverlay)
};
