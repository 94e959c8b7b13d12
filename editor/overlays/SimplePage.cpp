#include "SimplePage.h"

#include "editor/ValueFormatters.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"

namespace
{
constexpr const char* resetSuffix = " (double-click to reset)";

// clang-format off
struct MacroSpec
{
    const char* caption;
    const char* paramId;
    bool generationSide; // fill in the generation accent, else the playback one
    const char* description;
};

const MacroSpec macroSpecs[] {
    { "Chaos", "macroChaos", false, "Voices scatter: wider pitch range, more reverse, looser start points and loops" },
    { "Space", "macroSpace", true,  "More room: reverb level and length, echo repeats, bouncing taps" },
    { "Grit",  "macroGrit",  true,  "Dirt: echo and ASR drive, fewer bits, more ring modulation" },
    { "Body",  "macroBody",  true,  "More resonator: its level and how long it rings" },
};
// clang-format on

constexpr const char* hintText = "Macros push several controls at once, on top of their knobs. "
                                 "Switch SIMPLE off to see and edit every block.";

/** The page's own reading of Reach: always seconds, also below one second. */
juce::String formatSeconds (float value) { return juce::String ((double) value, 2) + " s"; }

/** The macro header's grey in the dark theme, where the secondary text colour would be too
    light for the white title. */
const juce::Colour darkMacroHeader{ 0xFF5A5C61 };

void drawSectionBox (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, juce::Colour accent)
{
    const auto r = bounds.toFloat();

    g.setColour (BrimColours::panel);
    g.fillRoundedRectangle (r, 3.0f);

    g.setColour (BrimColours::panelBorder);
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);

    g.setColour (accent);
    g.fillRoundedRectangle (r.getX() + 3.0f, r.getY() + 3.0f, r.getWidth() - 6.0f, 20.0f, 2.0f);

    g.setFont (headingFont (11.5f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xF2));
    g.drawText (
        title,
        juce::Rectangle<float> (r.getX() + 11.0f, r.getY() + 3.0f, juce::jmax (r.getWidth() - 22.0f, 0.0f), 20.0f),
        juce::Justification::centredLeft, true);
}
} // namespace

SimplePage::SimplePage (BrimvatAudioProcessor& p, const juce::ComboBox& sourceChooser,
                        const juce::ComboBox& scaleChooser, const juce::ComboBox& resonatorChooser)
    : processor (p)
{
    setOpaque (true);

    auto& state = processor.apvts;

    for (size_t i = 0; i < macroKnobs.size(); ++i)
    {
        const auto& spec = macroSpecs[i];
        auto knob = std::make_unique<LabelledKnob> (spec.caption);
        knob->attach (state, spec.paramId, ValueFormatters::formatPercent);
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId,
                                spec.generationSide ? BrimColours::generate : BrimColours::playback);
        knob->slider.setTooltip (juce::String (spec.description) + resetSuffix);
        addAndMakeVisible (*knob);
        macroKnobs[i] = std::move (knob);
    }

    stackKnob.attach (state, "stack", ValueFormatters::formatInteger);
    voicesKnob.attach (state, "maxVoices", ValueFormatters::formatInteger);
    reachKnob.attach (state, "readReach", formatSeconds);
    resMixKnob.attach (state, "modalMix", ValueFormatters::formatPercent);
    directKnob.attach (state, "directLevel", ValueFormatters::formatGainDb);
    volumeKnob.attach (state, "masterVolume", ValueFormatters::formatGainDb);

    // The fills are fixed here on purpose: a theme change shows in the next editor.
    for (auto* knob : { &stackKnob, &voicesKnob, &reachKnob, &directKnob, &volumeKnob, &resMixKnob })
    {
        const bool generationSide = knob == &resMixKnob;
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId,
                                generationSide ? BrimColours::generate : BrimColours::playback);
        addAndMakeVisible (*knob);
    }

    pitchRange.attach (state, "pitchRandMin", "pitchRandMax");
    addAndMakeVisible (pitchRange);

    setUpMirror (sourceBox, sourceLabel, "SOURCE", sourceChooser, "inputMode", sourceAttachment);
    setUpMirror (scaleBox, scaleLabel, "SCALE", scaleChooser, "scale", scaleAttachment);
    setUpMirror (resonatorBox, resonatorLabel, "RESONATOR", resonatorChooser, "resonatorType", resonatorAttachment);
}

SimplePage::~SimplePage()
{
    // The bindings go before the choosers they drive.
    resonatorAttachment.reset();
    scaleAttachment.reset();
    sourceAttachment.reset();
}

void SimplePage::setUpMirror (juce::ComboBox& box, juce::Label& label, const juce::String& caption,
                              const juce::ComboBox& original, const juce::String& paramId,
                              std::unique_ptr<ChooserAttachment>& slot)
{
    // Same texts, IDs, headings and separators: item ID k stands for the same choice in both.
    *box.getRootMenu() = *original.getRootMenu();

    // Each chooser has its own binding; the parameter keeps the two in step.
    slot.reset();
    if (processor.apvts.getParameter (paramId) != nullptr)
        slot = std::make_unique<ChooserAttachment> (processor.apvts, paramId, box);

    label.setText (caption, juce::dontSendNotification);
    label.setFont (headingFont (10.5f));

    addAndMakeVisible (box);
    addAndMakeVisible (label);
}

