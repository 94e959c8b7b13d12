/*
 * Builds and lays out the simple page: a MACROS box of four knobs driven by the macroSpecs table,
 * and an ESSENTIALS box with six knobs, a pitch range and three mirrored choosers. The constructor
 * binds every control through the shared ParameterBindings. It copies each full-view chooser's
 * menu into a local box and binds that box to the same parameter, then colours everything through
 * lookAndFeelChanged. resized stores macroBounds and places each child. descriptionBounds and
 * hintBounds are worked out from those stored bounds and the knobs' bounds, so paintOverChildren
 * puts its texts in the right place only after a layout.
 */
#include "SimplePage.h"

#include "editor/ValueFormatters.h"
#include "processor/ParameterIds.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"

namespace
{
// Appended to each macro knob's tooltip, after that macro's description.
constexpr const char* resetSuffix = " (double-click to reset)";

// clang-format off
struct MacroSpec
{
    const char* caption;
    const char* paramId;
    bool generationSide; // fill in the generation accent, else the playback one
    // Drawn under the knob by paintOverChildren, and used as the opening of the knob's tooltip.
    const char* description;
};

// Kept in the same order as macroKnobs. The constructor and lookAndFeelChanged read macroSpecs[i]
// for every i below macroKnobs.size(), so the table needs at least that many rows. resized puts 0
// and 1 on the top row and 2 and 3 below.
const MacroSpec macroSpecs[] {
    { "Chaos", ParamId::macroChaos, false, "Voices scatter: wider pitch range, more reverse, looser start points and loops" },
    { "Space", ParamId::macroSpace, true,  "More room: reverb level and length, echo repeats, bouncing taps" },
    { "Grit",  ParamId::macroGrit,  true,  "Dirt: echo and ASR drive, fewer bits, more ring modulation" },
    { "Body",  ParamId::macroBody,  true,  "More resonator: its level and how long it rings" },
};
// clang-format on

constexpr const char* hintText = "Macros push several controls at once, on top of their knobs. "
                                 "Switch SIMPLE off to see and edit every block.";

/** The page's own reading of Reach: always seconds, also below one second. */
juce::String formatSeconds (float value) { return juce::String ((double) value, 2) + " s"; }

// The boxes' header, their inner margin and the macros' texts.
constexpr int boxHeader = SectionPanel::headerHeight;
// The grids' inset from each box's sides, and the space below each box's header.
constexpr int boxMargin = 14;
// Reserved under each macro knob in resized, and used as the height descriptionBounds returns.
constexpr int descriptionHeight = 34; // two lines
constexpr int cellGap = 10;           // between a description and the knob below it
constexpr float macroCaptionHeight = 14.0f;
constexpr float descriptionFontHeight = 13.0f;
// An upper bound in resized: k is the smallest of this, the column width less 12, and the row
// height less the caption rows.
constexpr int maxEssentialsKnob = 104; // smaller than the macros
} // namespace

