#pragma once

// Helpers of the preset bar tests: a temporary home folder for every test (no test may touch
// the user's own settings or presets), a walk of a built popup menu, and a bar on a real
// processor whose dialogs, menus and choosers are recorded and answered by hand.

#include "EditorTestHelpers.h"
#include "RecordingDialogPresenter.h"
#include "TemporaryHome.h"

#include "editor/BrimvatAudioProcessorEditor.h"
#include "editor/presets/PresetBar.h"
#include "editor/presets/UserSettings.h"
#include "processor/BrimvatAudioProcessor.h"
#include "tools/EditorScene.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace editortest
{
/** Writes text to f, making its folders. */
inline void writeText (const juce::File& f, const juce::String& text)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText (text, false, false, nullptr);
}

/** The file's bytes as a string (binary-safe). */
inline std::string fileBytes (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block.toString().toStdString();
}

/** One item of a built popup menu as a user sees it. */
struct MenuEntry
{
    int depth = 0; // 0: the main menu
    int id = 0;
    juce::String text;
    bool enabled = false, ticked = false, isSubMenu = false, isSeparator = false, isHeader = false;

    /** "  [x] Pads >" and the like, for a readable expectation. */
    juce::String describe() const
    {
        if (isSeparator)
            return juce::String::repeatedString ("  ", depth) + "---";

        auto s = juce::String::repeatedString ("  ", depth) + (isHeader ? "# " : "") + (ticked ? "[x] " : "")
                 + (enabled || isHeader ? "" : "(off) ") + text + (isSubMenu ? " >" : "");

        if (! isSubMenu && ! isHeader)
            s << " =" << id;

        return s;
    }
};

inline void walkMenu (const juce::PopupMenu& menu, int depth, std::vector<MenuEntry>& out)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuEntry e;
        e.depth = depth;
        e.id = item.itemID;
        e.text = item.text;
        e.enabled = item.isEnabled;
        e.ticked = item.isTicked;
        e.isSubMenu = item.subMenu != nullptr;
        e.isSeparator = item.isSeparator;
        e.isHeader = item.isSectionHeader;
        out.push_back (e);

        if (item.subMenu != nullptr)
            walkMenu (*item.subMenu, depth + 1, out);
    }
}

inline std::vector<MenuEntry> menuEntries (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> out;
    walkMenu (menu, 0, out);
    return out;
}

/** The entry with this id (a default entry with id 0 when there is none). */
inline MenuEntry entryWithId (const std::vector<MenuEntry>& entries, int id)
{
    for (const auto& e : entries)
        if (e.id == id && ! e.isSubMenu && ! e.isHeader && ! e.isSeparator)
            return e;

    return {};
}

/** The whole editor on screen in a temporary home, opened in a theme as a user who chose that
    theme opens it (a modal dialog or a chooser takes the keyboard focus only on screen). The
    theme is put back afterwards. */
struct ThemedEditorOnScreen : EditorTest
{
    void SetUp() override
    {
        ignoreXErrors();
        home = std::make_unique<TemporaryHome>();
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        home.reset();
        EditorTest::TearDown();
    }

    BrimvatAudioProcessorEditor& openIn (int theme)
    {
        editor.reset();
        processor = std::make_unique<BrimvatAudioProcessor>();
        editorscene::storeTheme (theme);
        editor = std::make_unique<BrimvatAudioProcessorEditor> (*processor);
        showOnDesktop (*editor);
        return *editor;
    }

    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<BrimvatAudioProcessor> processor;
    std::unique_ptr<BrimvatAudioProcessorEditor> editor;
};

/** A preset bar on a real processor, in a temporary home, answering through a recording
    presenter (or another one a test gives it); host is the editor's size. The theme and motion
    switch are put back afterwards. */
struct PresetBarTest : EditorTest
{
    void SetUp() override
    {
        home = std::make_unique<TemporaryHome>();
        processor = std::make_unique<BrimvatAudioProcessor>();
        host.setSize (1200, 800);
        makeBar();
    }

    void TearDown() override
    {
        bar.reset();
        presenter.reset();
        processor.reset();
        home.reset();
        useTheme (Theme::dark);
        BrimColours::motion = true;
        EditorTest::TearDown();
    }

    /** A new bar, with a new log, asking dialogs (null: a recording presenter). */
    void makeBar (std::unique_ptr<DialogPresenter> dialogs = nullptr)
    {
        bar.reset();
        log = std::make_shared<DialogLog>();
        presenter = dialogs != nullptr ? std::move (dialogs) : std::make_unique<RecordingDialogPresenter> (log);
        bar = std::make_unique<PresetBar> (*processor, *presenter);
        bar->setBounds (0, 0, 292, 26);
    }

    /** Opens the menu and returns what it shows. */
    std::vector<MenuEntry> openMenu()
    {
        bar->showMenu();
        return menuEntries (log->menus.back().menu);
    }

    /** Opens the menu and picks the item with this id (0: dismisses it). */
    void pick (int id)
    {
        bar->showMenu();
        log->menus.back().onResult (id);
    }

    /** Saves through the Save button's dialog with these texts typed. */
    void saveAs (const juce::String& name, const juce::String& folder)
    {
        bar->saveAs();
        ASSERT_FALSE (log->questions.empty());
        log->questions.back().onAnswer ({ name, folder });
    }

    juce::File preset (const juce::String& relativePath) const
    {
        return home->presetFolder().getChildFile (relativePath);
    }

    /** A preset file as the bar writes it, with the processor's sound at the moment. */
    void writePresetFile (const juce::String& relativePath)
    {
        const auto f = preset (relativePath);
        f.getParentDirectory().createDirectory();
        const auto xml = processor->createPresetState().createXml();
        ASSERT_NE (xml, nullptr);
        ASSERT_TRUE (xml->writeTo (f));
    }

    float value (const char* id) const
    {
        const auto* raw = processor->apvts.getRawParameterValue (id);
        return raw != nullptr ? raw->load() : std::numeric_limits<float>::quiet_NaN();
    }

    void setValue (const char* id, float plain)
    {
        auto* p = processor->apvts.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    /** Everything a failed load must leave as it was. */
    juce::String soundAndPath() const
    {
        return processor->createPresetState().toXmlString() + processor->presetPath.get();
    }

    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<BrimvatAudioProcessor> processor;
    juce::Component host;
    std::shared_ptr<DialogLog> log;
    std::unique_ptr<DialogPresenter> presenter;
    std::unique_ptr<PresetBar> bar;
};

/** Counts the host notices a processor sends (program changes apart from the rest). */
struct HostNoticeLog : juce::AudioProcessorListener
{
    explicit HostNoticeLog (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }

    ~HostNoticeLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            ++programChanges;
    }

    juce::AudioProcessor& processor;
    int programChanges = 0;
};
} // namespace editortest
