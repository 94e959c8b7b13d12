#include "PresetPaths.h"

#include <cstdlib>

juce::File PresetPaths::absoluteFile (const juce::String& path)
{
    if (path.isEmpty() || path.startsWithChar ('~') || ! juce::File::isAbsolutePath (path))
        return {};

    return juce::File (path);
}

juce::File PresetPaths::realLocation (const juce::File& f)
{
#if JUCE_WINDOWS
    // Links are rare here; the walk's depth and entry limits bound any loop they make.
    return f;
#else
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

    auto result = juce::File (juce::String (juce::CharPointer_UTF8 (resolved)));
    std::free (resolved);

    for (const auto& name : missing)
        result = result.getChildFile (name);

    return result;
#endif
}

bool PresetPaths::isInsideFolder (const juce::File& f, const juce::File& folder)
{
    if (f == juce::File() || folder == juce::File() || ! f.isAChildOf (folder))
        return false;

    return realLocation (f).isAChildOf (realLocation (folder));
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
