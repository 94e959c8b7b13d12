// The preset bar: its children, the preset menu, the arrows, and its work on the preset files,
// reported to the user through the dialog presenter. The plain functions on the files are in
// PresetLibrary.cpp, the settings in UserSettings.cpp.
#include "PresetBar.h"

#include "PresetLibrary.h"
#include "PresetPaths.h"
#include "PresetTexts.h"
#include "UserSettings.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/BrimvatLookAndFeel.h"
#include "ui/look/TextFit.h"

namespace
{
// User preset ids start here: snapshot entry i gets 1000 + i. This keeps them clear of factory ids
// 1..numPrograms and of the command ids from 900.
constexpr int firstUserPresetId = 1000;

/** The most rows above the commands (the folder items, the themes, the motion switch: about
    220 pixels) with which the whole menu still stands in one column on a screen 768 pixels
    high; with more, the commands start a column of their own. */
constexpr int maxRowsAboveCommands = 28;

/** The files a message about passed-over presets names one by one; it counts the rest. */
constexpr int maxFilesNamed = 6;

using PresetTexts::quotedName;

// The negative ids sit on disabled rows that are never chosen. The command ids count up from 900
// in this order. The three theme ids must stay consecutive and in Theme order, because
// menuItemChosen works out the theme from the offset.
enum MenuId
{
    noneYetId = -1,
    infoLineId = -2,
    saveAsId = 900,
    deleteId,
    showFolderId,
    chooseFolderId,
    defaultFolderId,
    darkThemeId,
    lightThemeId,
    constructivistThemeId,
    motionId
};

// Insets by half a pixel so that 1-pixel strokes fall on pixel centres. Width and height shrink by
// one and are clamped at 0.
juce::Rectangle<float> halfPixelInside (const juce::Component& c)
{
    return { 0.5f, 0.5f, (float) juce::jmax (0, c.getWidth() - 1), (float) juce::jmax (0, c.getHeight() - 1) };
}

void fillTriangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path p;
    p.addTriangle (a, b, c);
    g.fillPath (p);
}

/** The folder directly inside folder on the way to f. */
juce::File childOnPath (const juce::File& f, const juce::File& folder)
{
    // Climbs from f's parent until the next step up would be folder. For example,
    // P/Pads/Dark/x.xml under P gives P/Pads. The second test stops at a root, which is its own
    // parent.
    auto child = f.getParentDirectory();

    while (child.getParentDirectory() != folder && child.getParentDirectory() != child)
        child = child.getParentDirectory();

    return child;
}

/** A preset's name in the menu; a file named only ".xml" shows that. */
juce::String menuText (const juce::File& f)
{
    // A file called only ".xml" has an empty name without extension, so its full file name is
    // shown instead.
    const auto name = f.getFileNameWithoutExtension();
    return PresetTexts::shortened (name.isNotEmpty() ? name : f.getFileName());
}

/** Why a file did not load, as the end of a sentence that starts with its name. */
juce::String whyNotLoaded (PresetLibrary::ReadProblem problem)
{
    // notAPreset and none both fall through to the sentence returned after the switch.
    switch (problem)
    {
        case PresetLibrary::ReadProblem::missing: return "no longer exists";
        case PresetLibrary::ReadProblem::unreadable: return "could not be read";
        case PresetLibrary::ReadProblem::damaged: return "is damaged or incomplete";
        case PresetLibrary::ReadProblem::none:
        case PresetLibrary::ReadProblem::notAPreset: break;
    }

    return "is not a Brimvatter preset";
}

/** How much a name of limit bytes holds, in the letters people type. */
juce::String lettersIn (int limit)
{
    // Divides the byte limit by 1, 2, 3 and 4, the bytes per character of those scripts in UTF-8.
    // For example, 255 reads 255, 127, 85 and 63.
    return juce::String (limit) + " letters of the English alphabet or digits, " + juce::String (limit / 2)
           + " accented, Greek or Cyrillic letters, " + juce::String (limit / 3)
           + " Chinese, Japanese or Korean characters, or " + juce::String (limit / 4) + " emoji";
}
} // namespace

