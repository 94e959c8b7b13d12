#include "BrimvatAudioProcessor.h"
#include "ParameterLayout.h"

namespace
{
const juce::StringArray& programNames()
{
    static const juce::StringArray names { "Init" };
    return names;
}
} // namespace

BrimvatAudioProcessor::BrimvatAudioProcessor()
    // The input bus only exists so hosts can connect one; nothing reads it.
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "BrimvatState", createParameterLayout())
{
    formatManager.registerBasicFormats();
}

BrimvatAudioProcessor::~BrimvatAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout BrimvatAudioProcessor::createParameterLayout()
{
    return createBrimvatParameterLayout();
}

const juce::String BrimvatAudioProcessor::getName() const { return "Brimvatter"; }
double BrimvatAudioProcessor::getTailLengthSeconds() const { return 4.0; }
bool BrimvatAudioProcessor::acceptsMidi() const { return true; }
bool BrimvatAudioProcessor::producesMidi() const { return false; }
bool BrimvatAudioProcessor::isMidiEffect() const { return false; }

// The editor arrives with the look and controls; until then hosts show their generic one.
juce::AudioProcessorEditor* BrimvatAudioProcessor::createEditor() { return nullptr; }
bool BrimvatAudioProcessor::hasEditor() const { return false; }

void BrimvatAudioProcessor::releaseResources() {}

bool BrimvatAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    if (layouts.inputBuses.isEmpty())
        return true;

    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled() || input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
}

//==============================================================================
int BrimvatAudioProcessor::getNumPrograms() { return programNames().size(); }
int BrimvatAudioProcessor::getCurrentProgram() { return currentProgram; }

void BrimvatAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPrograms()))
        return;

    currentProgram = index;
    presetPath.set ({});
}

const juce::String BrimvatAudioProcessor::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, programNames().size()) ? programNames()[index] : juce::String();
}

void BrimvatAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::String BrimvatAudioProcessor::getCurrentPresetName()
{
    const auto path = presetPath.get();
    if (path.isNotEmpty())
        return juce::File (path).getFileNameWithoutExtension();

    return getProgramName (currentProgram);
}

//==============================================================================
void BrimvatAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void BrimvatAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (apvts.state.getType()))
            apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

//==============================================================================
void BrimvatAudioProcessor::cacheParameterPointers()
{
#define BRIMVAT_CACHE_POINTER(id) id##Param = apvts.getRawParameterValue (#id);
#define BRIMVAT_NO_POINTER(id)
    BRIMVAT_FOR_EACH_PARAMETER (BRIMVAT_CACHE_POINTER, BRIMVAT_NO_POINTER)
#undef BRIMVAT_CACHE_POINTER
#undef BRIMVAT_NO_POINTER

    for (size_t i = 0; i < bypass.size(); ++i)
        bypass[i].onParam = apvts.getRawParameterValue (ParameterIds::blockSwitches[i]);
}

void BrimvatAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    blockSize = juce::jmax (1, samplesPerBlock);

    cacheParameterPointers();

    for (auto& b : bypass)
        b.prepare (sampleRate);

    activeVoiceCount.store (0);
}

void BrimvatAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    juce::ignoreUnused (midi);

    if (! isPrepared())
        return;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrimvatAudioProcessor();
}
