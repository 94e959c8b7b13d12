// The typefaces of the look, made first in a process as a host's first editor makes them: only
// the font files of their own families are opened, and they are the typefaces the whole list of
// installed fonts gives. JUCE makes its font list once per process, so the check runs in a
// process of its own (a death test runs the binary again for it alone).

#include "EditorTestHelpers.h"

#include "ui/look/BrimFonts.h"

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> filesOpened;
bool recording = true;

/** Whether the code at address lies in fontconfig (which opens fonts itself to make its cache). */
bool calledFromFontconfig (void* address)
{
    Dl_info info {};
    return dladdr (address, &info) != 0 && info.dli_fname != nullptr
           && std::string (info.dli_fname).find ("fontconfig") != std::string::npos;
}
} // namespace

// FreeType's function, defined in the test binary first: JUCE's calls come here, are noted, and go
// on to FreeType's own. Its handle types are left opaque; they are only passed on.
extern "C" int FT_New_Face (void* library, const char* path, long faceIndex, void** face)
{
    using Real = int (*) (void*, const char*, long, void**);
    static const auto real = reinterpret_cast<Real> (dlsym (RTLD_NEXT, "FT_New_Face"));

    if (recording && path != nullptr && ! calledFromFontconfig (__builtin_return_address (0)))
        filesOpened.emplace_back (path);
    return real (library, path, faceIndex, face);
}

namespace
{
/** The look's four fonts, as the warm-up and the first editor make their typefaces. */
std::vector<juce::Font> lookFonts()
{
    return { BrimFonts::poster (12.0f), BrimFonts::lcd (12.0f), BrimFonts::bold (12.0f), BrimFonts::regular (12.0f) };
}

juce::String nameAndStyle (const juce::Typeface::Ptr& typeface)
{
    return typeface == nullptr ? juce::String ("none") : typeface->getName() + " / " + typeface->getStyle();
}

/** Runs in the process of its own; exits with 0 when every check holds, else names what failed. */
[[noreturn]] void checkFirstTypefaces()
{
    std::vector<juce::String> made;
    std::set<juce::String> families;
    for (const auto& font : lookFonts())
    {
        const auto typeface = juce::Font::getDefaultTypefaceForFont (font);
        made.push_back (nameAndStyle (typeface));
        if (typeface != nullptr)
            families.insert (typeface->getName());
    }
    recording = false;

    int failures = 0;
    const std::set<std::string> opened (filesOpened.begin(), filesOpened.end());
    for (const auto& path : opened)
    {
        juce::MemoryBlock data;
        juce::File (path).loadFileAsData (data);
        const auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        const auto family = typeface != nullptr ? typeface->getName() : juce::String ("(unreadable)");
        if (families.count (family) == 0)
        {
            std::fprintf (stderr, "opened %s, a font of %s\n", path.c_str(), family.toRawUTF8());
            ++failures;
        }
    }

    // The same fonts again, now from the whole list.
    juce::Font::findAllTypefaceNames();
    const auto fonts = lookFonts();
    for (size_t i = 0; i < fonts.size(); ++i)
    {
        auto resolved = fonts[i];
        resolved.setTypefaceName (made[i].upToFirstOccurrenceOf (" / ", false, false));
        const auto fromWholeList = nameAndStyle (juce::Typeface::createSystemTypefaceFor (resolved));
        if (fromWholeList != made[i])
        {
            std::fprintf (stderr, "font %d: %s first, %s from the whole list\n", (int) i, made[i].toRawUTF8(),
                          fromWholeList.toRawUTF8());
            ++failures;
        }
    }

    std::fflush (stderr);
    std::_Exit (failures == 0 && ! opened.empty() ? 0 : 1);
}
} // namespace

TEST (FontList, TheFirstTypefacesOpenOnlyTheFilesOfTheirFamilies)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (checkFirstTypefaces(), ::testing::ExitedWithCode (0), "");
}
