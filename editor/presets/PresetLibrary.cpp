// Preset files: listing, cleaning names, reading, writing and trashing them.
#include "PresetLibrary.h"

#include "PresetPaths.h"
#include "processor/BrimvatAudioProcessor.h"
#include "processor/StrictUtf8.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
/** Calls visit (file, isFolder) for each entry of dir but "." and "..", in the order the
    system gives them, until visit returns false. An entry whose name is not well-formed UTF-8
    is visited as File(): JUCE's own listing, without the patch we carry on it, copies such a
    name into a string sized for what its decoder reads (an overlong zero ends it early, so the
    copy runs past the buffer), and its path could not be walked up again, so the name is never
    made a juce::String. */
template <typename Visit>
void forEachEntry (const juce::File& dir, Visit&& visit)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    auto* stream = ::opendir (dir.getFullPathName().toRawUTF8());

    if (stream == nullptr)
        return;

    auto path = dir.getFullPathName();

    if (! path.endsWithChar ('/'))
        path << '/';

    while (const auto* entry = ::readdir (stream))
    {
        const char* name = entry->d_name;

        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;

        const auto wellFormed = StrictUtf8::isValid (name);
        const auto file = wellFormed ? juce::File (path + juce::String::fromUTF8 (name)) : juce::File();

        if (! visit (file, wellFormed && file.isDirectory()))
            break;
    }

    ::closedir (stream);
#else
    for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories))
        if (! visit (entry.getFile(), entry.isDirectory()))
            break;
#endif
}

struct Walk
{
    juce::File realRoot;
    std::vector<juce::File> realAncestors; // where the folders being walked really are
    int entriesSeen = 0;
    juce::Array<juce::File> found;
    juce::Array<juce::File> leftovers; // of killed saves, by name only

    bool full() const noexcept { return entriesSeen >= PresetLibrary::maxFolderEntries; }

    void folder (const juce::File& dir, int depth)
    {
        juce::Array<juce::File> subFolders, files;

        forEachEntry (dir,
                      [&] (const juce::File& f, bool isFolder)
                      {
                          if (++entriesSeen > PresetLibrary::maxFolderEntries)
                              return false;

                          // A name that is not well-formed is passed over: it could not be
                          // shown, opened or saved to again reliably.
                          if (f == juce::File())
                              return true;

                          juce::int64 size = 0;

                          // Only regular files are presets: a pipe, a socket or a device named
                          // *.xml is none, and reading a pipe would wait for a writer for good.
                          if (isFolder)
                              subFolders.add (f);
                          else if (PresetLibrary::isLeftoverOfSave (f))
                              leftovers.add (f);
                          else if (f.getFileExtension().equalsIgnoreCase (".xml")
                                   && ! PresetLibrary::isLeftoverOfWrite (f) && PresetPaths::isRegularFile (f, size))
                              files.add (f);

                          return true;
                      });

        std::sort (subFolders.begin(), subFolders.end(), PresetLibrary::caseBlindLess);
        std::sort (files.begin(), files.end(), PresetLibrary::caseBlindLess);

        if (depth < PresetLibrary::maxFolderDepth)
        {
            for (const auto& sub : subFolders)
            {
                if (full())
                    break;

                const auto real = PresetPaths::realLocation (sub);

                // A link may lead out of the preset folder, or back up into a folder that the
                // walk is inside already, which would never end.
                if (! real.isAChildOf (realRoot)
                    || std::find (realAncestors.begin(), realAncestors.end(), real) != realAncestors.end())
                    continue;

                realAncestors.push_back (real);
                folder (sub, depth + 1);
                realAncestors.pop_back();
            }
        }

        for (const auto& f : files)
            if (PresetPaths::realLocation (f).isAChildOf (realRoot))
                found.add (f);
    }
};

