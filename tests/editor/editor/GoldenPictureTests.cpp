#include "EditorTimers.h"
#include "EditorWindowTestHelpers.h"

#include "processor/ParameterIds.h"
#include "processor/SignalPath.h"
#include "ui/look/LedText.h"
#include "ui/look/TextFit.h"
#include "ui/look/TextLayouts.h"
#include "ui/render/FastPaths.h"

#include <algorithm>
#include <optional>
#include <string>

// The whole editor painted in a fixed set of scenes and compared pixel for pixel with the
// pictures in tests/editor/golden/, so that a change meant to keep the editor's looks keeps them.
// Every scene is reproducible: the processor is seeded (BRIMVATTER_SEED), renders a fixed number
// of blocks, and the timers of the editor and its displays are ticked by hand on a clock of
// their own that the blocks step; the message loop never runs, so no timer fires by itself.
// After a change meant to change the looks, write the pictures anew and commit them with it:
//   BRIMVATTER_REGENERATE_GOLDEN=1 xvfb-run -a build/tests/editor/BrimvatterEditorTests --gtest_filter='*GoldenPictures*'
// A picture that differs is written as NAME-actual.png into the folder named by
// BRIMVATTER_TEST_PICTURES (or the temporary folder), for a person to compare.

#ifndef BRIMVATTER_GOLDEN_PICTURES
#error "BRIMVATTER_GOLDEN_PICTURES must name the folder of the golden pictures"
#endif

using namespace editortest;

namespace
{
constexpr const char* seedText = "20261214";

/** Sets BRIMVATTER_SEED for the processors made while it lives (each reads it once, when
    constructed), then puts back what was there. */
struct ScopedSeed
{
    ScopedSeed()
    {
        if (const auto* previous = std::getenv ("BRIMVATTER_SEED"))
            saved = previous;
        ::setenv ("BRIMVATTER_SEED", seedText, 1);
    }
    ~ScopedSeed()
    {
        if (saved.has_value())
            ::setenv ("BRIMVATTER_SEED", saved->c_str(), 1);
        else
            ::unsetenv ("BRIMVATTER_SEED");
    }
    std::optional<std::string> saved;
};

void collectTimers (juce::Component& c,
                    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, juce::Timer*>>& out)
{
    if (auto* t = timerOfComponent (c))
        out.emplace_back (&c, t);
    for (auto* child : c.getChildren())
        collectTimers (*child, out);
}

/** A seeded processor with the editor open on it, audio rendered block by block and the
    editor's timers ticked on a clock the blocks step. */
struct Stage
{
    explicit Stage (int theme)
    {
        editorscene::storeTheme (theme);
        processor.setRateAndBufferSizeDetails (editorscene::sampleRate, editorscene::blockFrames);
        processor.prepareToPlay (editorscene::sampleRate, editorscene::blockFrames);
    }

    void openEditor()
    {
        editor = std::make_unique<BrimvatAudioProcessorEditor> (
            processor, std::make_unique<RecordingDialogPresenter> (std::make_shared<DialogLog>()));
        editor->setSize (BrimvatAudioProcessorEditor::designWidth, BrimvatAudioProcessorEditor::designHeight);
        for (auto* view : childrenOfType<BufferVisualiserComponent> (*editor))
            view->clock = [this] { return clockMs; };
    }

    /** Renders blocks of 10 ms, starting a note on every 25th when strikes, and after each block
        fires every running timer whose interval has come round on the clock. */
    void run (int blocks, bool strikes = true)
    {
        const double blockMs = 1000.0 * editorscene::blockFrames / editorscene::sampleRate;
        for (int i = 0; i < blocks; ++i, ++blockCount)
        {
            juce::MidiBuffer midi;
            if (strikes && blockCount % 25 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 50 + (blockCount * 7) % 24,
                                                          (juce::uint8) (60 + (blockCount * 13) % 60)),
                               0);
            juce::AudioBuffer<float> buffer (2, editorscene::blockFrames);
            buffer.clear();
            processor.processBlock (buffer, midi);

            const double before = clockMs;
            clockMs += blockMs;
            if (editor != nullptr)
                tickTimers (before);
        }
    }

