/*
 * Tests for the panel and header combo boxes, driven by a table. chooserCases lists one expected
 * chooser per choice parameter, and chooserWithTooltip finds the live ComboBox by its exact
 * tooltip. The first test checks the count, item IDs, texts and section headings, then drives the
 * binding both ways against the processor's AudioParameterChoice. Further tests cover the hidden
 * root-note chooser, items chosen past headings and separators, and the labels' captions and
 * read-out layout.
 */
#include "EditorWindowTestHelpers.h"

// The choosers of the panels and the header: each holds exactly as many items as its parameter
// has choices (a mismatch would silently break the binding's mapping), item ID k selects
// choice k - 1 whatever headings and separators stand between them, and their tooltips.

using namespace editortest;

namespace
{
// One expected chooser. The tooltip is the key for finding it, so a tooltip edited in the editor
// must be edited here too, or the lookup returns nullptr and the case stops at its ASSERT.
struct ChooserCase
{
    const char* tooltip; // the whole tooltip
    const char* parameterId;
    // Index i is expected at item ID i + 1; headings and separators take no ID and are not listed
    // here.
    std::vector<const char*> items; // in order, IDs 1, 2, 3 ...
    // Section headers in menu order; separators have no text and are not checked.
    std::vector<const char*> headings;
};

// Kept as Strings of static lifetime so that the raw UTF-8 pointers pushed into the case vectors
// stay valid for as long as the cases are used.
const juce::String flowNames[] = { "Lorenz",  "Rossler",    "Aizawa",    "Thomas",          "Halvorsen",
                                   "Dadras",  "Chen-Lee",   "Sprott",    "Four-Wing",       "Lorenz-84",
                                   "Arneodo", "Burke-Shaw", "Rucklidge", "Shimizu-Morioka", "Nose-Hoover" };

std::vector<ChooserCase> chooserCases()
{
    // Sine and Clifford come first, so with the 15 flows the LFO list has 17 items: Lorenz is item
    // 3 (choice 2) and Nose-Hoover is item 17 (choice 16).
    std::vector<const char*> flows, shapes { "Sine", "Clifford" };
    for (const auto& name : flowNames)
    {
        flows.push_back (name.toRawUTF8());
        shapes.push_back (name.toRawUTF8());
    }

    // Texts are UTF-8 byte strings that callers convert with fromUTF8, so "Moir\xc3\xa9" compares
    // equal to the editor's item; in the source list it is item 9, choice 8.
    return {
        { "Sound recorded into the buffer. The last six are mathematical figures: left = x, right = y, drawn by the XY "
          "scope below. Flow: a continuous strange attractor",
          ParamId::inputMode,
          { "Noise", "Click", "WAV", "FM Ping", "Harmonograph", "Attractor", "Superformula", "Spirograph",
            "Moir\xc3\xa9", "Flow" },
          {} },
        { "A continuous strange attractor, integrated at audio rate", ParamId::flowType, flows, {} },
        { "Sine, or an attractor: its x moves the frequency and its y the Q. Clifford is a map (stepwise), the rest "
          "are continuous flows",
          ParamId::lfoShape,
          shapes,
          {} },
        { "Comb: 8 delay-line resonators (harmonic series each). Modal: bank of single-partial modes (struck bodies, "
          "bells). String: plucked string (all harmonics). Pipe: closed tube (odd harmonics, hollow)",
          ParamId::resonatorType,
          { "Comb", "Modal", "String", "Pipe" },
          {} },
        { "Where the modes sit: harmonic series, free-free bar, scattered, stacked thirds; or a struck body with "
          "measured partials and losses: church bell, marimba bar, metal tine, drum membrane",
          ParamId::modalSpacing,
          { "Harmonic", "Inharmonic", "Random", "Scale", "Bell", "Marimba", "Beam", "Membrane" },
          { "Spacing", "Body" } },
        { "Pitch Lo / Hi pick their notes from this scale or chord, each tone equally often. With Stack the tones sound "
          "together. Also snaps the FM ping pitches",
          ParamId::scale,
          { "Free", "Chromatic", "Harmonic Minor", "Dark (b2, #4)", "Octaves", "Major", "Minor", "Minor Pentatonic",
            "Major Triad", "Minor Triad", "Sus4", "Fifths", "Maj7", "Min7", "Min9", "Quartal", "Custom (keyboard)" },
          { "Scales", "Chords" } },
        { "Sample-rate reduction; 29.76 kHz is the ASR-10's low sampling rate",
          ParamId::asrRate,
          { "Off", "29.76k", "22.05k", "14.88k" },
          {} },
        { "Free: no pitch control, the raw material at the played transposition.\nKey: voices play notes of the Root's "
          "key (Scale), Tune pulls them exactly there.\nLock: the whole chain is tuned to the Root, voices play in "
          "key.\nPlay: MIDI notes play the chain itself (sources, resonator, echo follow the key). Turn up Direct "
          "(OUTPUT) to hear it as you play",
          ParamId::pitchMode,
          { "Free", "Key", "Lock", "Play" },
          {} },
        { "Listen directly to the chain at this point, before the voices. The monitor is auto-levelled, so every point "
          "plays at a similar, safe loudness",
          ParamId::monitorPoint,
          { "Monitor off", "Source", "Shift / Ring", "Echo", "Reverb", "Filter", "Resonator", "Capture (recorded)" },
          {} },
    };
}

// Linear search for an exact tooltip match; the first match wins, and nullptr is returned when
// none matches.
juce::ComboBox* chooserWithTooltip (BrimvatAudioProcessorEditor& editor, const juce::String& tooltip)
{
    for (auto* chooser : childrenOfType<juce::ComboBox> (editor))
        if (chooser->getTooltip() == tooltip)
            return chooser;
    return nullptr;
}
} // namespace

