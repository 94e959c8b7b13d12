#include "BrimvatAudioProcessor.h"
#include "ParameterLayout.h"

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
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrimvatAudioProcessor();
}