    void tickTimers (double before)
    {
        std::vector<std::pair<juce::Component::SafePointer<juce::Component>, juce::Timer*>> timers;
        collectTimers (*editor, timers);
        for (auto& [component, timer] : timers)
        {
            if (component == nullptr || ! timer->isTimerRunning())
                continue;
            const double interval = timer->getTimerInterval();
            if (std::floor (clockMs / interval) > std::floor (before / interval))
                timer->timerCallback();
        }
    }

    juce::Image paint (float scale)
    {
        juce::Image image (juce::Image::RGB, juce::roundToInt ((float) editor->getWidth() * scale),
                           juce::roundToInt ((float) editor->getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor->paintEntireComponent (g, true);
        return image;
    }

    ScopedSeed seed;
    BrimvatAudioProcessor processor; // after the seed: it reads it when made
    std::unique_ptr<BrimvatAudioProcessorEditor> editor;
    double clockMs = 0.0;
    int blockCount = 0;
};

/** A program playing with every block on and a chord held through it. */
void playEveryBlockOn (Stage& stage)
{
    stage.processor.setCurrentProgram (12);
    for (const auto* id : ParameterIds::blockSwitches)
        setParam (stage.processor, id, 1.0f);

    juce::MidiBuffer chord;
    for (int key : { 55, 62, 67 })
        chord.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> buffer (2, editorscene::blockFrames);
    buffer.clear();
    stage.processor.processBlock (buffer, chord);
    stage.run (200);
}

/** How far a scene painted with every fast path off (as on a target other than JUCE's software
    renderer) may lie from its golden picture, in levels of 0 to 255 per colour. Every pixel may
    differ by up to 2: a translucent colour blended onto a kept image that is then laid gives a
    level or two other than the colour blended straight onto the target. Beyond that:
    - fewPixels pixels up to fewLevel: the capture view's rounded inner corners, which JUCE's
      clip cuts one step short of a pixel's edge when the corners are drawn through it;
    - the XY trace: drawn by its own rasteriser on the target's pixels, and as a stroked path
      otherwise, whose anti-aliasing differs from pixel to pixel (the rasteriser's ink is
      within a few percent of the path's); within the square about the figure's circle the
      means of every 3 x 3 pixels are compared, to at most traceMean. */
struct PlainTolerance
{
    int fewPixels = 0, fewLevel = 0;
    int traceMean = 0;
};

struct Scene
{
    std::string name;
    int theme; // a Theme
    float scale;
    std::function<void (Stage&)> play;
    PlainTolerance plain;
};

void PrintTo (const Scene& scene, std::ostream* out) { *out << scene.name; }

/** Opens the editor over a program with every block on and lets it follow for a while. */
void editorOverEveryBlock (Stage& s)
{
    playEveryBlockOn (s);
    s.openEditor();
    s.run (60);
}

std::vector<Scene> scenes()
{
    std::vector<Scene> list {
        { "editor-dark", Theme::dark, 1.0f, editorOverEveryBlock, { 0, 0, 40 } },
        { "editor-light", Theme::light, 1.0f, editorOverEveryBlock, { 4, 12, 40 } },
        { "editor-constructivist", Theme::constructivist, 1.0f, editorOverEveryBlock, { 5, 16, 48 } },
        { "editor-constructivist-x2", Theme::constructivist, 2.0f, editorOverEveryBlock, { 0, 0, 42 } },
        { "solo-reverb-light",
          Theme::light,
          1.0f,
          [] (Stage& s)
          {
              playEveryBlockOn (s);
              setParam (s.processor, ParamId::monitorPoint, (float) MonitorPoint::Reverb);
              setParam (s.processor, ParamId::monitorSolo, 1.0f);
              s.openEditor();
              s.run (60);
          },
          { 4, 12, 40 } },
        { "play-mode-dark",
          Theme::dark,
          1.0f,
          [] (Stage& s)
          {
              playEveryBlockOn (s);
              setParam (s.processor, ParamId::pitchMode, (float) PitchMode::play);
              s.openEditor();
              s.run (60);
          },
          { 0, 0, 38 } },
        { "simple-constructivist",
          Theme::constructivist,
          1.0f,
          [] (Stage& s)
          {
              playEveryBlockOn (s);
              s.openEditor();
              s.run (30);
              s.editor->getSimpleToggle().setToggleState (true, juce::sendNotificationSync);
              s.run (30);
          },
          { 5, 16, 0 } },
        { "arp-light",
          Theme::light,
          1.0f,
          [] (Stage& s)
          {
              playEveryBlockOn (s);
              editorscene::holdArpChord (s.processor, 1.0);
              s.openEditor();
              s.editor->getArpOverlay().open();
              s.run (60, false);
          },
          { 4, 6, 18 } },
    };

    // Each help page opened afresh and left running for 51 ticks of its animation (about 1.7
    // units of its time), with the chord still sounding; the first page at x2 too.
    const char* const pageNames[] = { "overview", "generation", "playback", "pitch", "gate", "monitor", "macros" };
    static_assert (std::size (pageNames) == InfoOverlay::numPages);
    for (int page = 0; page < InfoOverlay::numPages; ++page)
        for (float scale : { 1.0f, 2.0f })
        {
            if (scale > 1.0f && page != 0)
                continue;
            list.push_back ({ std::string ("help-") + pageNames[page] + (scale > 1.0f ? "-x2" : ""), Theme::dark, scale,
                              [page] (Stage& s)
                              {
                                  playEveryBlockOn (s);
                                  s.openEditor();
                                  s.run (20);
                                  auto& overlay = s.editor->getInfoOverlay();
                                  overlay.showPage (page);
                                  overlay.open();
                                  s.run (170);
                              },
                              scale > 1.0f ? PlainTolerance { 0, 0, 12 } : PlainTolerance { 0, 0, 16 } });
        }
    return list;
}

bool regenerating()
{
    return juce::SystemStats::getEnvironmentVariable ("BRIMVATTER_REGENERATE_GOLDEN", {}).isNotEmpty();
}

juce::File goldenFolder() { return juce::File (BRIMVATTER_GOLDEN_PICTURES); }

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

/** Where a picture that differs goes for a person to compare. */
juce::File failureFolder()
{
    if (const auto* folder = std::getenv ("BRIMVATTER_TEST_PICTURES"); folder != nullptr && *folder != 0)
        return juce::File::getCurrentWorkingDirectory().getChildFile (folder);
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brimvatter-golden-pictures");
}

/** Pixels that differ between two images of the same size: their count and bounding box. */
std::pair<int, juce::Rectangle<int>> differences (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    juce::Rectangle<int> area;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y).getARGB() != db.getPixelColour (x, y).getARGB())
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                area = count == 0 ? pixel : area.getUnion (pixel);
                ++count;
            }
    return { count, area };
}

