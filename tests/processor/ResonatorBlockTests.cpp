// Generation block 4 as the chain drives it: dispatch, mix, the comb's ramps, resets on a change of
// kind, the units' preparation, and the snapshot the resonator display draws from.
#include <gtest/gtest.h>

#include "tests/ResonatorTestHelpers.h"
#include "tests/TestHelpers.h"

#include <thread>

using namespace resonator_test;

namespace
{
// Each value is passed as-is to the resonatorType parameter, so Comb is 0, Modal 1, String 2 and
// Pipe 3. selectKind checks that the processor reports the same number back.
enum Kind
{
    Comb,
    Modal,
    String,
    Pipe
};

/** A prepared processor (preparation prepares every resonator and publishes the cleared readings). */
std::unique_ptr<BrimvatAudioProcessor> makeProcessor (double fs = 48000.0, int block = 256)
{
    auto p = std::make_unique<BrimvatAudioProcessor>();
    // Runs prepareToPlay before handing the processor out, so every test starts from prepared
    // resonators and cleared readings at the chosen rate and block size.
    p->prepareToPlay (fs, block);
    return p;
}

// setParam only changes the parameter. updateParameters copies it into the processor's
// resonatorType field, which runResonatorBlock reads. A failed ASSERT here ends only this helper,
// not the calling test.
void selectKind (BrimvatAudioProcessor& p, int kind)
{
    setParam (p, ParamId::resonatorType, (float) kind);
    p.updateParameters();
    ASSERT_EQ (p.resonatorType, kind);
}

/** Runs the block over the signal in chunks, as the chain does. */
void runBlock (BrimvatAudioProcessor& p, std::vector<float>& l, std::vector<float>& r, float mix, int chunk = 256)
{
    // Feeds the signal in chunks of at most `chunk` frames. For example, 4096 frames at 256 gives
    // 16 calls, and 1000 frames gives three chunks of 256 and a last one of 232.
    for (int start = 0; start < (int) l.size(); start += chunk)
    {
        // Clamps the last chunk to the frames that are left, so the pointer never runs past the
        // vectors.
        const int n = std::min (chunk, (int) l.size() - start);
        p.runResonatorBlock (l.data() + start, r.data() + start, n, mix);
    }
}
} // namespace

//==============================================================================
TEST (ResonatorBlock, MixZeroPassesTheInputForEveryKind)
{
    // Each kind gets a fresh processor, so no kind's state carries into the next.
    for (int kind : { Comb, Modal, String, Pipe })
    {
        auto p = makeProcessor();
        selectKind (*p, kind);

        // The two channels get noise built from different arguments, so left and right differ.
        auto l = noise (4096), r = noise (4096, 0.5f, 99u);
        const auto l0 = l, r0 = r;
        // With mix 0 the output must equal the input bit for bit, since EXPECT_EQ compares the
        // vectors exactly.
        runBlock (*p, l, r, 0.0f);
        EXPECT_EQ (l, l0) << kind;
        EXPECT_EQ (r, r0) << kind;

        // The resonator still ran: with the wet share up it shapes the signal.
        auto wl = noise (4096), wr = noise (4096, 0.5f, 99u);
        // This reuses the same processor after the dry run. Only the left channel is checked for a
        // change.
        runBlock (*p, wl, wr, 1.0f);
        EXPECT_NE (wl, l0) << kind;
    }
}

TEST (ResonatorBlock, DryPartCarriesTheInputUnderTheWetShare)
{
    // Mix m: dry (1 - m) + wet m, for the kinds that keep a dry copy.
    for (int kind : { Modal, String })
    {
        // Two processors start from identical state, so the wet-only run gives the exact wet part
        // of the mixed run. For example, l = 0.5 and wl = 0.2 must give 0.35 + 0.06 = 0.41.
        auto wet = makeProcessor();
        auto mixed = makeProcessor();
        selectKind (*wet, kind);
        selectKind (*mixed, kind);

        auto l = noise (1024), r = noise (1024, 0.5f, 3u);
        auto wl = l, wr = r, ml = l, mr = r;
        runBlock (*wet, wl, wr, 1.0f);
        runBlock (*mixed, ml, mr, 0.3f);
        for (size_t i = 0; i < l.size(); ++i)
            ASSERT_NEAR (ml[i], 0.7f * l[i] + 0.3f * wl[i], 1.0e-6f) << kind << " " << i;
    }
}

