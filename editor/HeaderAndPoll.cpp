#include "BrimvatAudioProcessorEditor.h"

#include "processor/ParameterIds.h"
#include "ui/look/BrimColours.h"

// The header's pitch controls, the Simple toggle, the macros, the Arp and Info buttons, and
// the 66 ms poll that copies what the processor publishes into the editor.

namespace
{
const char* const macroTipSuffix = ". Drag to set, double-click to reset";
} // namespace

void BrimvatAudioProcessorEditor::addHeaderControls()
{
    auto& apvts = audioProcessor.apvts;

    addAndMakeVisible (presetBar);

    pitchModeBox.addItemList (choicesOf (apvts, ParamId::pitchMode), 1);
    pitchModeBinding = bindControl<ChooserBinding> (bindings, ParamId::pitchMode, pitchModeBox);
    pitchModeBox.setTooltip (
        juce::StringArray ({ "Free: no pitch control, the raw material at the played transposition.",
                             "Key: voices play notes of the Root's key (Scale), Tune pulls them exactly there.",
                             "Lock: the whole chain is tuned to the Root, voices play in key.",
                             "Play: MIDI notes play the chain itself (sources, resonator, echo follow the key). Turn "
                             "up Direct (OUTPUT) to hear it as you play" })
            .joinIntoString ("\n"));
    pitchModeBox.onChange = [this] { updatePitchLockControls(); };
    addAndMakeVisible (pitchModeBox);

    // Never placed: the pitch keyboard stands in for it. Its items are the parameter's own labels.
    if (auto* root = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (ParamId::pitchRoot)))
        pitchRootBox.addItemList (root->choices, 1);
    pitchRootBinding = bindControl<ChooserBinding> (bindings, ParamId::pitchRoot, pitchRootBox);
    pitchRootBox.setTooltip ("Root note: the key in Key and Lock, and the chain's tuning in Lock");
    addChildComponent (pitchRootBox);

    addAndMakeVisible (pitchKeyboard); // its tooltip is its own

    gateBinding = bindControl<ToggleBinding> (bindings, ParamId::keyGate, gateToggle);
    gateToggle.setTooltip ("Play: the source only sounds while a key is held (Release in INPUT); off, it keeps "
                           "running at the last note");
    gateToggle.onClick = [this] { updatePitchLockControls(); };
    addAndMakeVisible (gateToggle);
}

void BrimvatAudioProcessorEditor::addOverlaysAndMacros()
{
    arpButton.setTooltip ("Open the arpeggiator (lit while it is on)");
    arpButton.onClick = [this] { arpButtonClicked(); };
    addAndMakeVisible (arpButton);
    addChildComponent (arpOverlay);

    infoButton.setTooltip ("How Brimvatter works: the layers, with diagrams");
    infoButton.onClick = [this] { infoButtonClicked(); };
    addAndMakeVisible (infoButton);
    infoOverlay.onShowBlock = [this] (const juce::String& key) { showBlock (key); };
    addChildComponent (infoOverlay);

    simplePage = std::make_unique<SimplePage> (audioProcessor, bindings, input.sourceChooser, voices.scaleChooser,
                                               resonator.typeChooser);
    addChildComponent (*simplePage);
    simplePage->toBehind (&arpOverlay);

    simpleToggle.setTooltip ("Simple view: four macros and the essentials. Off: every block");
    simpleToggle.onClick = [this] { simpleToggleClicked(); };
    addAndMakeVisible (simpleToggle);

    const struct
    {
        const char* id;
        const char* tip;
    } macroBindings[] = {
        { ParamId::macroChaos, "Chaos: voices scatter (pitch range, reverse, start points, loops)" },
        { ParamId::macroSpace, "Space: reverb level and length, echo repeats, bounce" },
        { ParamId::macroGrit, "Grit: echo and ASR drive, fewer bits, ring modulation" },
        { ParamId::macroBody, "Body: resonator level and ring time" },
    };
    for (size_t i = 0; i < macros.size(); ++i)
    {
        macros[i].attach (bindings, macroBindings[i].id);
        macros[i].setTooltip (juce::String (macroBindings[i].tip) + macroTipSuffix);
        addAndMakeVisible (macros[i]);
    }
}

