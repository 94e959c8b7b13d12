#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"

#include <functional>
#include <memory>

/** The strip in the editor's header that names the current preset, and the holder of the user
    settings (theme, motion). For now it only shows the name; picking, stepping and saving
    presets come with the preset library. Message thread only. */
class PresetBar : public juce::Component
{
public:
    /** host: the component on which dialogs are shown (the editor's design surface). */
    PresetBar (BrimvatAudioProcessor& processor, juce::Component& host);
    ~PresetBar() override;

    void resized() override;

    /** Shows the processor's current preset name; repaints only when it changed. */
    void refresh();

    /** The stored panel theme: 1 for "light", 2 for "constructivist" (also when nothing is
        stored), 0 for anything else. */
    int storedTheme();
    /** The stored motion switch; on when nothing is stored. */
    bool storedMotion();

    /** Where and how the user settings are kept (JUCE's default place for application
        "Brimvatter" in folder "Kemlo", XML, suffix ".settings"). */
    static juce::PropertiesFile::Options settingsOptions();

    /** The name display. */
    class Display : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        Display();
        ~Display() override;
        void paint (juce::Graphics&) override;

        juce::String text;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Display)
    };

    /** Called with a theme number after the user picked a theme or flipped motion. */
    std::function<void (int)> onThemeChanged;

    BrimvatAudioProcessor& processor;
    juce::Component& host;
    juce::ApplicationProperties settings;
    std::unique_ptr<Display> display;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
