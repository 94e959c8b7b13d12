#pragma once

// Helpers of the tests of the whole editor window: an editor opened on a real processor with
// its user settings in a scratch home folder and its dialogs recorded instead of shown, and
// look-ups of its children by type, tooltip and text, the way a user finds them on screen.

#include "EditorTestHelpers.h"
#include "RecordingDialogPresenter.h"

#include "editor/BrimvatAudioProcessorEditor.h"
#include "tests/TestHelpers.h"
#include "tools/EditorScene.h"
#include "ui/look/BrimColours.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace editortest
{
/** The editor's timer (a private base): one tick of its poll. */
inline void pollOnce (BrimvatAudioProcessorEditor& editor) { ((juce::Timer&) editor).timerCallback(); }

/** The design surface's children of type T, bottom first. */
template <typename T>
std::vector<T*> childrenOfType (BrimvatAudioProcessorEditor& editor)
{
    std::vector<T*> found;
    for (auto* child : editor.getContent().getChildren())
        if (auto* typed = dynamic_cast<T*> (child))
            found.push_back (typed);
    return found;
}

/** The position of a child in the design surface's stacking order (0 = bottom), -1 if absent. */
inline int stackIndex (BrimvatAudioProcessorEditor& editor, const juce::Component* child)
{
    return editor.getContent().getChildren().indexOf (const_cast<juce::Component*> (child));
}

/** The panel with this title. */
inline SectionPanel* panelTitled (BrimvatAudioProcessorEditor& editor, const juce::String& title)
{
    for (auto* panel : childrenOfType<SectionPanel> (editor))
        if (panel->getTitle() == title)
            return panel;
    return nullptr;
}

/** The knob whose tooltip names this parameter ("Echo Reverb" finds the knob of
    ParamId::echoReverbDecay). */
inline LabelledKnob* knobNamed (BrimvatAudioProcessorEditor& editor, const juce::String& parameterName)
{
    for (auto* knob : childrenOfType<LabelledKnob> (editor))
        if (knob->slider.getTooltip() == parameterName + " (double-click to reset)")
            return knob;
    return nullptr;
}

/** The first child of type T whose tooltip starts with the given text. */
template <typename T>
T* withTooltip (BrimvatAudioProcessorEditor& editor, const juce::String& tooltipStart)
{
    for (auto* child : childrenOfType<T> (editor))
        if (auto* client = dynamic_cast<juce::TooltipClient*> (child))
            if (client->getTooltip().startsWith (tooltipStart))
                return child;
    return nullptr;
}

/** The first button of type T with this text. */
template <typename T>
T* buttonWithText (BrimvatAudioProcessorEditor& editor, const juce::String& text)
{
    for (auto* button : childrenOfType<T> (editor))
        if (button->getButtonText() == text)
            return button;
    return nullptr;
}

/** The dim cover laid over a panel (the one whose top edge is the panel's header bottom). */
inline DimCover* coverOf (BrimvatAudioProcessorEditor& editor, const SectionPanel& panel)
{
    for (auto* cover : childrenOfType<DimCover> (editor))
        if (cover->getX() == panel.getX() && cover->getY() == panel.getY() + SectionPanel::headerHeight)
            return cover;
    return nullptr;
}

/** A test with an editor on a real processor. The process's home folder points at a scratch
    folder for the test, so the user settings start empty (theme constructivist, motion on) and
    a test may store a theme; the editor's dialogs are recorded. */
struct EditorWindowTest : EditorTest
{
    void SetUp() override
    {
        if (const auto* previous = std::getenv ("HOME"))
            savedHome = previous;
        editorscene::useHomeFolder (home.getFile());
    }

    void TearDown() override
    {
        dialogs.reset(); // recorded menus use the editor's look and feel: they go first
        current.reset();
        home.getFile().deleteRecursively();
        if (savedHome.isNotEmpty())
            ::setenv ("HOME", savedHome.toRawUTF8(), 1);
        EditorTest::TearDown();
    }

    /** Opens (or reopens) the editor on processor, its dialogs recorded in a new log. */
    BrimvatAudioProcessorEditor& open()
    {
        dialogs.reset();
        current.reset();
        dialogs = std::make_shared<DialogLog>();
        current = std::make_unique<BrimvatAudioProcessorEditor> (processor,
                                                                 std::make_unique<RecordingDialogPresenter> (dialogs));
        return *current;
    }

    /** Opens (or reopens) the editor on processor with the dialogs it shows a user. */
    BrimvatAudioProcessorEditor& openShowingDialogs()
    {
        dialogs.reset();
        current.reset();
        current = std::make_unique<BrimvatAudioProcessorEditor> (processor);
        return *current;
    }

    /** The editor with the dialogs it shows a user, in a window on the screen as a host shows
        it (X errors of windows coming and going ignored), its first messages delivered. */
    BrimvatAudioProcessorEditor& openOnScreen()
    {
        ignoreXErrors();
        auto& editor = openShowingDialogs();
        showOnDesktop (editor);
        deliverPostedMessages();
        return editor;
    }

    juce::TemporaryFile home;
    juce::String savedHome;
    BrimvatAudioProcessor processor;
    std::unique_ptr<BrimvatAudioProcessorEditor> current; // the editor open() made
    std::shared_ptr<DialogLog> dialogs;                   // what it asked for, when recorded
};

} // namespace editortest