TEST (ResonatorBlock, CombRampsTakeFiftyMillisecondsWhateverTheKind)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (int kind : { Comb, Modal, String })
        {
            SCOPED_TRACE (testing::Message() << fs << " kind " << kind);
            auto p = makeProcessor (fs, 512);
            // Writes the field directly instead of going through the parameter. Only the three
            // smoothers' targets matter here.
            p->resonatorType = kind;
            // The expected half-way value, 120 + 120 * f, means this ramp starts from 120 and is
            // heading to 240.
            p->modalRootSmoothed.setTargetValue (240.0f);
            p->modalResonanceSmoothed.setTargetValue (0.5f);
            p->combBrightnessSmoothed.setTargetValue (0.9f);

            // The ramp lasts this many frames: 2205 at 44.1 kHz, 2400 at 48 kHz and 4800 at 96
            // kHz. At 48 kHz the first run covers 1200 frames, so the expected value is 120 + 120
            // * 1200 / 2400 = 180.
            const int length = (int) std::floor (0.05 * fs);
            std::vector<float> l ((size_t) length / 2, 0.0f), r = l;
            runBlock (*p, l, r, 0.5f, 512);
            // Half way there (within the rounding a float ramp gathers over thousands of steps).
            EXPECT_NEAR (p->modalRootSmoothed.getCurrentValue(),
                         120.0f + 120.0f * (float) (length / 2) / (float) length, 0.05f);

            // Together with the first run this covers one frame short of the full ramp: at 44.1
            // kHz, 1102 + 1102 = 2204 of 2205. So the ramp must still be moving after it.
            std::vector<float> rest ((size_t) (length - length / 2 - 1), 0.0f), restR = rest;
            runBlock (*p, rest, restR, 0.5f, 512);
            EXPECT_TRUE (p->modalRootSmoothed.isSmoothing());

            float one[1] {}, oneR[1] {};
            // The one frame that completes the ramp. The last step lands exactly on each target,
            // which is why the checks below use exact equality.
            p->runResonatorBlock (one, oneR, 1, 0.5f);
            EXPECT_FALSE (p->modalRootSmoothed.isSmoothing());
            EXPECT_EQ (p->modalRootSmoothed.getCurrentValue(), 240.0f);
            EXPECT_EQ (p->modalResonanceSmoothed.getCurrentValue(), 0.5f);
            EXPECT_EQ (p->combBrightnessSmoothed.getCurrentValue(), 0.9f);
        }
}

TEST (ResonatorBlock, ChangingKindStartsTheResonatorsFromSilence)
{
    auto p = makeProcessor();
    // Sixteen modes with a 3-second decay keep the modal banks audibly ringing for well past 4096
    // frames, as the control case below confirms.
    setParam (*p, ParamId::modalModes, 16.0f);
    setParam (*p, ParamId::modalDecay, 3.0f);

    // Modal -> Comb -> Modal: the banks start again from silence.
    selectKind (*p, Modal);
    auto l = noise (4096), r = noise (4096, 0.5f, 5u);
    runBlock (*p, l, r, 1.0f);
    // The first mode's state is non-zero, which proves the modal bank really holds energy before
    // the switch.
    ASSERT_NE (p->modalL.modes[0].s1, 0.0f);

    selectKind (*p, Comb);
    // The input is silence, so any non-zero sample can only come from state left in the comb.
    std::vector<float> cl (4096, 0.0f), cr (4096, 0.0f);
    runBlock (*p, cl, cr, 1.0f);
    for (size_t i = 0; i < cl.size(); ++i)
        ASSERT_EQ (cl[i], 0.0f) << "the comb starts silent too, frame " << i;

    // The modal banks were ringing before the detour through Comb. Exact zeros on silent input
    // show that switching back cleared them.
    selectKind (*p, Modal);
    std::vector<float> ml (4096, 0.0f), mr (4096, 0.0f);
    runBlock (*p, ml, mr, 1.0f);
    for (size_t i = 0; i < ml.size(); ++i)
    {
        ASSERT_EQ (ml[i], 0.0f) << i;
        ASSERT_EQ (mr[i], 0.0f) << i;
    }

    // Without the change the banks would still have been ringing.
    auto same = makeProcessor();
    setParam (*same, ParamId::modalModes, 16.0f);
    setParam (*same, ParamId::modalDecay, 3.0f);
    selectKind (*same, Modal);
    auto sl = noise (4096), sr = noise (4096, 0.5f, 5u);
    runBlock (*same, sl, sr, 1.0f);
    std::vector<float> tl (4096, 0.0f), tr (4096, 0.0f);
    runBlock (*same, tl, tr, 1.0f);
    EXPECT_NE (tl.back(), 0.0f);
}

