// The built VST3's editor typed into as in Ardour 7 on Linux: brimvat-view-host embeds the view in
// an X window of its own and clicks and types through the X server, and a click first gives the
// host's own window the keyboard focus, as the window manager does there. What was typed is read
// back from the preset file the Save Preset dialog writes.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "tests/host/SaveDialogPoints.h"

#if JUCE_LINUX && defined(BRIMVATTER_VIEW_HOST_PATH)
#include "tests/host/ViewHostRun.h"

namespace
{
using namespace viewhostrun;

juce::String clickAt (savedialogpoints::Point p) { return "click:" + juce::String (p.x) + "," + juce::String (p.y); }

/** Every file below folder, relative to it, sorted, "|" between them. */
juce::String filesBelow (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
        names.add (f.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));
    names.sort (false);
    return names.joinIntoString ("|");
}
} // namespace

TEST (EditorKeyboard, TextTypedIntoTheSaveDialogReachesItsFields)
{
    const PrivateXServer server;
    ASSERT_TRUE (server.display.isNotEmpty()) << "Xvfb could not be started";

    using namespace savedialogpoints;
    const juce::String save = clickAt (saveButton), name = clickAt (nameField), folder = clickAt (folderField);

    struct Case
    {
        const char* what;
        juce::StringArray steps;
        const char* saved; // below the preset folder
    } cases[] = {
        { "typed as soon as the dialog opens, into the Name field", { save, "type:Quick", "key:Return" }, "Quick.xml" },
        { "typed into fields clicked into, one after the other",
          { save, folder, "type:Pads", name, "type:Bass", "key:Return" },
          "Pads/Bass.xml" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::TemporaryFile home;
        ASSERT_TRUE (home.getFile().createDirectory());
        const auto presets = home.getFile().getChildFile ("Documents/Kemlo/Brimvatter Presets");

        auto steps = c.steps;
        steps.add ("wait-file:" + presets.getFullPathName());
        const auto run = runViewHost (server.display, home.getFile(), steps);

        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (filesBelow (presets), juce::String (c.saved)) << run.output;
        home.getFile().deleteRecursively();
    }
}
#endif
