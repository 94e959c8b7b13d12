// The factory programs as the host and the preset bar see them.
#include "BrimvatAudioProcessor.h"
#include "FactoryPresets.h"

int BrimvatAudioProcessor::getNumPrograms() { return (int) getFactoryPresets().size(); }

int BrimvatAudioProcessor::getCurrentProgram() { return currentProgram.load(); }

void BrimvatAudioProcessor::setCurrentProgram (int index)
{
    const auto& presets = getFactoryPresets();

    if (! juce::isPositiveAndBelow (index, (int) presets.size()))
        return;

    currentProgram.store (index);
    presetPath.set ({});
    applyFactoryPreset (presets[(size_t) index]);
}

void BrimvatAudioProcessor::applyFactoryPreset (const FactoryPreset& preset)
{
    for (auto* param : getParameters())
        param->setValueNotifyingHost (param->getDefaultValue());

    for (const auto& [id, value] : preset.values)
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (apvts.getParameter (id)))
            param->setValueNotifyingHost (param->convertTo0to1 (value));

    // Unlike a restored state, a program whose order text is not a full permutation leaves
    // that side's order as it was.
    int gen[GenBlock::count], out[OutBlock::count];
    const bool genValid = orderFromString (preset.genOrder, gen, GenBlock::count);
    const bool outValid = orderFromString (preset.outOrder, out, OutBlock::count);

    if (genValid)
        requestedGenOrder.exchange (orderToCode (gen, GenBlock::count));

    if (outValid)
        requestedOutOrder.exchange (orderToCode (out, OutBlock::count));

    if (preset.arpSteps.isNotEmpty())
        arpStepsFromString (preset.arpSteps);
}

const juce::String BrimvatAudioProcessor::getProgramName (int index)
{
    const auto& presets = getFactoryPresets();
    return juce::isPositiveAndBelow (index, (int) presets.size()) ? presets[(size_t) index].name : juce::String();
}

void BrimvatAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::VST3ClientExtensions* BrimvatAudioProcessor::getVST3ClientExtensions() { return &hostProgramNotice; }

juce::String BrimvatAudioProcessor::getCurrentPresetName()
{
    const auto path = presetPath.get();
    // A restored state may hold any text here, not only an absolute path.
    if (path.isNotEmpty())
        return juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension();

    return getProgramName (currentProgram.load());
}
