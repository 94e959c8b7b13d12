#include "BrimvatAudioProcessorEditor.h"

#include "processor/OrderCode.h"
#include "processor/ParameterIds.h"
#include "ui/BlockFacts.h"
#include "ui/look/BrimColours.h"

// Block lamps, listen pills, the monitor selection, solo dimming along the chain, order
// badges and the colours of the two panel groups. Every update compares before it writes, so
// a poll that finds nothing new repaints nothing.

namespace
{
namespace Point = MonitorPoint;

constexpr int noSoloPosition = 7;
constexpr int limiterPosition = 6;

const char* const chainListenTip = "Listen to the chain right after this block";

/** Where along the chain a monitor point listens, given the generation slots: 0 the source,
    1 to 5 the slots, the limiter's place for the capture, noSoloPosition for no point. */
int positionOfPoint (int point, const int* genSlots) noexcept
{
    if (point == Point::Source)
        return 0;

    if (point == Point::Capture)
        return limiterPosition;

    // Generation block b is monitored at point b + 2.
    for (int slot = 0; slot < GenBlock::count; ++slot)
        if (point >= Point::ShiftRing && point <= Point::Resonator && genSlots[slot] == point - Point::ShiftRing)
            return slot + 1;

    return noSoloPosition;
}

/** A panel's lamp and pill record; null for a panel without one. */
const BrimvatAudioProcessorEditor::PanelSwitch*
    switchOf (const std::vector<BrimvatAudioProcessorEditor::PanelSwitch>& switches, const SectionPanel* panel) noexcept
{
    for (const auto& record : switches)
        if (record.panel == panel)
            return &record;

    return nullptr;
}
} // namespace

void BrimvatAudioProcessorEditor::addMonitorSelection()
{
    // Written out: the header says more than the parameter's short labels ("Off", "Capture").
    // Item k + 1 is monitor point k.
    juce::StringArray items { "Monitor off" };
    for (int point = Point::Off + 1; point < Point::count; ++point)
        items.add (BlockFacts::monitorItemOf (point));
    monitorBox.addItemList (items, 1);
    monitorBinding = bindControl<ChooserBinding> (bindings, ParamId::monitorPoint, monitorBox);
    monitorBox.setTooltip ("Listen directly to the chain at this point, before the voices. The monitor is "
                           "auto-levelled, so every point plays at a similar, safe loudness");
    addAndMakeVisible (monitorBox);

    soloBinding = bindControl<ToggleBinding> (bindings, ParamId::monitorSolo, soloToggle);
    soloToggle.setTooltip ("On: hear only the monitored point. Off: monitor is added to the voices");
    addAndMakeVisible (soloToggle);
}

void BrimvatAudioProcessorEditor::createPanelSwitches()
{
    panelSwitches.reserve (PanelTable::count);
    for (const auto id : PanelTable::chainOrder)
    {
        const auto& row = PanelTable::row (id);
        if (row.onParamId == nullptr && ! row.listenPill)
            continue;

        PanelSwitch record;
        record.panel = &panelOf (id);
        record.onParamId = row.onParamId != nullptr ? row.onParamId : "";
        record.listenPoint = row.listenPill ? row.listenPoint : Point::Off;
        panelSwitches.push_back (std::move (record));
    }

    for (auto& record : panelSwitches)
    {
        if (record.onParamId.isNotEmpty())
        {
            record.power = std::make_unique<PowerButton>();
            record.powerBinding = bindControl<ToggleBinding> (bindings, record.onParamId, *record.power);
            record.power->setTooltip (record.panel == &limiter.panel
                                          ? "Limiter on/off (off lets feedback build up in the recording)"
                                          : "Block on/off");
            // The lamp following a host or preset moves the block's cover in the same tick.
            record.power->onStateChange = [this] { updateBlockSwitches(); };
            addAndMakeVisible (*record.power);
        }

        if (record.listenPoint != Point::Off)
        {
            record.listen = std::make_unique<ListenButton>();
            record.listen->setName ("Listen");
            record.listen->setTooltip (record.listenPoint == Point::Capture
                                           ? "Listen to what is being recorded into the capture buffer"
                                           : chainListenTip);
            const int point = record.listenPoint;
            record.listen->onClick = [this, point] { listenClicked (point); };
            addAndMakeVisible (*record.listen);
        }
    }
}