using Choosers = EditorWindowTest;

TEST_F (Choosers, HoldTheirItemsInChoiceOrderAndMapItemKToChoiceKMinusOne)
{
    auto& editor = open();

    for (const auto& c : chooserCases())
    {
        SCOPED_TRACE (c.parameterId);
        auto* chooser = chooserWithTooltip (editor, juce::String::fromUTF8 (c.tooltip));
        ASSERT_NE (chooser, nullptr);
        auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (c.parameterId));
        ASSERT_NE (parameter, nullptr);

        // Both counts are ASSERTed before the loop so that indexing c.items by the chooser's item
        // index can never run past the table.
        ASSERT_EQ (chooser->getNumItems(), parameter->choices.size());
        ASSERT_EQ (chooser->getNumItems(), (int) c.items.size());

        for (int i = 0; i < chooser->getNumItems(); ++i)
        {
            EXPECT_EQ (chooser->getItemId (i), i + 1);
            EXPECT_EQ (chooser->getItemText (i), juce::String::fromUTF8 (c.items[(size_t) i]));
        }

        juce::StringArray headings;
        // Headings are found by walking the root popup menu, since ComboBox item indices skip
        // section headers.
        for (juce::PopupMenu::MenuItemIterator it (*chooser->getRootMenu()); it.next();)
            if (it.getItem().isSectionHeader)
                headings.add (it.getItem().text);
        EXPECT_EQ (headings.size(), (int) c.headings.size());
        // Bounded by both sizes so a heading-count mismatch, already reported above, does not also
        // index past either array.
        for (size_t i = 0; i < c.headings.size() && (int) i < headings.size(); ++i)
            EXPECT_EQ (headings[(int) i], c.headings[i]);

        // Both ways: the chooser sets the parameter, the parameter selects the item.
        for (int id = 1; id <= chooser->getNumItems(); ++id)
        {
            // Synchronous notification makes the parameter change before the next line reads it.
            chooser->setSelectedId (id, juce::sendNotificationSync);
            EXPECT_EQ (parameter->getIndex(), id - 1) << "item " << id;
        }
        // Counts down from the last choice to 0. Each index is set through convertTo0to1, so for 4
        // choices index 2 becomes 2/3, and it maps back to exactly that index; pollOnce lets the
        // editor show the change before the selection is read.
        for (int index = parameter->choices.size(); --index >= 0;)
        {
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
            pollOnce (editor);
            EXPECT_EQ (chooser->getSelectedId(), index + 1) << "choice " << index;
        }
    }
}

