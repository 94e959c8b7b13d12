#include "EditorTestHelpers.h"
#include "TemporaryHome.h"

namespace
{
editortest::ThemeSnapshot loadedTheme;

// One GUI initialiser for the whole process, made when the tests start (listing the tests
// needs no display) and released after the last one.
struct JuceGuiEnvironment : ::testing::Environment
{
    void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override
    {
        ledTextCache().clear();
        gui.reset();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};
} // namespace

const editortest::ThemeSnapshot& editortest::themeAtLoad() { return loadedTheme; }

int main (int argc, char** argv)
{
    // Editors read and write the user's settings and preset folder: no test may reach the real ones.
    const editortest::TemporaryHome home;
    loadedTheme = editortest::ThemeSnapshot::take();
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment());
    return RUN_ALL_TESTS();
}