//==============================================================================
PresetBar::PresetBar (BrimvatAudioProcessor& p, DialogPresenter& presenter)
    : processor (p)
    , dialogs (presenter)
{
    // Settings are read first because the preset folder comes from them. With no settings file to
    // read, presetFolderFromText gets an empty text.
    settings.setStorageParameters (UserSettings::options());
    auto* stored = settings.getUserSettings();
    presetFolder =
        UserSettings::presetFolderFromText (stored != nullptr ? stored->getValue ("presetFolder") : juce::String());
    // The folder is made at once so that listing and saving find it. PresetLibrary then clears
    // leftovers of earlier saves, judged against the current time.
    presetFolder.createDirectory();
    PresetLibrary::removeLeftoversOfSaves (presetFolder, juce::Time::getCurrentTime());

    // The second argument is the arrow's direction: false points back, true forward.
    prevButton = std::make_unique<StepButton> ("Previous preset", false);
    nextButton = std::make_unique<StepButton> ("Next preset", true);
    display = std::make_unique<Display>();

    saveButton.setTooltip ("Save the current sound as a user preset");
    prevButton->setTooltip ("Previous preset (factory, then user presets)");
    nextButton->setTooltip ("Next preset");
    display->setTooltip ("Presets: factory sounds and your preset folder (sub-folders are categories)");

    // Each handler captures this. The buttons and display are members, so they cannot outlive the
    // bar.
    saveButton.onClick = [this] { saveAs(); };
    prevButton->onClick = [this] { step (-1); };
    nextButton->onClick = [this] { step (+1); };
    display->onClick = [this] { showMenu(); };

    addAndMakeVisible (saveButton);
    addAndMakeVisible (*prevButton);
    addAndMakeVisible (*nextButton);
    addAndMakeVisible (*display);
    // Shows the current preset's name from the start.
    refresh();
}

PresetBar::~PresetBar() = default;

void PresetBar::resized()
{
    auto area = getLocalBounds();
    // The layout is fixed: a 48-pixel Save button, a 6-pixel gap, 20-pixel arrows at either end,
    // and the display between them, inset 3 pixels on each side.
    saveButton.setBounds (area.removeFromLeft (48));
    area.removeFromLeft (6);
    prevButton->setBounds (area.removeFromLeft (20));
    nextButton->setBounds (area.removeFromRight (20));
    display->setBounds (area.getX() + 3, 0, juce::jmax (0, area.getWidth() - 6), getHeight());
}

void PresetBar::refresh()
{
    const auto name = processor.getCurrentPresetName();

    // Skips the repaint when the name is unchanged, so frequent calls cost little.
    if (display->text == name)
        return;

    display->text = name;
    display->repaint();
}

int PresetBar::storedTheme() { return UserSettings::storedTheme (settings.getUserSettings()); }

bool PresetBar::storedMotion() { return UserSettings::storedMotion (settings.getUserSettings()); }

juce::String PresetBar::settingsNotice()
{
    return UserSettings::notReadNotice (settings,
                                        "The theme, the motion switch and the preset folder are at their defaults, "
                                        "and choices made now are not stored: the file is left as it is until it "
                                        "is mended or removed.");
}

juce::PropertiesFile::Options PresetBar::settingsOptions() { return UserSettings::options(); }

// Every message from the bar passes through here to the dialog presenter. Plain notices pass an
// empty action with an OK button.
void PresetBar::confirm (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                         std::function<void()> action)
{
    dialogs.confirm (title, message, buttonText, std::move (action));
}

// showMenu and step test presetPath itself to tell a user preset from a factory program before
// trusting this file.
juce::File PresetBar::currentFile() const { return PresetPaths::absoluteFile (processor.presetPath.get()); }

