#pragma once

// Helpers of the editor tests: components are painted off the desktop into images at a chosen
// pixel scale, pixels are compared with a small tolerance for translucent results, and timers,
// the message loop and mouse events are driven by hand. The process holds one
// juce::ScopedJuceInitialiser_GUI (EditorTestMain.cpp).
//
// A component painted alone paints in the theme of JUCE's default look and feel, which the tests
// choose (useTheme); an editor paints in its own. A test that draws LED text derives from
// EditorTest (or clears ledTextCache() itself), so that no cached image outlives JUCE.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/BrimColours.h"
#include "ui/look/BrimvatLookAndFeel.h"
#include "ui/look/LedText.h"

#include <cstdlib>
#include <functional>
#include <memory>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace editortest
{
/** Clears the LED text cache after each test. */
struct EditorTest : ::testing::Test
{
    void TearDown() override { ledTextCache().clear(); }
};

/** A transparent ARGB image of (width, height) logical units at the given pixel scale, painted
    by draw in logical coordinates. A size of no pixels gives a null image (0 × 0) and draws
    nothing: JUCE makes no image without pixels, nor does it paint an empty component. */
inline juce::Image paintImage (int width, int height, float scale, const std::function<void (juce::Graphics&)>& draw)
{
    const int pixelWidth = juce::roundToInt ((float) width * scale);
    const int pixelHeight = juce::roundToInt ((float) height * scale);
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, pixelWidth, pixelHeight, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

/** The component and its children painted as JUCE would paint them on screen, at the given
    pixel scale. The component need not be on the desktop. */
inline juce::Image renderComponent (juce::Component& component, float scale = 1.0f)
{
    return paintImage (component.getWidth(), component.getHeight(), scale,
                       [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

/** Under a bare X server (no window manager) creating a top-level window can raise an X
    protocol error that Xlib's default handler answers by ending the process; JUCE installs its
    own handler only in stand-alone applications. Tests that open real windows call this. */
inline void ignoreXErrors()
{
#if JUCE_LINUX
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* lib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (lib, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
#endif
}

/** Puts the component in a window of its own on the (virtual) screen, as a host shows an editor:
    only a component on screen may take the keyboard focus, as a modal dialog over it does. The
    test process can make desktop windows (tools/HeadlessDisplay.h); the window goes with the
    component. */
inline void showOnDesktop (juce::Component& component)
{
    component.addToDesktop (0);
    component.setVisible (true);
}

/** The newest visible window JUCE has put on the desktop other than besides and a file
    chooser's box: an open menu, in tests whose own windows are named by besides or are none. */
inline juce::Component* newestWindowOnDesktop (const juce::Component* besides = nullptr)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i);
            c != nullptr && c != besides && c->isVisible() && dynamic_cast<juce::FileChooserDialogBox*> (c) == nullptr)
            return c;

    return nullptr;
}

/** The newest alert window among parent's children (a design surface's open dialog), or nullptr. */
inline juce::AlertWindow* newestAlertWindowIn (const juce::Component& parent)
{
    juce::AlertWindow* found = nullptr;

    for (auto* child : parent.getChildren())
        if (auto* w = dynamic_cast<juce::AlertWindow*> (child))
            found = w;

    return found;
}

/** The stored (premultiplied) pixel at device coordinates (x, y). */
inline juce::PixelARGB rawPixel (const juce::Image& image, int x, int y)
{
    if (image.getFormat() != juce::Image::ARGB)
        return image.getPixelAt (x, y).getPixelARGB();

    auto shared = image; // BitmapData wants a non-const image; this one only reads
    const juce::Image::BitmapData data (shared, x, y, 1, 1, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (0, 0));
}

/** Whether the pixel at device coordinates (x, y) is the expected colour. Opaque expectations
    must match exactly; translucent ones may differ by 1 per premultiplied channel (rounding of
    the premultiplied store). Use as EXPECT_TRUE (pixelIs (...)). */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected)
{
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the image";

    const auto actual = rawPixel (image, x, y);
    const auto wanted = expected.getPixelARGB(); // premultiplied
    const int tolerance = expected.getAlpha() == 255 ? 0 : 1;

    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (actual.getAlpha(), wanted.getAlpha()) && near (actual.getRed(), wanted.getRed())
        && near (actual.getGreen(), wanted.getGreen()) && near (actual.getBlue(), wanted.getBlue()))
        return ::testing::AssertionSuccess();

    const auto hex = [] (const juce::PixelARGB& p)
    { return juce::String::toHexString ((int) p.getNativeARGB()).paddedLeft ('0', 8).toStdString(); };

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is premultiplied " << hex (actual)
                                         << ", expected " << hex (wanted) << " (colour "
                                         << expected.toDisplayString (true).toStdString() << ")";
}

/** Number of pixels with any alpha inside area (device coordinates). */
inline int countVisiblePixels (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (rawPixel (image, x, y).getAlpha() != 0)
                ++count;
    return count;
}

inline int countVisiblePixels (const juce::Image& image) { return countVisiblePixels (image, image.getBounds()); }

/** The device pixels where two images of the same size differ, as their bounding box (empty when
    the images are equal). */
inline juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;
    bool any = false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (rawPixel (a, x, y).getNativeARGB() != rawPixel (b, x, y).getNativeARGB())
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                area = any ? area.getUnion (pixel) : pixel;
                any = true;
            }
    return area;
}

