#include "BrimvatAudioProcessorEditor.h"

#include "processor/ParameterIds.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"

// The choosers of the panels and the two labels of the TUNE panel. Item ID k of every chooser
// stands for choice index k - 1 of its parameter: each chooser holds exactly as many items as
// its parameter has choices (headings and separators are not items). A chooser lists its
// parameter's own choices unless it shows other texts on purpose.

namespace
{
/** Captions of choosers, in the palette's theme. */
juce::Font captionFont (const BrimPalette& palette)
{
    return palette.isConstructivist ? BrimFonts::poster (10.5f) : BrimFonts::bold (10.5f).withExtraKerningFactor (0.1f);
}

void addItems (juce::ComboBox& chooser, const juce::StringArray& items, int firstId)
{
    for (int i = 0; i < items.size(); ++i)
        chooser.addItem (items[i], firstId + i);
}
} // namespace

void BrimvatAudioProcessorEditor::applyCaptionLook()
{
    const auto& palette = lookAndFeel.getPalette();
    for (auto* caption : { &input.sourceCaption, &figure.flowCaption, &filter.shapeCaption, &voices.scaleCaption,
                           &asr.rateCaption, &tune.detectedCaption })
        caption->setFont (captionFont (palette));
    tune.detectedReadout.setColour (juce::Label::backgroundColourId, palette.lcd.bg);
}