//==============================================================================
TEST (ResonatorUnits, PreparingTwiceEqualsPreparingOnce)
{
    const double fs = 48000.0;
    auto input = noise (3000), inputR = noise (3000, 0.5f, 11u);

    {
        auto once = std::make_unique<CombResonatorBank>();
        auto twice = std::make_unique<CombResonatorBank>();
        // Each ramp's current and target are equal, so the same ramp objects can be passed to both
        // banks and give both the same constant values.
        CombResonatorBank::Ramp root, g, b;
        root.setCurrentAndTargetValue (150.0f);
        g.setCurrentAndTargetValue (0.9f);
        b.setCurrentAndTargetValue (0.3f);
        once->prepare (fs);
        twice->prepare (fs);
        auto l = input, r = inputR;
        // Dirties the second bank's state with one run before it is prepared again.
        twice->process (l.data(), r.data(), 3000, 1.0f, root, g, b);
        twice->prepare (fs);

        auto l1 = input, r1 = inputR, l2 = input, r2 = inputR;
        once->process (l1.data(), r1.data(), 3000, 1.0f, root, g, b);
        twice->process (l2.data(), r2.data(), 3000, 1.0f, root, g, b);
        EXPECT_EQ (l1, l2);
        EXPECT_EQ (r1, r2);
        // Besides the audio, the level followers must also come back to their freshly prepared
        // values.
        EXPECT_EQ (once->levels, twice->levels);
    }
    {
        // Both banks get the same settings before their first preparation, so only the extra run
        // and second prepare tell them apart.
        const auto configure = [] (ModalBank& bank)
        {
            bank.spacing = 4;
            bank.numModes = 12;
            bank.targetRoot = 330.0f;
            bank.decay = 1.5f;
        };
        auto once = std::make_unique<ModalBank>();
        auto twice = std::make_unique<ModalBank>();
        configure (*once);
        configure (*twice);
        once->prepare (fs);
        twice->prepare (fs);
        auto x = input;
        twice->process (x.data(), 3000);
        twice->prepare (fs);

        auto a = input, b = input;
        once->process (a.data(), 3000);
        twice->process (b.data(), 3000);
        EXPECT_EQ (a, b);
    }
    // Checks waveguide values 0 and 1 of pipe in turn.
    for (int pipe : { 0, 1 })
    {
        WaveguideResonator once, twice;
        for (auto* w : { &once, &twice })
        {
            w->pipe = pipe;
            w->targetFreq = 196.0f;
            w->bright = 0.6f;
            w->decay = 2.0f;
        }
        once.prepare (fs);
        twice.prepare (fs);
        auto x = input;
        twice.process (x.data(), 3000);
        twice.prepare (fs);

        auto a = input, b = input;
        once.process (a.data(), 3000);
        twice.process (b.data(), 3000);
        EXPECT_EQ (a, b) << pipe;
    }
}

//==============================================================================
TEST (ResonatorSnapshot, BeforePreparationShowsTheCombs)
{
    // Reads the snapshot of an unprepared processor: the comb's eight fixed ratios, all at level
    // zero.
    BrimvatAudioProcessor p;
    const auto view = p.getResonatorView();
    EXPECT_FALSE (view.isModal);
    EXPECT_FALSE (view.isWaveguide);
    ASSERT_EQ (view.count, 8);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (view.ratios[i], CombResonatorBank::kRatios[i]);
        EXPECT_EQ (view.levels[i], 0.0f);
    }
    // The view has 32 slots. The ones past count are checked through the sum of ratio and level.
    for (size_t i = 8; i < 32; ++i)
        EXPECT_EQ (view.ratios[i] + view.levels[i], 0.0f);
}