SimplePage::SimplePage (BrimvatAudioProcessor& p, ParameterBindings& parameterBindings,
                        const juce::ComboBox& sourceChooser, const juce::ComboBox& scaleChooser,
                        const juce::ComboBox& resonatorChooser)
    : processor (p)
    , bindings (parameterBindings)
{
    // This holds only because paint fills the whole bounds with the background.
    setOpaque (true);

    // The boxes lie under every control of the page.
    addAndMakeVisible (macroPanel);
    addAndMakeVisible (essentialsPanel);

    auto& state = bindings;

    // macroKnobs starts empty and this loop fills every slot. resized and descriptionBounds then
    // dereference all four without a null check.
    for (size_t i = 0; i < macroKnobs.size(); ++i)
    {
        const auto& spec = macroSpecs[i];
        auto knob = std::make_unique<LabelledKnob> (spec.caption);
        knob->attach (state, spec.paramId, ValueFormatters::formatPercent);
        knob->slider.setTooltip (juce::String (spec.description) + resetSuffix);
        knob->setCaptionHeight (macroCaptionHeight); // large knobs, larger captions
        addAndMakeVisible (*knob);
        macroKnobs[i] = std::move (knob);
    }

    // Reach goes through the page's own formatSeconds, so a value of 0.5 reads "0.50 s".
    stackKnob.attach (state, ParamId::stack, ValueFormatters::formatInteger);
    voicesKnob.attach (state, ParamId::maxVoices, ValueFormatters::formatInteger);
    reachKnob.attach (state, ParamId::readReach, formatSeconds);
    resMixKnob.attach (state, ParamId::modalMix, ValueFormatters::formatPercent);
    directKnob.attach (state, ParamId::directLevel, ValueFormatters::formatGainDb);
    volumeKnob.attach (state, ParamId::masterVolume, ValueFormatters::formatGainDb);

    // These are added after the two panels, so they stack above the boxes.
    for (auto* knob : { &stackKnob, &voicesKnob, &reachKnob, &directKnob, &volumeKnob, &resMixKnob })
        addAndMakeVisible (*knob);

    // One control bound to two parameters: the lower and upper ends of the random pitch range.
    pitchRange.attach (state, ParamId::pitchRandMin, ParamId::pitchRandMax);
    addAndMakeVisible (pitchRange);

    setUpMirror (sourceBox, sourceLabel, "SOURCE", sourceChooser, ParamId::inputMode, sourceBinding);
    setUpMirror (scaleBox, scaleLabel, "SCALE", scaleChooser, ParamId::scale, scaleBinding);
    setUpMirror (resonatorBox, resonatorLabel, "RESONATOR", resonatorChooser, ParamId::resonatorType, resonatorBinding);

    // Colours the knobs and captions once now. parentHierarchyChanged repeats this when the page
    // gets a parent whose look and feel it paints with.
    lookAndFeelChanged();
}

SimplePage::~SimplePage()
{
    // The bindings go before the choosers they drive.
    resonatorBinding.reset();
    scaleBinding.reset();
    sourceBinding.reset();
}

void SimplePage::setUpMirror (juce::ComboBox& box, juce::Label& label, const juce::String& caption,
                              const juce::ComboBox& original, const juce::String& paramId,
                              std::unique_ptr<ChooserBinding>& slot)
{
    // Same texts, IDs, headings and separators: item ID k stands for the same choice in both.
    *box.getRootMenu() = *original.getRootMenu();

    // Each chooser has its own binding; the parameter keeps the two in step.
    slot.reset();
    // The binding is made only when the processor has this parameter. Otherwise the slot stays
    // empty and the box is an unbound copy of the menu.
    if (processor.apvts.getParameter (paramId) != nullptr)
        slot = bindControl<ChooserBinding> (bindings, paramId, box);

    label.setText (caption, juce::dontSendNotification);

    addAndMakeVisible (box);
    addAndMakeVisible (label);
}

juce::String SimplePage::macroDescription (int index)
{
    // The index is checked against the table's size, so -1 or 4 gives an empty string, and
    // paintOverChildren draws nothing for it.
    if (index < 0 || index >= (int) std::size (macroSpecs))
        return {};
    return macroSpecs[index].description;
}

void SimplePage::lookAndFeelChanged()
{
    const auto& palette = BrimPalette::of (*this);
    // Only the MACROS band changes between dark and light palettes. The ESSENTIALS band always
    // takes the playback colour.
    macroPanel.setAccentColour (palette.isDark ? BrimColours::darkMacroHeader : palette.textSecondary);
    essentialsPanel.setAccentColour (palette.playback);

    // Each knob takes its side's colour; the captions the heading font.
    for (size_t i = 0; i < macroKnobs.size(); ++i)
        if (macroKnobs[i] != nullptr)
            macroKnobs[i]->slider.setColour (juce::Slider::rotarySliderFillColourId,
                                             macroSpecs[i].generationSide ? palette.generate : palette.playback);
    // Res Mix is the only essentials knob filled with the generation colour. The other five use
    // the playback colour.
    for (auto* knob : { &stackKnob, &voicesKnob, &reachKnob, &directKnob, &volumeKnob, &resMixKnob })
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId,
                                knob == &resMixKnob ? palette.generate : palette.playback);
    for (auto* label : { &sourceLabel, &scaleLabel, &resonatorLabel })
        label->setFont (headingFont (10.5f, palette));
}