class GoldenPictures : public EditorTest, public ::testing::WithParamInterface<Scene>
{
protected:
    void SetUp() override
    {
        if (const auto* previous = std::getenv ("HOME"))
            savedHome = previous;
        editorscene::useHomeFolder (home.getFile());

        // Each scene draws as in a process of its own, whatever ran before it in this one.
        ledTextCache().clear();
        TextFit::clearCache();
        TextLayouts::clearCache();
    }

    void TearDown() override
    {
        home.getFile().deleteRecursively();
        if (savedHome.isNotEmpty())
            ::setenv ("HOME", savedHome.toRawUTF8(), 1);
        EditorTest::TearDown();
    }

    juce::TemporaryFile home;
    juce::String savedHome;
};
} // namespace

TEST_P (GoldenPictures, MatchTheStoredPicture)
{
    const auto& scene = GetParam();
    if (! fastpaths::on())
        GTEST_SKIP() << "this build leaves the fast paths out: SameWithTheFastPathsOff compares its pictures";
    juce::Image picture;
    {
        Stage stage (scene.theme);
        scene.play (stage);
        picture = stage.paint (scene.scale);
    }

    const auto file = goldenFolder().getChildFile (scene.name + ".png");
    if (regenerating())
    {
        ASSERT_TRUE (writePng (picture, file)) << file.getFullPathName();
        GTEST_SKIP() << "golden picture written to " << file.getFullPathName();
    }

    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName()
                                      << " is missing (BRIMVATTER_REGENERATE_GOLDEN=1 writes it)";
    const auto golden = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (golden.isValid()) << file.getFullPathName();
    ASSERT_EQ (golden.getWidth(), picture.getWidth());
    ASSERT_EQ (golden.getHeight(), picture.getHeight());

    const auto [count, area] = differences (golden.convertedToFormat (juce::Image::RGB), picture);
    if (count != 0)
    {
        const auto actual = failureFolder().getChildFile (scene.name + "-actual.png");
        writePng (picture, actual);
        FAIL() << count << " pixels differ from " << file.getFullPathName() << " within "
               << area.toString().toStdString() << "; this run's picture: " << actual.getFullPathName();
    }
}

