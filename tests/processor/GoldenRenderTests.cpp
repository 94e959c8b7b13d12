// Golden renders: every factory program, and a few set-ups with every block on, rendered with
// seeded random sources and a fixed MIDI phrase. A fingerprint of each render (RMS and peak per
// channel over a few segments, the spectral centroid of each, plus a hash of the exact sample
// bits) is compared with the table in tests/processor/golden/golden-renders.txt, so that a
// change meant to keep the sound keeps it.
//
// The comparison allows a relative difference of 1e-5 (and an absolute one of 1e-7 near
// silence), so the table holds in optimised and in instrumented builds alike; a render whose
// bits differ while its figures stay within that is reported but passes.
//
// A render driven by a chaotic flow (the FLOW source, or the filter swept by a flow) is held to
// its sound instead: a change in the last bit of the flow's arithmetic (a faster sine, another
// compiler) moves its trajectory away from the old one for good, as chaos does. Its level must
// stay within 0.1 dB per segment and channel and its spectral centroid within 1 %.
//
// To write the table anew after an intended change of the sound:
//     BRIMVATTER_REGENERATE_GOLDEN=1 build/tests/processor/BrimvatterTests --gtest_filter='GoldenRender*'
// It rewrites only the rows whose renders moved beyond what the check allows, adds the rows of
// new renders and drops those of renders gone, and names each.
#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "tests/TestHelpers.h"

#include <algorithm>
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

// The sameness of a chaotic render: level and spectral centroid, in segments that sound.
constexpr double levelToleranceDb = 0.1;
constexpr double centroidTolerance = 0.01;
constexpr double soundingRms = 1.0e-4;

constexpr int centroidFftOrder = 11; // 2048-point frames, Hann-windowed, one after the other

struct Fingerprint
{
    // Per segment: rms L, peak L, rms R, peak R; then per segment the centroid (Hz) of L and R.
    std::array<double, numSegments * 6> figures {};
    std::uint64_t hash = 0;

