// The Standalone's notice that no audio output is open: shown exactly while the device manager
// has no output playing, readable at the window's smallest width in the window's look and feel
// (JUCE's, as the title bar's), and its button opens the audio settings.
#include <gtest/gtest.h>

#include "EditorTestHelpers.h"
#include "OverlayTestHelpers.h"
#include "StandInAudioDevice.h"
#include "TextContrast.h"
#include "standalone/NoAudioOutputNotice.h"

namespace
{
/** Delivers the device manager's change messages, as the message loop would. */
void deliverChanges (juce::AudioDeviceManager& devices) { devices.dispatchPendingMessages(); }
} // namespace

TEST (NoAudioOutputNotice, ShowsExactlyWhileNoOutputPlays)
{
    juce::AudioDeviceManager devices;
    editortest::useStandInDevices (devices);

    int settingsOpened = 0, shownOrHidden = 0;
    NoAudioOutputNotice notice (devices, [&] { ++settingsOpened; });
    notice.onShownOrHidden = [&] { ++shownOrHidden; };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool shown;
    };

    const Step steps[] = {
        { "no device opened at the start", [] {}, true },
        { "an output chosen", [&] { EXPECT_EQ (editortest::openStandInOutput (devices), ""); }, false },
        { "every output channel switched off", [&] { EXPECT_EQ (editortest::openStandInOutput (devices, 0), ""); },
          true },
        { "one output channel on again", [&] { EXPECT_EQ (editortest::openStandInOutput (devices, 1), ""); }, false },
        { "the device closed", [&] { devices.closeAudioDevice(); }, true },
        { "the device restarted", [&] { devices.restartLastAudioDevice(); }, false },
    };

    int expectedCalls = 0;
    bool wasShown = true;

    for (const auto& step : steps)
    {
        step.act();
        deliverChanges (devices);
        EXPECT_EQ (notice.isVisible(), step.shown) << step.what;
        EXPECT_EQ (NoAudioOutputNotice::outputIsOpen (devices), ! step.shown) << step.what;

        expectedCalls += step.shown != wasShown ? 1 : 0;
        wasShown = step.shown;
        EXPECT_EQ (shownOrHidden, expectedCalls) << step.what << ": the window is told when it comes or goes";
    }

    EXPECT_EQ (settingsOpened, 0);
}

TEST (NoAudioOutputNotice, SaysWhereToChooseAnOutputReadablyAndItsButtonOpensTheSettings)
{
    juce::AudioDeviceManager devices;
    editortest::useStandInDevices (devices);

    int settingsOpened = 0;
    NoAudioOutputNotice notice (devices, [&] { ++settingsOpened; });
    ASSERT_TRUE (notice.isVisible());

    // The Standalone's windows paint in JUCE's own look and feel.
    juce::LookAndFeel_V4 windowLook;
    notice.setLookAndFeel (&windowLook);

    // The window at its smallest: the 720-pixel editor and JUCE's 4-pixel borders.
    notice.setBounds (0, 0, 720, NoAudioOutputNotice::height);

    auto* message = dynamic_cast<juce::Label*> (notice.getChildComponent (0));
    auto* button = dynamic_cast<juce::TextButton*> (notice.getChildComponent (1));
    ASSERT_NE (message, nullptr);
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (message->getText(), "No audio output is open. Choose one under Options > Audio/MIDI Settings...");
    EXPECT_EQ (button->getButtonText(), "Settings...");

    // The whole text fits its place, unsqueezed, beside the button.
    const auto font = windowLook.getLabelFont (*message);
    const auto textWidth = juce::GlyphArrangement::getStringWidth (font, message->getText());
    const auto room = windowLook.getLabelBorderSize (*message).subtractedFrom (message->getLocalBounds());
    EXPECT_LE (textWidth, (float) room.getWidth());
    EXPECT_FALSE (message->getBounds().intersects (button->getBounds()));

    const auto image = editortest::renderComponent (notice, 2.0f);
    editortest::writePictureIfAsked (image, "no-audio-output-notice");
    const auto lines = editortest::textLines (image, message->getBounds() * 2);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0].background, windowLook.findColour (juce::AlertWindow::backgroundColourId));
    EXPECT_GE (lines[0].contrast, 4.5);

    overlaytest::click (*button);
    EXPECT_EQ (settingsOpened, 1);

    notice.setLookAndFeel (nullptr);
}