//==============================================================================
void PresetBar::showMenu()
{
    // The items and the handler use this one list, so an id always loads the file it showed.
    const auto snapshot = userPresets();
    const auto current = currentFile();
    // A non-empty presetPath means a user preset is current. No factory item is then ticked, and
    // the Delete item names it.
    const bool isUser = processor.presetPath.get().isNotEmpty();
    const int numPrograms = processor.getNumPrograms();
    const int program = processor.getCurrentProgram();

    juce::PopupMenu menu, factory;

    // Factory ids are the program index plus one. This leaves 0, the value a dismissed menu
    // returns, to fall through menuItemChosen and do nothing.
    for (int i = 0; i < numPrograms; ++i)
        factory.addItem (i + 1, processor.getProgramName (i), true, ! isUser && program == i);

    // The Factory submenu is ticked as a whole when no user preset is current.
    menu.addSubMenu ("Factory", factory, true, nullptr, ! isUser);
    menu.addSectionHeader ("User presets");
    // Passes the full snapshot, rooted at the preset folder, so item ids follow snapshot indices.
    addPresetItems (menu, snapshot, 0, snapshot.size(), presetFolder, current, isUser);

    if (snapshot.isEmpty())
        menu.addItem (noneYetId, "(none yet: Save As stores one here)", false, false);

    // Below a long list the commands, the themes and the motion switch would be reached only by
    // scrolling: they head a column of their own instead, which shows as the menu opens.
    if (menu.getNumItems() > maxRowsAboveCommands)
        menu.addColumnBreak();
    else
        menu.addSeparator();

    menu.addItem (saveAsId, "Save As...");

    if (isUser)
        menu.addItem (deleteId, "Delete " + quotedName (processor.getCurrentPresetName()),
                      PresetLibrary::isDeletablePreset (current, presetFolder), false);
    else
        menu.addItem (deleteId, "Delete", false, false);

    menu.addSeparator();
    menu.addItem (showFolderId, "Show Preset Folder");
    menu.addItem (chooseFolderId, "Choose Preset Folder...");
    // Greyed out while the default folder is already in use.
    menu.addItem (defaultFolderId, "Use Default Folder", presetFolder != UserSettings::defaultPresetFolder(), false);

    menu.addSeparator();
    // The theme this editor shows: each editor of a process keeps its own.
    const int theme = BrimPalette::of (*this).theme;
    menu.addItem (darkThemeId, "Panel: Dark", true, theme == Theme::dark);
    menu.addItem (lightThemeId, "Panel: Light", true, theme == Theme::light);
    menu.addItem (constructivistThemeId, "Panel: Constructivist", true, theme == Theme::constructivist);
    // Ticked from the process-wide BrimColours::motion flag, which menuItemChosen toggles.
    menu.addItem (motionId, "Motion (animations)", true, BrimColours::motion);

    menu.addSeparator();
    // A disabled row with a negative id, showing the plug-in's name, version and manufacturer.
    menu.addItem (infoLineId,
                  juce::String (JucePlugin_Name) + " " + JucePlugin_VersionString + "  /  " + JucePlugin_Manufacturer,
                  false, false);

    // Draws the menu with the bar's look and feel so it follows the current theme.
    menu.setLookAndFeel (&getLookAndFeel());

    // The menu may end after the bar has gone (the editor closed while it was open).
    dialogs.showMenu (std::move (menu), *display,
                      [safe = juce::Component::SafePointer<PresetBar> (this), snapshot] (int result)
                      {
                          if (auto* bar = safe.getComponent())
                              bar->menuItemChosen (result, snapshot);
                      });
}

void PresetBar::addPresetItems (juce::PopupMenu& menu, const juce::Array<juce::File>& snapshot, int begin, int end,
                                const juce::File& folder, const juce::File& current, bool isUser) const
{
    // The list holds each sub-folder's presets in one run, sub-folders before files.
    for (int i = begin; i < end;)
    {
        const auto& f = snapshot.getReference (i);

        // A file directly in folder becomes an item whose id is 1000 plus its snapshot index, even
        // inside a submenu.
        if (f.getParentDirectory() == folder)
        {
            menu.addItem (firstUserPresetId + i, menuText (f), true, isUser && f == current);
            ++i;
            continue;
        }

        // Otherwise the file is in a sub-folder. The loop below gathers the following files under
        // that same child folder, and the recursion builds its submenu with the child as folder.
        // For example, Pads/a.xml and Pads/Dark/b.xml become one Pads submenu holding a Dark
        // submenu.
        const auto sub = childOnPath (f, folder);
        int runEnd = i + 1;

        while (runEnd < end && snapshot.getReference (runEnd).isAChildOf (sub))
            ++runEnd;

        juce::PopupMenu subMenu;
        addPresetItems (subMenu, snapshot, i, runEnd, sub, current, isUser);
        // The submenu is ticked when the current user preset lies anywhere beneath it.
        menu.addSubMenu (PresetTexts::shortened (sub.getFileName()), subMenu, true, nullptr,
                         isUser && current.isAChildOf (sub));
        i = runEnd;
    }
}

