// A preset folder built from the input, with names that need not be UTF-8, links and nesting.
#include "FuzzSupport.h"
#include "fuzz/FuzzEntries.h"

#include "editor/presets/PresetLibrary.h"

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace FuzzSupport;

namespace
{
// Bounds the input's records so a single input cannot build an unbounded tree.
constexpr int maxRecords = 256;
constexpr std::size_t maxDepth = 48;

/** A name from the input: one length byte, then the bytes, with the two bytes no name may
    hold replaced. Empty names, "." and ".." come back empty. */
std::string nameFrom (ByteReader& in)
{
    // The length byte allows names of 0 to 255 bytes, and bytes() gives fewer when the input runs
    // out.
    auto name = in.bytes (in.byte());

    for (auto& c : name)
        if (c == '/' || c == '\0')
            c = '_';

    return (name == "." || name == "..") ? std::string() : name;
}
} // namespace

FuzzEntries::Verdict FuzzEntries::walkPresetFolder (const std::uint8_t* data, std::size_t size)
{
    const auto root = scratchFolder() + "/walk";
    removeTree (root);

    if (::mkdir (root.c_str(), 0700) != 0)
        return {};

    ByteReader in (data, size);
    std::vector<std::string> folders { root };

    for (int record = 0; record < maxRecords && ! in.atEnd(); ++record)
    {
        // The low two bits choose the record: 0 makes a folder and enters it, 1 writes a file, 2
        // makes a link, 3 goes up one folder. The root is never popped.
        const auto op = in.byte() & 3;

        if (op == 3)
        {
            if (folders.size() > 1)
                folders.pop_back();

            continue;
        }

        const auto name = nameFrom (in);
        const auto path = folders.back() + "/" + name;

        if (op == 0)
        {
            // A folder is still made at maxDepth, but it is not entered, so later records stay in
            // the deepest folder.
            if (! name.empty() && ::mkdir (path.c_str(), 0700) == 0 && folders.size() < maxDepth)
                folders.push_back (path);
        }
        else if (op == 1)
        {
            // The contents' length byte is read even when the name is empty, so the records that
            // follow stay aligned.
            const auto contents = in.bytes (in.byte());

            if (! name.empty())
                writeFile (path, contents);
        }
        else
        {
            std::string target;

            // Up to seven "../" steps, so a link may point above the root.
            for (int up = in.byte() % 8; up > 0; --up)
                target += "../";

            target += nameFrom (in);

            // An empty target becomes ".", a link to its own folder, which a walk that follows
            // links would loop through.
            if (! name.empty())
                ::symlink (target.empty() ? "." : target.c_str(), path.c_str());
        }
    }

    const juce::File folder (root);
    const auto found = PresetLibrary::listPresets (folder);

    // The listing may not exceed the library's cap, however many entries the tree holds.
    if (found.size() > PresetLibrary::maxFolderEntries)
        return "the walk listed more files than it may look at";

    std::set<juce::String> seen;

    for (const auto& f : found)
    {
        // Links that climb out of the root must not bring files from outside into the listing.
        if (! f.isAChildOf (folder))
            return "the walk listed a file outside the folder: " + f.getFullPathName().toStdString();

        if (! f.getFileExtension().equalsIgnoreCase (".xml"))
            return "the walk listed a file that is not a preset: " + f.getFullPathName().toStdString();

        // Two paths to one file through links must not be listed twice under the same name.
        if (! seen.insert (f.getFullPathName()).second)
            return "the walk listed a file twice: " + f.getFullPathName().toStdString();
    }

    return {};
}