void SimplePage::parentHierarchyChanged()
{
    // The look and feel it paints with is its parent's.
    lookAndFeelChanged();
}

void SimplePage::resized()
{
    // An 8-pixel border runs round the whole page.
    auto area = getLocalBounds().reduced (8);

    // MACROS takes 56% of the width, and the rest after an 8-pixel gap goes to ESSENTIALS. For
    // example, an inner width of 800 gives 448 and then 344. The jmin guards keep each take within
    // what remains.
    macroBounds =
        area.removeFromLeft (juce::jmin (juce::roundToInt ((float) area.getWidth() * 0.56f), area.getWidth()));
    area.removeFromLeft (juce::jmin (8, area.getWidth()));
    essentialsBounds = area;

    macroPanel.setBounds (macroBounds);
    essentialsPanel.setBounds (essentialsBounds);

    // Macros: two rows of two under the header, the hint along the bottom; each knob as large as
    // its cell holds with its description under it.
    {
        auto grid = macroBounds.withTrimmedTop (boxHeader + boxMargin).reduced (boxMargin, 0);
        // hintBounds reads the macroBounds set just above. The band kept free here (the hint's
        // height plus 10) therefore matches where paintOverChildren draws the hint.
        grid.removeFromBottom (juce::jmin (grid.getHeight(), hintBounds().getHeight() + 10));
        const int cellW = grid.getWidth() / 2;
        const int cellH = grid.getHeight() / 2;
        // The knob side s is the smaller of two values: the cell width less 20, and the cell
        // height less the caption rows, the description, a 4-pixel gap and cellGap. It is clamped
        // at 0, so a tiny page gets zero-sized knobs rather than negative bounds.
        const int s = juce::jmax (
            0, juce::jmin (cellW - 20, cellH - LabelledKnob::textRowsHeight - descriptionHeight - 4 - cellGap));

        // i % 2 picks the column and i / 2 the row, so Chaos sits top-left and Body bottom-right.
        // Each knob is centred across its cell and pinned to the cell's top, which leaves room for
        // its description below.
        for (int i = 0; i < 4; ++i)
        {
            const juce::Rectangle<int> cell (grid.getX() + (i % 2) * cellW, grid.getY() + (i / 2) * cellH, cellW,
                                             cellH);
            macroKnobs[(size_t) i]->setBounds (cell.getCentreX() - s / 2, cell.getY(), s,
                                               s + LabelledKnob::textRowsHeight);
        }
    }

    // Essentials: a row of three choosers, then the pitch range beside a 3 × 2 knob grid filling
    // the rest of the box.
    const int ix = essentialsBounds.getX() + boxMargin;
    const int iw = juce::jmax (essentialsBounds.getWidth() - 2 * boxMargin, 0);
    const int top = essentialsBounds.getY() + boxHeader + boxMargin;
    // bottom never rises above top, so labelH and boxH below stay zero or more.
    const int bottom = juce::jmax (top, essentialsBounds.getBottom() - boxMargin);
    const int labelH = juce::jmin (bottom - top, 18);
    const int boxH = juce::jmin (bottom - top - labelH, 28);
    // Three equal columns after two 10-pixel gaps. For example, iw 320 gives col 100.
    const int col = juce::jmax (iw - 20, 0) / 3;

    juce::Rectangle<int> row (ix, top, iw, labelH + boxH);
    const std::pair<juce::Label*, juce::ComboBox*> choosers[] { { &sourceLabel, &sourceBox },
                                                                { &scaleLabel, &scaleBox },
                                                                { &resonatorLabel, &resonatorBox } };
    for (const auto& [label, box] : choosers)
    {
        // Each take is capped by what is left, so on a narrow box the last chooser shrinks instead
        // of spilling out.
        const auto cell = row.removeFromLeft (juce::jmin (row.getWidth(), col));
        row.removeFromLeft (juce::jmin (row.getWidth(), 10));
        label->setBounds (cell.getX(), top, cell.getWidth(), labelH);
        box->setBounds (cell.getX(), top + labelH, cell.getWidth(), boxH);
    }

    // The knob area starts 18 pixels under the choosers but never below bottom, so gridH is zero
    // or more.
    const int yB = juce::jmin (bottom, top + labelH + boxH + 18);
    const int gridH = bottom - yB;
    // The pitch range takes a strip at most 70 wide on the left, as tall as the knob area.
    const int sw = juce::jmin (iw, 70);
    pitchRange.setBounds (ix, yB, sw, gridH);

    const int gap = juce::jmin (iw - sw, 10);
    const int x0 = ix + sw + gap;
    // kc is the width of each of the three knob columns right of the pitch range. For example, iw
    // 320, sw 70 and gap 10 give kc 80, so k is at most 68.
    const int kc = (iw - sw - gap) / 3;
    // Two rows with 10 pixels between them.
    const int rowH = juce::jmax (0, gridH - 10) / 2;
    const int k = juce::jmax (0, juce::jmin (kc - 12, rowH - LabelledKnob::textRowsHeight, maxEssentialsKnob));
    LabelledKnob* const grid[2][3] { { &stackKnob, &voicesKnob, &reachKnob },
                                     { &resMixKnob, &directKnob, &volumeKnob } };
    // Each knob is centred in its column and, with its caption rows, centred vertically in its
    // row.
    for (int r = 0; r < 2; ++r)
        for (int j = 0; j < 3; ++j)
            grid[r][j]->setBounds (x0 + (kc - k) / 2 + j * kc,
                                   yB + r * (rowH + 10) + (rowH - k - LabelledKnob::textRowsHeight) / 2, k,
                                   k + LabelledKnob::textRowsHeight);
}