juce::String SimplePage::macroDescription (int index)
{
    if (index < 0 || index >= (int) std::size (macroSpecs))
        return {};
    return macroSpecs[index].description;
}

void SimplePage::resized()
{
    auto area = getLocalBounds().reduced (8);
    const int h = area.getHeight();

    macroBounds =
        area.removeFromLeft (juce::jmin (juce::roundToInt ((float) area.getWidth() * 0.56f), area.getWidth()));
    area.removeFromLeft (juce::jmin (8, area.getWidth()));
    essentialsBounds = area;

    // Macros: four columns, knobs up to 160 wide, the group centred vertically with its texts.
    {
        const int col = juce::jmax (macroBounds.getWidth() - 24, 0) / 4;
        const int s = juce::jmin (col, 170);
        const int knobWidth = juce::jmax (s - 10, 0);
        const int y = 42 + juce::jmax (0, (juce::jmax (h, 82) - s - 182) / 2);

        for (int i = 0; i < 4; ++i)
            macroKnobs[(size_t) i]->setBounds (20 + (col - knobWidth) / 2 + i * col, y, knobWidth, s + 30);
    }

    // Essentials: a row of three choosers, then the pitch range beside a 3 × 2 knob grid.
    const int ix = essentialsBounds.getX() + 14;
    const int iw = juce::jmax (essentialsBounds.getWidth() - 28, 0);
    const int ih = juce::jmax (essentialsBounds.getHeight() - 34, 12) - 12;
    const int bh = juce::jmin (ih, 268);
    const int top = essentialsBounds.getY() + 40 + (ih - bh) / 2;
    const int rowH = juce::jmin (ih, 54);
    const int labelH = juce::jmin (ih, 18);
    const int boxH = juce::jmin (rowH - labelH, 28);
    const int col = juce::jmax (iw - 20, 0) / 3;

    juce::Rectangle<int> row (ix, top, iw, rowH);
    const std::pair<juce::Label*, juce::ComboBox*> choosers[]{ { &sourceLabel, &sourceBox },
                                                               { &scaleLabel, &scaleBox },
                                                               { &resonatorLabel, &resonatorBox } };
    for (const auto& [label, box] : choosers)
    {
        const auto cell = row.removeFromLeft (juce::jmin (row.getWidth(), col));
        row.removeFromLeft (juce::jmin (row.getWidth(), 10));
        label->setBounds (cell.getX(), top, cell.getWidth(), labelH);
        box->setBounds (cell.getX(), top + labelH, cell.getWidth(), boxH);
    }

    const int yB = top + rowH + juce::jmin (bh - rowH, 14);
    const int sw = juce::jmin (iw, 70);
    pitchRange.setBounds (ix, yB, sw, 180);

    const int gap = juce::jmin (iw - sw, 10);
    const int x0 = ix + sw + gap;
    const int kc = (iw - sw - gap) / 3;
    LabelledKnob* const grid[2][3]{ { &stackKnob, &voicesKnob, &reachKnob },
                                    { &resMixKnob, &directKnob, &volumeKnob } };
    for (int r = 0; r < 2; ++r)
        for (int j = 0; j < 3; ++j)
            grid[r][j]->setBounds (x0 + (kc - 76) / 2 + j * kc, yB + r * 96, 76, 92);
}

juce::Rectangle<int> SimplePage::descriptionBounds (int index) const
{
    if (index < 0 || index >= (int) macroKnobs.size())
        return {};

    const auto knob = macroKnobs[(size_t) index]->getBounds();
    const int cx = knob.getX() + knob.getWidth() / 2;
    const int tw = (macroBounds.getWidth() - 24) / 4 - 14;
    return { cx - tw / 2, knob.getBottom() + 6, juce::jmax (tw, 0), 64 };
}

juce::Rectangle<int> SimplePage::hintBounds() const
{
    const int height = juce::jmin (macroBounds.getHeight(), 40);
    return { macroBounds.getX() + 16, macroBounds.getBottom() - height, juce::jmax (macroBounds.getWidth() - 32, 0),
             height };
}

void SimplePage::paint (juce::Graphics& g)
{
    g.fillAll (BrimColours::background);

    drawSectionBox (g, macroBounds, "MACROS", BrimColours::isDark ? darkMacroHeader : BrimColours::textSecondary);
    drawSectionBox (g, essentialsBounds, "ESSENTIALS", BrimColours::playback);

    g.setFont (BrimFonts::regular (12.0f));
    g.setColour (BrimColours::textSecondary);
    for (int i = 0; i < (int) macroKnobs.size(); ++i)
        g.drawFittedText (macroDescription (i), descriptionBounds (i), juce::Justification::centredTop, 4, 0.9f);

    g.setColour (BrimColours::textDim);
    g.drawFittedText (hintText, hintBounds(), juce::Justification::centredLeft, 2);
}
