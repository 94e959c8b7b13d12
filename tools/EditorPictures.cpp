// Opens the editor headless on a processor playing a factory program and writes one PNG per
// colour theme: editor-dark.png, editor-light.png and editor-constructivist.png.
//   brimvat-editor-pictures FOLDER [--width W]   (W 720..1920, default 1200; height W / 1.5)
// Needs an X display (xvfb-run on a server). The user settings are kept in a scratch folder
// for the run, so the user's own theme is neither read nor changed.

#include "EditorScene.h"
#include "editor/BrimvatAudioProcessorEditor.h"
#include "ui/look/BrimColours.h"

#include <iostream>

namespace
{
/** Lets the displays and the editor's poll catch up with the audio, rendering as they go. */
void runAlongside (BrimvatAudioProcessor& processor, int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        if (i % 3 == 0)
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

            juce::Image image (juce::Image::RGB, width, height, true);
            {
                juce::Graphics g (image);
                editor.paintEntireComponent (g, true);
            }

            const auto file = folder.getChildFile (juce::String ("editor-") + editorscene::themeName (theme) + ".png");
            if (! writePng (image, file))
            {
                std::cerr << "brimvat-editor-pictures: cannot write " << file.getFullPathName() << "\n";
                status = 1;
            }
            else
                std::cout << file.getFullPathName() << "\n";
        }
    }

    home.getFile().deleteRecursively();
    return status;
}
