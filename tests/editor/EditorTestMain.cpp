#include "EditorTestHelpers.h"
#include "FileChooserTestHelpers.h"
#include "TemporaryHome.h"
#include "tools/HeadlessDisplay.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
std::unique_ptr<BrimvatLookAndFeel> defaultLookAndFeel;

// One GUI initialiser for the whole process, made when the tests start (listing the tests
// needs no display) and released after the last one.
struct JuceGuiEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        // The lifetime tests leave real dialogs and menus open, which are desktop windows.
        headlessdisplay::makeWindowStateAtoms();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        defaultLookAndFeel = std::make_unique<BrimvatLookAndFeel> (Theme::dark);
        juce::LookAndFeel::setDefaultLookAndFeel (defaultLookAndFeel.get());
    }
    void TearDown() override
    {
        ledTextCache().clear();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        defaultLookAndFeel.reset();
        gui.reset();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// The source file whose JUCE assertions are expected at the moment (ExpectedJuceAssertions).
std::atomic<const char*> expectedAssertionSource { nullptr };

// Builds that log JUCE's assertions (the AddressSanitizer build defines JUCE_LOG_ASSERTIONS;
// elsewhere a failed jassert does nothing) send every failed jassert, JUCE's and ours, here.
// Inside a test it fails that test; outside any test (set-up, shut-down, JUCE's leak counters
// reporting at exit) it ends the process with a failure.
class FailingAssertionLog final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        if (! message.startsWith ("JUCE Assertion failure"))
            return;

        if (const auto* expected = expectedAssertionSource.load();
            expected != nullptr && message.startsWith (juce::String ("JUCE Assertion failure in ") + expected + ":"))
            return;

        if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
        {
            ADD_FAILURE() << message;
            return;
        }

        std::fflush (stderr);
        std::_Exit (3);
    }
};
} // namespace

BrimvatLookAndFeel& editortest::defaultLook() { return *defaultLookAndFeel; }

editortest::ExpectedJuceAssertions::ExpectedJuceAssertions (const char* sourceFileName)
{
    [[maybe_unused]] const auto* before = expectedAssertionSource.exchange (sourceFileName);
    jassert (before == nullptr); // one at a time
}

editortest::ExpectedJuceAssertions::~ExpectedJuceAssertions() { expectedAssertionSource = nullptr; }

int main (int argc, char** argv)
{
    // Never deleted: the leak counters report from static destructors, after main has returned.
    juce::Logger::setCurrentLogger (new FailingAssertionLog());

    // Editors read and write the user's settings and preset folder: no test may reach the real ones.
    const editortest::TemporaryHome home;
    // Nor the desktop's own file chooser: a stand-in answers for it, in every test.
#if JUCE_LINUX || JUCE_BSD
    const editortest::StandInDesktop standInDesktop;
#endif
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment());
    return RUN_ALL_TESTS();
}