juce::Rectangle<int> SimplePage::descriptionBounds (int index) const
{
    // An index outside 0..3 gives an empty rectangle.
    if (index < 0 || index >= (int) macroKnobs.size())
        return {};

    const auto knob = macroKnobs[(size_t) index]->getBounds();
    // The width is half the grid's inner width less 16, so two descriptions on one row keep apart.
    // The box is centred under the knob, 4 pixels below it.
    const int tw = juce::jmax (0, (macroBounds.getWidth() - 2 * boxMargin) / 2 - 16);
    return { knob.getCentreX() - tw / 2, knob.getBottom() + 4, tw, descriptionHeight };
}

juce::Rectangle<int> SimplePage::hintBounds() const
{
    // The hint is at most 40 high and never taller than the box. It sits 6 pixels above the box's
    // bottom, inset 16 on each side.
    const int height = juce::jmin (macroBounds.getHeight(), 40);
    return { macroBounds.getX() + 16, macroBounds.getBottom() - height - 6, juce::jmax (macroBounds.getWidth() - 32, 0),
             height };
}

void SimplePage::paint (juce::Graphics& g) { g.fillAll (BrimPalette::of (*this).background); }

// This runs after the children, so the texts land on top of the two panels, which are children
// themselves.
void SimplePage::paintOverChildren (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    // The texts lie on the MACROS box, beside the controls.
    g.setFont (BrimFonts::regular (descriptionFontHeight));
    g.setColour (palette.textSecondary);
    // Each description gets at most two lines. The font may be squeezed to 90% of its width before
    // the text is cut.
    for (int i = 0; i < (int) macroKnobs.size(); ++i)
        g.drawFittedText (macroDescription (i), descriptionBounds (i), juce::Justification::centredTop, 2, 0.9f);

    g.setFont (BrimFonts::regular (12.0f));
    g.drawFittedText (hintText, hintBounds(), juce::Justification::centredLeft, 2, 0.9f);
}