/** s with \ : * ? " < > | turned into "_", then trimmed. */
juce::String replaceReservedAndTrim (juce::String s)
{
    for (const auto c : { '\\', ':', '*', '?', '"', '<', '>', '|' })
        s = s.replaceCharacter ((juce::juce_wchar) c, '_');

    return s.trim();
}

/** JUCE reads a name that starts with "~" as a path in the home folder. */
juce::String withoutLeadingTilde (const juce::String& s) { return s.startsWithChar ('~') ? "_" + s.substring (1) : s; }

#if JUCE_LINUX || JUCE_BSD
/** JUCE moves a file to the trash only when the desktop's trash folder exists already. */
void makeTrashFolders()
{
    if (juce::File ("~/.Trash").isDirectory())
        return;

    const juce::File trash ("~/.local/share/Trash");
    trash.getChildFile ("files").createDirectory();
    trash.getChildFile ("info").createDirectory();
}
#endif

/** The walk of folder as listPresets makes it; nothing found when folder is no place for presets. */
Walk walkOf (const juce::File& folder)
{
    Walk walk;

    if (! PresetPaths::isWellFormed (folder) || ! folder.isDirectory())
        return walk;

    walk.realRoot = PresetPaths::realLocation (folder);

    if (walk.realRoot == juce::File())
        return walk;

    walk.realAncestors.push_back (walk.realRoot);
    walk.folder (folder, 0);
    return walk;
}

/** The XML declaration and root element every save of ours begins with. */
constexpr const char ourDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr const char ourRoot[] = "<BrimvatState";

/** True when text (n bytes) starts with prefix, or is a start of it cut short; letter case counts
    only when exactCase. */
bool startsWithOrIsCutFrom (const char* text, size_t n, const char* prefix, bool exactCase)
{
    const auto length = std::strlen (prefix);
    const auto compared = juce::jmin (n, length);

    for (size_t i = 0; i < compared; ++i)
    {
        const auto a = (unsigned char) text[i], b = (unsigned char) prefix[i];

        if (exactCase ? a != b : std::tolower (a) != std::tolower (b))
            return false;
    }

    return true;
}

bool isXmlBlank (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
} // namespace

//==============================================================================
juce::Array<juce::File> PresetLibrary::listPresets (const juce::File& folder) { return walkOf (folder).found; }

bool PresetLibrary::caseBlindLess (const juce::File& a, const juce::File& b)
{
    const auto& pa = a.getFullPathName();
    const auto& pb = b.getFullPathName();
    const auto blind = pa.compareIgnoreCase (pb);
    return blind != 0 ? blind < 0 : pa.compare (pb) < 0;
}

bool PresetLibrary::isLeftoverOfWrite (const juce::File& f)
{
    // juce::TemporaryFile names it <name>_temp<up to 8 hex digits>, with a counter after that
    // ("_2", or "2" after a letter) when the name was taken.
    const auto stem = f.getFileNameWithoutExtension();
    const auto at = stem.lastIndexOf ("_temp");

    if (at < 0)
        return false;

    const auto tail = stem.substring (at + 5);
    return tail.length() >= 1 && tail.length() <= 12 && tail.containsOnly ("0123456789abcdef_")
           && ! tail.startsWithChar ('_');
}

juce::String PresetLibrary::cleanName (const juce::String& typed)
{
    const auto name = withoutLeadingTilde (replaceReservedAndTrim (typed).replaceCharacter ('/', '_'));
    return name.isEmpty() ? juce::String ("Preset") : name;
}

juce::String PresetLibrary::cleanFolderName (const juce::String& typed)
{
    return withoutLeadingTilde (replaceReservedAndTrim (typed));
}

