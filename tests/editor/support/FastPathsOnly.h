#pragma once

#include "ui/render/FastPaths.h"

#include <gtest/gtest.h>

/** Skips a test of what only the render layer's fast paths give (kept images laid on the
    target's pixels, repaints exact to the pixel, the software renderer's own state) in a build
    that leaves them out (BRIMVATTER_RENDERER_FAST_PATHS=OFF). There the editor draws as on a
    target other than JUCE's software renderer; GoldenPictures.SameWithTheFastPathsOff covers it. */
#define SKIP_WITHOUT_FAST_PATHS() \
    if (! fastpaths::on())        \
    GTEST_SKIP() << "this build leaves the render layer's fast paths out"