void PresetBar::menuItemChosen (int result, const juce::Array<juce::File>& snapshot)
{
    // User ids are tested first. An id past the snapshot's end goes on to the factory and command
    // checks.
    if (result >= firstUserPresetId && result - firstUserPresetId < snapshot.size())
    {
        loadFile (snapshot[result - firstUserPresetId]);
    }
    else if (result >= 1 && result <= processor.getNumPrograms())
    {
        // Maps factory id back to program index. Ids 0 and below reach the switch and change
        // nothing.
        selectProgram (result - 1);
    }
    else
    {
        switch (result)
        {
            case saveAsId: saveAs(); break;
            case deleteId: deleteCurrent(); break;
            case showFolderId: dialogs.reveal (presetFolder); break;
            case chooseFolderId: chooseFolder(); break;
            case defaultFolderId: setFolder (UserSettings::defaultPresetFolder()); break;
            case darkThemeId:
            case lightThemeId:
            case constructivistThemeId:
            {
                // For example, lightThemeId is darkThemeId + 1, which gives Theme::dark + 1. This
                // holds only while Theme's values run in the menu's order.
                const int theme = Theme::dark + (result - darkThemeId); // the items are in Theme order
                UserSettings::store (settings.getUserSettings(), "panelTheme", UserSettings::themeToText (theme));

                if (onThemeChanged)
                    onThemeChanged (theme);
                break;
            }
            case motionId:
                // Toggles the shared flag and stores it. onThemeChanged then gets the unchanged
                // current theme so the editor restyles.
                BrimColours::motion = ! BrimColours::motion;
                UserSettings::store (settings.getUserSettings(), "motion", BrimColours::motion);

                if (onThemeChanged)
                    onThemeChanged (BrimPalette::of (*this).theme);
                break;
            default: break;
        }
    }

    // Runs after every outcome, including a dismissed menu, so the display shows what is now
    // loaded.
    refresh();
}

void PresetBar::selectProgram (int index)
{
    processor.setCurrentProgram (index);
    // Tells the host the program changed so its own program display follows.
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
}

void PresetBar::step (int delta)
{
    const auto files = userPresets();
    const int numPrograms = processor.getNumPrograms();
    // Each factory program is one position, then each user file. For example, 8 programs and 3
    // files give total 11: positions 0..7 are factory and 8..10 user.
    const int total = numPrograms + files.size();

    if (total <= 0)
        return;

    // A current preset that is not listed (deleted, or outside the folder) counts as the one
    // just before the first user preset.
    int position = processor.presetPath.get().isEmpty() ? processor.getCurrentProgram()
                                                        : numPrograms + files.indexOf (currentFile());
    std::vector<std::pair<juce::File, PresetLibrary::ReadProblem>> passedOver;

    // A file that does not load would stop the arrows at it for good: they go on to the next
    // one that loads. The factory programs always do, so the walk ends within one round.
    for (int tries = 0; tries < total; ++tries)
    {
        // Wraps both ways. With total 11, position 10 + 1 gives 0 and 0 − 1 gives 10. Adding total
        // before the second modulo brings the negative remainder back into range.
        position = ((position + delta) % total + total) % total;

        if (position < numPrograms)
        {
            // Factory programs are selected with no load check, and the walk ends there.
            selectProgram (position);
            break;
        }

        const auto& file = files.getReference (position - numPrograms);
        const auto problem = tryLoad (file);

        // The walk stops at the first user file that loads.
        if (problem == PresetLibrary::ReadProblem::none)
            break;

        // Each file that fails is collected, and all of them are reported once after the walk.
        passedOver.emplace_back (file, problem);
    }

    reportPassedOver (passedOver);
    refresh();
}

void PresetBar::reportPassedOver (const std::vector<std::pair<juce::File, PresetLibrary::ReadProblem>>& files)
{
    // Each file is named once: every later press passes it over silently.
    juce::StringArray lines;
    int unnamed = 0;

    for (const auto& [file, problem] : files)
    {
        // Keyed by full path. tryLoad erases a path once it loads, so a file that loads and later
        // fails again is reported anew.
        if (reportedAsPassedOver.count (file.getFullPathName()) != 0)
            continue;

        reportedAsPassedOver.insert (file.getFullPathName());

        // At most maxFilesNamed lines name a file. For example, 9 new failures give 6 named lines
        // and then "And 3 more files."
        if (lines.size() < maxFilesNamed)
            lines.add (quotedName (file.getFileName()) + " " + whyNotLoaded (problem) + ".");
        else
            ++unnamed;
    }

    if (lines.isEmpty())
        return;

    if (lines.size() == 1)
    {
        // A single file gets one sentence. Its line's closing period is dropped so the ending can
        // follow.
        confirm ("Preset passed over", lines[0].dropLastCharacters (1) + ": the arrows passed over it.", "OK", {});
        return;
    }

    if (unnamed > 0)
        lines.add ("And " + juce::String (unnamed) + (unnamed == 1 ? " more file." : " more files."));

    confirm ("Presets passed over", lines.joinIntoString ("\n") + "\n\nThe arrows passed over them.", "OK", {});
}

