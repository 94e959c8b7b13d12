#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>

#include "HostProgramNotice.h"
#include "OrderCode.h"
#include "ParameterIds.h"
#include "SharedString.h"
#include "SignalPath.h"
#include "dsp/Arpeggiator.h"
#include "dsp/AsrStage.h"
#include "dsp/BlockBypass.h"
#include "dsp/BounceDelay.h"
#include "dsp/ChaoticFlow.h"
#include "dsp/CircularAudioBuffer.h"
#include "dsp/ClickSource.h"
#include "dsp/CombResonatorBank.h"
#include "dsp/EchoFeedbackUnit.h"
#include "dsp/FeedbackDelayNetwork.h"
#include "dsp/FmSource.h"
#include "dsp/LookaheadLimiter.h"
#include "dsp/MathSource.h"
#include "dsp/ModalBank.h"
#include "dsp/ModulatedStateVariableFilter.h"
#include "dsp/PitchDetector.h"
#include "dsp/RingShiftUnit.h"
#include "dsp/Scope.h"
#include "dsp/StutterUnit.h"
#include "dsp/SweptBandpass.h"
#include "dsp/Voice.h"
#include "dsp/WaveguideResonator.h"

/** The plug-in's processor: one per plug-in instance, owned by the host's wrapper.
    Members are declared in construction order; everything the audio thread touches is
    a value member sized in prepareToPlay. The members the editor and the displays read
    (uiWidth, simpleView, detectedNote and detectedClarity, apvts, thumbnail, wavName and
    wavPath, scopes, the XY rings, captureBuffer, voices, activeVoiceCount, voiceNotes,
    currentProgram, presetPath, the preview flags, arp, the requested orders, stutter's
    trigger count, getResonatorView) are atomics, guarded, or written only before the
    audio thread runs. */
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
    /** The notice that lets a VST3 host's program display follow the preset bar. */
    juce::VST3ClientExtensions* getVST3ClientExtensions() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The user preset's file name without extension, or the current program's name. */
    juce::String getCurrentPresetName();

    /** Reseeds the generators of the sources (noise, click bursts, FM ping jitter, stutter
        decisions) and of the voices from `seed`, so a fresh instance renders the same audio
        for the same seed and input; the echo's and the arpeggiator's generators have fixed
        seeds of their own. A testing aid for reproducible renders: the constructor calls it
        when the environment variable BRIMVATTER_SEED holds a seed (seedFromText). Call on
        the message or host thread while no block is rendered (before prepareToPlay or
        between renders): the audio thread draws from these generators without a lock. */
    void seedRandomGenerators (std::uint32_t seed);

    /** A seed written as decimal digits only, at most 4294967295; nothing for any other text
        (signs, blanks, hexadecimal, empty). */
    static std::optional<std::uint32_t> seedFromText (const juce::String& text);

    /** Set once preparation has cached the parameter pointers; other threads test this, never the pointers. */
    std::atomic<bool> parameterPointersCached { false };

    /** True once prepareToPlay has cached every parameter pointer. */
    bool isPrepared() const noexcept { return inputModeParam != nullptr; }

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

    ClickSource clickSource;
    FmSource fmSource;

    MathSource mathSource;
    /** The figures' settings, snapshot once per block by the parameter update. */
    struct MathSettings
    {
        float pitchHz = 110.0f, drift = 0.1f, ratio = 1.5f;
        float harmPhase = 0.25f, harmDecay = 2.0f;
        float attrA = -1.4f, attrB = 1.6f, attrC = 1.0f, attrD = 0.7f, attrSmooth = 1.0f;
        int superM = 7;
        float superN1 = 0.3f, superN2 = 0.3f, superN3 = 0.3f;
        float spiroGear = 0.0f, spiroArm = 0.0f, moireZoom = 0.0f, moireOffset = 0.0f;
        int flowType = 0;
        float flowMorph = 0.5f;
    };
    MathSettings mathSettings;
    int currentInputMode = -1; // an InputMode; -1 until the first chunk

    //==============================================================================
    // Generation units.
    SweptBandpass filterBlock; // generation block 3 with its LFO
    CombResonatorBank combBank;
    ModalBank modalL;
    ModalBank modalR;
    std::array<WaveguideResonator, 2> waveguides;
    juce::AudioBuffer<float> resonatorDry;
    int resonatorType = -1; // a ResonatorType; -1 until the first parameter update

    RingShiftUnit ringShift;
    EchoFeedbackUnit echo;
    FeedbackDelayNetwork reverb;
    LookaheadLimiter limiter;
    BounceDelay bounce;
    AsrStage asr;

    float dcPrevIn[2] {}; // the output DC blocker's last input and output per channel
    float dcPrevOut[2] {};

    juce::AudioBuffer<float> genBuffer;
    juce::AudioBuffer<float> reverbDryBuffer;
    juce::AudioBuffer<float> bypassDryBuffer;
    juce::AudioBuffer<float> monitorBuffer;

    std::array<Scope, ScopePoint::count> scopes; // indexed by ScopePoint
    // The source's last xyRingSize stereo frames for the XY scope; xyRingIndex is the next frame
    // written, the oldest one.
    static constexpr int xyRingSize = 2048; // a power of two
    std::array<RelaxedAtomic<float>, xyRingSize> xyRingL {};
    std::array<RelaxedAtomic<float>, xyRingSize> xyRingR {};
    std::atomic<int> xyRingIndex { 0 };

    /** Copies the XY ring into left and right (xyRingSize frames each), oldest frame first. Any
        thread: each value is read on its own, so a chunk written meanwhile may show partly. */
    void readXyRing (float* left, float* right) const noexcept;

    /** One switch per switchable block, indexed by BlockSwitch. */
    std::array<BlockBypass, BlockSwitch::count> bypass {};
    StutterUnit stutter;

    // Transport snapshot for the stutter's grid.
    double hostPpq = -1.0;
    double hostBpm = 120.0;
    int chunkOffset = 0;

    CircularAudioBuffer captureBuffer;
    std::array<Voice, 16> voices;

    /** One voice as the capture view draws it, copied from `voices` on the view's timer. */
    struct VoiceReadInfo
    {
        double readPos = 0.0; // frames
        bool active = false;
        float level = 0.0f;       // envelope x velocity gain
        float rate = 1.0f;        // signed; negative reads backwards
        int age = 0;              // samples since the start
        double windowStart = 0.0; // loop start moved by the scrub
        double loopLength = 0.0;  // 0 = not looping
        double loopStart = 0.0;
        double scrubRange = 0.0;
    };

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

    int gateMode = GateMode::none;
    std::array<int, 128> heldKeys {};
    int heldKeyCount = 0;

    int lastPlayedKey = -1;
    bool keyChanged = false;
    bool retrigger = false;
    float gateGain = 0.0f;
    float gateAttackCoef = 0.01f;
    float gateReleaseCoef = 0.001f;
    int rootNote = 48;
    int pitchModeIndex = PitchMode::free;
    bool scaleKeyed = false;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> directLevelRamp;

    // Monitor level match.
    int lastMonitorPoint = MonitorPoint::Off;
    float monitorMeanSquare = 0.0f;
    float monitorGain = 1.0f;
    float monitorFade = 0.0f;
    float monitorPowerAttack = 0.0f;
    float monitorPowerRelease = 0.0f;
    float monitorGainFall = 0.0f;
    float monitorGainRise = 0.0f;
    float monitorFadeCoef = 0.0f;

    //==============================================================================
    // Written by setCurrentProgram and by state restore on host threads, read by the editor.
    std::atomic<int> currentProgram { 0 };
    // Empty while a factory program is current; written by host threads and the preset bar.
    SharedString presetPath;
    // Listens to this processor from construction on, ahead of any wrapper.
    HostProgramNotice hostProgramNotice { *this };
    double sampleRate = 48000.0;
    /** sampleRate for the displays: stored together with it by prepareToPlay, which a host may
        call on another thread while a display reads. */
    std::atomic<double> sampleRateForDisplay { 48000.0 };
    int blockSize = 512;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> modalRootSmoothed;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> modalResonanceSmoothed;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> combBrightnessSmoothed;

    std::atomic<bool> previewActive { false };
    std::atomic<bool> previewStartRequest { false };
    std::atomic<bool> previewStopRequest { false };
    double previewPos = 0.0;
    float previewGain = 0.0f;
    bool previewReleasing = false;

    // Change caches: NaN equals no value, so the first update after construction or preparation
    // (which sets them to NaN again) recomputes what depends on them.
    float lastReverbDecay = std::numeric_limits<float>::quiet_NaN();
    float lastReverbDamping = std::numeric_limits<float>::quiet_NaN();
    float lastFeedbackGain = std::numeric_limits<float>::quiet_NaN();
    float lastLimiterThreshold = std::numeric_limits<float>::quiet_NaN();
    float lastLimiterRelease = std::numeric_limits<float>::quiet_NaN();

    Arpeggiator arp;

    std::atomic<int> requestedGenOrder { OrderCode::genIdentity };
    std::atomic<int> requestedOutOrder { OrderCode::outIdentity };
    int activeGenOrder = -1;
    int activeOutOrder = -1;
    int genSlots[GenBlock::count] { 0, 1, 2, 3, 4 };
    int outSlots[OutBlock::count] { 0, 1 };
    int orderFadeState = OrderFade::idle;
    float orderFadeGain = 1.0f;
    float orderFadeStep = 0.002f;

    //==============================================================================
    // Raw parameter values, cached by prepareToPlay; null until then.
