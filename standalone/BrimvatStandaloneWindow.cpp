#include "BrimvatStandaloneWindow.h"

#include "../processor/BrimvatAudioProcessor.h"
#include "../ui/look/FontWarmUp.h"
#include "StandaloneWindowFit.h"

#include <cmath>

namespace
{
/** The holder, once the fonts' warm-up has run: the window uses fonts from its construction on. */
std::unique_ptr<juce::StandalonePluginHolder> afterFontWarmUp (std::unique_ptr<juce::StandalonePluginHolder> holder)
{
    fontwarmup::finishBeforeFontsAreUsed();
    return holder;
}

/** The whole pixels of a physical area that lie inside it in the logical pixels of display. */
juce::Rectangle<int> logicalInside (juce::Rectangle<int> physical, const juce::Displays::Display& display)
{
    const auto area = juce::Desktop::getInstance().getDisplays().physicalToLogical (physical.toFloat(), &display);
    const auto left = (int) std::ceil (area.getX()), top = (int) std::ceil (area.getY());
    return juce::Rectangle<int>::leftTopRightBottom (left, top, juce::jmax (left, (int) std::floor (area.getRight())),
                                                     juce::jmax (top, (int) std::floor (area.getBottom())));
}
} // namespace

BrimvatStandaloneWindow::BrimvatStandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                                                  std::unique_ptr<juce::StandalonePluginHolder> holder)
    : StandaloneFilterWindow (title, backgroundColour, afterFontWarmUp (std::move (holder)))
{
    // JUCE has sized and placed the window by now, not yet shown it. A notice showing at the
    // start makes the window taller by its strip, before the window is fitted to the display.
    notice =
        std::make_unique<NoAudioOutputNotice> (getDeviceManager(), [this] { pluginHolder->showAudioSettingsDialog(); });
    notice->onShownOrHidden = [this] { noticeShownOrHidden(); };
    Component::addChildComponent (*notice);

    if (notice->isVisible())
        setSize (getWidth(), getHeight() + NoAudioOutputNotice::height);

    fitInsideDisplay();
    tellWindowManager();

    // The title bar's Options button took the keyboard focus at each click and kept it once its
    // menu had closed, where nothing showed it: one Return opened the menu again. It takes none;
    // the editor's surface holds the focus when no control has it.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == "Options")
            button->setWantsKeyboardFocus (false);
}

BrimvatStandaloneWindow::~BrimvatStandaloneWindow()
{
    cancelPendingUpdate();
    notice = nullptr; // it listens to the device manager, which JUCE's window deletes
    standalonewindow::stopTellingWindowManager();
}

juce::AudioProcessorEditor* BrimvatStandaloneWindow::getEditor() const
{
    if (auto* processor = getAudioProcessor())
        return processor->getActiveEditor();

    return nullptr;
}

juce::Rectangle<int> BrimvatStandaloneWindow::usableArea() const
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getBounds());

    if (display == nullptr)
        return {};

    const auto workArea = standalonewindow::desktopWorkArea();
    return standalonewindow::usableArea (display->userArea,
                                         workArea.isEmpty() ? workArea : logicalInside (workArea, *display));
}

juce::BorderSize<int> BrimvatStandaloneWindow::getContentComponentBorder() const
{
    auto border = StandaloneFilterWindow::getContentComponentBorder();

    if (notice != nullptr && notice->isVisible())
        border.setTop (border.getTop() + NoAudioOutputNotice::height);

    return border;
}

void BrimvatStandaloneWindow::noticeShownOrHidden()
{
    // The window grows or shrinks by the strip; the content, and so the editor, keeps its size.
    // The window manager holds the window to the proportions it was told, so it is told the new
    // frame first: told after, it would have cut the new height to the old proportions.
    const auto change = notice->isVisible() ? NoAudioOutputNotice::height : -NoAudioOutputNotice::height;
    tellWindowManager (change);
    setSize (getWidth(), getHeight() + change);
}

void BrimvatStandaloneWindow::resized()
{
    StandaloneFilterWindow::resized();

    if (notice != nullptr)
    {
        const auto border = getContentComponentBorder();
        notice->setBounds (border.getLeft(), border.getTop() - NoAudioOutputNotice::height,
                           getWidth() - border.getLeftAndRight(), NoAudioOutputNotice::height);
    }

    // Grown past the display (a reset restores the editor's default size): shrunk again once
    // the resize that did it has finished.
    const auto area = usableArea();
    if (! fitting && ! area.isEmpty() && ! area.contains (getBounds()))
        triggerAsyncUpdate();

    tellWindowManager(); // the frame may have changed (the notice strip comes and goes)
}

void BrimvatStandaloneWindow::parentHierarchyChanged()
{
    StandaloneFilterWindow::parentHierarchyChanged();
    tellWindowManager(); // a new native window: tell its window manager too
}

void BrimvatStandaloneWindow::handleAsyncUpdate() { fitInsideDisplay(); }

void BrimvatStandaloneWindow::fitInsideDisplay()
{
    auto* editor = getEditor();
    const auto area = usableArea();

    if (editor == nullptr || editor->getConstrainer() == nullptr || area.isEmpty())
        return;

    const juce::ScopedValueSetter<bool> busy (fitting, true);
    const auto fit = standalonewindow::fitInside (getBounds(), { editor->getWidth(), editor->getHeight() },
                                                  *editor->getConstrainer(), area);

    // The window follows its editor's size (JUCE resizes it to fit its content). The editor
    // stores every width it takes with the plug-in's state; one narrower than asked, taken only
    // to fit this display, is not kept, so that a larger display opens the window at the width
    // asked for again. A width the fit leaves as wide or wider is the one the window shows, and
    // is kept: the width stored in the middle of a window manager's resize may be a passing one.
    if (fit.editorWidth != editor->getWidth() || fit.editorHeight != editor->getHeight())
    {
        auto* brimvat = dynamic_cast<BrimvatAudioProcessor*> (getAudioProcessor());
        const auto asked = brimvat != nullptr ? brimvat->uiWidth.load() : 0;

        editor->setSize (fit.editorWidth, fit.editorHeight);

        if (brimvat != nullptr && fit.editorWidth < asked)
            brimvat->uiWidth.store (asked);
    }

    setTopLeftPosition (fit.window.getPosition());
}

void BrimvatStandaloneWindow::tellWindowManager (int heightToCome)
{
    auto* peer = getPeer();
    auto* editor = getEditor();

    if (peer == nullptr || editor == nullptr || editor->getConstrainer() == nullptr)
        return;

    const juce::Point<int> frame (getWidth() - editor->getWidth(), getHeight() + heightToCome - editor->getHeight());
    standalonewindow::tellWindowManager (*peer, standalonewindow::hintsFor (frame, *editor->getConstrainer()));
}