//==============================================================================
// The user preset library.

juce::Array<juce::File> PresetBar::userPresets() const { return PresetLibrary::listPresets (presetFolder); }

void PresetBar::loadFile (const juce::File& file)
{
    const auto problem = tryLoad (file);

    if (problem != PresetLibrary::ReadProblem::none)
        confirm ("Preset not loaded", quotedName (file.getFileName()) + " " + whyNotLoaded (problem) + ".", "OK", {});

    refresh();
}

PresetLibrary::ReadProblem PresetBar::tryLoad (const juce::File& file)
{
    auto problem = PresetLibrary::ReadProblem::none;
    // readPresetFile writes its reason into problem. An invalid tree returns that reason without
    // touching the processor.
    auto state = PresetLibrary::readPresetFile (file, problem);

    if (! state.isValid())
        return problem;

    // A parameter the file does not name returns to its default, not to the value it had. The
    // processor makes every stored value legal as it applies them.
    PresetLibrary::fillMissingParameters (state, processor.getParameters());
    processor.applyState (state);
    // presetPath is set only after applyState, so it names the file whose state is in place.
    processor.presetPath.set (file.getFullPathName());

    // Mended since it was passed over: should it fail again, that is news.
    reportedAsPassedOver.erase (file.getFullPathName());
    return PresetLibrary::ReadProblem::none;
}

void PresetBar::saveAs()
{
    // Both fields open filled: the current preset's name, and the folder text PresetLibrary
    // derives from the current file. texts[0] and texts[1] come back in this field order.
    dialogs.askForText ("Save Preset", "Name, and a folder inside the preset folder (optional, e.g. Pads/Dark):",
                        { { "name", processor.getCurrentPresetName(), "Name" },
                          { "folder", PresetLibrary::folderTextFor (currentFile(), presetFolder), "Folder" } },
                        "Save",
                        [safe = juce::Component::SafePointer<PresetBar> (this)] (const juce::StringArray& texts)
                        {
                            if (auto* bar = safe.getComponent())
                                bar->saveChosen (texts[0], texts[1]);
                        });
}

void PresetBar::saveChosen (const juce::String& nameText, const juce::String& folderText)
{
    const auto target = PresetLibrary::saveTarget (presetFolder, nameText, folderText, currentFile());

    // A target that saveTarget puts outside the preset folder is refused with the plain message,
    // and nothing is written.
    if (! PresetPaths::isInsideFolder (target, presetFolder))
    {
        reportNotSaved (target);
        refresh();
        return;
    }

    // An existing file is replaced only after confirmation. The write then runs from the dialog's
    // callback, guarded by the SafePointer.
    if (target.existsAsFile())
    {
        confirm ("Replace Preset", quotedName (target.getFileNameWithoutExtension()) + " already exists. Replace it?",
                 "Replace",
                 [safe = juce::Component::SafePointer<PresetBar> (this), target]
                 {
                     if (auto* bar = safe.getComponent())
                         bar->writePreset (target);
                 });
        return;
    }

    writePreset (target);
}

void PresetBar::writePreset (const juce::File& file)
{
    // Checked before a folder of the way is made, so that such a save leaves nothing behind.
    if (const auto tooLong = PresetLibrary::findTooLongName (file, presetFolder);
        tooLong && PresetPaths::isInsideFolder (file, presetFolder))
    {
        reportNotSaved (file, *tooLong);
        refresh();
        return;
    }

    const auto written = [&]
    {
        // Checked before anything is created, and again once the folders exist.
        if (! PresetPaths::isInsideFolder (file, presetFolder))
            return false;

        const auto state = processor.createPresetState();
        const auto xml = state.isValid() ? state.createXml() : nullptr;

        // The steps run in order and stop at the first that fails: the XML is made, the parent
        // folders are created, the path is checked again once they exist, and then the file's
        // bytes are replaced.
        return xml != nullptr && file.getParentDirectory().createDirectory().wasOk()
               && PresetPaths::isInsideFolder (file, presetFolder)
               && PresetLibrary::replaceFileWith (file, PresetLibrary::presetFileBytes (*xml));
    }();

    if (written)
        processor.presetPath.set (file.getFullPathName());
    else
        reportNotSaved (file);

    refresh();
}

