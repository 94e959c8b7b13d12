#include "PresetPaths.h"

#include "processor/StrictUtf8.h"

#include <cstdlib>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <sys/stat.h>
#endif

bool PresetPaths::isWellFormed (const juce::File& f) { return StrictUtf8::isValid (f.getFullPathName().toRawUTF8()); }

juce::File PresetPaths::absoluteFile (const juce::String& path)
{
    if (path.isEmpty() || path.startsWithChar ('~') || ! juce::File::isAbsolutePath (path)
        || ! StrictUtf8::isValid (path.toRawUTF8()))
        return {};

    return juce::File (path);
}

juce::File PresetPaths::realLocation (const juce::File& f)
{
#if JUCE_WINDOWS
    // Links are rare here; the walk's depth and entry limits bound any loop they make.
    return f;
#else
    if (! isWellFormed (f))
        return {};

    juce::File existing (f);
    juce::StringArray missing;

    while (! existing.exists() && ! existing.isSymbolicLink() && existing.getParentDirectory() != existing)
    {
        missing.insert (0, existing.getFileName());
        existing = existing.getParentDirectory();
    }

    char* resolved = ::realpath (existing.getFullPathName().toRawUTF8(), nullptr);

    if (resolved == nullptr)
        return {}; // a dangling link, or a folder we may not look into: somewhere unknown

    // A link may lead to a name that is not well-formed, which JUCE could not even copy.
    auto result = StrictUtf8::isValid (resolved) ? juce::File (juce::String::fromUTF8 (resolved)) : juce::File();
    std::free (resolved);

    if (result == juce::File())
        return {};

    for (const auto& name : missing)
        result = result.getChildFile (name);

    return result;
#endif
}

bool PresetPaths::isInsideFolder (const juce::File& f, const juce::File& folder)
{
    if (f == juce::File() || folder == juce::File() || ! isWellFormed (f) || ! isWellFormed (folder)
        || ! f.isAChildOf (folder))
        return false;

    return realLocation (f).isAChildOf (realLocation (folder));
}

bool PresetPaths::isRegularFile (const juce::File& f, juce::int64& size)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    struct stat info;
    if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;
    size = (juce::int64) info.st_size;
    return true;
#else
    size = f.getSize();
    return f.existsAsFile();
#endif
}

bool PresetPaths::isUsableFolder (const juce::File& folder)
{
    if (absoluteFile (folder.getFullPathName()) == juce::File())
        return false;

    const auto real = realLocation (folder);

    if (folder.getParentDirectory() == folder || real == juce::File() || real.getParentDirectory() == real)
        return false; // a filesystem root, or a link to one

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return folder != home && real != realLocation (home);
}
