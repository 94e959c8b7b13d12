/*
 * Sets a processor to a root of D3 and a minor scale, stack 3, with the arpeggiator on. It fills
 * all sixteen arpeggiator steps with a pattern derived from each step's index, then holds a
 * three-note chord over fifty blocks so voices sound and the arpeggiator runs. Two pitch
 * keyboards, one of them disabled, and a step grid are built on that processor. The keyboard's
 * timer is fired by hand and a mouse is moved over it so its polled and hover state show. Each
 * theme then gets a close-up of the keyboard at scale 4 and a sheet of all three components at
 * scales 1 and 2, written through writePictureIfAsked.
 */
#include "EditorTestHelpers.h"

#include "tests/TestHelpers.h"
#include "ui/displays/ArpStepGrid.h"
#include "ui/displays/PitchKeyboard.h"

using editortest::shown;
using editortest::useTheme;

// Paints the pitch keyboard and the step grid on a running processor (voices sounding, the
// arpeggiator playing) in each theme, for a person to look at. Runs only when
// BRIMVATTER_TEST_PICTURES names a folder:
//   BRIMVATTER_TEST_PICTURES=/tmp/keys xvfb-run -a build/tests/editor/BrimvatterEditorTests --gtest_filter='KeyboardAndStepGridPictures*'

namespace
{
// Moves the origin to the given point so the component paints there in its own coordinates.
// saveState and restoreState keep that origin from leaking into later calls on the same Graphics.
void paintAt (juce::Graphics& g, juce::Component& c, juce::Point<int> at)
{
    g.saveState();
    g.setOrigin (at);
    c.paintEntireComponent (g, true);
    g.restoreState();
}
} // namespace

TEST (KeyboardAndStepGridPictures, SheetPerThemeWithVoicesAndAPlayingArpeggiator)
{
    if (std::getenv ("BRIMVATTER_TEST_PICTURES") == nullptr)
        GTEST_SKIP() << "set BRIMVATTER_TEST_PICTURES to a folder to get the pictures";

    // A bare processor driven with renderBlock, prepared at 48 kHz with blocks of 512.
    BrimvatAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setParam (processor, ParamId::pitchRoot, 26.0f); // D3
    setParam (processor, ParamId::scale, 6.0f);      // Minor
    setParam (processor, ParamId::stack, 3.0f);
    setParam (processor, ParamId::arpOn, 1.0f);
    setParam (processor, ParamId::arpLength, 12.0f);
    setParam (processor, ParamId::arpLenVel, 7.0f);
    setParam (processor, ParamId::arpLenRatchet, 5.0f);
    setParam (processor, ParamId::arpLenChance, 0.0f);

    // A pattern with every kind of cell: steps off, ratchets 1..4, chances below 1.
    for (int s = 0; s < 16; ++s)
    {
        // Each field is derived from the step index. For s = 3 the step is off (3 % 5 == 3), its
        // velocity is 0.25 + 0.75 × 5/15 = 0.5, its ratchet is 1 + 9 % 4 = 2 and its chance is 1.
        // For s = 2 the chance is 0.35 + 0.1 × 2 = 0.55. Steps 3, 8 and 13 are the ones switched
        // off.
        auto& step = processor.arp.steps[(size_t) s];
        step.on.store (s % 5 != 3);
        step.velocity.store (0.25f + 0.75f * (float) ((s * 7) % 16) / 15.0f);
        step.ratchet.store (1 + (s * 3) % 4);
        step.chance.store (s % 3 == 2 ? 0.35f + 0.1f * (float) (s % 4) : 1.0f);
    }

    // One empty block, then the chord at sample 0, then fifty more empty blocks: 50 × 512 samples,
    // about 0.53 s at 48 kHz. No note-off is sent, so the notes stay held throughout.
    renderBlock (processor, 1024);
    juce::MidiBuffer midi;
    // D, F and A above middle C, with falling velocities.
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 90), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 80), 0);
    renderBlock (processor, 512, midi);
    for (int block = 0; block < 50; ++block)
        renderBlock (processor, 512);

    // Both keyboards share one bindings object over the same parameter tree. The disabled copy
    // shows the greyed look beside the live one.
    ParameterBindings bindings { processor.apvts };
    PitchKeyboard keyboard (processor, bindings), disabledKeyboard (processor, bindings);
    keyboard.setSize (186, 34);
    disabledKeyboard.setSize (186, 34);
    disabledKeyboard.setEnabled (false);
    ArpStepGrid grid (processor);
    grid.setSize (840, 258);

    // The keyboard takes its state from its timer. Firing it by hand three times brings that state
    // in before anything is painted.
    for (int i = 0; i < 3; ++i)
        editortest::fireTimer ((juce::Timer&) keyboard); // private base: the cast names it
    // A hover point in the keyboard's lower part, at x = 54 + 4.5 × 132/7 ≈ 138.9 and y 28 of 34,
    // so the pictures include a hover state.
    keyboard.mouseMove (editortest::mouseEventAt (keyboard, { 54.0f + 4.5f * (132.0f / 7.0f), 28.0f }));

    for (int theme : Theme::all)
    {
        // The keyboard alone, large enough to see its LEDs and outlines.
        useTheme (theme);
        // At 196 × 44 the image leaves a 5-pixel border of header colour round the 186 × 34
        // keyboard, drawn four times over.
        const auto keys = editortest::paintImage (196, 44, 4.0f,
                                                  [&] (juce::Graphics& g)
                                                  {
                                                      g.fillAll (shown().header);
                                                      paintAt (g, keyboard, { 5, 5 });
                                                  });
        editortest::writePictureIfAsked (keys, "keys-theme" + juce::String (theme) + "-x4");
    }

    for (int theme : Theme::all)
        for (float scale : { 1.0f, 2.0f })
        {
            useTheme (theme);
            // The sheet has a header strip holding both keyboards, above a panel holding the grid.
            // The 840 × 258 grid placed at (20, 80) ends at (860, 338), inside both the panel and
            // the 900 × 400 image.
            const auto image = editortest::paintImage (900, 400, scale,
                                                       [&] (juce::Graphics& g)
                                                       {
                                                           g.fillAll (shown().background);
                                                           g.setColour (shown().header);
                                                           g.fillRect (0, 0, 900, 44);
                                                           paintAt (g, keyboard, { 10, 5 });
                                                           paintAt (g, disabledKeyboard, { 250, 5 });
                                                           g.setColour (shown().panel);
                                                           g.fillRect (0, 60, 900, 340);
                                                           paintAt (g, grid, { 20, 80 });
                                                       });
            editortest::writePictureIfAsked (image, "keys-grid-theme" + juce::String (theme) + "-x"
                                                        + juce::String ((int) scale));
        }
}