juce::File PresetLibrary::saveTarget (const juce::File& presetFolder, const juce::String& nameText,
                                      const juce::String& folderText, const juce::File& current)
{
    auto folder = presetFolder;

    if (folderText.isNotEmpty() && folderText == folderTextFor (current, presetFolder))
    {
        // The text names the current preset's folder, which may not be spelled back by text.
        folder = current.getParentDirectory();
    }
    else
    {
        for (const auto& piece : juce::StringArray::fromTokens (folderText.replaceCharacter ('\\', '/'), "/", {}))
        {
            const auto name = cleanFolderName (piece);

            if (name.isNotEmpty() && name != "..")
                folder = folder.getChildFile (name);
        }
    }

    return folder.getChildFile (cleanName (nameText) + ".xml");
}

juce::String PresetLibrary::folderTextFor (const juce::File& current, const juce::File& presetFolder)
{
    if (! PresetPaths::isWellFormed (current) || ! PresetPaths::isWellFormed (presetFolder) || ! current.existsAsFile())
        return {};

    const auto parent = current.getParentDirectory();

    if (! parent.isAChildOf (presetFolder))
        return {};

    return parent.getRelativePathFrom (presetFolder).replaceCharacter ('\\', '/');
}

bool PresetLibrary::isDeletablePreset (const juce::File& f, const juce::File& presetFolder)
{
    return f.existsAsFile() && f.getFileExtension().equalsIgnoreCase (".xml")
           && PresetPaths::isInsideFolder (f, presetFolder);
}

void PresetLibrary::fillMissingParameters (juce::ValueTree& state,
                                           const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    // One pass over the children, however many a file holds.
    std::set<juce::String> named;

    for (const auto& child : state)
        if (child.hasType ("PARAM"))
            named.insert (child.getProperty ("id").toString());

    for (auto* p : parameters)
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (param == nullptr || named.count (param->paramID) != 0)
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", param->paramID, nullptr);
        child.setProperty ("value", (double) param->convertFrom0to1 (param->getDefaultValue()), nullptr);
        state.appendChild (child, nullptr);
    }
}

juce::ValueTree PresetLibrary::readPresetFile (const juce::File& file)
{
    ReadProblem ignored;
    return readPresetFile (file, ignored);
}

juce::ValueTree PresetLibrary::readPresetFile (const juce::File& file, ReadProblem& problem)
{
    juce::int64 size = 0;
    problem = ReadProblem::notAPreset;

    if (! PresetPaths::isRegularFile (file, size))
    {
        if (! file.exists() && ! file.isSymbolicLink())
            problem = ReadProblem::missing;

        return {};
    }

    if (size <= 0 || size > maxPresetFileBytes)
        return {};

    juce::MemoryBlock bytes;
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
        {
            problem = ReadProblem::unreadable;
            return {};
        }

        // Never more than the limit, even when the file grew since it was measured.
        in.readIntoMemoryBlock (bytes, (ssize_t) maxPresetFileBytes + 1);
    }

    if (bytes.getSize() == 0 || (juce::int64) bytes.getSize() > maxPresetFileBytes)
        return {};

    auto* data = static_cast<const char*> (bytes.getData());
    auto numBytes = bytes.getSize();

    if (numBytes >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        numBytes -= 3;
    }

    // A zero byte would end the text early: a document with one is not a preset of ours.
    auto state = BrimvatAudioProcessor::readStateDocument (data, numBytes);

    if (! state.isValid())
    {
        // What is refused stays refused; only the reason told differs.
        problem = beginsAsOurDocument (data, numBytes) ? ReadProblem::damaged : ReadProblem::notAPreset;
        return {};
    }

    problem = ReadProblem::none;

    for (const auto& name : BrimvatAudioProcessor::hostOnlyAttributes())
        state.removeProperty (name, nullptr);

    // Rebuilt in one go: removing children one by one costs the square of their number.
    std::vector<juce::ValueTree> params;
    params.reserve ((size_t) state.getNumChildren());

    for (const auto& child : state)
        if (child.hasType ("PARAM"))
            params.push_back (child);

    if ((int) params.size() != state.getNumChildren())
    {
        state.removeAllChildren (nullptr);

        for (const auto& child : params)
            state.appendChild (child, nullptr);
    }

    return state;
}

