#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <random>

#include "ParameterIds.h"
#include "SharedString.h"
#include "dsp/Arpeggiator.h"
#include "dsp/AsrStage.h"
#include "dsp/BlockBypass.h"
#include "dsp/BounceDelay.h"
#include "dsp/ChaoticFlow.h"
#include "dsp/CircularAudioBuffer.h"
#include "dsp/CombResonatorBank.h"
#include "dsp/EchoFeedbackUnit.h"
#include "dsp/FeedbackDelayNetwork.h"
#include "dsp/LookaheadLimiter.h"
#include "dsp/MathSource.h"
#include "dsp/ModalBank.h"
#include "dsp/PitchDetector.h"
#include "dsp/RingShiftUnit.h"
#include "dsp/Scope.h"
#include "dsp/StutterUnit.h"
#include "dsp/Voice.h"
#include "dsp/WaveguideResonator.h"

/** The plug-in's processor: one per plug-in instance, owned by the host's wrapper.
    Members are declared in construction order; everything the audio thread touches is
    a value member sized in prepareToPlay. Members in the first group are the ones the
    editor reads; they are atomics or guarded. */
class BrimvatAudioProcessor : public juce::AudioProcessor
{
public:
    BrimvatAudioProcessor();
    ~BrimvatAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The user preset's file name without extension, or the current program's name. */
    juce::String getCurrentPresetName();

    /** True once prepareToPlay has cached every parameter pointer. */
    bool isPrepared() const noexcept { return masterVolumeParam != nullptr; }

    //==============================================================================
    // Read by the editor and the displays.
    std::atomic<int> uiWidth { 0 };
    std::atomic<bool> simpleView { false };
    std::atomic<float> detectedNote { -1.0f };
    std::atomic<float> detectedClarity { 0.0f };

