/*
 * Builds the processor with a required stereo output, an input bus that starts disabled, and its
 * parameter tree, and reseeds its random generators when the environment variable holds a seed.
 * The remaining methods answer the host's fixed queries on name, tail, MIDI and bus layouts.
 */
#include "BrimvatAudioProcessor.h"
#include "ParameterLayout.h"

#include <limits>

BrimvatAudioProcessor::BrimvatAudioProcessor()
    // The input bus only exists so hosts can connect one; nothing reads it.
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "BrimvatState", createParameterLayout())
{
    formatManager.registerBasicFormats();

    // An unset variable or any text that is not plain digits gives no seed, so both generators
    // keep their random_device seeds.
    if (const auto seed = seedFromText (juce::SystemStats::getEnvironmentVariable ("BRIMVATTER_SEED", {})))
        seedRandomGenerators (*seed);
}

BrimvatAudioProcessor::~BrimvatAudioProcessor() = default;

void BrimvatAudioProcessor::seedRandomGenerators (std::uint32_t seed)
{
    // One seed, two unrelated streams: the sources' draws never mirror the voices'.
    std::seed_seq sourceSeed { seed, 0u }, voiceSeed { seed, 1u };
    sourceRng.seed (sourceSeed);
    voiceRng.seed (voiceSeed);
    // Dropping the distribution's cached state makes the next noise draw depend only on the new
    // seed.
    noiseDist.reset();
}

std::optional<std::uint32_t> BrimvatAudioProcessor::seedFromText (const juce::String& text)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return std::nullopt;

    std::uint64_t value = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        // The value is checked after every digit, so it never exceeds 4294967295 before the next
        // multiply and cannot wrap in 64 bits; "4294967296" fails at its last digit.
        value = value * 10 + (std::uint64_t) (*p - '0');

        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }

    return (std::uint32_t) value;
}

juce::AudioProcessorValueTreeState::ParameterLayout BrimvatAudioProcessor::createParameterLayout()
{
    return createBrimvatParameterLayout();
}

const juce::String BrimvatAudioProcessor::getName() const { return "Brimvatter"; }
double BrimvatAudioProcessor::getTailLengthSeconds() const { return 4.0; }
bool BrimvatAudioProcessor::acceptsMidi() const { return true; }
bool BrimvatAudioProcessor::producesMidi() const { return false; }
bool BrimvatAudioProcessor::isMidiEffect() const { return false; }

// createEditor is defined with the editor (editor/CreateEditor.cpp): the processor includes
// no editor header.
bool BrimvatAudioProcessor::hasEditor() const { return true; }

void BrimvatAudioProcessor::releaseResources() {}

bool BrimvatAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    // A layout with no input bus at all is accepted, since nothing reads the input.
    if (layouts.inputBuses.isEmpty())
        return true;

    const auto input = layouts.getMainInputChannelSet();
    // Besides a disabled input, mono or stereo input is accepted; any other input layout is
    // refused.
    return input.isDisabled() || input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new BrimvatAudioProcessor(); }