bool PresetLibrary::beginsAsOurDocument (const char* data, size_t numBytes)
{
    const auto* p = data;
    const auto* end = data + numBytes;

    if (numBytes >= 3 && std::memcmp (p, "\xef\xbb\xbf", 3) == 0)
        p += 3;

    const auto skipBlanks = [&]
    {
        while (p < end && isXmlBlank (*p))
            ++p;
    };

    skipBlanks();

    // A file cut inside the declaration a save writes is one of ours.
    if (p < end && startsWithOrIsCutFrom (p, (size_t) (end - p), ourDeclaration, true)
        && (size_t) (end - p) < std::strlen (ourDeclaration))
        return true;

    // Past what ends at marker; false when the text ends first.
    const auto skipPast = [&] (std::string_view marker)
    {
        const auto* found = std::search (p, end, marker.begin(), marker.end());
        p = found == end ? end : found + marker.size();
        return found != end;
    };

    if (end - p >= 5 && std::memcmp (p, "<?xml", 5) == 0 && ! skipPast ("?>"))
        return false;

    for (skipBlanks(); end - p >= 4 && std::memcmp (p, "<!--", 4) == 0; skipBlanks())
        if (! skipPast ("-->"))
            return false;

    const auto rest = (size_t) (end - p);
    const auto rootLength = std::strlen (ourRoot);

    if (rest == 0 || ! startsWithOrIsCutFrom (p, rest, ourRoot, false))
        return false;

    // "<BrimvatState" itself, or cut short inside it (not a declaration alone)...
    if (rest <= rootLength)
        return rest >= 2;

    // ... or followed by what ends an element's name.
    const auto next = p[rootLength];
    return isXmlBlank (next) || next == '/' || next == '>';
}

juce::MemoryBlock PresetLibrary::presetFileBytes (const juce::XmlElement& state)
{
    juce::MemoryOutputStream out;
    state.writeTo (out, {});
    return out.getMemoryBlock();
}

int PresetLibrary::longestName (const juce::File& folder)
{
    constexpr int usual = 255; // what the common file systems allow

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    auto existing = folder;

    while (! existing.isDirectory() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();

    const auto limit = ::pathconf (existing.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    return limit > 0 && limit < std::numeric_limits<int>::max() ? (int) limit : usual;
#else
    juce::ignoreUnused (folder);
    return usual;
#endif
}

std::optional<PresetLibrary::TooLongName> PresetLibrary::findTooLongName (const juce::File& target,
                                                                          const juce::File& presetFolder)
{
    if (! target.isAChildOf (presetFolder))
        return {};

    juce::StringArray names;

    for (auto f = target; f != presetFolder && f.getParentDirectory() != f; f = f.getParentDirectory())
        names.insert (0, f.getFileName());

    auto folder = presetFolder;

    for (int i = 0; i < names.size(); ++i)
    {
        const auto isFolder = i < names.size() - 1;
        const auto limit = longestName (folder);
        const auto bytes = (int) names[i].getNumBytesAsUTF8();

        if (bytes > limit)
        {
            if (isFolder)
                return TooLongName { names[i], true, bytes, limit };

            const auto extension = target.getFileExtension();
            const auto extensionBytes = (int) extension.getNumBytesAsUTF8();
            return TooLongName { target.getFileNameWithoutExtension(), false, bytes - extensionBytes,
                                 limit - extensionBytes };
        }

        folder = folder.getChildFile (names[i]);
    }

    return {};
}

bool PresetLibrary::replaceFileWith (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // A short hidden name: the target's own name may already be as long as the system allows,
    // and a leftover never shows up as a preset.
    const auto temporaryStem = []
    {
        const auto random = (juce::uint32) juce::Random::getSystemRandom().nextInt();
        return ".brimvatter-" + juce::String::toHexString ((juce::int64) random).paddedLeft ('0', 8);
    };

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto folder = target.getParentDirectory();

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto temporary = folder.getChildFile (temporaryStem() + ".part");
        const auto* path = temporary.getFullPathName().toRawUTF8();
        const int fd = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return false;
        }

        // The lock tells a tidy-up that this file is being written. A tidy-up that took the file
        // between its creation and the lock has removed it: then the name no longer leads to it,
        // and another name is tried.
        while (::flock (fd, LOCK_EX) != 0 && errno == EINTR)
        {
        }

        struct stat opened, named;

        if (::fstat (fd, &opened) != 0 || ::lstat (path, &named) != 0 || opened.st_dev != named.st_dev
            || opened.st_ino != named.st_ino)
        {
            ::close (fd);
            continue;
        }

        const auto* data = static_cast<const char*> (bytes.getData());
        size_t written = 0;

        while (written < bytes.getSize())
        {
            const auto n = ::write (fd, data + written, bytes.getSize() - written);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break; // a full disk, or a file-size limit

            written += (size_t) n;
        }

        const bool renamed = written == bytes.getSize() && ::rename (path, target.getFullPathName().toRawUTF8()) == 0;

        if (! renamed)
            ::unlink (path);

        ::close (fd); // gives up the lock once the name is the target's, or gone
        return renamed;
    }

    return false;
#else
    const auto temporary = target.getParentDirectory().getNonexistentChildFile (temporaryStem(), ".part", false);
    const juce::TemporaryFile temp (target, temporary);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // JUCE's stream reports a short write (a full disk) as success: count what arrived.
    if (temp.getFile().getSize() != (juce::int64) bytes.getSize())
        return false;

    return temp.overwriteTargetFileWithTemporary();
#endif
}

