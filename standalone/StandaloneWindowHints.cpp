// JUCE's X11 connection and its table of Xlib functions are declared only with this set before
// JUCE's GUI header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "StandaloneWindowFit.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace standalonewindow
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
// JUCE writes WM_NORMAL_HINTS anew, with the position and size only, each time it places the
// window, and also at moments no component hears of (its first paint, for one); each write
// replaces the whole property and with it any limits written before. So the limits ride on
// JUCE's own writes: its function for them is wrapped, and every write for the one window
// told gets the limits added. Message thread only, as JUCE's window code.
struct Told
{
    ::Window window = 0;
    Hints hints;
    double scale = 1.0;
};

Told told;
juce::X11Symbols::XSetWMNormalHints juceSetNormalHints = nullptr;

void addLimits (XSizeHints& size)
{
    const auto physical = [] (int logical) { return juce::roundToInt (logical * told.scale); };
    const auto& hints = told.hints;

    size.flags |= PMinSize | PMaxSize | PBaseSize;
    size.min_width = physical (hints.minimum.x);
    size.min_height = physical (hints.minimum.y);
    size.max_width = physical (hints.maximum.x);
    size.max_height = physical (hints.maximum.y);
    size.base_width = physical (hints.base.x);
    size.base_height = physical (hints.base.y);

    if (hints.minAspect > 0.0 && hints.maxAspect >= hints.minAspect)
    {
        constexpr int denominator = 10000;
        size.flags |= PAspect;
        size.min_aspect.x = (int) std::floor (hints.minAspect * denominator);
        size.min_aspect.y = denominator;
        size.max_aspect.x = (int) std::ceil (hints.maxAspect * denominator);
        size.max_aspect.y = denominator;
    }
}

void setNormalHintsWithLimits (::Display* display, ::Window window, XSizeHints* size)
{
    if (size != nullptr && window != 0 && window == told.window)
        addLimits (*size);

    juceSetNormalHints (display, window, size);
}

/** The 32-bit CARDINALs of a root window property (at most maxCount), as Xlib hands them over
    (in longs); empty when the property is missing or of another type. */
std::vector<long> rootCardinals (::Display* display, const char* name, long maxCount)
{
    using namespace juce::XWindowSystemUtilities;
    const auto atom = Atoms::getIfExists (display, name);

    if (atom == None)
        return {};

    auto& x11 = *juce::X11Symbols::getInstance();
    const GetXProperty property (display, x11.xRootWindow (display, x11.xDefaultScreen (display)), atom, 0, maxCount,
                                 false, XA_CARDINAL);

    if (! property.success || property.data == nullptr || property.actualType != XA_CARDINAL
        || property.actualFormat != 32)
        return {};

    std::vector<long> values ((size_t) juce::jmin ((unsigned long) maxCount, property.numItems));
    std::memcpy (values.data(), property.data, values.size() * sizeof (long));
    return values;
}
} // namespace
#endif

juce::Rectangle<int> desktopWorkArea()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return {};

    juce::XWindowSystemUtilities::ScopedXLock lock;

    // Four numbers per desktop (x, y, width, height); the first desktop's where the current
    // one is not named or has none.
    constexpr long desktopsRead = 64;
    const auto areas = rootCardinals (display, "_NET_WORKAREA", 4 * desktopsRead);
    const auto current = rootCardinals (display, "_NET_CURRENT_DESKTOP", 1);
    auto desktop = current.empty() ? 0 : (size_t) (unsigned long) current[0];

    if (desktop >= areas.size() / 4)
        desktop = 0;

    if (areas.size() < 4)
        return {};

    const auto* area = areas.data() + 4 * desktop;

    if (area[2] <= 0 || area[3] <= 0)
        return {};

    const auto clip = [] (long v) { return (int) juce::jlimit (-(1L << 24), 1L << 24, v); };
    return { clip (area[0]), clip (area[1]), clip (area[2]), clip (area[3]) };
#else
    return {};
#endif
}

void tellWindowManager (juce::ComponentPeer& peer, const Hints& hints)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto window = (::Window) peer.getNativeHandle();
    const auto scale = peer.getPlatformScaleFactor();

    if (display == nullptr || window == 0)
        return;

    const auto same = [] (const Hints& a, const Hints& b)
    {
        return a.minimum == b.minimum && a.maximum == b.maximum && a.base == b.base && a.minAspect == b.minAspect
               && a.maxAspect == b.maxAspect;
    };

    if (window == told.window && scale == told.scale && same (hints, told.hints))
        return;

    told = { window, hints, scale };

    auto& x11 = *juce::X11Symbols::getInstance();

    if (x11.xSetWMNormalHints != &setNormalHintsWithLimits)
    {
        juceSetNormalHints = x11.xSetWMNormalHints;
        x11.xSetWMNormalHints = &setNormalHintsWithLimits;
    }

    // Written now as JUCE writes them (where the window is), the limits added on the way.
    const auto bounds = juce::Desktop::getInstance().getDisplays().logicalToPhysical (peer.getBounds());
    juce::XWindowSystemUtilities::ScopedXLock lock;

    if (auto* size = x11.xAllocSizeHints())
    {
        size->flags = USPosition | USSize;
        size->x = bounds.getX();
        size->y = bounds.getY();
        size->width = bounds.getWidth();
        size->height = bounds.getHeight();
        x11.xSetWMNormalHints (display, window, size);
        x11.xFree (size);
    }
#else
    juce::ignoreUnused (peer, hints);
#endif
}

void stopTellingWindowManager()
{
#if JUCE_LINUX || JUCE_BSD
    told = {};
#endif
}
} // namespace standalonewindow