void BrimvatAudioProcessorEditor::simpleToggleClicked()
{
    const bool simple = simpleToggle.getToggleState();
    audioProcessor.simpleView.store (simple);
    simpleToggle.setToggleState (simple, juce::dontSendNotification);
    if (simplePage != nullptr)
        simplePage->setVisible (simple);

    // A control the page now covers keeps no focus that Return could act on unseen.
    keyboardfocus::dropFocusIfUnreachable (content);
}

void BrimvatAudioProcessorEditor::arpButtonClicked()
{
    // Shown in front with the focus, the Tempo knob's enablement brought up to date and the
    // read-out's 100 ms timer started.
    arpOverlay.open();
}

void BrimvatAudioProcessorEditor::infoButtonClicked() { infoOverlay.open(); }

SectionPanel* BrimvatAudioProcessorEditor::panelForBlockKey (const juce::String& key) noexcept
{
    for (const auto& row : PanelTable::rows)
        if (row.helpKey != nullptr && key == row.helpKey)
            return &panelOf (row.id);
    return nullptr;
}

void BrimvatAudioProcessorEditor::showBlock (const juce::String& blockKey)
{
    auto* panel = panelForBlockKey (blockKey);
    if (panel == nullptr)
        return;

    if (audioProcessor.simpleView.load())
    {
        audioProcessor.simpleView.store (false);
        simpleToggle.setToggleState (false, juce::dontSendNotification);
        if (simplePage != nullptr)
            simplePage->setVisible (false);
    }

    panel->startFlash (30);
}

void BrimvatAudioProcessorEditor::timerCallback()
{
    // The controls follow their parameters here, never as listeners on the host's threads.
    bindings.followAll();

    const bool previewing = audioProcessor.previewActive.load();
    if (previewButton.getToggleState() != previewing)
        previewButton.setToggleState (previewing, juce::dontSendNotification);

    updateBlockSwitches();
    updateOrderNumbers();

    const int stutters = audioProcessor.stutter.triggerCount.load();
    if (stutters != lastStutterCount)
    {
        // Remembered with motion off too, so switching motion on later shows no old stutters.
        lastStutterCount = stutters;
        if (BrimColours::motion)
            stutter.panel.startGlitch (8);
    }

    pollDetectedPitch();

    const bool arpLit = rawValue (ParamId::arpOn) > 0.5f;
    if (arpButton.getToggleState() != arpLit)
        arpButton.setToggleState (arpLit, juce::dontSendNotification);

    updatePitchLockControls();

    presetBar.refresh();

    // Host threads write the file name: it is read only through the processor's guarded copy.
    const auto wavName = audioProcessor.wavName.get();
    if (bufferView.wavName != wavName)
    {
        bufferView.wavName = wavName;
        bufferView.repaint();
    }

    heldNotices.showWhenOnScreen (*this, *dialogs);
    tellUserSettingsNotRead();
}

void BrimvatAudioProcessorEditor::pollDetectedPitch()
{
    const auto& palette = lookAndFeel.getPalette();
    const float note = audioProcessor.detectedNote.load();
    const float clarity = audioProcessor.detectedClarity.load();

    // NaN fails both comparisons: "no pitch" in the dim colour.
    juce::String text ("no pitch");
    if (note > 0.0f && clarity >= 0.3f)
        text = juce::MidiMessage::getMidiNoteName (juce::roundToInt (note), true, true, 4) + "  "
               + juce::String (juce::roundToInt (clarity * 100.0f)) + "%";

    auto& readout = tune.detectedReadout;
    if (readout.getText() != text)
        readout.setText (text, juce::dontSendNotification);

    // Below the threshold the read-out dims, and stays readable.
    readout.setColour (juce::Label::textColourId, clarity >= rawValue (ParamId::tuneThreshold)
                                                      ? palette.lcd.text
                                                      : legibleOn (palette.lcd.dim, palette.lcd.bg));
}
