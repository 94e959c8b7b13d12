// Opens the editor headless on a processor playing a factory program and writes three PNGs per
// colour theme: the editor (editor-dark.png, editor-light.png, editor-constructivist.png), the
// editor in simple view (editor-simple-THEME.png) and the arpeggiator page open over it while
// the arpeggiator holds a chord (editor-arp-THEME.png); with --help-pages instead one PNG per
// page of the open help overlay, in the dark theme: help-overview.png, ... help-macros.png.
//   brimvat-editor-pictures FOLDER [--width W] [--help-pages]
//   (W 720..1920, default 1200; height W / 1.5)
// Needs an X display (xvfb-run on a server). The user settings are kept in a scratch folder
// for the run, so the user's own theme is neither read nor changed.

#include "EditorScene.h"
#include "editor/BrimvatAudioProcessorEditor.h"
#include "ui/look/BrimColours.h"

#include <iostream>

namespace
{
/** Lets the displays and the editor's poll catch up with the audio, rendering as they go; with
    strikes, a note starts every third round. */
void runAlongside (BrimvatAudioProcessor& processor, int rounds, bool strikes = true)
{
    for (int i = 0; i < rounds; ++i)
    {
        if (strikes && i % 3 == 0)
            editorscene::strike (processor, 50 + (i * 7) % 24, 60 + (i * 13) % 60);
        editorscene::renderFor (processor, 0.05);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

juce::Image snapshot (BrimvatAudioProcessorEditor& editor)
{
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}

bool writePicture (const juce::Image& image, const juce::File& file)
{
    if (!writePng (image, file))
    {
        std::cerr << "brimvat-editor-pictures: cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFullPathName() << "\n";
    return true;
}

/** Paints the whole editor as it stands and writes it as editor-[SCENE-]THEME.png. */
bool writeScene (BrimvatAudioProcessorEditor& editor, const juce::File& folder, const juce::String& scene, int theme)
{
    const auto name = "editor-" + (scene.isEmpty() ? juce::String() : scene + "-") + editorscene::themeName (theme);
    return writePicture (snapshot (editor), folder.getChildFile (name + ".png"));
}

/** The editor, its SIMPLE page and its arpeggiator page in each colour theme. */
int writeThemes (BrimvatAudioProcessor& processor, const juce::File& folder, int width, int height)
{
    int status = 0;
    for (int theme : { 0, 1, 2 })
    {
        editorscene::storeTheme (theme);
        BrimvatAudioProcessorEditor editor (processor);
        editor.setSize (width, height);
        runAlongside (processor, 12);
        if (!writeScene (editor, folder, {}, theme))
            status = 1;

        // The SIMPLE page, shown by its toggle as a user would, then left again.
        editor.getSimpleToggle().setToggleState (true, juce::sendNotificationSync);
        runAlongside (processor, 3);
        if (!writeScene (editor, folder, "simple", theme))
            status = 1;
        editor.getSimpleToggle().setToggleState (false, juce::sendNotificationSync);
    }

    // Last, as it leaves the arpeggiator on: its page over the editor, reading out the chord.
    editorscene::holdArpChord (processor, 1.0);
    for (int theme : { 0, 1, 2 })
    {
        editorscene::storeTheme (theme);
        BrimvatAudioProcessorEditor editor (processor);
        editor.setSize (width, height);
        editor.getArpOverlay().open();
        runAlongside (processor, 6, false);
        if (!writeScene (editor, folder, "arp", theme))
            status = 1;
    }
    return status;
}

/** The help overlay opened from the header's Info button, page by page. Each page is opened
    afresh and left running for about 1.7 units of its animation time, which puts the Gate
    page's cursor inside the held key; the live boxes glow with the chord still sounding. */
int writeHelpPages (BrimvatAudioProcessor& processor, const juce::File& folder, int width, int height)
{
    editorscene::storeTheme (0);
    BrimvatAudioProcessorEditor editor (processor);
    editor.setSize (width, height);
    runAlongside (processor, 6);

    auto& overlay = editor.getInfoOverlay();
    int status = 0;
    for (int page = 0; page < InfoOverlay::numPages; ++page)
    {
        overlay.showPage (page);
        overlay.open();
        runAlongside (processor, 40);

        const auto name = overlay.getPageButton (page).getButtonText().toLowerCase();
        if (!writePicture (snapshot (editor), folder.getChildFile ("help-" + name + ".png")))
            status = 1;
        overlay.close();
    }
    return status;
}
} // namespace

int main (int argc, char** argv)
{
    const char* const usage = "usage: brimvat-editor-pictures FOLDER [--width W] [--help-pages]\n";
    if (argc < 2 || juce::String (argv[1]).startsWith ("-"))
    {
        std::cerr << usage;
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    int width = BrimvatAudioProcessorEditor::designWidth;
    bool helpPages = false;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        if (option == "--help-pages")
            helpPages = true;
        else if (option == "--width" && i + 1 < argc)
            width = juce::String (argv[++i]).getIntValue();
        else
        {
            std::cerr << usage;
            return 2;
        }
    }
    if (width < BrimvatAudioProcessorEditor::minimumWidth || width > BrimvatAudioProcessorEditor::maximumWidth)
    {
        std::cerr << "brimvat-editor-pictures: the width must be 720..1920\n";
        return 2;
    }
    const int height = juce::roundToInt (width / 1.5);

    if (!folder.createDirectory())
    {
        std::cerr << "brimvat-editor-pictures: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::TemporaryFile home;
    editorscene::useHomeFolder (home.getFile());

    int status = 0;
    {
        BrimvatAudioProcessor processor;
        editorscene::play (processor, 12, 4.0);
        status = helpPages ? writeHelpPages (processor, folder, width, height)
                           : writeThemes (processor, folder, width, height);
    }

    home.getFile().deleteRecursively();
    return status;
}