    double rms (int segment, int channel) const { return figures[(size_t) (segment * 4 + channel * 2)]; }
    double centroid (int segment, int channel) const
    {
        return figures[(size_t) (numSegments * 4 + segment * 2 + channel)];
    }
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

/** A chaotic flow drives the sound: the FLOW source, or the filter swept by a flow. */
bool drivenByAFlow (BrimvatAudioProcessor& p)
{
    const bool flowSource = (int) rawParam (p, ParamId::inputMode) == InputMode::flow;
    const bool flowSweep = rawParam (p, ParamId::filterOn) > 0.5f && rawParam (p, ParamId::lfoShape) >= 1.5f;
    return flowSource || flowSweep;
}

/** The power-weighted mean frequency of a segment: its spectrum averaged over 2048-frame
    Hann-windowed frames, DC left out; 0 for a segment shorter than a frame or without power. */
double spectralCentroid (const std::vector<float>& samples, double rate)
{
    constexpr int size = 1 << centroidFftOrder;
    juce::dsp::FFT fft (centroidFftOrder);
    std::vector<float> frame (2 * size);
    std::vector<double> power (size / 2, 0.0);

    for (size_t start = 0; start + size <= samples.size(); start += size)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = samples[start + (size_t) i]
                                * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size));
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (int k = 1; k < size / 2; ++k)
            power[(size_t) k] += (double) frame[(size_t) k] * (double) frame[(size_t) k];
    }

    double weighted = 0.0, total = 0.0;
    for (int k = 1; k < size / 2; ++k)
    {
        weighted += power[(size_t) k] * k * rate / size;
        total += power[(size_t) k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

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

/** Renders a case; `flowDriven`, when given, tells whether a chaotic flow drives it. */
Fingerprint render (const Case& c, bool* flowDriven = nullptr)
{
    BrimvatAudioProcessor p;
    p.seedRandomGenerators (20251);
    c.setUp (p);
    p.setRateAndBufferSizeDetails (c.rate, c.block);
    p.prepareToPlay (c.rate, c.block);
    if (flowDriven != nullptr)
        *flowDriven = drivenByAFlow (p);

    const auto total = (juce::int64) std::llround (c.seconds * c.rate);
    const auto segmentLength = total / numSegments;
    std::array<double, numSegments * 2> sumSquares {};
    std::array<std::vector<float>, numSegments * 2> segmentSamples;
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
                segmentSamples[segment * 2 + ch].push_back (s);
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
        {
            fp.figures[segment * 4 + ch * 2] = std::sqrt (sumSquares[segment * 2 + ch] / frames);
            fp.figures[numSegments * 4 + segment * 2 + ch] =
                spectralCentroid (segmentSamples[segment * 2 + ch], c.rate);
        }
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
    setAll (p, { { ParamId::ringMix, 0.4f },
                 { ParamId::shiftHz, 30.0f },
                 { ParamId::echoModDepth, 0.3f },
                 { ParamId::reverbWet, 0.4f },
                 { ParamId::lfoDepth, 0.5f },
                 { ParamId::lfoQDepth, 0.3f },
                 { ParamId::modalMix, 0.6f },
                 { ParamId::bounceMix, 0.4f },
                 { ParamId::asrRate, 2.0f },
                 { ParamId::asrBits, 8.0f },
                 { ParamId::asrComp, 0.5f },
                 { ParamId::stutterChance, 0.7f },
                 { ParamId::directLevel, 0.3f },
                 { ParamId::macroChaos, 0.3f },
                 { ParamId::macroSpace, 0.4f },
                 { ParamId::macroGrit, 0.3f },
                 { ParamId::macroBody, 0.5f } });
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
            setAll (p, { { ParamId::inputMode, a.inputMode },
                         { ParamId::resonatorType, a.resonatorType },
                         { ParamId::lfoShape, a.lfoShape },
                         { ParamId::pitchMode, a.pitchMode },
                         { ParamId::monitorPoint, a.monitorPoint } });
        };
        cases.push_back ({ std::string ("allOn44k_") + a.name, 44100.0, 61, 1.6, setUp, reorder });
    }

    cases.push_back ({ "allOn96k_noise_modal", 96000.0, 480, 1.6,
                       [] (BrimvatAudioProcessor& p)
                       {
                           everyBlockOn (p);
                           setAll (p, { { ParamId::resonatorType, 1.0f },
                                        { ParamId::lfoShape, 3.0f },
                                        { ParamId::monitorSolo, 1.0f },
                                        { ParamId::monitorPoint, 6.0f } });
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
                           setAll (p, { { ParamId::inputMode, 3.0f },
                                        { ParamId::resonatorType, 3.0f },
                                        { ParamId::arpOn, 1.0f },
                                        { ParamId::arpMode, 2.0f },
                                        { ParamId::pitchMode, 3.0f },
                                        { ParamId::keyGate, 1.0f } });
                       },
                       reorder });

    const auto file = wav.file();
    cases.push_back ({ "allOn44k_wav_string", 44100.0, 61, 1.6,
                       [file] (BrimvatAudioProcessor& p)
                       {
                           everyBlockOn (p);
                           setAll (p, { { ParamId::inputMode, 2.0f }, { ParamId::resonatorType, 2.0f } });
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

/** A row of the table: its text as written, and the fingerprint it holds. */
struct Row
{
    std::string text;
    Fingerprint fp;
};

std::map<std::string, Row> parseTable (const std::string& tableText)
{
    std::map<std::string, Row> table;
    std::istringstream in (tableText);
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
            table[name] = { text, fp };
    }
    return table;
}

std::string readFile (const std::string& path)
{
    std::ifstream in (path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool withinTolerance (double expected, double actual)
{
    return std::abs (expected - actual)
           <= absoluteTolerance + relativeTolerance * std::max (std::abs (expected), std::abs (actual));
}

/** Where a render's figures lie beyond what the table allows, one text each; none when it
    matches. The check and the regeneration both go by this, so a regeneration rewrites exactly
    the rows a check would fail on. */
std::vector<std::string> differences (const Fingerprint& expected, const Fingerprint& actual, bool flowDriven)
{
    std::vector<std::string> found;
    const auto note = [&found] (const auto&... parts)
    {
        std::ostringstream text;
        text.precision (9);
        (text << ... << parts);
        found.push_back (text.str());
    };

    if (! flowDriven)
    {
        for (size_t k = 0; k < actual.figures.size(); ++k)
            if (! withinTolerance (expected.figures[k], actual.figures[k]))
                note ("figure ", k, ": expected ", expected.figures[k], ", got ", actual.figures[k]);
        return found;
    }

    for (int segment = 0; segment < numSegments; ++segment)
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto where = "segment " + std::to_string (segment) + " channel " + std::to_string (ch) + ": ";
            const double rmsWas = expected.rms (segment, ch), rms = actual.rms (segment, ch);
            if ((rmsWas >= soundingRms) != (rms >= soundingRms))
                note (where, "sounding ", rmsWas, " then, ", rms, " now");
            if (rmsWas < soundingRms || rms < soundingRms)
                continue;

            if (std::abs (20.0 * std::log10 (rms / rmsWas)) > levelToleranceDb)
                note (where, "level ", rmsWas, " then, ", rms, " now");
            const double centroidWas = expected.centroid (segment, ch), centroid = actual.centroid (segment, ch);
            if (std::abs (centroid - centroidWas) > centroidTolerance * centroidWas)
                note (where, "centroid ", centroidWas, " Hz then, ", centroid, " Hz now");
        }
    return found;
}

/** A case rendered: its name, its fingerprint and whether a chaotic flow drives it. */
struct Rendered
{
    std::string name;
    Fingerprint fp;
    bool flowDriven = false;
};

/** The table written anew, and which rows it changed. */
struct Regeneration
{
    std::string table;
    std::vector<std::string> rewritten, added, dropped;
};

/** The table for these renders, in their order. A row whose render still matches it by the
    check's own rule stays as it was written: only a render that moved beyond the tolerance
    rewrites its row, so a regeneration for one change does not also rewrite the rows of renders
    that differ from another build's in their last bits (the flow-driven ones above all). */
Regeneration regenerate (const std::string& oldTable, const std::vector<Rendered>& renders)
{
    auto old = parseTable (oldTable);
    Regeneration result;
    std::ostringstream out;
    out << "# Golden renders: name, then per segment rms L, peak L, rms R, peak R, then per segment the\n"
           "# spectral centroid (Hz) of L and R, then the bits' hash.\n"
           "# Written by BRIMVATTER_REGENERATE_GOLDEN=1 BrimvatterTests --gtest_filter='GoldenRender*'.\n";
    for (const auto& r : renders)
    {
        const auto found = old.find (r.name);
        if (found != old.end() && differences (found->second.fp, r.fp, r.flowDriven).empty())
            out << found->second.text << '\n';
        else
        {
            (found == old.end() ? result.added : result.rewritten).push_back (r.name);
            out << formatLine (r.name, r.fp) << '\n';
        }
        if (found != old.end())
            old.erase (found);
    }
    for (const auto& [name, row] : old)
        result.dropped.push_back (name);
    result.table = out.str();
    return result;
}

std::string joined (const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

const char* const regenerateStep =
    "store its render with BRIMVATTER_REGENERATE_GOLDEN=1 build/tests/processor/BrimvatterTests "
    "--gtest_filter='GoldenRender*' (docs/testing.md)";
} // namespace

TEST (GoldenRender, EveryProgramAndEveryBlockOnMatchTheTable)
{
    const TempSineWav wav (44100.0);
    ASSERT_TRUE (wav.ok);

    const auto cases = makeCases (wav);
    const std::string tablePath = BRIMVATTER_GOLDEN_TABLE;

    if (juce::SystemStats::getEnvironmentVariable ("BRIMVATTER_REGENERATE_GOLDEN", {}).isNotEmpty())
    {
        std::vector<Rendered> renders;
        for (const auto& c : cases)
        {
            Rendered r { c.name, {}, false };
            r.fp = render (c, &r.flowDriven);
            renders.push_back (r);
        }
        const auto regenerated = regenerate (readFile (tablePath), renders);
        std::ofstream out (tablePath);
        out << regenerated.table;
        ASSERT_TRUE (out.good()) << "could not write " << tablePath;
        GTEST_SKIP() << "golden table written to " << tablePath << "; rewritten: " << joined (regenerated.rewritten)
                     << "; added: " << joined (regenerated.added) << "; dropped: " << joined (regenerated.dropped);
    }

    const auto table = parseTable (readFile (tablePath));
    for (const auto& c : cases)
        if (table.count (c.name) == 0)
            ADD_FAILURE() << "the table " << tablePath << " has no row for " << c.name << ": " << regenerateStep;
    for (const auto& [name, row] : table)
        if (std::none_of (cases.begin(), cases.end(), [&name = name] (const Case& c) { return c.name == name; }))
            ADD_FAILURE() << "the table " << tablePath << " has a row for " << name
                          << ", which nothing renders: write the table anew (docs/testing.md)";

    int bitExact = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto found = table.find (c.name);
        if (found == table.end())
            continue;
        bool flowDriven = false;
        const auto actual = render (c, &flowDriven);
        const auto& expected = found->second.fp;

        for (const auto& difference : differences (expected, actual, flowDriven))
            ADD_FAILURE() << difference;

        // Silence everywhere would match a table of silence: the renders must sound.
        EXPECT_GT (*std::max_element (actual.figures.begin(), actual.figures.begin() + numSegments * 4), 1.0e-3);

        if (actual.hash == expected.hash)
            ++bitExact;
        else
            std::cout << "[ golden   ] " << c.name << (flowDriven ? " (flow-driven)" : "")
                      << ": within tolerance, not bit-exact\n";
    }
    std::cout << "[ golden   ] " << bitExact << " of " << cases.size() << " renders bit-exact\n";
}

TEST (GoldenRender, ARegenerationRewritesOnlyTheRowsOfRendersThatMovedBeyondTheTolerance)
{
    // Every level 0.01, every centroid 1000 Hz; then moved as each case says.
    const auto fingerprint = [] (double levelScale, double centroidScale, std::uint64_t hash)
    {
        Fingerprint fp;
        for (int k = 0; k < numSegments * 4; ++k)
            fp.figures[(size_t) k] = 0.01 * levelScale;
        for (int k = numSegments * 4; k < numSegments * 6; ++k)
            fp.figures[(size_t) k] = 1000.0 * centroidScale;
        fp.hash = hash;
        return fp;
    };
    const auto stored = fingerprint (1.0, 1.0, 0x1111);

    struct Case
    {
        Rendered now; // its name, fingerprint and whether a flow drives it
        bool rewritten;
    };
    const Case cases[] = {
        { { "otherBits", fingerprint (1.0, 1.0, 0x2222), false }, false },
        { { "withinTolerance", fingerprint (1.0 + 5.0e-6, 1.0, 0x2222), false }, false },
        { { "moved", fingerprint (1.001, 1.0, 0x2222), false }, true },
        // Held to its sound: 0.04 dB and 0.5 % stay, 0.4 dB does not.
        { { "flowWithinItsSound", fingerprint (1.005, 1.005, 0x2222), true }, false },
        { { "flowMoved", fingerprint (1.05, 1.0, 0x2222), true }, true },
    };

    std::string oldTable = "# an old header\n" + formatLine ("gone", stored) + "\n";
    std::vector<Rendered> renders;
    for (const auto& c : cases)
    {
        oldTable += formatLine (c.now.name, stored) + "\n";
        renders.push_back (c.now);
    }
    renders.push_back ({ "new", fingerprint (2.0, 1.0, 0x3333), false });

    const auto result = regenerate (oldTable, renders);

    std::vector<std::string> lines;
    std::istringstream in (result.table);
    for (std::string line; std::getline (in, line);)
        if (! line.empty() && line[0] != '#')
            lines.push_back (line);
    ASSERT_EQ (lines.size(), std::size (cases) + 1);
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (lines[i], formatLine (cases[i].now.name, cases[i].rewritten ? cases[i].now.fp : stored))
            << cases[i].now.name;
    EXPECT_EQ (lines.back(), formatLine ("new", renders.back().fp));

    EXPECT_EQ (result.rewritten, (std::vector<std::string> { "moved", "flowMoved" }));
    EXPECT_EQ (result.added, (std::vector<std::string> { "new" }));
    EXPECT_EQ (result.dropped, (std::vector<std::string> { "gone" }));

    // The table written back reads as it was meant.
    const auto reread = parseTable (result.table);
    EXPECT_EQ (reread.size(), renders.size());
    EXPECT_EQ (reread.at ("otherBits").fp.hash, stored.hash);
    EXPECT_EQ (reread.at ("moved").fp.hash, 0x2222u);
}