/** Runs the message loop (timers, async callbacks, posted messages) for the given time: for a
    test that lets the timers run beside other work, never to wait for what it checks (what the
    loop gets done in a given time depends on the machine). */
inline void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** How long a test waits for something that should come (a timer's tick, another thread's
    work) before it gives up: only a fault ever takes this long, however slow or busy the
    machine; it never decides a result that the code would reach. */
constexpr int patienceMs = 60000;

/** Runs the message loop until done() holds, for at most patienceMs; returns done(). */
template <typename Condition>
bool runMessageLoopUntil (Condition&& done)
{
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + patienceMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > giveUp)
            return done();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return true;
}

/** Delivers every message posted so far (clicks, async updates, calls) and those they post in
    turn: a message posted now comes after them, and JUCE's loop empties its queue on each pass. */
inline void deliverPostedMessages()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    EXPECT_TRUE (runMessageLoopUntil ([&] { return *delivered; })) << "the message loop delivers nothing";
}

/** Runs one tick of a component's timer at once, as the message loop would. */
inline void fireTimer (juce::Timer& timer) { timer.timerCallback(); }

/** A mouse event on component at pos (its local coordinates), from the main mouse source. Pass it
    to the component's mouseDown, mouseDrag, mouseUp, mouseMove or mouseDoubleClick. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> pos,
                                      juce::ModifierKeys modifiers = {}, int clicks = 1, bool wasDragged = false,
                                      juce::Point<float> mouseDownPos = { -1.0f, -1.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             mouseDownPos.x < 0.0f ? pos : mouseDownPos, now, clicks, wasDragged);
}

/** Writes image as NAME.png into the folder named by BRIMVATTER_TEST_PICTURES, when that is set,
    so that a person can look at what a test painted. Does nothing otherwise. */
inline void writePictureIfAsked (const juce::Image& image, const juce::String& name)
{
    const auto* folder = std::getenv ("BRIMVATTER_TEST_PICTURES");
    if (folder == nullptr || *folder == 0)
        return;

    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (folder));
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (out.openedOk())
        png.writeImageToStream (image, out);
}

/** The look and feel of whatever paints outside an editor: JUCE's default one, a
    BrimvatLookAndFeel for the whole test run (made once JUCE is up, EditorTestMain.cpp). A
    component painted alone, with no look and feel of its own nor of a parent, paints in its
    palette, as an editor's children paint in their editor's. Dark unless a test chooses another. */
BrimvatLookAndFeel& defaultLook();

/** While one lives, a failed jassert in JUCE's source file of that name (as the assertion
    names it: "juce_SimpleShapedText.cpp") fails no test: for a test that does on purpose what
    the assertion warns about, such as drawing a letter no typeface has. Every other assertion
    fails as before. Only builds that log JUCE's assertions raise any (EditorTestMain.cpp). */
class ExpectedJuceAssertions
{
public:
    explicit ExpectedJuceAssertions (const char* sourceFileName);
    ~ExpectedJuceAssertions();

    JUCE_DECLARE_NON_COPYABLE (ExpectedJuceAssertions)
};

/** Chooses the theme components painted alone paint in (a Theme). */
inline void useTheme (int theme) { defaultLook().setTheme (theme); }

/** The palette components painted alone paint in. */
inline const BrimPalette& shown() { return defaultLook().getPalette(); }
} // namespace editortest
