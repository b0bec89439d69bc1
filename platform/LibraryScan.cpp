/*
 * Walks a library folder and judges single files by the same rules. realPath and isWithin decide
 * whether a path, once its links are resolved, stays under the resolved root. warnOnce and
 * warnOfOddNames hold each warning to once per program run. A Walk keeps a stack of folders still
 * to list, a set of (device, inode) pairs already seen, and the files found; run drains the stack,
 * list reads one folder in name order, and consider sorts each entry into one of four outcomes:
 * descend, keep, warn or skip. readFile runs the same checks on one path before reading it.
 */
#include "platform/LibraryScan.h"

#include "platform/Alerts.h"
#include "platform/FolderEntries.h"
#include "platform/RegularFile.h"
#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{
/** The canonical path of an existing file or folder, symbolic links resolved; empty when there is none. */
std::string realPath (const std::string& path)
{
    // realpath fails on a missing path or a link to nothing, and the empty result then counts as
    // outside any folder in isWithin.
    char resolved[PATH_MAX];
    if (::realpath (path.c_str(), resolved) == nullptr)
        return {};
    return resolved;
}

// Compares whole path components, not bare prefixes: "/lib/tunes" is within "/lib" because the
// next character is '/', but "/library" is not, since its fifth character is 'r'; a root of "/"
// contains every path.
bool isWithin (const std::string& inner, const std::string& outer)
{
    if (inner.empty() || outer.empty())
        return false;
    if (inner == outer || outer == "/")
        return true;
    return inner.size() > outer.size() && inner.compare (0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

Message leadsOutside (const std::string& path, const std::string& resolved)
{
    return Messages::leadsOutsideLibrary (SystemText::readable (path), SystemText::readable (resolved));
}

Message notRegular (const std::string& path, unsigned int mode)
{
    return Messages::libraryFileNotRegular (SystemText::readable (path), RegularFile::describeKind (mode));
}

/** Shows a warning once per program run for each path. */
void warnOnce (const std::string& path, const Message& text)
{
    // Static, so the record of paths already warned about is shared by every scan in the run.
    static Alerts::OncePerRun warned;
    if (warned.isNew (SystemText::readable (path)))
        Alerts::showWarning (Messages::libraryFileSkippedTitle(), text);
}

/** One warning for the names a walk met that are not UTF-8 text, those not
    reported before in this program run. */
void warnOfOddNames (const juce::StringArray& paths)
{
    static Alerts::OncePerRun warned;
    auto fresh = warned.newOf (paths);
    if (fresh.isEmpty())
        return;
    // Sorted case-sensitively (false), so the listed names come out in a stable order.
    fresh.sort (false);
    std::vector<Message> lines;
    for (auto& path : fresh)
        lines.push_back (Messages::nameLine (path));
    Alerts::showWarning (Messages::fileNamesNotReadTitle(), Messages::libraryNamesNotText (Alerts::lines (lines)));
}

class Walk
{
public:
    Walk (const juce::File& rootFolder, bool walkDown, const LibraryScan::NameFilter& filter,
          const juce::Array<juce::File>& ownFiles)
        : recursive (walkDown)
        , wanted (filter)
        , root (realPath (rootFolder.getFullPathName().toStdString()))
    {
        // Stored by the full path as given, so a user's file is recognised only when the walk
        // reaches it under that same spelling.
        for (auto& file : ownFiles)
            userFiles.insert (file.getFullPathName().toStdString());
    }

    juce::Array<juce::File> run (const juce::File& rootFolder)
    {
        struct stat info;
        // An empty root means realpath failed; a missing root or one that is not a folder yields
        // no files. The root's own identity goes into visited, so a link back to it is not walked
        // again.
        if (root.empty() || ::stat (root.c_str(), &info) != 0 || !S_ISDIR (info.st_mode))
            return {};
        visited.insert ({ info.st_dev, info.st_ino });
        // The path as given is pushed, not the resolved root, so found files keep the caller's
        // spelling.
        pending.push_back (rootFolder.getFullPathName().toStdString());

        // A stack, taken from the back, so the walk goes depth first.
        while (!pending.empty())
        {
            auto folder = std::move (pending.back());
            pending.pop_back();
            list (folder);
        }
        // Names that are not text, from the whole walk, go into a single warning shown after the
        // walk ends.
        warnOfOddNames (oddNames);
        return found;
    }

private:
    void list (const std::string& folder)
    {
        const juce::File folderFile (juce::String::fromUTF8 (folder.c_str()));
        auto listing = FolderEntries::readNames (folderFile);
        for (auto& odd : listing.oddEntries)
            oddNames.add (FolderEntries::describe (folderFile, odd.name));

        std::vector<std::string> names;
        for (auto& entry : listing.entries)
            names.push_back (entry.name.toStdString());

        // In name order, so which of two paths to one folder is kept does not
        // depend on the order the file system lists them in.
        std::sort (names.begin(), names.end());
        for (auto& name : names)
            consider (folder + "/" + name, name);
    }

    void consider (const std::string& path, const std::string& name)
    {
        struct stat info;
        // lstat looks at the entry itself, not at where it leads; an entry gone since the listing
        // is skipped silently.
        if (::lstat (path.c_str(), &info) != 0)
            return;

        const auto fileName = juce::String::fromUTF8 (name.c_str());
        // User files skip the link and kind checks; only the name filter applies.
        if (userFiles.count (path) != 0)
        {
            if (wanted (fileName))
                found.add (juce::File (juce::String::fromUTF8 (path.c_str())));
            return;
        }

        const bool link = S_ISLNK (info.st_mode);
        if (link)
        {
            // A link to a file matters only when its name is looked for.
            struct stat target;
            // A broken link is skipped without a warning. A link to a folder is followed whatever
            // its name, since the folder may hold wanted files.
            if (::stat (path.c_str(), &target) != 0 || (!S_ISDIR (target.st_mode) && !wanted (fileName)))
                return;
            if (const auto resolved = realPath (path); !isWithin (resolved, root))
            {
                warnOnce (path, leadsOutside (path, resolved));
                return;
            }
            // From here on the link counts as its target, so a linked folder is judged by the
            // target's device and inode.
            info = target;
        }

        if (S_ISDIR (info.st_mode))
        {
            // insert returns false for a folder already seen, which ends loops and stops a second
            // path to the same folder. When not recursive, folders are simply dropped.
            if (recursive && visited.insert ({ info.st_dev, info.st_ino }).second)
                pending.push_back (path);
            return;
        }

        if (!wanted (fileName))
            return;
        if (S_ISREG (info.st_mode))
            found.add (juce::File (juce::String::fromUTF8 (path.c_str())));
        else
            warnOnce (path, notRegular (path, info.st_mode));
    }

    const bool recursive;
    // Held by reference, so a Walk must not outlive the filter; findFiles uses it only within one
    // expression.
    const LibraryScan::NameFilter& wanted;
    const std::string root;
    std::set<std::string> userFiles;
    std::set<std::pair<dev_t, ino_t>> visited;
    std::vector<std::string> pending;
    juce::Array<juce::File> found;
    juce::StringArray oddNames;
};
} // namespace

juce::Array<juce::File> LibraryScan::findFiles (const juce::File& root, bool recursive, const NameFilter& wanted,
                                                const juce::Array<juce::File>& userFiles)
{
    return Walk (root, recursive, wanted, userFiles).run (root);
}

bool LibraryScan::isInside (const juce::File& file, const juce::File& folder)
{
    return isWithin (realPath (file.getFullPathName().toStdString()),
                     realPath (folder.getFullPathName().toStdString()));
}

juce::File LibraryScan::resolved (const juce::File& file)
{
    // A path that is not text names no file the framework can open.
    const auto path = SystemText::decode (realPath (file.getFullPathName().toStdString()));
    // decode gives nothing for a path that is not text, and realPath gives an empty path for a
    // missing file; both yield an empty File.
    return path.has_value() && path->isNotEmpty() ? juce::File (*path) : juce::File();
}

Status LibraryScan::readFile (const juce::File& file, const juce::File& root, juce::int64 maximumBytes,
                              juce::MemoryBlock& bytes)
{
    // Cleared first, so every failure leaves bytes empty.
    bytes.reset();
    const auto path = file.getFullPathName().toStdString();
    auto refuse = [&path] (const Message& text)
    {
        warnOnce (path, text);
        return Status::fail (text);
    };

    // stat follows links without opening anything: a link to nothing is missing.
    struct stat info;
    // A missing path fails without a warning, unlike the refusals below.
    if (path.empty() || ::stat (path.c_str(), &info) != 0)
        return Status::fail (Messages::fileProblem (SystemText::readable (path), Messages::noSuchFile()));
    if (const auto resolved = realPath (path); !isWithin (resolved, realPath (root.getFullPathName().toStdString())))
        return refuse (leadsOutside (path, resolved));
    if (!S_ISREG (info.st_mode))
        return refuse (notRegular (path, info.st_mode));
    // The size is checked before opening: with maximumBytes 1000, a 1001-byte file is refused
    // unread.
    if (info.st_size > maximumBytes)
        return refuse (Messages::libraryFileTooLarge (SystemText::readable (path), maximumBytes));

    // Judged again on the opened file, which may have changed since.
    const auto read = RegularFile::read (file, maximumBytes, bytes);
    if (read.failed())
    {
        // Cleared again in case the failed read left some bytes behind.
        bytes.reset();
        return refuse (Messages::libraryFileUnreadable (SystemText::readable (path), read.getMessage()));
    }
    return Status::ok();
}