void BrimvatAudioProcessorEditor::setUpPanelChoosers()
{
    // The captions' font and the read-out's background follow the theme (applyCaptionLook).
    auto& apvts = audioProcessor.apvts;

    const auto setUpLabelledChooser = [this, &apvts] (juce::Label& caption, const juce::String& captionText,
                                                      juce::ComboBox& chooser, const juce::StringArray& items,
                                                      const juce::String& parameterId,
                                                      std::unique_ptr<ChooserBinding>& binding)
    {
        caption.setText (captionText.toUpperCase(), juce::dontSendNotification);
        caption.setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (caption);

        addItems (chooser, items, 1);
        binding = bindControl<ChooserBinding> (bindings, parameterId, chooser);
        addAndMakeVisible (chooser);
    };

    // Written out: the menu names the sources as words ("Noise", "FM Ping"), where the parameter
    // keeps short upper-case labels ("NOISE", "FM").
    // clang-format off
    setUpLabelledChooser (input.sourceCaption, "Source", input.sourceChooser,
                          { "Noise", "Click", "WAV", "FM Ping", "Harmonograph", "Attractor", "Superformula",
                            "Spirograph", juce::String::fromUTF8 ("Moir\xc3\xa9"), "Flow" },
                          ParamId::inputMode, input.sourceBinding);
    // clang-format on
    input.sourceChooser.setTooltip ("Sound recorded into the buffer. The last six are mathematical figures: "
                                    "left = x, right = y, drawn by the XY scope below. Flow: a continuous strange "
                                    "attractor");

    tune.detectedCaption.setText ("DETECTED", juce::dontSendNotification);
    addAndMakeVisible (tune.detectedCaption);

    tune.detectedReadout.setFont (BrimFonts::lcd (13.0f));
    tune.detectedReadout.setBorderSize ({ 1, 6, 1, 4 });
    tune.detectedReadout.setJustificationType (juce::Justification::centredLeft);
    tune.detectedReadout.setTooltip ("Pitch detected in the material being recorded, and how clear it is");
    addAndMakeVisible (tune.detectedReadout);

    setUpLabelledChooser (figure.flowCaption, "Attractor", figure.flowChooser, choicesOf (apvts, ParamId::flowType),
                          ParamId::flowType, figure.flowBinding);
    figure.flowChooser.setTooltip ("A continuous strange attractor, integrated at audio rate");

    input.sourceChooser.onChange = [this] { updateInputModeControls(); };

    voices.scaleCaption.setText ("SCALE", juce::dontSendNotification);
    voices.scaleCaption.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (voices.scaleCaption);

    // Written out: the menu spells the names whole ("Harmonic Minor", "Custom (keyboard)") where
    // the parameter keeps short labels.
    auto& scale = voices.scaleChooser;
    scale.addSectionHeading ("Scales");
    addItems (
        scale,
        { "Free", "Chromatic", "Harmonic Minor", "Dark (b2, #4)", "Octaves", "Major", "Minor", "Minor Pentatonic" }, 1);
    scale.addSectionHeading ("Chords");
    addItems (scale, { "Major Triad", "Minor Triad", "Sus4", "Fifths", "Maj7", "Min7", "Min9", "Quartal" }, 9);
    scale.addSeparator();
    scale.addItem ("Custom (keyboard)", 17);
    voices.scaleBinding = bindControl<ChooserBinding> (bindings, ParamId::scale, scale);
    addAndMakeVisible (scale);
    scale.setTooltip ("Pitch Lo / Hi pick their notes from this scale or chord, each tone equally often. With Stack "
                      "the tones sound together. Also snaps the FM ping pitches");

    const auto shapes = choicesOf (apvts, ParamId::lfoShape);
    setUpLabelledChooser (filter.shapeCaption, "Shape", filter.shapeChooser, shapes, ParamId::lfoShape,
                          filter.shapeBinding);
    filter.shapeChooser.setTooltip ("Sine, or an attractor: its x moves the frequency and its y the Q. Clifford is a "
                                    "map (stepwise), the rest are continuous flows");

    // The shape chooser is too narrow for the longer names: chosen, they show a short one (the
    // menu shows them whole).
    const std::pair<const char*, const char*> shortShapeNames[] = {
        { "Halvorsen", "Halv." },         { "Chen-Lee", "Chen" },       { "Four-Wing", "4-Wing" },
        { "Lorenz-84", "Lor-84" },        { "Burke-Shaw", "Burke" },    { "Rucklidge", "Ruckl." },
        { "Shimizu-Morioka", "Shimizu" }, { "Nose-Hoover", "Nose-H." },
    };
    juce::Array<juce::var> shortShapes;
    for (const auto& shape : shapes)
    {
        juce::String shortName;
        for (const auto& [name, abbreviation] : shortShapeNames)
            if (shape == name)
                shortName = abbreviation;
        shortShapes.add (shortName);
    }
    filter.shapeChooser.getProperties().set (BrimvatLookAndFeel::shortItemTextsProperty, shortShapes);

    setUpLabelledChooser (asr.rateCaption, "Rate", asr.rateChooser, choicesOf (apvts, ParamId::asrRate),
                          ParamId::asrRate, asr.rateBinding);
    asr.rateChooser.setTooltip ("Sample-rate reduction; 29.76 kHz is the ASR-10's low sampling rate");

    auto& type = resonator.typeChooser;
    addItems (type, choicesOf (apvts, ParamId::resonatorType), 1);
    resonator.typeBinding = bindControl<ChooserBinding> (bindings, ParamId::resonatorType, type);
    type.setTooltip ("Comb: 8 delay-line resonators (harmonic series each). Modal: bank of single-partial modes "
                     "(struck bodies, bells). String: plucked string (all harmonics). Pipe: closed tube (odd "
                     "harmonics, hollow)");
    type.onChange = [this] { updateResonatorControls(); };
    addAndMakeVisible (type);

    // The spacings, then the bodies under a heading of their own.
    constexpr int firstBody = 4;
    auto& spacing = resonator.spacingChooser;
    const auto spacings = choicesOf (apvts, ParamId::modalSpacing);
    spacing.addSectionHeading ("Spacing");
    for (int i = 0; i < spacings.size(); ++i)
    {
        if (i == firstBody)
            spacing.addSectionHeading ("Body");
        spacing.addItem (spacings[i], i + 1);
    }
    resonator.spacingBinding = bindControl<ChooserBinding> (bindings, ParamId::modalSpacing, spacing);
    spacing.setTooltip ("Where the modes sit: harmonic series, free-free bar, scattered, stacked thirds; or a struck "
                        "body with measured partials and losses: church bell, marimba bar, metal tine, drum membrane");
    addAndMakeVisible (spacing);
}
