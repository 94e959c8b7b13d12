// Opens the editor headless on a processor playing a factory program and writes three PNGs per
// colour theme: the editor (editor-dark.png, editor-light.png, editor-constructivist.png), the
// editor in simple view (editor-simple-THEME.png) and the arpeggiator page open over it while
// the arpeggiator holds a chord (editor-arp-THEME.png).
//   brimvat-editor-pictures FOLDER [--width W]   (W 720..1920, default 1200; height W / 1.5)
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

/** Paints the whole editor as it stands and writes it as NAME-THEME.png (the plain editor's
    name has no scene part); false after a failure, which it reports. */
bool writeScene (BrimvatAudioProcessorEditor& editor, const juce::File& folder, const juce::String& scene, int theme)
{
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }

    const auto name = "editor-" + (scene.isEmpty() ? juce::String() : scene + "-") + editorscene::themeName (theme);
    const auto file = folder.getChildFile (name + ".png");
    if (! writePng (image, file))
    {
        std::cerr << "brimvat-editor-pictures: cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFullPathName() << "\n";
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || juce::String (argv[1]).startsWith ("-"))
    {
        std::cerr << "usage: brimvat-editor-pictures FOLDER [--width W]\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    int width = BrimvatAudioProcessorEditor::designWidth;
    if (argc == 4 && juce::String (argv[2]) == "--width")
        width = juce::String (argv[3]).getIntValue();
    if (width < BrimvatAudioProcessorEditor::minimumWidth || width > BrimvatAudioProcessorEditor::maximumWidth
        || (argc != 2 && argc != 4))
    {
        std::cerr << "brimvat-editor-pictures: the width must be 720..1920\n";
        return 2;
    }
    const int height = juce::roundToInt (width / 1.5);

    if (! folder.createDirectory())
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

        for (int theme : { 0, 1, 2 })
        {
            editorscene::storeTheme (theme);
            BrimvatAudioProcessorEditor editor (processor);
            editor.setSize (width, height);
            runAlongside (processor, 12);
            if (! writeScene (editor, folder, {}, theme))
                status = 1;

            // The SIMPLE page, shown by its toggle as a user would, then left again.
            editor.getSimpleToggle().setToggleState (true, juce::sendNotificationSync);
            runAlongside (processor, 3);
            if (! writeScene (editor, folder, "simple", theme))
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
            if (! writeScene (editor, folder, "arp", theme))
                status = 1;
        }
    }

    home.getFile().deleteRecursively();
    return status;
}
