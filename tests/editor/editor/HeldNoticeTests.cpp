// The notice of a session reopened with an audio file that could not be loaded, with the dialogs
// a user sees in windows on the screen: it waits for an editor on the screen, however many the
// host makes and destroys unseen first, and stays until the user has answered it; and a notice
// answers by itself while another editor of the process shows one of its own.
#include "EditorWindowTestHelpers.h"
#include "PresetTestHelpers.h"
#include "WindowInput.h"

using namespace editortest;

namespace
{
/** Restores a state that names path as its audio file, as a host reopening a session does. */
void restoreNaming (BrimvatAudioProcessor& p, const juce::String& path)
{
    auto state = p.createPresetState();
    state.setProperty ("wavPath", path, nullptr);
    juce::MemoryBlock block;
    p.copyXmlToBinary (*state.createXml(), block);
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** The dialogs open on the editor's design surface, bottom first. */
std::vector<juce::AlertWindow*> dialogsOf (BrimvatAudioProcessorEditor& editor)
{
    return childrenOfType<juce::AlertWindow> (editor);
}

/** The titles of the dialogs on the editor's design surface that show, "|" between them. */
juce::String dialogsShowing (BrimvatAudioProcessorEditor& editor)
{
    juce::StringArray titles;
    for (auto* dialog : dialogsOf (editor))
        if (dialog->isShowing())
            titles.add (dialog->getName());
    return titles.joinIntoString ("|");
}

/** The editor's poll, and what it starts delivered. */
void poll (BrimvatAudioProcessorEditor& editor)
{
    pollOnce (editor);
    deliverPostedMessages();
}

struct HeldNotice : EditorWindowTest
{
    void SetUp() override
    {
        ignoreXErrors();
        EditorWindowTest::SetUp();
        gone = home.getFile().getChildFile ("gone.wav").getFullPathName();
    }

    juce::String gone;
};

const juce::String notLoaded ("Audio file not loaded");

/** A window of a host's own on the screen, at a place of its own, that embeds a plug-in's
    editor in a native window inside it, as Ardour embeds the view. */
struct HostWindow
{
    explicit HostWindow (juce::Point<int> topLeft)
    {
        window.setBounds (topLeft.x, topLeft.y, 1200, 800);
        window.setOpaque (true);
        showOnDesktop (window);
    }

    void embed (juce::Component& editor)
    {
        editor.addToDesktop (0, window.getWindowHandle());
        editor.setTopLeftPosition (0, 0);
        editor.setVisible (true);
        deliverPostedMessages();
    }

    struct Plain : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } window;
};
} // namespace

TEST_F (HeldNotice, WaitsForAnEditorOnTheScreen)
{
    struct Case
    {
        const char* what;
        int unseenEditors; // made, polled and destroyed before the one the host shows
        bool pollBeforeShown;
    } cases[] = {
        { "the host makes and destroys three editors first", 3, false },
        { "the shown editor polls before its window is on the screen", 0, true },
        { "both", 3, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restoreNaming (processor, gone + c.what); // a path of its own: the same one again imports nothing

        for (int i = 0; i < c.unseenEditors; ++i)
            poll (openShowingDialogs());

        auto& shown = openShowingDialogs();
        if (c.pollBeforeShown)
            poll (shown);
        EXPECT_EQ (dialogsShowing (shown), "");

        showOnDesktop (shown);
        deliverPostedMessages();
        poll (shown);

        const auto open = dialogsOf (shown);
        ASSERT_EQ (open.size(), 1u);
        EXPECT_TRUE (open.front()->isShowing());
        EXPECT_EQ (open.front()->getName(), notLoaded);
        EXPECT_EQ (open.front()->getButton (0)->getButtonText(), "OK");

        poll (shown);
        EXPECT_EQ (dialogsOf (shown).size(), 1u) << "one notice, put up once";

        open.front()->getButton (0)->triggerClick();
        deliverPostedMessages();
        current.reset();
    }
}

TEST_F (HeldNotice, StaysUntilTheUserHasAnsweredIt)
{
    struct Case
    {
        const char* what;
        std::function<void (BrimvatAudioProcessorEditor&, WindowInput&)> end;
        bool answered;
    } cases[] = {
        { "OK clicked", [] (auto& editor, auto& input) { input.click (*dialogsOf (editor).front()->getButton (0)); },
          true },
        { "Return", [] (auto&, auto& input) { input.press (juce::KeyPress::returnKey); }, true },
        { "Escape", [] (auto&, auto& input) { input.press (juce::KeyPress::escapeKey); }, true },
        { "the window left the screen", [] (auto& editor, auto&) { editor.setVisible (false); }, false },
        { "the editor closed", [this] (auto&, auto&) { current.reset(); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restoreNaming (processor, gone + c.what);

        auto& editor = openShowingDialogs();
        showOnDesktop (editor);
        poll (editor);
        ASSERT_EQ (dialogsShowing (editor), notLoaded);

        WindowInput input { *editor.getPeer() };
        c.end (editor, input);
        deliverPostedMessages();

        // The next editor on the screen, or this one back on it.
        auto& next = current != nullptr ? *current : openShowingDialogs();
        next.setVisible (true);
        if (next.getPeer() == nullptr)
            showOnDesktop (next);
        poll (next);
        poll (next);
        EXPECT_EQ (dialogsShowing (next), c.answered ? "" : notLoaded);

        for (auto* left : dialogsOf (next))
            left->getButton (0)->triggerClick();
        deliverPostedMessages();
        current.reset();
    }
}

TEST_F (HeldNotice, EachAnswersByItselfWhileAnotherEditorShowsOne)
{
    // Two instances of the plug-in in one process, as a host runs them, each editor embedded in
    // a window of the host's own, side by side on the screen.
    BrimvatAudioProcessor second;
    HostWindow left ({ 0, 0 }), right ({ 1220, 0 });
    auto first = std::make_unique<BrimvatAudioProcessorEditor> (processor);
    auto other = std::make_unique<BrimvatAudioProcessorEditor> (second);
    left.embed (*first);
    right.embed (*other);

    // The user works in the other window when the first one's notice comes.
    WindowInput otherInput { *other->getPeer() };
    otherInput.click (knobNamed (*other, "Echo Time")->slider);
    ASSERT_TRUE (other->isParentOf (juce::Component::getCurrentlyFocusedComponent()));

    restoreNaming (processor, gone);
    restoreNaming (second, gone + "-too");
    poll (*first);
    poll (*other);
    ASSERT_EQ (dialogsShowing (*first), notLoaded);
    ASSERT_EQ (dialogsShowing (*other), notLoaded);

    WindowInput input { *first->getPeer() };
    input.click (*dialogsOf (*first).front()->getButton (0));
    deliverPostedMessages();
    EXPECT_EQ (dialogsShowing (*first), "") << "OK in the first window closes its notice";
    EXPECT_EQ (dialogsShowing (*other), notLoaded) << "and leaves the other's";
    EXPECT_TRUE (first->isParentOf (juce::Component::getCurrentlyFocusedComponent()))
        << "the keyboard stays with the window the user answered in";

    // The first window is the user's again, whatever the other shows.
    input.click (first->getPresetBar().saveButton);
    deliverPostedMessages();
    EXPECT_EQ (dialogsShowing (*first), "Save Preset");
    EXPECT_EQ (dialogsShowing (*other), notLoaded);
}
