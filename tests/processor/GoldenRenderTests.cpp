// Golden renders: every factory program, and a few set-ups with every block on, rendered with
// seeded random sources and a fixed MIDI phrase. A fingerprint of each render (RMS and peak per
// channel over a few segments, plus a hash of the exact sample bits) is compared with the table
// in tests/processor/golden/golden-renders.txt, so that a change meant to keep the sound keeps it.
//
// The comparison allows a relative difference of 1e-5 (and an absolute one of 1e-7 near
// silence), so the table holds in optimised and in instrumented builds alike; a render whose
// bits differ while its figures stay within that is reported but passes.
//
// To write the table anew after an intended change of the sound:
//     BRIMVATTER_REGENERATE_GOLDEN=1 build/tests/processor/BrimvatterTests --gtest_filter='GoldenRender*'
#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "tests/TestHelpers.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef BRIMVATTER_GOLDEN_TABLE
#error "BRIMVATTER_GOLDEN_TABLE must name the golden-render table"
#endif

namespace
{
constexpr int numSegments = 4;
constexpr double relativeTolerance = 1.0e-5;
constexpr double absoluteTolerance = 1.0e-7;

struct Fingerprint
{
    std::array<double, numSegments * 4> figures {}; // per segment: rms L, peak L, rms R, peak R
    std::uint64_t hash = 0;
};

struct Case
{
    std::string name;
    double rate;
    int block;
    double seconds;
    std::function<void (BrimvatAudioProcessor&)> setUp;        // before preparation
    std::function<void (BrimvatAudioProcessor&, int)> atBlock; // before each block (index)
};

/** The phrase: a chord built up, a run of single notes, a high note held over the end. */
juce::MidiBuffer phraseEventsIn (double rate, juce::int64 start, int length)
{
    struct Event
    {
        double time;
        bool on;
        int note;
        int velocity;
    };
    // clang-format off
    static const Event phrase[] = {
        { 0.30, true, 60, 100 },  { 0.36, true, 64, 90 },   { 0.42, true, 67, 80 },  { 0.70, false, 64, 0 },
        { 0.75, false, 60, 0 },   { 0.80, false, 67, 0 },   { 0.85, true, 55, 120 }, { 0.95, false, 55, 0 },
        { 1.00, true, 62, 70 },   { 1.10, false, 62, 0 },   { 1.12, true, 69, 110 }, { 1.30, false, 69, 0 },
        { 1.35, true, 72, 127 },
    };
    // clang-format on

    juce::MidiBuffer midi;
    for (const auto& e : phrase)
    {
        const auto at = (juce::int64) std::llround (e.time * rate);
        if (at >= start && at < start + length)
        {
            const auto offset = (int) (at - start);
            midi.addEvent (e.on ? juce::MidiMessage::noteOn (1, e.note, (juce::uint8) e.velocity)
                                : juce::MidiMessage::noteOff (1, e.note),
                           offset);
        }
    }
    return midi;
}

Fingerprint render (const Case& c)
{
    BrimvatAudioProcessor p;
    p.seedRandomGenerators (20251);
    c.setUp (p);
    p.setRateAndBufferSizeDetails (c.rate, c.block);
    p.prepareToPlay (c.rate, c.block);

    const auto total = (juce::int64) std::llround (c.seconds * c.rate);
    const auto segmentLength = total / numSegments;
    std::array<double, numSegments * 2> sumSquares {};
    Fingerprint fp;
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a over the samples' bits

    juce::AudioBuffer<float> buffer (2, c.block);
    int blockIndex = 0;
    for (juce::int64 start = 0; start < total; start += c.block, ++blockIndex)
    {
        const int n = (int) std::min<juce::int64> (c.block, total - start);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        if (c.atBlock)
            c.atBlock (p, blockIndex);
        auto midi = phraseEventsIn (c.rate, start, n);
        p.processBlock (buffer, midi);

        for (int i = 0; i < n; ++i)
        {
            const auto segment = (size_t) std::min<juce::int64> ((start + i) / segmentLength, numSegments - 1);
            for (size_t ch = 0; ch < 2; ++ch)
            {
                const float s = buffer.getSample ((int) ch, i);
                sumSquares[segment * 2 + ch] += (double) s * (double) s;
                auto& peak = fp.figures[segment * 4 + ch * 2 + 1];
                peak = std::max (peak, (double) std::abs (s));

                std::uint32_t bits;
                std::memcpy (&bits, &s, sizeof bits);
                hash = (hash ^ bits) * 1099511628211ull;
            }
        }
    }

    for (size_t segment = 0; segment < (size_t) numSegments; ++segment)
    {
        const auto frames =
            (double) (segment + 1 < (size_t) numSegments ? segmentLength : total - segmentLength * (numSegments - 1));
        for (size_t ch = 0; ch < 2; ++ch)
            fp.figures[segment * 4 + ch * 2] = std::sqrt (sumSquares[segment * 2 + ch] / frames);
    }
    fp.hash = hash;
    return fp;
}

void setAll (BrimvatAudioProcessor& p, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        setParam (p, id, value);
}

/** Every block switched on and set so that it changes the sound. */
void everyBlockOn (BrimvatAudioProcessor& p)
{
    for (const auto* id : ParameterIds::blockSwitches)
        setParam (p, id, 1.0f);
    setAll (p, { { "ringMix", 0.4f },
                 { "shiftHz", 30.0f },
                 { "echoModDepth", 0.3f },
                 { "reverbWet", 0.4f },
                 { "lfoDepth", 0.5f },
                 { "lfoQDepth", 0.3f },
                 { "modalMix", 0.6f },
                 { "bounceMix", 0.4f },
                 { "asrRate", 2.0f },
                 { "asrBits", 8.0f },
                 { "asrComp", 0.5f },
                 { "stutterChance", 0.7f },
                 { "directLevel", 0.3f },
                 { "macroChaos", 0.3f },
                 { "macroSpace", 0.4f },
                 { "macroGrit", 0.3f },
                 { "macroBody", 0.5f } });
}

/** Orders for the mid-render reorders, block numbers slot by slot. */
const int reversedGenSlots[] { 4, 3, 2, 1, 0 };
const int rotatedGenSlots[] { 2, 3, 4, 0, 1 };
const int swappedOutSlots[] { 1, 0 };
const int reversedGenOrder = BrimvatAudioProcessor::orderToCode (reversedGenSlots, 5);
const int rotatedGenOrder = BrimvatAudioProcessor::orderToCode (rotatedGenSlots, 5);
const int swappedOutOrder = BrimvatAudioProcessor::orderToCode (swappedOutSlots, 2);

std::vector<Case> makeCases (const TempSineWav& wav)
{
    std::vector<Case> cases;

    const auto& programs = getFactoryPresets();
    for (int i = 0; i < (int) programs.size(); ++i)
    {
        auto name =
            "program" + std::to_string (i) + "_" + programs[(size_t) i].name.removeCharacters (" ").toStdString();
        cases.push_back ({ name, 48000.0, 256, 1.6, [i] (BrimvatAudioProcessor& p) { p.setCurrentProgram (i); }, {} });
    }

    const auto reorder = [] (BrimvatAudioProcessor& p, int block)
    {
        if (block == 300)
            p.requestedGenOrder.store (reversedGenOrder);
        if (block == 700)
        {
            p.requestedGenOrder.store (rotatedGenOrder);
            p.requestedOutOrder.store (swappedOutOrder);
        }
    };

    struct AllOn
    {
        const char* name;
        float inputMode;
        float resonatorType;
        float lfoShape;
        float pitchMode;
        float monitorPoint;
    };
    // clang-format off
    static const AllOn allOn[] = {
        { "noise_comb_sine_free", 0, 0, 0, 0, 0 },    { "click_modal_clifford_key", 1, 1, 1, 1, 3 },
        { "fm_string_flow_lock", 3, 2, 5, 2, 6 },     { "harmonograph_pipe_play", 4, 3, 2, 3, 5 },
        { "attractor_modal_flow_play", 5, 1, 9, 3, 0 }, { "superformula_comb", 6, 0, 0, 0, 7 },
        { "spirograph_string", 7, 2, 1, 1, 1 },       { "moire_pipe", 8, 3, 12, 0, 4 },
        { "flow_modal", 9, 1, 16, 2, 2 },
    };
    // clang-format on

    for (const auto& a : allOn)
    {
        const auto setUp = [a] (BrimvatAudioProcessor& p)
        {
            everyBlockOn (p);
            setAll (p, { { "inputMode", a.inputMode },
                         { "resonatorType", a.resonatorType },
                         { "lfoShape", a.lfoShape },
                         { "pitchMode", a.pitchMode },
                         { "monitorPoint", a.monitorPoint } });
        };
        cases.push_back ({ std::string ("allOn44k_") + a.name, 44100.0, 61, 1.6, setUp, reorder });
    }

    cases.push_back ({ "allOn96k_noise_modal", 96000.0, 480, 1.6,
                       [] (BrimvatAudioProcessor& p)
                       {
                           everyBlockOn (p);
                           setAll (p, { { "resonatorType", 1.0f },
                                        { "lfoShape", 3.0f },
                                        { "monitorSolo", 1.0f },
                                        { "monitorPoint", 6.0f } });
                       },
                       [] (BrimvatAudioProcessor& p, int block)
                       {
                           if (block == 150)
                               p.requestedGenOrder.store (reversedGenOrder);
                       } });

    cases.push_back ({ "allOn96k_fm_pipe_arp", 96000.0, 97, 1.6,
                       [] (BrimvatAudioProcessor& p)
                       {
                           everyBlockOn (p);
                           setAll (p, { { "inputMode", 3.0f },
                                        { "resonatorType", 3.0f },
                                        { "arpOn", 1.0f },
                                        { "arpMode", 2.0f },
                                        { "pitchMode", 3.0f },
                                        { "keyGate", 1.0f } });
                       },
                       reorder });

    const auto file = wav.file();
    cases.push_back ({ "allOn44k_wav_string", 44100.0, 61, 1.6,
                       [file] (BrimvatAudioProcessor& p)
                       {
                           everyBlockOn (p);
                           setAll (p, { { "inputMode", 2.0f }, { "resonatorType", 2.0f } });
                           p.loadWavFile (file);
                       },
                       reorder });

    return cases;
}

std::string formatLine (const std::string& name, const Fingerprint& fp)
{
    std::ostringstream line;
    line.precision (9);
    line << name;
    for (double v : fp.figures)
        line << ' ' << v;
    line << ' ' << std::hex << fp.hash;
    return line.str();
}

std::map<std::string, Fingerprint> readTable (const std::string& path)
{
    std::map<std::string, Fingerprint> table;
    std::ifstream in (path);
    std::string text;
    while (std::getline (in, text))
    {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream line (text);
        std::string name;
        Fingerprint fp;
        line >> name;
        for (auto& v : fp.figures)
            line >> v;
        line >> std::hex >> fp.hash;
        if (line)
            table[name] = fp;
    }
    return table;
}

bool withinTolerance (double expected, double actual)
{
    return std::abs (expected - actual)
           <= absoluteTolerance + relativeTolerance * std::max (std::abs (expected), std::abs (actual));
}
} // namespace