int BrimvatAudioProcessorEditor::chainPosition (const SectionPanel* panel, const int* genSlots) const noexcept
{
    const auto* row = rowOf (panel);
    return row != nullptr ? positionOfPoint (row->listenPoint, genSlots) : noSoloPosition;
}

void BrimvatAudioProcessorEditor::updateBlockSwitches()
{
    const int monitor = juce::roundToInt (rawValue (ParamId::monitorPoint));
    const bool solo = monitor != Point::Off && rawValue (ParamId::monitorSolo) > 0.5f;

    // A code that is not a full permutation (never written by the engine) reads as the identity.
    int genSlots[GenBlock::count];
    OrderCode::decode (audioProcessor.requestedGenOrder.load(), genSlots, GenBlock::count);

    const int soloPosition = solo ? positionOfPoint (monitor, genSlots) : noSoloPosition;

    for (auto& record : panelSwitches)
    {
        const bool monitored = record.listen != nullptr && record.listenPoint == monitor;

        if (record.listen != nullptr && record.listen->getToggleState() != monitored)
            record.listen->setToggleState (monitored, juce::dontSendNotification);

        record.panel->setHighlighted (monitored);
    }

    const bool simple = audioProcessor.simpleView.load();

    for (auto& [panel, cover] : dimCovers)
    {
        const auto* record = switchOf (panelSwitches, panel);
        const bool on = record == nullptr || record->power == nullptr || record->power->getToggleState();

        const bool pastSolo = chainPosition (panel, genSlots) > soloPosition;
        panel->setActive (on);
        panel->setHatched (pastSolo);

        cover->setBounds (panel->getX(), panel->getY() + SectionPanel::headerHeight, panel->getWidth(),
                          juce::jmax (0, panel->getHeight() - SectionPanel::headerHeight));

        const float alpha = simple ? 0.0f : (! on ? 0.6f : (pastSolo ? 0.45f : 0.0f));
        const bool hatched = on && pastSolo && ! simple;

        if (! juce::exactlyEqual (cover->fillAlpha, alpha) || cover->hatched != hatched)
        {
            cover->fillAlpha = alpha;
            cover->hatched = hatched;
            cover->setVisible (alpha > 0.0f);
            cover->repaint();
        }
    }
}

void BrimvatAudioProcessorEditor::setMonitorPoint (int point)
{
    if (auto* parameter = audioProcessor.apvts.getParameter (ParamId::monitorPoint))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) point));
        parameter->endChangeGesture();
    }

    // The monitor chooser and the Solo toggle show it at once, not a tick later.
    bindings.followAll();
    updateBlockSwitches();
}

void BrimvatAudioProcessorEditor::listenClicked (int point)
{
    // The lit pill (or tile) switches monitoring off; any other moves it there.
    setMonitorPoint (point == juce::roundToInt (rawValue (ParamId::monitorPoint)) ? Point::Off : point);
}

void BrimvatAudioProcessorEditor::updateOrderNumbers()
{
    int genSlots[GenBlock::count], outSlots[OutBlock::count];
    OrderCode::decode (audioProcessor.requestedGenOrder.load(), genSlots, GenBlock::count);
    OrderCode::decode (audioProcessor.requestedOutOrder.load(), outSlots, OutBlock::count);

    SectionPanel* generationPanels[GenBlock::count] {};
    SectionPanel* outputPanels[OutBlock::count] {};
    for (const auto& row : PanelTable::rows)
        if (row.chainBlock != PanelTable::noChainBlock)
            (row.side == PanelTable::Side::generation ? generationPanels : outputPanels)[row.chainBlock] =
                &panelOf (row.id);

    for (int slot = 0; slot < GenBlock::count; ++slot)
        generationPanels[genSlots[slot]]->setOrderNumber (slot + 1);
    for (int slot = 0; slot < OutBlock::count; ++slot)
        outputPanels[outSlots[slot]]->setOrderNumber (slot + 1);
}

void BrimvatAudioProcessorEditor::applyGroupColours()
{
    const auto& palette = lookAndFeel.getPalette();
    for (const auto& row : PanelTable::rows)
    {
        const bool generation = row.side == PanelTable::Side::generation;
        const auto& parts = panelParts[(std::size_t) row.id];
        parts.panel->setAccentColour (generation ? palette.generate : palette.playback);

        // The knobs of the generation side take its colour; the playback side's keep the look's.
        if (generation)
            for (auto* knob : parts.knobs)
                knob->slider.setColour (juce::Slider::rotarySliderFillColourId, palette.generate);
    }
}