void PresetBar::reportNotSaved (const juce::File& file, std::optional<PresetLibrary::TooLongName> tooLong)
{
    auto message = "Could not write " + PresetTexts::pathForMessage (file);

    if (tooLong.has_value())
    {
        // For example, a 300-byte name against a 255-byte limit ends "may take at most 255 bytes,
        // which is 255 letters … This one takes 300."
        message << "\n\nThe " << (tooLong->isFolder ? "folder name " : "name ") << quotedName (tooLong->name)
                << " is too long: " << (tooLong->isFolder ? "a folder's" : "a preset's") << " name may take at most "
                << tooLong->limit << " bytes, which is " << lettersIn (tooLong->limit) << ". This one takes "
                << tooLong->bytes << ".";
    }

    confirm ("Preset not saved", message, "OK", {});
}

void PresetBar::deleteCurrent()
{
    const auto file = currentFile();

    // A path restored from a host project can name any file: only our own presets go.
    if (! PresetLibrary::isDeletablePreset (file, presetFolder))
        return;

    // The file is captured by value, so the one named in the question is the one deleted even if
    // the current preset changes while the dialog is open.
    confirm ("Delete Preset", "Move " + quotedName (file.getFileNameWithoutExtension()) + " to the Trash?", "Delete",
             [safe = juce::Component::SafePointer<PresetBar> (this), file]
             {
                 if (auto* bar = safe.getComponent())
                     bar->deleteConfirmed (file);
             });
}

void PresetBar::deleteConfirmed (const juce::File& file)
{
    // Checked again after the dialog. A file that no longer exists skips the check and goes on to
    // moveToTrash.
    if (file.exists() && ! PresetLibrary::isDeletablePreset (file, presetFolder))
    {
        refresh();
        return;
    }

    const auto before = userPresets();
    // Where the file stood before deletion, so a neighbour can be loaded. Deleting index 2 of 5
    // loads the file now at index 2, which was index 3. Deleting the last file loads the new last
    // one.
    const int index = before.indexOf (file);

    if (! PresetLibrary::moveToTrash (file))
    {
        confirm ("Preset not deleted", "Could not move " + PresetTexts::pathForMessage (file) + " to the Trash.", "OK",
                 {});
        refresh();
        return;
    }

    const auto after = userPresets();

    // With no user presets left, the current factory program is set again, which clears the user
    // preset.
    if (after.isEmpty())
        processor.setCurrentProgram (processor.getCurrentProgram()); // the host is not told
    else
        loadFile (after[index < 0 ? 0 : juce::jmin (index, after.size() - 1)]);

    refresh();
}

void PresetBar::setFolder (const juce::File& folder)
{
    const auto defaultFolder = UserSettings::defaultPresetFolder();
    // A folder isUsableFolder rejects falls back to the default.
    presetFolder = PresetPaths::isUsableFolder (folder) ? folder : defaultFolder;
    presetFolder.createDirectory();
    PresetLibrary::removeLeftoversOfSaves (presetFolder, juce::Time::getCurrentTime());

    auto* file = settings.getUserSettings();

    // The default folder is stored by removing the key rather than writing its path.
    if (presetFolder == defaultFolder)
        UserSettings::remove (file, "presetFolder");
    else
        UserSettings::store (file, "presetFolder", presetFolder.getFullPathName());
}

void PresetBar::chooseFolder()
{
    // Both files and folders may be picked, filtered to XML files.
    dialogs.chooseFile ("Choose the preset folder", presetFolder, "*.xml",
                        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                            | juce::FileBrowserComponent::canSelectDirectories,
                        [safe = juce::Component::SafePointer<PresetBar> (this)] (const juce::File& chosen)
                        {
                            auto* bar = safe.getComponent();

                            // Nothing happens when the bar is gone, when the chooser returns an
                            // empty File, or when the chosen item does not exist.
                            if (bar == nullptr || chosen == juce::File() || ! chosen.exists())
                                return;

                            // Picking a preset file picks the folder that holds it.
                            bar->setFolder (chosen.isDirectory() ? chosen : chosen.getParentDirectory());
                        });
}

