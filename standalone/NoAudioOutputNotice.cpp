/*
 * Shows the strip only while the device manager has no output device playing with a channel on.
 * The constructor sets visibility once, then starts listening; each broadcast runs update, which
 * changes visibility only when the state differs and then calls onShownOrHidden. The destructor
 * removes the listener the constructor added.
 */
#include "NoAudioOutputNotice.h"

NoAudioOutputNotice::NoAudioOutputNotice (juce::AudioDeviceManager& deviceManager,
                                          std::function<void()> showAudioSettings)
    : devices (deviceManager)
    , message ({}, text)
    , settingsButton (buttonText)
{
    setOpaque (true);
    message.setJustificationType (juce::Justification::centredLeft);
    message.setMinimumHorizontalScale (1.0f);
    settingsButton.onClick = std::move (showAudioSettings);
    addAndMakeVisible (message);
    addAndMakeVisible (settingsButton);
    // Run once by hand so the label gets the alert text colour before any look-and-feel change
    // arrives.
    lookAndFeelChanged();

    setVisible (! outputIsOpen (devices));
    devices.addChangeListener (this);
}

NoAudioOutputNotice::~NoAudioOutputNotice() { devices.removeChangeListener (this); }

bool NoAudioOutputNotice::outputIsOpen (juce::AudioDeviceManager& deviceManager)
{
    auto* device = deviceManager.getCurrentAudioDevice();
    // A device left with no channel on stays open but stopped.
    return device != nullptr && device->isOpen() && device->isPlaying() && ! device->getActiveOutputChannels().isZero();
}

void NoAudioOutputNotice::changeListenerCallback (juce::ChangeBroadcaster*) { update(); }

void NoAudioOutputNotice::update()
{
    const auto shown = ! outputIsOpen (devices);

    // Broadcasts that change nothing visible call nothing, so the window lays itself out again
    // only on a real change.
    if (shown == isVisible())
        return;

    setVisible (shown);

    if (onShownOrHidden != nullptr)
        onShownOrHidden();
}

void NoAudioOutputNotice::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour (findColour (juce::AlertWindow::outlineColourId));
    // The bottom row is an outline-coloured divider; resized trims that row so the children leave
    // it showing.
    g.fillRect (area.removeFromBottom (1));
    g.setColour (findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (area);
}

void NoAudioOutputNotice::lookAndFeelChanged()
{
    message.setColour (juce::Label::textColourId, findColour (juce::AlertWindow::textColourId));
}

void NoAudioOutputNotice::resized()
{
    auto area = getLocalBounds().reduced (4, 4).withTrimmedBottom (1);
    settingsButton.setBounds (area.removeFromRight (90));
    area.removeFromRight (6);
    message.setBounds (area);
}