bool PresetLibrary::isLeftoverOfSave (const juce::File& f)
{
    const auto name = f.getFileName();
    constexpr int prefixLength = 12; // ".brimvatter-"

    if (! name.startsWith (".brimvatter-") || ! name.endsWith (".part"))
        return false;

    // Also the names of earlier builds: up to 8 hex digits, and a counter when one was taken.
    const auto digits = name.substring (prefixLength, name.length() - 5);
    return digits.length() >= 1 && digits.length() <= 12 && digits.containsOnly ("0123456789abcdef");
}

int PresetLibrary::removeLeftoversOfSaves (const juce::File& folder, juce::Time now)
{
    int removed = 0;

    for (const auto& f : walkOf (folder).leftovers)
    {
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        const auto* path = f.getFullPathName().toRawUTF8();

        // Never through a link, never waiting on a pipe.
        const int fd = ::open (path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            continue;

        struct stat opened, named;

        // Held by a writer, or on a file system without locks: left alone. The name is checked
        // to lead to the file locked, and unlinked only while the lock is held.
        const bool removable = ::flock (fd, LOCK_EX | LOCK_NB) == 0 && ::fstat (fd, &opened) == 0
                               && S_ISREG (opened.st_mode) && ::lstat (path, &named) == 0
                               && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
                               && now.toMilliseconds() - (juce::int64) opened.st_mtime * 1000 >= leftoverQuietMs;

        if (removable && ::unlink (path) == 0)
            ++removed;

        ::close (fd);
#else
        // A file another process has open cannot be deleted here.
        if (! f.isSymbolicLink() && f.existsAsFile()
            && now.toMilliseconds() - f.getLastModificationTime().toMilliseconds() >= leftoverQuietMs && f.deleteFile())
            ++removed;
#endif
    }

    return removed;
}

bool PresetLibrary::moveToTrash (const juce::File& f)
{
    if (! f.exists() && ! f.isSymbolicLink())
        return true;

#if JUCE_LINUX || JUCE_BSD
    makeTrashFolders();
#endif

    return f.moveToTrash() && ! f.exists();
}
