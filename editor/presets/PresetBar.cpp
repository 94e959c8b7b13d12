#include "PresetBar.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"

juce::PropertiesFile::Options PresetBar::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Brimvatter";
    options.filenameSuffix = ".settings";
    options.folderName = "Kemlo";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

PresetBar::PresetBar (BrimvatAudioProcessor& p, juce::Component& hostComponent)
    : processor (p)
    , host (hostComponent)
{
    settings.setStorageParameters (settingsOptions());
    display = std::make_unique<Display>();
    addAndMakeVisible (*display);
    refresh();
}

PresetBar::~PresetBar() = default;

void PresetBar::resized() { display->setBounds (getLocalBounds()); }

void PresetBar::refresh()
{
    const auto name = processor.getCurrentPresetName();
    if (display->text == name)
        return;
    display->text = name;
    display->repaint();
}

int PresetBar::storedTheme()
{
    auto* file = settings.getUserSettings();
    const auto theme =
        file != nullptr ? file->getValue ("panelTheme", "constructivist") : juce::String ("constructivist");
    if (theme == "light")
        return 1;
    if (theme == "constructivist")
        return 2;
    return 0;
}

bool PresetBar::storedMotion()
{
    auto* file = settings.getUserSettings();
    return file == nullptr || file->getBoolValue ("motion", true);
}

PresetBar::Display::Display() = default;

PresetBar::Display::~Display() = default;

void PresetBar::Display::paint (juce::Graphics& g)
{
    g.setFont (BrimColours::isConstructivist ? BrimFonts::poster (12.0f) : BrimFonts::bold (13.0f));
    g.setColour (BrimColours::textPrimary);
    g.drawText (text, getLocalBounds().withTrimmedLeft (10), juce::Justification::centredLeft, true);
}