#define BRIMVAT_DECLARE_PARAMETER_POINTER(id, facts) const std::atomic<float>* id##Param = nullptr;
#define BRIMVAT_NO_POINTER(id, facts)
    BRIMVAT_FOR_EACH_PARAMETER (BRIMVAT_DECLARE_PARAMETER_POINTER, BRIMVAT_NO_POINTER)
#undef BRIMVAT_DECLARE_PARAMETER_POINTER
#undef BRIMVAT_NO_POINTER

    /** Rendered in processBlock between the MIDI events; public so tests can drive a chunk. */
    void renderChunk (float* left, float* right, int numSamples);
    void updateParameters();
    void handleMidiMessage (const juce::MidiMessage& message);
    void applyOutputStage (juce::AudioBuffer<float>& buffer) noexcept;
    void mixMonitor (float* left, float* right, int numSamples, int monitorPoint) noexcept;

    //==============================================================================
    // Generation block 3 runs in filterBlock, its LFO's shape and rate read from their parameters
    // per chunk; block 4, the resonator, works on the members above.
    /** Block 3 in place over one chunk, swept by the LFO by lfoDepth and lfoQDepth. */
    void runFilterBlock (float* left, float* right, int numSamples, float lfoDepth, float lfoQDepth) noexcept;
    // -- resonator block declarations --
    /** Block 4: the resonator kind in force runs over the chunk in place and is mixed with the
        input by `resonatorMix` (the wet share the chain computes per chunk). Audio thread. */
    void runResonatorBlock (float* left, float* right, int numSamples, float resonatorMix) noexcept;

    /** The partials the resonator display draws. Message thread; reads only atomics and constants. */
    ResonatorView getResonatorView() const;

    /** Copies what the display reads from the resonators into `resonatorReadings`. Audio thread,
        or the preparation; runResonatorBlock calls it at the end of every chunk. */
    void publishResonatorReadings() noexcept;
    ResonatorReadings captureResonatorReadings() const noexcept;

    PublishedValue<ResonatorReadings> resonatorReadings { captureResonatorReadings() };
    // -- end of resonator block declarations --

    //==============================================================================
    // State, programs and audio-file import.
    // -- state and import declarations --
    /** The user preset content: parameters, block orders and arpeggiator steps, without the
        host-only attributes. A deep copy the caller owns. */
    juce::ValueTree createPresetState();

    /** The root attributes that only the host's state carries; a preset never holds them. */
    static const juce::StringArray& hostOnlyAttributes();

    /** Makes `state` (root "BrimvatState") the processor's state: migrates an old pitch set-up,
        requests its block orders (identity when missing or malformed), sets its arpeggiator
        steps when it has them, then its parameters. Values are read by the rules of JUCE's
        reader (NumberText::readDouble: "0.5x" is 0.5, text without a number 0); "nan" gives
        the parameter's default, anything else is limited to the range, and what is not a plain
        number in range is written back as the value it gave. A parameter is read from the
        first "PARAM" child whose "id" names it; later ones naming it are removed, so that its
        edits and the next restore meet the same child. A child of another element name is
        kept in its place and never read nor written, whatever its "id". The tree is changed
        in place. */
    void applyState (juce::ValueTree state);

    /** Parses the text of a state or preset document. Null for text that is not well-formed,
        is cut short, declares a DOCTYPE or entities, nests deeper than 32 levels, has an
        attribute named "base64:..." (binary data for the value tree, of any claimed size) or
        whose root is not "BrimvatState" (any case). Meant for every document read from
        outside. */
    static std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text);

    /** The state or preset document in numBytes bytes of text as a value tree; an invalid tree
        when the bytes hold a zero byte or are not well-formed UTF-8 (StrictUtf8), when
        parseStateXml refuses the text, or when an element holds text or names one attribute
        twice. The root keeps the attributes the processor writes and the first 256 others;
        an element below it with more than eight attributes keeps only "id" and "value". */
    static juce::ValueTree readStateDocument (const char* text, size_t numBytes);

    /** Order text: block numbers slot by slot, joined by ",". */
    static juce::String orderToString (const int* order, int count);
    /** True when `text` holds exactly `count` numbers forming a permutation of 0..count-1;
        with the wrong number of pieces `order` is left untouched. */
    static bool orderFromString (const juce::String& text, int* order, int count);
    /** The packed order code: slot k in bits 3k..3k+2. */
    static int orderToCode (const int* order, int count) noexcept;
    static void orderFromCode (int code, int* order, int count) noexcept;

    /** Step text of the 16 arpeggiator steps: "on,velocity,ratchet,chance" joined by ";". */
    juce::String arpStepsToString() const;
    /** Writes the steps the text holds; malformed steps and steps beyond the text stay as they were. */
    void arpStepsFromString (const juce::String& text);

    /** Resets every parameter, then applies the record's values, orders and steps
        (FactoryPreset: FactoryPresets.h, a global type). */
    void applyFactoryPreset (const struct FactoryPreset& preset);

    /** What an import of an audio file came to: loaded, or the reason it was refused. */
    struct WavLoadResult
    {
        enum class Status
        {
            loaded,
            missing, // no file of that name (or no name at all)
            folder,
            notAFile,   // a pipe, a device or another special file
            empty,      // a file of no bytes
            unreadable, // the file could not be opened
            notAudio,   // no registered format reads it
            noSamples,
            tooManyChannels,
            tooLarge,
            badSampleRate,
            readFailed, // the samples could not be read to the end
            outOfMemory,
            truncated,             // the file holds not one whole frame of what its header claims
            unsupportedSampleSize, // a sample width the reader cannot convert (12 bits, say)
            damaged                // none of its audio decodes, or a layout no real file has
        };

        Status status = Status::loaded;
        juce::String reason; // one sentence for the user; empty when loaded
        /** When loaded in part (a file cut short, or one with frames that do not decode): what
            the user should know, for the editor to show; empty otherwise. */
        juce::String notice;

        bool loaded() const noexcept { return status == Status::loaded; }
    };

    /** Imports an audio file as the WAV source; false (and nothing changed) when it cannot. A
        file that holds less audio than its header claims loads the whole frames it holds, with
        a notice. */
    bool loadWavFile (const juce::File& file);
    /** The same import, telling why a file was refused or what is missing of it. Message thread
        or a host thread; imports run one at a time. */
    WavLoadResult tryLoadWavFile (const juce::File& file);

    /** A restored state's import that was refused or loaded in part, kept for the editor. */
    struct RestoredImportReport
    {
        juce::String fileName;
        WavLoadResult result;

        /** The same file with the same outcome: a user who answered one has read the other. */
        bool tellsTheSameAs (const RestoredImportReport& other) const noexcept
        {
            return fileName == other.fileName && result.status == other.result.status
                   && result.reason == other.result.reason && result.notice == other.result.notice;
        }
    };
    /** Imports the file a restored state names (setStateInformation), keeping what the editor
        should tell about it: a refusal (a missing file included) or a notice. */
    void importRestoredFile (const juce::String& path);
    /** The report of the last restored import, until the user has answered it: a host may make
        and destroy editors that are never shown, so only an editor on the screen shows it, and
        it stays until dropRestoredImportReport. Any later import clears it. */
    std::optional<RestoredImportReport> restoredImportReportToTell() const;
    /** Drops the report once the user has answered told; a report that tells of something else
        (a restore meanwhile) stays. */
    void dropRestoredImportReport (const RestoredImportReport& told);
    /** The most an import may decode: channels x frames float samples (1 GiB; about 93
        minutes of mono or 46 of stereo at 48 kHz). */
    static constexpr juce::int64 maxImportSamples = juce::int64 (1) << 28;
    static constexpr int maxImportChannels = 64;

