// Long, dense renders of every factory program and sweeps of every parameter: what leaves
// processBlock stays finite, inside +-1, free of denormals, and sounds wherever notes play.
// Besides the output, where the platform allows it every block runs with invalid operations
// (a NaN made, an out-of-range float-to-int conversion) and divisions by zero trapping: one
// inside the engine is a fault even when a later guard hides its result. (processBlock
// restores the whole floating-point status on return, so its sticky flags cannot be read.)
#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "tests/TestHelpers.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <csetjmp>
#include <csignal>
#include <dlfcn.h>
#include <xmmintrin.h>
#define BRIMVATTER_FP_TRAPS 1
#else
#define BRIMVATTER_FP_TRAPS 0
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define BRIMVATTER_STRESS_INSTRUMENTED 1
#endif
#endif
#if defined(BRIMVATTER_SANITIZED) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRIMVATTER_STRESS_INSTRUMENTED 1
#endif

namespace
{
#ifdef BRIMVATTER_STRESS_INSTRUMENTED
// Instrumented builds run several times slower: shorter spans, the same coverage.
constexpr double spanScale = 0.25;
#else
constexpr double spanScale = 1.0;
#endif

constexpr int blockSize = 512;
constexpr double recordFirstSeconds = 1.0;

bool isDenormal (float x) noexcept { return std::fpclassify (x) == FP_SUBNORMAL; }

#if BRIMVATTER_FP_TRAPS
namespace FpTrap
{
sigjmp_buf jump;
void* volatile faultAddress = nullptr;

void onFpe (int, siginfo_t* info, void*)
{
    faultAddress = info->si_addr;
    siglongjmp (jump, 1);
}

/** Where an instruction sits: function and line as addr2line tells them. */
std::string describe (void* address)
{
    std::string text = "instruction at " + juce::String::toHexString ((juce::pointer_sized_int) address).toStdString();
    Dl_info info {};
    if (dladdr (address, &info) != 0 && info.dli_fname != nullptr)
    {
        const auto offset = (juce::pointer_sized_uint) address - (juce::pointer_sized_uint) info.dli_fbase;
        juce::ChildProcess addr2line;
        if (addr2line.start (juce::StringArray { "addr2line", "-f", "-C", "-i", "-e", info.dli_fname,
                                                 "0x" + juce::String::toHexString ((juce::int64) offset) }))
            text += ": " + addr2line.readAllProcessOutput().trim().replace ("\n", " | ").toStdString();
    }
    return text;
}
} // namespace FpTrap
#endif

/** Runs `block` with invalid operations and divisions by zero trapping where the platform
    allows it. Returns false, with the faulting instruction's address, when one trapped;
    the block was then cut short and whatever it worked on must not be used any more. */
template <typename Block>
bool runTrapped (Block&& block, void*& faultAddress)
{
#if BRIMVATTER_FP_TRAPS
    struct sigaction action
    {
    }, previous {};
    action.sa_sigaction = FpTrap::onFpe;
    action.sa_flags = SA_SIGINFO;
    sigemptyset (&action.sa_mask);
    sigaction (SIGFPE, &action, &previous);
    const unsigned int status = _mm_getcsr();
    bool clean = true;

    if (sigsetjmp (FpTrap::jump, 1) == 0)
    {
        std::feclearexcept (FE_ALL_EXCEPT);
        feenableexcept (FE_INVALID | FE_DIVBYZERO);
        block();
    }
    else
    {
        clean = false;
        faultAddress = FpTrap::faultAddress;
    }

    fedisableexcept (FE_ALL_EXCEPT);
    _mm_setcsr (status); // also drops the flush-to-zero of an interrupted block
    sigaction (SIGFPE, &previous, nullptr);
    return clean;
#else
    juce::ignoreUnused (faultAddress);
    block();
    return true;
#endif
}

struct TimedEvent
{
    int frame;
    juce::MidiMessage message;
};

/** Dense playing from `startSeconds` for `seconds`: chords of three or four keys every
    100-250 ms held 50-600 ms, a burst of fast repeats of one key every second, and every
    key released at the end. Deterministic for a seed. */
std::vector<TimedEvent> makeDenseMidi (double rate, double startSeconds, double seconds, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<TimedEvent> events;
    const auto frameOf = [rate] (double t) { return (int) (t * rate); };
    const double end = startSeconds + seconds;

    for (double t = startSeconds; t < end - 0.05; t += 0.1 + 0.15 * random.nextDouble())
    {
        const int keys = 3 + random.nextInt (2);
        const int root = 36 + random.nextInt (40);
        for (int k = 0; k < keys; ++k)
        {
            const int key = root + random.nextInt (14);
            const double off = juce::jmin (t + 0.05 + 0.55 * random.nextDouble(), end - 0.01);
            events.push_back (
                { frameOf (t), juce::MidiMessage::noteOn (1, key, (juce::uint8) (30 + random.nextInt (98))) });
            events.push_back ({ frameOf (off), juce::MidiMessage::noteOff (1, key) });
        }
    }

    for (double t = startSeconds + 0.3; t < end - 0.3; t += 1.0)
    {
        const int key = 40 + random.nextInt (40);
        for (int r = 0; r < 10; ++r)
        {
            events.push_back (
                { frameOf (t + 0.022 * r), juce::MidiMessage::noteOn (1, key, (juce::uint8) (60 + 6 * r)) });
            events.push_back ({ frameOf (t + 0.022 * r + 0.012), juce::MidiMessage::noteOff (1, key) });
        }
    }

    events.push_back ({ frameOf (end) - 1, juce::MidiMessage::allNotesOff (1) });
    std::stable_sort (events.begin(), events.end(),
                      [] (const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
    return events;
}

/** What went wrong over a render; empty when nothing did. */
struct Faults
{
    int nonFinite = 0;
    int outOfRange = 0;
    int denormals = 0;
    std::string trapped;
    std::string firstState;

    void noteState (const char* what, float value)
    {
        if (std::isfinite (value) && ! isDenormal (value))
            return;
        if (firstState.empty())
            firstState = std::string (what) + " = " + std::to_string (value);
    }

    bool any() const { return nonFinite + outOfRange + denormals > 0 || ! trapped.empty() || ! firstState.empty(); }

    std::string describe() const
    {
        return "non-finite " + std::to_string (nonFinite) + ", outside +-1 " + std::to_string (outOfRange)
               + ", denormal " + std::to_string (denormals)
               + (trapped.empty() ? std::string() : ", trapped: " + trapped)
               + (firstState.empty() ? std::string() : ", first bad state: " + firstState);
    }
};

/** Drives one prepared processor block by block through a timed MIDI list, checking every
    output sample, the block's floating-point flags and a few state values. */
class StressRig
{
public:
    StressRig (BrimvatAudioProcessor& processor, double rate)
        : p (processor)
        , sampleRate (rate)
    {
        midi.ensureSize (8192);
    }

    /** Renders frames [from, to) of the event list's timeline, each second's peak into
        secondPeaks when given. Stops at a trapped block. */
    void render (const std::vector<TimedEvent>& events, int from, int to, std::vector<float>* secondPeaks = nullptr)
    {
        for (int pos = from; pos < to; pos += blockSize)
        {
            midi.clear();
            for (; next < events.size() && events[next].frame < pos + blockSize; ++next)
                midi.addEvent (events[next].message, juce::jmax (0, events[next].frame - pos));

            buffer.clear();
            void* faultAddress = nullptr;
            if (! runTrapped ([this] { p.processBlock (buffer, midi); }, faultAddress))
            {
                // The engine was left mid-block: report where and stop driving it.
#if BRIMVATTER_FP_TRAPS
                faults.trapped = "invalid operation or division by zero at frame " + std::to_string (pos) + ", "
                                 + FpTrap::describe (faultAddress);
#endif
                return;
            }

            float peak = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float x = buffer.getSample (ch, i);
                    faults.nonFinite += std::isfinite (x) ? 0 : 1;
                    faults.outOfRange += std::abs (x) > 1.0f ? 1 : 0;
                    faults.denormals += isDenormal (x) ? 1 : 0;
                    peak = juce::jmax (peak, std::abs (x));
                }

            checkState();

            if (secondPeaks != nullptr)
            {
                const auto second = (size_t) (pos / (int) sampleRate);
                if (second >= secondPeaks->size())
                    secondPeaks->resize (second + 1, 0.0f);
                (*secondPeaks)[second] = juce::jmax ((*secondPeaks)[second], peak);
            }
        }
    }

    /** Starts the event list over at frame 0 (for a new list). */
    void rewind() { next = 0; }

    Faults faults;

private:
    void checkState()
    {
        for (const auto& s : p.scopes)
        {
            faults.noteState ("scope rms", s.rms.load());
            faults.noteState ("scope peak", s.peak.load());
        }

        for (const auto& v : p.voices)
            faults.noteState ("voice envelope", v.env.get());

        faults.noteState ("monitor mean square", p.monitorMeanSquare);
        faults.noteState ("monitor gain", p.monitorGain);
        faults.noteState ("key gate gain", p.gateGain);
        faults.noteState ("output DC blocker", p.dcPrevOut[0]);
        faults.noteState ("output DC blocker", p.dcPrevOut[1]);
        faults.noteState ("detected clarity", p.detectedClarity.load());
    }

    BrimvatAudioProcessor& p;
    double sampleRate;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    size_t next = 0;
};

void prepareDense (BrimvatAudioProcessor& p, double rate)
{
    setParam (p, ParamId::stack, 4.0f);
    setParam (p, ParamId::maxVoices, 16.0f);
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}
} // namespace

//==============================================================================
// Every program records for a second, then plays dense chords and fast repeats with every
// voice busy for the whole span, at each of the three rates (one test each, so they run side
// by side).
class StressRenderAtRate : public testing::TestWithParam<double>
{
};

TEST_P (StressRenderAtRate, EveryProgramStaysCleanUnderDensePlaying)
{
    const double rate = GetParam();
    const double playSeconds = 30.0 * spanScale;

    const int programs = BrimvatAudioProcessor().getNumPrograms();
    ASSERT_EQ (programs, (int) getFactoryPresets().size());

    for (int program = 0; program < programs; ++program)
    {
        BrimvatAudioProcessor p;
        p.setCurrentProgram (program);
        SCOPED_TRACE (p.getProgramName (program) + " (" + juce::String (program) + ") at " + juce::String (rate)
                      + " Hz");
        prepareDense (p, rate);

        const auto events = makeDenseMidi (rate, recordFirstSeconds, playSeconds, 1000 + program);
        const int totalFrames = (int) ((recordFirstSeconds + playSeconds) * rate);

        StressRig rig (p, rate);
        std::vector<float> secondPeaks;
        rig.render (events, 0, totalFrames, &secondPeaks);

        EXPECT_FALSE (rig.faults.any()) << rig.faults.describe();

        // Seconds that are wholly inside the played span must sound.
        for (size_t s = (size_t) recordFirstSeconds; s + 1 < secondPeaks.size(); ++s)
            EXPECT_GT (secondPeaks[s], 1.0e-3f) << "silent second " << s << " while notes play";
    }
}

INSTANTIATE_TEST_SUITE_P (StressRender, StressRenderAtRate, testing::Values (44100.0, 48000.0, 96000.0),
                          [] (const testing::TestParamInfo<double>& rateInfo)
                          { return std::to_string ((int) rateInfo.param) + "Hz"; });

// Every parameter swept from its minimum to its maximum (and straight back) while notes
// play, with the mode in force that makes it audible: the output stays clean at every step.
// Once on the Init program at 48 kHz, once with every parameter on another program and rate.
TEST (StressRender, EveryParameterSweepStaysClean)
{
    // The settings under which a parameter family does something.
    struct Context
    {
        const char* prefix;
        std::vector<std::pair<const char*, float>> settings;
    };
    const std::vector<Context> contexts {
        { "click", { { ParamId::inputMode, 1.0f } } },
        { "fm", { { ParamId::inputMode, 3.0f } } },
        { "math", { { ParamId::inputMode, 4.0f } } },
        { "harm", { { ParamId::inputMode, 4.0f } } },
        { "attr", { { ParamId::inputMode, 5.0f } } },
        { "super", { { ParamId::inputMode, 6.0f } } },
        { "spiro", { { ParamId::inputMode, 7.0f } } },
        { "moire", { { ParamId::inputMode, 8.0f } } },
        { "flow", { { ParamId::inputMode, 9.0f } } },
        { "modal", { { ParamId::resonatorType, 1.0f }, { ParamId::modalMix, 0.8f } } },
        { "comb", { { ParamId::resonatorType, 0.0f }, { ParamId::modalMix, 0.8f } } },
        { "tune", { { ParamId::pitchMode, 1.0f } } },
        { "key", { { ParamId::pitchMode, 3.0f } } },
        { "loop", { { ParamId::loopSize, 120.0f } } },
        { "arp", { { ParamId::arpOn, 1.0f } } },
        { "stutter", { { ParamId::stutterOn, 1.0f }, { ParamId::stutterChance, 1.0f } } },
        { "monitor", { { ParamId::monitorPoint, 4.0f } } },
        { "lfo", { { ParamId::lfoShape, 3.0f } } },
        { "direct", { { ParamId::inputMode, 3.0f } } },
    };

    struct Pass
    {
        const char* name;
        bool rotate; // program and rate change with every parameter
    };
    const Pass passes[] { { "Init program at 48 kHz", false }, { "every program and rate in turn", true } };
    const double rates[] { 48000.0, 44100.0, 96000.0 };
    const float steps[] { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f };
    constexpr int blocksPerStep = 6;

    for (const auto& pass : passes)
    {
        SCOPED_TRACE (pass.name);

        // One prepared processor per rate; each records for a second before its first sweep.
        std::vector<std::unique_ptr<BrimvatAudioProcessor>> processors;
        for (const double rate : rates)
        {
            processors.push_back (std::make_unique<BrimvatAudioProcessor>());
            prepareDense (*processors.back(), rate);
            StressRig warmUp (*processors.back(), rate);
            warmUp.render ({}, 0, (int) (recordFirstSeconds * rate));
        }

        const auto& parameters = processors.front()->getParameters();
        ASSERT_EQ (parameters.size(), ParameterIds::count);

        for (int index = 0; index < parameters.size(); ++index)
        {
            const auto which = pass.rotate ? (size_t) index % std::size (rates) : 0;
            auto& p = *processors[which];
            const double rate = rates[which];
            const int program = pass.rotate ? index % p.getNumPrograms() : 0;

            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
            ASSERT_NE (ranged, nullptr);
            const auto id = ranged->getParameterID();
            SCOPED_TRACE (id + " on " + p.getProgramName (program) + " at " + juce::String (rate) + " Hz");

            p.setCurrentProgram (program);
            setParam (p, ParamId::stack, 4.0f);
            setParam (p, ParamId::maxVoices, 16.0f);
            for (const auto& context : contexts)
                if (id.startsWith (context.prefix))
                    for (const auto& [other, value] : context.settings)
                        if (id != other)
                            setParam (p, other, value);

            const int framesPerStep = blocksPerStep * blockSize;
            const auto events =
                makeDenseMidi (rate, 0.0, (double) ((int) std::size (steps) * framesPerStep) / rate, index);

            StressRig rig (p, rate);
            int from = 0;
            for (const float normalised : steps)
            {
                ranged->setValueNotifyingHost (normalised);
                rig.render (events, from, from + framesPerStep);
                from += framesPerStep;
            }

            EXPECT_FALSE (rig.faults.any()) << rig.faults.describe();
        }
    }
}
