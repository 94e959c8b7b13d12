#include "PanelKnobs.h"

#include "ui/look/KnobProperties.h"

// The seventeen panels and the binding of their knobs to the parameters (PanelKnobs.h).

juce::String PanelKnobs::formatStutterRate (float value)
{
    const int n = juce::jlimit (0, 4, juce::roundToInt ((double) value));
    return "1/" + juce::String (4 << n);
}

std::array<BrimvatAudioProcessorEditor::PanelParts, PanelTable::count> BrimvatAudioProcessorEditor::partsOfPanels()
{
    // In PanelId order. A std::array would take a list one short and leave the last panel null.
    SectionPanel* const panels[] = {
        &input.panel,     &figure.panel, &shiftRing.panel, &echo.panel,     &reverb.panel, &filter.panel,
        &resonator.panel, &voices.panel, &envelope.panel,  &position.panel, &loop.panel,   &limiter.panel,
        &stutter.panel,   &bounce.panel, &asr.panel,       &tune.panel,     &output.panel,
    };
    static_assert (sizeof (panels) / sizeof (panels[0]) == PanelTable::count,
                   "every panel of PanelTable needs its group's panel here, in PanelId order");

    std::array<PanelParts, PanelTable::count> parts {};
    for (std::size_t i = 0; i < parts.size(); ++i)
        parts[i].panel = panels[i];

    for (const auto& row : PanelKnobs::rows)
        parts[(std::size_t) row.panel].knobs.push_back (&row.knob (*this));

    return parts;
}

void BrimvatAudioProcessorEditor::addPanels()
{
    for (const auto id : PanelTable::stackingOrder)
    {
        // Each panel lies on the backdrop's flat background, below the header and the capture
        // row, eight design pixels from its neighbours, beneath every control: it may keep its
        // drawing as one image.
        panelOf (id).setDrawnOnBackground (true);
        addAndMakeVisible (panelOf (id));
    }
}

void BrimvatAudioProcessorEditor::bindKnobs()
{
    // Row order is also the stacking order of the knobs.
    for (const auto& row : PanelKnobs::rows)
    {
        auto& knob = row.knob (*this);
        knob.setCaption (juce::String::fromUTF8 (row.caption));
        knob.attach (bindings, juce::String (row.parameterId), row.formatter);
        if (row.bipolar())
            knob.slider.getProperties().set (KnobProperties::bipolar, true);

        // Each knob sits inside its panel, clear of the panel's edges, header and the other
        // controls (the layout tests hold it to that): it may keep its drawing as one image.
        knob.setDrawnOnPanel (true);
        addAndMakeVisible (knob);
    }

    voices.pitchRange.attach (bindings, ParamId::pitchRandMin, ParamId::pitchRandMax);
    addAndMakeVisible (voices.pitchRange);

    addChildComponent (input.xyScope); // shown for the figure sources
    addAndMakeVisible (resonator.display);
}