private:
    void migrateOldPitchState (juce::ValueTree& state);

    // Taken around the parameter tree's copy in a save and around its replacement in a restore,
    // which puts children back into the new state just after; never by the audio thread.
    juce::CriticalSection stateTreeLock;

    // Keeps concurrent imports from mixing one file's buffer with another's name; never taken by the audio thread.
    juce::CriticalSection importLock;
    // Held for a whole import, so that two imports never hold their decoded files at once.
    juce::CriticalSection importReadLock;

    // JUCE's thumbnail takes a new source only on the message thread, where the capture view
    // draws it: an import on a host thread (state restore) leaves the reader it read the file
    // with here (the thumbnail reads the file as the import did), guarded by importLock, and
    // the updater hands it over on the message thread.
    std::unique_ptr<juce::AudioFormatReader> pendingThumbnailReader;
    juce::int64 pendingThumbnailHash = 0;
    void showImportInThumbnail();
    void takePendingThumbnailReader();

    mutable juce::CriticalSection restoredImportReportLock;
    std::optional<RestoredImportReport> restoredImportReport;

    struct ThumbnailUpdater final : public juce::AsyncUpdater
    {
        explicit ThumbnailUpdater (BrimvatAudioProcessor& o)
            : owner (o)
        {
        }
        void handleAsyncUpdate() override { owner.takePendingThumbnailReader(); }
        BrimvatAudioProcessor& owner;
    };
    ThumbnailUpdater thumbnailUpdater { *this };