TEST (GoldenRender, EveryProgramAndEveryBlockOnMatchTheTable)
{
    const TempSineWav wav (44100.0);
    ASSERT_TRUE (wav.ok);

    const auto cases = makeCases (wav);
    const std::string tablePath = BRIMVATTER_GOLDEN_TABLE;

    if (juce::SystemStats::getEnvironmentVariable ("BRIMVATTER_REGENERATE_GOLDEN", {}).isNotEmpty())
    {
        std::ofstream out (tablePath);
        out << "# Golden renders: name, then per segment rms L, peak L, rms R, peak R, then the bits' hash.\n"
               "# Written by BRIMVATTER_REGENERATE_GOLDEN=1 BrimvatterTests --gtest_filter='GoldenRender*'.\n";
        for (const auto& c : cases)
            out << formatLine (c.name, render (c)) << '\n';
        ASSERT_TRUE (out.good()) << "could not write " << tablePath;
        GTEST_SKIP() << "golden table written to " << tablePath;
    }

    const auto table = readTable (tablePath);
    ASSERT_EQ (table.size(), cases.size()) << "the table " << tablePath << " does not list every render";

    int bitExact = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto found = table.find (c.name);
        ASSERT_NE (found, table.end());
        const auto actual = render (c);
        const auto& expected = found->second;

        for (size_t k = 0; k < actual.figures.size(); ++k)
            EXPECT_TRUE (withinTolerance (expected.figures[k], actual.figures[k]))
                << "segment " << k / 4 << " figure " << k % 4 << ": expected " << expected.figures[k] << ", got "
                << actual.figures[k];

        // Silence everywhere would match a table of silence: the renders must sound.
        EXPECT_GT (*std::max_element (actual.figures.begin(), actual.figures.end()), 1.0e-3);

        if (actual.hash == expected.hash)
            ++bitExact;
        else
            std::cout << "[ golden   ] " << c.name << ": within tolerance, not bit-exact\n";
    }
    std::cout << "[ golden   ] " << bitExact << " of " << cases.size() << " renders bit-exact\n";
}
