#include "BrimvatStandaloneWindow.h"
#include "StandaloneAutosave.h"
#include "StandaloneSettings.h"

#include "../editor/BrimvatAudioProcessorEditor.h"
#include "../ui/look/FontWarmUp.h"

namespace
{
/** The Standalone application, as JUCE's own makes it but with a window that keeps to its
    display. Its settings file is the one JUCE's keeps (~/.config/Brimvatter.settings on Linux):
    the audio set-up, the plug-in's state and the window's place carry over, written while it
    runs a moment after they change (StandaloneAutosave) and when it quits; one that may not be
    read (standalonesettings) is neither read nor written, and the window says so. */
class BrimvatStandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        settings = standalonesettings::open (settingsFiles);

        // Without a display no window can be made; the plug-in still runs, as with JUCE's own.
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            pluginHolder = createPluginHolder();
            startAutosave();
            return;
        }

        const auto background =
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);

        // The window wants the fonts: they are made while the plug-in and the audio devices
        // are set up, and the window waits for the rest.
        const auto fonts = fontwarmup::start();
        mainWindow = std::make_unique<BrimvatStandaloneWindow> (getApplicationName(), background, createPluginHolder());
        mainWindow->setVisible (true);
        startAutosave();
        tellSettingsNotRead();
    }

    void shutdown() override
    {
        // What changed since the last write is kept however the application ends in order.
        if (autosave != nullptr)
            autosave->saveNow();

        autosave = nullptr;
        pluginHolder = nullptr;
        mainWindow = nullptr;

        if (settings != nullptr)
            settings->saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (pluginHolder != nullptr)
            pluginHolder->savePluginState();

        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // An open dialog is asked to close first; quitting is tried again once it has.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    void startAutosave()
    {
        autosave = std::make_unique<StandaloneAutosave> (settings, [this] { return session(); });
    }

    StandaloneAutosave::Session session()
    {
        auto* holder = mainWindow != nullptr ? mainWindow->pluginHolder.get() : pluginHolder.get();
        return standaloneautosave::sessionOf (holder->processor.get(), holder->deviceManager,
                                              (bool) holder->getMuteInputValue().getValue(), mainWindow.get());
    }

    /** A settings file that was there and not read is said in the window, by its editor. */
    void tellSettingsNotRead()
    {
        auto* processor = mainWindow->getAudioProcessor();

        if (auto* editor = dynamic_cast<BrimvatAudioProcessorEditor*> (
                processor != nullptr ? processor->getActiveEditor() : nullptr))
            editor->tellSettingsNotRead (settingsFiles.getUserFile(),
                                         standalonesettings::notReadNotice (settingsFiles));
    }

    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder()
    {
        return std::make_unique<juce::StandalonePluginHolder> (settings, false);
    }

    UserSettings::Files settingsFiles;
    juce::PropertiesFile* settings = nullptr; // in settingsFiles; none when the file may not be read
    std::unique_ptr<BrimvatStandaloneWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    std::unique_ptr<StandaloneAutosave> autosave; // reads the window or the holder above
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (BrimvatStandaloneApp)