public:
    // -- end of state and import declarations --

private:
    // Source stage.
    void runSourceStage (int numSamples, float inputGain, int monitorPoint) noexcept;
    void renderSource (int mode, float* L, float* R, int numSamples) noexcept;
    void renderClick (float* L, float* R, int numSamples) noexcept;
    void renderFm (float* L, float* R, int numSamples) noexcept;
    void renderWav (float* L, float* R, int numSamples) noexcept;
    void renderMathFigure (int mode, float* L, float* R, int numSamples) noexcept;

    // Generation chain, order fade, limiter and capture.
    void applyRequestedOrders() noexcept;
    /** Feeds scope `point` (a ScopePoint) and copies the chunk for the monitor when it listens there. */
    void tapScope (int point, const float* left, const float* right, int numSamples, int monitorPoint) noexcept;
    /** Runs a block inside its click-free switch: skipped while off, in place while on,
        crossfaded against a dry copy while its ramp runs. True when the chunk is the block's
        own output alone (neither skipped nor crossfaded). */
    template <typename Process>
    bool runSwitched (BlockBypass& b, float* left, float* right, int numSamples, Process&& process) noexcept
    {
        if (b.skipWhileOff())
            return false;

        if (! b.isFading())
        {
            process();
            return true;
        }

        bypassDryBuffer.copyFrom (0, 0, left, numSamples);
        bypassDryBuffer.copyFrom (1, 0, right, numSamples);
        process();
        const float* dry[] = { bypassDryBuffer.getReadPointer (0), bypassDryBuffer.getReadPointer (1) };
        float* wet[] = { left, right };
        b.applyCrossfade (dry, wet, numSamples);
        return false;
    }
    /** True when the chunk left the block through the block's own non-finite guard. */
    bool runGenBlock (int block, float* left, float* right, int numSamples, float lfoDepth, float lfoQDepth,
                      float resonatorMix) noexcept;
    void resetGenBlock (int block) noexcept;
    float orderFadeSlope() const noexcept;
    void applyOrderFade (float* left, float* right, int numSamples, float g0) const noexcept;
    void finishOrderFade (int numSamples, float g0) noexcept;
    void runGenerationChain (int numSamples, int monitorPoint, float g0) noexcept;

    // Playback side: voices, direct signal, preview, output blocks, stutter, monitor mix.
    void renderPlayback (float* left, float* right, int numSamples, int monitorPoint, float g0) noexcept;
    void runOutBlock (int block, float* left, float* right, int numSamples, int monitorPoint) noexcept;
    // -- voice declarations --
public:
    /** Adds the voices and the capture preview into the chunk's output pair, taps the Voices
        scope over that sum, then adds the chunk's generation signal from genBuffer at the
        direct level. Public so tests can drive it on a hand-filled capture buffer. */
    void renderVoices (float* left, float* right, int numSamples, int monitorPoint) noexcept;

private:
    void releaseAllVoices() noexcept;
    void handleNoteOff (int key) noexcept;
    /** Play mode's held keys without `key`, in the order they were pressed. */
    void removeHeldKey (int key) noexcept;
    void handleNoteOn (int key, int velocity) noexcept;
    int chooseVoiceSlot() const noexcept;
    float voiceDraw() noexcept;
    void renderVoice (Voice& v, float* left, float* right, int numSamples, int len, float gainV, int maxAge,
                      bool tuneOn, float tuneCoef, float tuneAmount, float tuneThreshold) noexcept;
    void renderPreview (float* left, float* right, int numSamples, int len) noexcept;
    void addDirectSignal (float* left, float* right, int numSamples) noexcept;
    // -- end of voice declarations --

    void cacheParameterPointers();
    void prepareUnits();
    void resetResonator() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimvatAudioProcessor)
};