INSTANTIATE_TEST_SUITE_P (Scenes, GoldenPictures, ::testing::ValuesIn (scenes()),
                          [] (const ::testing::TestParamInfo<Scene>& scene)
                          {
                              auto name = scene.param.name;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });

namespace
{
/** Where the XY scope's figure may lie in a picture of the editor at scale: the square about its
    circle (half the scope's smaller side, less 5 units) with the line's reach. Empty while the
    scope or a view holding it is hidden. */
juce::Rectangle<int> traceSquare (BrimvatAudioProcessorEditor& editor, float scale)
{
    for (auto* scope : childrenOfType<XYScopeComponent> (editor))
    {
        bool visible = true;
        for (juce::Component* c = scope; c != nullptr && c != &editor; c = c->getParentComponent())
            visible = visible && c->isVisible();
        if (! visible)
            continue;
        const auto bounds = editor.getLocalArea (scope, scope->getLocalBounds()).toFloat();
        const float side = juce::jmin (bounds.getWidth(), bounds.getHeight()) - 10.0f + 4.0f;
        return (juce::Rectangle<float> (side, side).withCentre (bounds.getCentre()) * scale)
            .getSmallestIntegerContainer();
    }
    return {};
}

/** The largest difference of one colour between two pixels, in levels. */
int levelsApart (juce::PixelARGB a, juce::PixelARGB b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

/** How a picture painted with the fast paths off lies from its golden one (both RGB, one size). */
struct PlainComparison
{
    int differing = 0;       // pixels that differ at all
    int largest = 0;         // the largest difference of a pixel outside the trace's square
    int beyond = 0;          // pixels outside the trace's square more than 2 levels apart
    int traceMean = 0;       // the largest difference of the 3 x 3 means in the trace's square, rounded up
    juce::Image differences; // the golden picture dimmed, a differing pixel yellow (up to 2), orange or red
};

PlainComparison comparePlain (const juce::Image& golden, const juce::Image& picture, juce::Rectangle<int> trace)
{
    PlainComparison result;
    result.differences = juce::Image (juce::Image::RGB, golden.getWidth(), golden.getHeight(), false);
    const juce::Image::BitmapData a (golden, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result.differences, juce::Image::BitmapData::writeOnly);
    const auto pixel = [] (const juce::Image::BitmapData& d, int x, int y)
    { return juce::PixelARGB (d.getPixelColour (x, y).getPixelARGB()); };

    trace = trace.getIntersection (golden.getBounds().reduced (1));
    for (int y = 0; y < golden.getHeight(); ++y)
        for (int x = 0; x < golden.getWidth(); ++x)
        {
            const auto g = pixel (a, x, y);
            const int d = levelsApart (g, pixel (b, x, y));
            out.setPixelColour (x, y,
                                d == 0   ? juce::Colour (g).withMultipliedBrightness (0.3f)
                                : d <= 2 ? juce::Colours::yellow
                                : d <= 8 ? juce::Colours::orange
                                         : juce::Colours::red);
            if (d == 0)
                continue;
            ++result.differing;
            if (trace.contains (x, y))
                continue;
            result.largest = std::max (result.largest, d);
            if (d > 2)
                ++result.beyond;
        }

    for (int y = trace.getY(); y < trace.getBottom(); ++y)
        for (int x = trace.getX(); x < trace.getRight(); ++x)
        {
            int sumA[3] {}, sumB[3] {};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const auto pa = pixel (a, x + dx, y + dy), pb = pixel (b, x + dx, y + dy);
                    sumA[0] += pa.getRed(), sumA[1] += pa.getGreen(), sumA[2] += pa.getBlue();
                    sumB[0] += pb.getRed(), sumB[1] += pb.getGreen(), sumB[2] += pb.getBlue();
                }
            for (int c = 0; c < 3; ++c)
                result.traceMean = std::max (result.traceMean, (std::abs (sumA[c] - sumB[c]) + 8) / 9);
        }
    return result;
}
} // namespace

