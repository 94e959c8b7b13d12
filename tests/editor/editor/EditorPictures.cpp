#include "EditorWindowTestHelpers.h"

// Pictures of the whole editor in states the tool's pictures do not show, per theme, for a
// person to look at: solo dimming with a block off, the Flow source, a drag hovering over the
// capture view, the smallest and the largest window. Runs only when BRIMVATTER_TEST_PICTURES
// names a folder:
//   BRIMVATTER_TEST_PICTURES=/tmp/editor xvfb-run -a build/tests/editor/BrimvatterEditorTests --gtest_filter='EditorPictures*'

using namespace editortest;

using EditorPictures = EditorWindowTest;

TEST_F (EditorPictures, StatesPerTheme)
{
    if (std::getenv ("BRIMVATTER_TEST_PICTURES") == nullptr)
        GTEST_SKIP() << "set BRIMVATTER_TEST_PICTURES to a folder to get the pictures";

    editorscene::play (processor, 9, 3.0); // a Flow program
    setParam (processor, ParamId::monitorPoint, 3.0f);
    setParam (processor, ParamId::reverbOn, 0.0f);
    setParam (processor, ParamId::pitchMode, 3.0f);
    processor.detectedNote.store (64.2f);
    processor.detectedClarity.store (0.45f);

    for (int theme : Theme::all)
    {
        editorscene::storeTheme (theme);
        auto& editor = open();
        for (int i = 0; i < 6; ++i)
        {
            editorscene::strike (processor, 52 + 5 * i, 100);
            editorscene::renderFor (processor, 0.066);
            runMessageLoopFor (35);
            pollOnce (editor);
        }

        const auto name = juce::String ("editor-") + editorscene::themeName (theme);
        writePictureIfAsked (renderComponent (editor), name + "-solo-echo");

        editor.fileDragEnter ({ "/music/take.wav" }, 300, 120);
        editor.setSize (720, 480);
        writePictureIfAsked (renderComponent (editor), name + "-drag-720");
        editor.fileDragExit ({ "/music/take.wav" });

        editor.setSize (1920, 1280);
        writePictureIfAsked (renderComponent (editor), name + "-1920");
    }
}