//==============================================================================
PresetBar::StepButton::StepButton (const juce::String& name, bool next)
    : juce::Button (name)
    , isNext (next)
{
    setButtonText (name);
}

PresetBar::StepButton::~StepButton() = default;

void PresetBar::StepButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = BrimPalette::of (*this);
    const auto r = halfPixelInside (*this);
    const auto cx = r.getCentreX();
    const float dir = isNext ? 1.0f : -1.0f; // the arrow's tip points this way

    if (palette.isConstructivist)
    {
        g.setColour (down ? palette.knobBody : (highlighted ? palette.control.darker (0.07f) : palette.control));
        g.fillRect (r);
        g.setColour (palette.panelBorder);
        g.drawRect (r, 1.5f);

        const auto cy = r.getCentreY();
        g.setColour (down ? palette.panel : palette.textPrimary);
        // For next (dir 1), the base sits at cx − 3 and the tip at cx + 5, pointing right. For
        // previous, dir −1 mirrors both.
        fillTriangle (g, { cx - 3.0f * dir, cy - 5.0f }, { cx - 3.0f * dir, cy + 5.0f }, { cx + 5.0f * dir, cy });
        return;
    }

    g.setColour (palette.keyEdge);
    g.fillRoundedRectangle (r, 2.5f);

    // Pressed, the face drops one pixel and grows one, covering the keyEdge fill that otherwise
    // shows as the key's lower edge.
    const auto faceY = down ? 1.5f : 0.5f;
    const auto faceH = juce::jmax (0.0f, down ? r.getHeight() - 1.0f : r.getHeight() - 2.0f);
    g.setColour (highlighted ? palette.control.brighter (0.06f) : palette.control);
    g.fillRoundedRectangle ({ 0.5f, faceY, r.getWidth(), faceH }, 2.5f);

    g.setColour (palette.panelBorder.darker (0.1f));
    g.drawRoundedRectangle (r, 2.5f, 0.8f);

    // The arrow's centre follows the face, so it moves down with the press.
    const auto cy = faceY + r.getHeight() / 2.0f;
    g.setColour (palette.textPrimary);
    fillTriangle (g, { cx - 3.0f * dir, cy - 4.5f }, { cx - 3.0f * dir, cy + 4.5f }, { cx + 4.0f * dir, cy });
}

//==============================================================================
PresetBar::Display::Display() = default;

PresetBar::Display::~Display() = default;

// Both hover handlers repaint because paint draws hover from isMouseOver.
void PresetBar::Display::mouseEnter (const juce::MouseEvent&) { repaint(); }

void PresetBar::Display::mouseExit (const juce::MouseEvent&) { repaint(); }

// Acts on mouse down, opening the preset menu at once.
void PresetBar::Display::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void PresetBar::Display::paint (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const auto r = halfPixelInside (*this);
    const int w = getWidth(), h = getHeight();
    const bool over = isMouseOver();

    if (palette.isConstructivist)
    {
        drawPosterSelect (g, r, true, over, palette);
        g.setColour (palette.textPrimary);
        TextFit::drawLine (g, text, juce::Rectangle<int> (9, 0, juce::jmax (0, w - 38), h).toFloat(),
                           juce::Justification::centredLeft, BrimFonts::poster (12.0f));
        return;
    }

    // The chip is drawn only under BrimvatLookAndFeel. Under any other look and feel only the text
    // and the arrow appear.
    if (dynamic_cast<BrimvatLookAndFeel*> (&getLookAndFeel()) != nullptr)
        BrimvatLookAndFeel::drawChip (g, r, false, over, true, palette);

    g.setColour (palette.textPrimary);
    TextFit::drawLine (g, text, juce::Rectangle<int> (10, 0, juce::jmax (0, w - 36), juce::jmax (0, h - 2)).toFloat(),
                       juce::Justification::centredLeft, BrimFonts::bold (13.0f));

    // A small down-pointing triangle, 11 pixels in from the right edge, inside the 36 pixels the
    // text leaves free.
    const auto cx = r.getRight() - 11.0f;
    const auto cy = r.getCentreY();
    fillTriangle (g, { cx - 4.0f, cy - 2.0f }, { cx + 4.0f, cy - 2.0f }, { cx, cy + 3.0f });
}