// Every fast path off, the editor draws through plain juce::Graphics calls, as it does where the
// target is not JUCE's software renderer (CoreGraphics, Direct2D): the same scenes must come out
// as the golden pictures, within each scene's stated tolerance.
TEST_P (GoldenPictures, SameWithTheFastPathsOff)
{
    const auto& scene = GetParam();
    if (regenerating())
        GTEST_SKIP() << "the golden pictures are being written";

    juce::Image picture;
    juce::Rectangle<int> trace;
    {
        const fastpaths::ScopedOff off;
        ASSERT_FALSE (fastpaths::on());
        Stage stage (scene.theme);
        scene.play (stage);
        picture = stage.paint (scene.scale);
        if (scene.plain.traceMean > 0)
            trace = traceSquare (*stage.editor, scene.scale);
    }
    ASSERT_TRUE (fastpaths::on() == (BRIMVATTER_RENDERER_INTERNALS != 0));

    const auto file = goldenFolder().getChildFile (scene.name + ".png");
    const auto golden = juce::ImageFileFormat::loadFrom (file).convertedToFormat (juce::Image::RGB);
    ASSERT_TRUE (golden.isValid()) << file.getFullPathName();
    ASSERT_EQ (golden.getBounds(), picture.getBounds());
    ASSERT_EQ (trace.isEmpty(), scene.plain.traceMean == 0) << "the XY scope is not where the scene expects it";

    const auto result = comparePlain (golden, picture, trace);
    RecordProperty ("differing", result.differing);
    RecordProperty ("largest", result.largest);
    RecordProperty ("traceMean", result.traceMean);
    const bool within = result.beyond <= scene.plain.fewPixels && result.largest <= std::max (2, scene.plain.fewLevel)
                        && result.traceMean <= scene.plain.traceMean;
    if (! within)
    {
        const auto plain = failureFolder().getChildFile (scene.name + "-plain.png");
        const auto differences = failureFolder().getChildFile (scene.name + "-plain-differences.png");
        writePng (picture, plain);
        writePng (result.differences, differences);
        FAIL() << "painted with the fast paths off, " << result.differing << " pixels differ from "
               << file.getFullPathName() << ": " << result.beyond << " by more than 2 levels (allowed "
               << scene.plain.fewPixels << "), the largest by " << result.largest << " (allowed "
               << std::max (2, scene.plain.fewLevel) << "); the trace's 3 x 3 means by " << result.traceMean
               << " (allowed " << scene.plain.traceMean << "); this run's picture: " << plain.getFullPathName()
               << ", its differences: " << differences.getFullPathName();
    }
}