    juce::AudioProcessorValueTreeState apvts;

    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 5 };
    juce::AudioThumbnail thumbnail { 512, formatManager, thumbnailCache };

    std::unique_ptr<juce::AudioBuffer<float>> wavBuffer;
    juce::CriticalSection wavLock; // the audio thread only ever tries it
    std::atomic<bool> wavLoaded { false };
    double wavReadPos = 0.0;
    double wavSampleRate = 44100.0;
    // Written by the import and by state restore on host threads, read by the editor.
    SharedString wavName;
    SharedString wavPath;

    //==============================================================================
    // Sources.
    std::mt19937 sourceRng { std::random_device {}() };
    std::uniform_real_distribution<float> noiseDist { -1.0f, 1.0f };

    int clickGap = 0;
    int clickIntervalSamples = 22050;
    int clickLengthSamples = 480;
    bool clickActive = false;
    int clickPos = 0;

    int fmCounter = 0;
    int fmPeriod = 0;
    float fmAmp = 0.0f;
    float fmSweepEnv = 0.0f;
    double fmCarrierPhase = 0.0;
    double fmModPhase = 0.0;
    float fmLastMod = 0.0f;
    float fmPingFreq = 440.0f;
    float fmGainL = 1.0f;
    float fmGainR = 1.0f;

    MathSource mathSource;
    int currentInputMode = -1;

    CliffordOrbit lfoClifford;
    ChaoticFlow lfoFlow;

    //==============================================================================
    // Generation units.
    juce::dsp::StateVariableTPTFilter<float> eqFilter;
    CombResonatorBank combBank;
    ModalBank modalL;
    ModalBank modalR;
    std::array<WaveguideResonator, 2> waveguides;
    juce::AudioBuffer<float> resonatorDry;
    int resonatorType = -1;

    RingShiftUnit ringShift;
    EchoFeedbackUnit echo;
    FeedbackDelayNetwork reverb;
    LookaheadLimiter limiter;
    BounceDelay bounce;
    AsrStage asr;

    float dcPrevIn[2] {};
    float dcPrevOut[2] {};
    float dcCoef[2] {};
    float lfoPhase = 0.0f;
    float lfoPhaseIncrement = 0.0f;

    juce::AudioBuffer<float> genBuffer;
    juce::AudioBuffer<float> reverbDryBuffer;
    juce::AudioBuffer<float> bypassDryBuffer;
    juce::AudioBuffer<float> monitorBuffer;

    std::array<Scope, 12> scopes;
    std::array<float, 2048> xyRingL {};
    std::array<float, 2048> xyRingR {};
    std::atomic<int> xyRingIndex { 0 };

    /** Shift/Ring, Echo, Reverb, Filter, Resonator, Limiter, Bounce, ASR, Stutter. */
    std::array<BlockBypass, 9> bypass {};
    StutterUnit stutter;

    // Transport snapshot for the stutter's grid.
    double hostPpq = -1.0;
    double hostBpm = 120.0;
    int chunkOffset = 0;

    CircularAudioBuffer captureBuffer;
    std::array<Voice, 16> voices;
    std::mt19937 voiceRng { std::random_device {}() };
    std::atomic<int> activeVoiceCount { 0 };

    PitchDetector pitchDetector;

    //==============================================================================
    // Key, gate and macro state.
    bool keyLocked = false;
    float keyNote = 48.0f;
    float fmKeyHz = 440.0f;

    float chaosAmount = 0.0f;
    float spaceAmount = 0.0f;
    float gritAmount = 0.0f;
    float bodyAmount = 0.0f;
    std::array<std::atomic<int>, 16> voiceNotes {};

    int gateMode = 0;
    std::array<int, 128> heldKeys {};
    int heldKeyCount = 0;

    int lastPlayedKey = -1;
    bool keyChanged = false;
    bool retrigger = false;
    float gateGain = 0.0f;
    float gateAttackCoef = 0.01f;
    float gateReleaseCoef = 0.001f;
    int rootNote = 48;
    int pitchModeIndex = 0;
    bool scaleKeyed = false;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> directLevelRamp;

    // Monitor level match.
    int lastMonitorPoint = 0;
    float monitorMeanSquare = 0.0f;
    float monitorGain = 1.0f;
    float monitorFade = 0.0f;
    float monitorPowerAttack = 0.0f;
    float monitorPowerRelease = 0.0f;
    float monitorGainFall = 0.0f;
    float monitorGainRise = 0.0f;
    float monitorFadeCoef = 0.0f;

    //==============================================================================
    int currentProgram = 0;
    // Empty while a factory program is current; written by host threads and the preset bar.
    SharedString presetPath;
    double sampleRate = 48000.0;
    int blockSize = 512;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> eqCenterSmoothed;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> eqResonanceSmoothed;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> modalRootSmoothed;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> modalResonanceSmoothed;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> combBrightnessSmoothed;

    std::atomic<bool> previewActive { false };
    std::atomic<bool> previewStartRequest { false };
    std::atomic<bool> previewStopRequest { false };
    double previewPos = 0.0;
    float previewGain = 0.0f;
    bool previewReleasing = false;

    // Change caches: -1 makes the first block recompute what depends on them.
    float lastReverbDecay = -1.0f;
    float lastReverbDamping = -1.0f;
    float lastFeedbackGain = -1.0f;
    float lastLimiterThreshold = -1.0f;
    float lastLimiterRelease = -1.0f;

    Arpeggiator arp;

    std::atomic<int> requestedGenOrder { 0x4688 };
    std::atomic<int> requestedOutOrder { 8 };
    int activeGenOrder = -1;
    int activeOutOrder = -1;
    int genSlots[5] { 0, 1, 2, 3, 4 };
    int outSlots[2] { 0, 1 };
    int orderFadeState = 0;
    float orderFadeGain = 1.0f;
    float orderFadeStep = 0.002f;

    //==============================================================================
    // Raw parameter values, cached by prepareToPlay; null until then.
#define BRIMVAT_DECLARE_PARAMETER_POINTER(id) const std::atomic<float>* id##Param = nullptr;
#define BRIMVAT_NO_POINTER(id)
    BRIMVAT_FOR_EACH_PARAMETER (BRIMVAT_DECLARE_PARAMETER_POINTER, BRIMVAT_NO_POINTER)
#undef BRIMVAT_DECLARE_PARAMETER_POINTER
#undef BRIMVAT_NO_POINTER

private:
    void cacheParameterPointers();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimvatAudioProcessor)
};