TEST (ResonatorSnapshot, ShowsThePartialsOfTheKindInUse)
{
    // Converts semitones to a frequency ratio; for example, semis(7) is about 1.4983.
    const auto semis = [] (float s) { return std::exp2 (s / 12.0f); };
    struct Case
    {
        int kind, spacing, modes;
        bool isModal, isWaveguide;
        std::vector<float> ratios;
    };
    // Comb and String list whole-number partials, while Pipe keeps only the odd ones. Modal with
    // spacing 3 and 4 modes steps through 0, 4, 7 and 10 semitones.
    const Case cases[] = {
        { Comb, 0, 8, false, false, { 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f } },
        { Modal,
          4,
          12,
          true,
          false,
          { 1.0f, 2.0f, 2.45f, 3.0f, 4.0f, 5.4f, 6.0f, 8.0f, 10.24f, 12.25f, 15.0f, 18.0f } },
        { Modal, 3, 4, true, false, { 1.0f, semis (4.0f), semis (7.0f), semis (10.0f) } },
        { String, 0, 8, true, true, { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f } },
        { Pipe, 0, 8, true, true, { 1.0f, 3.0f, 5.0f, 7.0f, 9.0f, 11.0f, 13.0f, 15.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "kind " << c.kind << " spacing " << c.spacing);
        auto p = makeProcessor();
        setParam (*p, ParamId::modalSpacing, (float) c.spacing);
        setParam (*p, ParamId::modalModes, (float) c.modes);
        setParam (*p, ParamId::modalBright, 1.0f); // waveguides without loss filter
        selectKind (*p, c.kind);

        auto l = noise (2048), r = noise (2048, 0.5f, 21u);
        runBlock (*p, l, r, 1.0f);
        const auto view = p->getResonatorView();

        EXPECT_EQ (view.isModal, c.isModal);
        EXPECT_EQ (view.isWaveguide, c.isWaveguide);
        ASSERT_EQ (view.count, (int) c.ratios.size());
        for (size_t i = 0; i < c.ratios.size(); ++i)
            EXPECT_NEAR (view.ratios[i], c.ratios[i], 1.0e-5f * c.ratios[i]) << i;
        for (size_t i = c.ratios.size(); i < 32; ++i)
            EXPECT_EQ (view.ratios[i] + view.levels[i], 0.0f) << i;

        // Levels: the units' own followers as they stood after the chunk.
        for (size_t i = 0; i < (size_t) view.count; ++i)
        {
            float expected = 0.0f;
            // Each kind has its own level rule. The comb copies its followers. Modal averages the
            // two channels' mode levels, each scaled by its bank's gains. The waveguides average
            // their levels and divide by the square root of the ratio, so ratio 4 halves the
            // level.
            if (c.kind == Comb)
                expected = p->combBank.levels[i];
            else if (c.kind == Modal)
                expected = 0.5f
                           * (p->modalL.modes[i].level * p->modalL.normGain * p->modalL.makeupGain
                              + p->modalR.modes[i].level * p->modalR.normGain * p->modalR.makeupGain);
            else
                expected = 0.5f * (p->waveguides[0].level + p->waveguides[1].level) / std::sqrt (c.ratios[i]);
            // The tolerance is 1e-6 absolute plus 1e-5 of the expected value.
            EXPECT_NEAR (view.levels[i], expected, 1.0e-6f + 1.0e-5f * expected) << i;
        }
        // The first partial must have picked up energy from the noise.
        EXPECT_GT (view.levels[0], 0.0f);
    }
}

TEST (ResonatorSnapshot, ReadsAreNeverTorn)
{
    // One writer publishing records whose every field holds the same number; readers must only
    // ever see whole records.
    const auto uniform = [] (int k)
    {
        ResonatorReadings r;
        r.combLevels.fill ((float) k);
        r.modalLevels.fill ((float) k);
        r.modalSpacing = r.modalModes = r.waveguidePipe = k;
        r.waveguideLevel = r.waveguideFreq = r.waveguideSampleRate = r.waveguideLossCoef = (float) k;
        return r;
    };

    // Starts with record 0 so that a read before the writer's first store is still whole.
    PublishedValue<ResonatorReadings> published { uniform (0) };
    std::atomic<bool> done { false };

    std::thread writer (
        [&]
        {
            // Every number up to 200000 is exact as a float (below 2^24), so the equality checks
            // cannot fail from rounding.
            for (int k = 1; k <= 200000; ++k)
                published.store (uniform (k));
            done = true;
        });

    int torn = 0, reads = 0;
    while (! done.load())
    {
        const auto r = published.load();
        // Takes the record's number from modalModes and compares every other field to it exactly.
        // Any mismatch means the read mixed two stores.
        const auto k = (float) r.modalModes;
        const auto same = [k] (float v) { return std::equal_to<float>() (v, k); };
        bool whole = same ((float) r.modalSpacing) && same ((float) r.waveguidePipe) && same (r.waveguideLevel)
                     && same (r.waveguideFreq) && same (r.waveguideSampleRate) && same (r.waveguideLossCoef);
        whole = whole && std::all_of (r.combLevels.begin(), r.combLevels.end(), same)
                && std::all_of (r.modalLevels.begin(), r.modalLevels.end(), same);
        // Counts both torn and total reads, and the count of reads goes into the failure message.
        torn += whole ? 0 : 1;
        ++reads;
    }
    writer.join();

    EXPECT_EQ (torn, 0) << "of " << reads << " reads";
}
