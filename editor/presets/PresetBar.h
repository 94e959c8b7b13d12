#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "PresetLibrary.h"
#include "UserSettings.h"
#include "editor/WindowDialogPresenter.h"
#include "processor/BrimvatAudioProcessor.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

/** The strip in the editor's header through which the user picks, steps through and saves
    sounds: a "Save" button, a previous and a next arrow and the name of the current preset,
    which opens the preset menu when pressed. It holds the user settings (theme, motion, preset
    folder) and works the user preset files in the preset folder. The current preset is the
    processor's: its presetPath, else its current program. Message thread only. */
class PresetBar : public juce::Component
{
public:
    /** dialogs: where the bar's questions, messages, menu and chooser go (the editor's
        presenter); it must outlive the bar. Opens the settings file, picks the preset folder
        and creates it. */
    PresetBar (BrimvatAudioProcessor& processor, DialogPresenter& dialogs);
    ~PresetBar() override;

    void resized() override;

    /** Builds the preset menu afresh and shows it at the name display. */
    void showMenu();
    /** Moves delta places (-1 or +1) through the factory programs followed by the user presets,
        wrapping at both ends. A user preset that does not load is passed over, and the first
        time a file is passed over a message names it. */
    void step (int delta);
    /** Shows the processor's current preset name; repaints only when it changed. */
    void refresh();

    /** The stored panel theme (a Theme): light for "light", constructivist for "constructivist"
        (also when nothing is stored), dark for anything else. */
    int storedTheme();
    /** The stored motion switch; on when nothing is stored. */
    bool storedMotion();
    /** What the user is told when their settings file exists and could not be read (the
        defaults in use, nothing stored); empty when it was read or there is none. */
    juce::String settingsNotice();
    /** The options of the settings file (UserSettings::options), for tools that prepare one. */
    static juce::PropertiesFile::Options settingsOptions();

    //==============================================================================
    // The user preset library: the preset files under presetFolder.

    /** Every preset file under presetFolder, in the order of the menu and the arrows. */
    juce::Array<juce::File> userPresets() const;
    /** Loads a preset file into the processor and makes it current; reports a file that does
        not load, with the reason, and then changes nothing. */
    void loadFile (const juce::File& file);
    /** Asks for a name and a folder, then saves the current sound there (asking before it
        replaces a file). Returns at once. */
    void saveAs();
    /** Writes the current sound to file, which must lie inside presetFolder, and makes it
        current; reports a failure (saying so when a name is too long for the file system) and
        then leaves an existing file as it was. */
    void writePreset (const juce::File& file);
    /** Makes folder the preset folder (the default one when folder is not usable) and stores
        the choice. What killed saves left in it is removed, as when the bar is made. */
    void setFolder (const juce::File& folder);
    /** Opens the system's chooser for the preset folder. Returns at once. */
    void chooseFolder();
    /** Asks whether to move the current user preset to the trash, then does it and loads its
        neighbour. Nothing when the current preset is not a preset file inside presetFolder. */
    void deleteCurrent();
    /** A dialog through the presenter (see DialogPresenter::confirm). */
    void confirm (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                  std::function<void()> action);

    //==============================================================================
    /** An arrow button; its name (and text, never drawn) is "Previous preset" or "Next preset". */
    class StepButton : public juce::Button
    {
    public:
        StepButton (const juce::String& name, bool isNext);
        ~StepButton() override;

        const bool isNext;

    protected:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepButton)
    };

    /** The name of the current preset; a press with any mouse button calls onClick. */
    class Display : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        Display();
        ~Display() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        std::function<void()> onClick;
        juce::String text;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Display)
    };

    //==============================================================================
    /** Called with a Theme after every theme or motion choice in the menu; the editor re-applies
        the theme and repaints. */
    std::function<void (int)> onThemeChanged;

    BrimvatAudioProcessor& processor;
    DialogPresenter& dialogs;
    UserSettings::Files settings;
    juce::File presetFolder;

    juce::TextButton saveButton { "Save" };
    std::unique_ptr<StepButton> prevButton;
    std::unique_ptr<StepButton> nextButton;
    std::unique_ptr<Display> display;

private:
    /** The current user preset's file; File() with a factory program current, or when the
        stored path is not an absolute one. */
    juce::File currentFile() const;
    void menuItemChosen (int result, const juce::Array<juce::File>& snapshot);
    void addPresetItems (juce::PopupMenu& menu, const juce::Array<juce::File>& snapshot, int begin, int end,
                         const juce::File& folder, const juce::File& current, bool isUser) const;
    void selectProgram (int index);
    /** Loads file as loadFile does, but says nothing: the reason it did not load, or none. */
    PresetLibrary::ReadProblem tryLoad (const juce::File& file);
    void reportPassedOver (const std::vector<std::pair<juce::File, PresetLibrary::ReadProblem>>& files);
    void saveChosen (const juce::String& nameText, const juce::String& folderText);
    void deleteConfirmed (const juce::File& file);
    void reportNotSaved (const juce::File& file, std::optional<PresetLibrary::TooLongName> tooLong = {});

    // The full paths of the files the arrows passed over and a message named; until one loads.
    std::set<juce::String> reportedAsPassedOver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
