// The top of the render path. processBlock: parameters, preview requests, arpeggiator, then the
// block split at its MIDI events into chunks, then the output stage. renderChunk: one chunk
// through the three stages in turn: the source (SourceStage.cpp), the generation chain into
// the capture buffer (GenerationChain.cpp) and the playback side (PlaybackStage.cpp, with the
// voices in VoicePlayback.cpp). The taps and the order fade they share are in
// TapsAndOrderFade.cpp.
#include "BrimvatAudioProcessor.h"
#include "ChunkSplitter.h"
#include "dsp/DcBlocker.h"

void BrimvatAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numFrames = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // The host's input data is discarded: this is an instrument.
    buffer.clear();

    if (! isPrepared() || numChannels < 1 || numFrames < 1)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (numChannels > 1 ? 1 : 0);

    updateParameters();
    publishResonatorReadings(); // spacing and mode count reach the display even while the block is off

    // Preview requests from the editor, consumed once.
    const bool start = previewStartRequest.exchange (false);
    const bool stop = previewStopRequest.exchange (false);
    if (start && captureBuffer.length > 0)
    {
        const int L = captureBuffer.length;
        previewPos = (double) (((L + (captureBuffer.writePos - (int) (0.05 * sampleRate))) % L + L) % L);
        previewGain = 0.0f;
        previewReleasing = false;
        previewActive.store (true);
    }
    if (stop && previewActive.load())
        previewReleasing = true;

    // Host timing, when the wrapper gives a play head with a position.
    Arpeggiator::HostTiming timing;
    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            timing.hasPosition = true;
            timing.isPlaying = position->getIsPlaying();
            if (const auto ppq = position->getPpqPosition())
            {
                timing.ppqValid = true;
                timing.ppq = *ppq;
            }
            if (const auto bpm = position->getBpm())
            {
                timing.tempoValid = true;
                timing.bpm = *bpm;
            }
        }
    }

    const auto settings =
        Arpeggiator::makeSettings (*arpOnParam, *arpModeParam, *arpRateParam, *arpSyncParam, *arpTempoParam,
                                   *arpOctavesParam, *arpGateParam, *arpSwingParam, *arpLengthParam, *arpLenVelParam,
                                   *arpLenRatchetParam, *arpLenChanceParam, *arpLatchParam, *arpVelocityParam);
    arp.process (midi, numFrames, settings, timing);

    // The stutter's grid follows the host's tempo, or "arpTempo" without one.
    hostBpm = timing.tempoValid ? timing.bpm : (double) arpTempoParam->load();
    hostPpq = (timing.ppqValid && timing.isPlaying) ? timing.ppq : -1.0;

    splitIntoChunks (
        arp.midiOut, numFrames, genBuffer.getNumSamples(),
        [this] (const juce::MidiMessageMetadata& event)
        {
            // The voices take only notes and controllers; a longer event (SysEx) would make
            // the message allocate, so it is passed over.
            if (event.numBytes <= 3)
                handleMidiMessage (event.getMessage());
        },
        [this]
        {
            if (keyChanged)
            {
                keyChanged = false;
                updateParameters();
            }
        },
        [this, left, right] (int pos, int length)
        {
            chunkOffset = pos;
            renderChunk (left + pos, right + pos, length);
        });

    int active = 0;
    for (const auto& v : voices)
        active += v.state != VoiceState::idle ? 1 : 0;
    activeVoiceCount.store (active, std::memory_order_relaxed);

    applyOutputStage (buffer);

    scopes[ScopePoint::output].tap (buffer.getReadPointer (0), buffer.getReadPointer (numChannels > 1 ? 1 : 0),
                                    numFrames);
}

void BrimvatAudioProcessor::renderChunk (float* left, float* right, int numSamples)
{
    if (numSamples <= 0)
        return;

    // Order check: a changed request fades the chunk out before the swap.
    if (orderFadeState == OrderFade::idle
        && (requestedGenOrder.load() != activeGenOrder || requestedOutOrder.load() != activeOutOrder))
        orderFadeState = OrderFade::fadingOut;

    const int monitorPoint = juce::jlimit ((int) MonitorPoint::Off, MonitorPoint::count - 1,
                                           (int) monitorPointParam->load (std::memory_order_relaxed));
    const float inputGain = inputGainParam->load (std::memory_order_relaxed);
    const float g0 = orderFadeGain;

    runSourceStage (numSamples, inputGain, monitorPoint);
    runGenerationChain (numSamples, monitorPoint, g0);

    renderPlayback (left, right, numSamples, monitorPoint, g0);
}

namespace
{
// The output DC blocker's pole: about 35 Hz at 44.1 kHz, whatever the rate.
constexpr float outputDcCoef = 0.995f;
} // namespace

void BrimvatAudioProcessor::applyOutputStage (juce::AudioBuffer<float>& buffer) noexcept
{
    // Master volume is read once per block: a fader move steps at block edges, which the
    // DC blocker below smooths enough at normal block sizes.
    buffer.applyGain (masterVolumeParam->load (std::memory_order_relaxed));

    const int channels = juce::jmin (buffer.getNumChannels(), 2);
    const int n = buffer.getNumSamples();
    for (int c = 0; c < channels; ++c)
    {
        float* data = buffer.getWritePointer (c);
        float prevIn = dcPrevIn[c];
        float prevOut = dcPrevOut[c];
        for (int i = 0; i < n; ++i)
        {
            const float x = std::isfinite (data[i]) ? data[i] : 0.0f;
            data[i] = juce::jlimit (-1.0f, 1.0f, DcBlocker::step (x, prevIn, prevOut, outputDcCoef));
        }
        dcPrevIn[c] = prevIn;
        dcPrevOut[c] = prevOut;
    }
}