TEST_F (Choosers, TheHiddenPitchRootChooserListsMidiNotes24To84)
{
    auto& editor = open();
    auto* root = chooserWithTooltip (editor, "Root note: the key in Key and Lock, and the chain's tuning in Lock");
    ASSERT_NE (root, nullptr);
    EXPECT_FALSE (root->isVisible());
    // MIDI notes 24 to 84 inclusive make 61 items, and index 36 is note 60.
    ASSERT_EQ (root->getNumItems(), 61);
    EXPECT_EQ (root->getItemText (0), "C1");
    EXPECT_EQ (root->getItemText (36), "C4");
    EXPECT_EQ (root->getItemText (37), "C#4");
    EXPECT_EQ (root->getItemText (60), "C6");

    // 24 + 36 = 60, which the list names C4 because it names note 24 C1.
    setParam (processor, ParamId::pitchRoot, 36.0f); // index 36: MIDI note 60
    pollOnce (editor);
    EXPECT_EQ (root->getText(), "C4");
}

TEST_F (Choosers, ChoosingAnItemPastAHeadingSetsThatChoice)
{
    auto& editor = open();
    struct Case
    {
        const char* tooltipStart;
        const char* parameterId;
        int itemId;
        int choice;
    };
    // Each item ID is its choice plus one even when headings or separators stand between items;
    // for example, scale item 17 "Custom (keyboard)" is choice 16.
    const Case cases[] = {
        { "Sound recorded", ParamId::inputMode, 9, 8 },         // "Moiré"
        { "Pitch Lo / Hi", ParamId::scale, 17, 16 },            // "Custom (keyboard)" after a separator
        { "Pitch Lo / Hi", ParamId::scale, 9, 8 },              // "Major Triad" after the heading "Chords"
        { "Where the modes sit", ParamId::modalSpacing, 5, 4 }, // "Bell" after the heading "Body"
        { "Sine, or an attractor", ParamId::lfoShape, 3, 2 },   // "Lorenz"
        { "Sine, or an attractor", ParamId::lfoShape, 17, 16 }, // "Nose-Hoover"
    };

    for (const auto& c : cases)
    {
        // Looked up by the start of the tooltip, so these short prefixes stand for the full
        // tooltips in the table above.
        auto* chooser = withTooltip<juce::ComboBox> (editor, c.tooltipStart);
        ASSERT_NE (chooser, nullptr) << c.tooltipStart;
        chooser->setSelectedId (c.itemId, juce::sendNotificationSync);
        // The raw value of a choice parameter is its index as a float, so it is rounded before the
        // comparison.
        EXPECT_EQ (juce::roundToInt (rawParam (processor, c.parameterId)), c.choice) << c.parameterId;
    }
}

TEST_F (Choosers, CaptionsAndTheReadOutLabel)
{
    auto& editor = open();
    juce::StringArray captions;
    // Every label's text is gathered, so the check below only asks that each caption appears
    // somewhere in the editor, not where.
    for (auto* label : childrenOfType<juce::Label> (editor))
        captions.add (label->getText());

    for (const char* caption : { "SOURCE", "ATTRACTOR", "SHAPE", "SCALE", "RATE", "DETECTED" })
        EXPECT_TRUE (captions.contains (caption)) << caption;

    auto* readout =
        withTooltip<juce::Label> (editor, "Pitch detected in the material being recorded, and how clear it is");
    ASSERT_NE (readout, nullptr);
    EXPECT_TRUE (readout->getText().isEmpty()) << "empty until the first poll";
    // Left 6 and right 4 in the border, with the text centred vertically and aligned left.
    EXPECT_EQ (readout->getBorderSize(), juce::BorderSize<int> (1, 6, 1, 4));
    EXPECT_EQ (readout->getJustificationType(), juce::Justification (juce::Justification::centredLeft));

    // A tooltip set on a chooser shows over its text part too.
    auto* source = withTooltip<juce::ComboBox> (editor, "Sound recorded");
    // The ComboBox's text part is a child Label, so hovering over the text shows the chooser's
    // tooltip only if the Label carries the same one.
    for (auto* child : source->getChildren())
        if (auto* text = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (text->getTooltip(), source->getTooltip());
        }
}
