#pragma once

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "NoAudioOutputNotice.h"

/** JUCE's Standalone window, kept to the display it opens on. JUCE sizes it to the editor's
    stored size and, opened for the first time, centres it on the display: on a display lower
    than the window its title bar (with the Options and close buttons) lands above the screen.
    This window then shrinks the editor, down to the editor's smallest size, until the whole
    window fits the display's usable area (less the desktop's panels and margins), and moves it
    inside that area: on opening, when its stored place is restored, and whenever its editor
    grows past that area (as a reset to the default state does). A width taken only to fit is
    not stored: on a larger display the window opens at the width asked for. It also tells the
    window manager its smallest and largest size and its proportions, which JUCE leaves out, so
    that no window manager shrinks it below what its editor can show. While no audio output is
    open it shows a notice strip between its title bar and the editor, the window growing by
    the strip so that the editor keeps its size. Message thread only. */
class BrimvatStandaloneWindow final : public juce::StandaloneFilterWindow, private juce::AsyncUpdater
{
public:
    BrimvatStandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                             std::unique_ptr<juce::StandalonePluginHolder> holder);
    ~BrimvatStandaloneWindow() override;

    void resized() override;
    void parentHierarchyChanged() override;
    juce::BorderSize<int> getContentComponentBorder() const override;

private:
    void handleAsyncUpdate() override;

    juce::AudioProcessorEditor* getEditor() const;
    /** The usable area of the display the window is on: the display less the desktop's work
        area. */
    juce::Rectangle<int> usableArea() const;
    void fitInsideDisplay();
    /** Tells the window manager the limits of the window, whose height is about to change by
        heightToCome. */
    void tellWindowManager (int heightToCome = 0);
    void noticeShownOrHidden();

    bool fitting = false;
    std::unique_ptr<NoAudioOutputNotice> notice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimvatStandaloneWindow)
};
