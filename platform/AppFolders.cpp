#include "platform/AppFolders.h"

#include "platform/RegularFile.h"
#include "platform/SystemText.h"
#include "platform/Utf8Text.h"

#include "OwnMessageBuilders.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** An environment value naming a folder. Only a value that starts with '/'
    is absolute: a shell expands '~', and an environment value keeps it as
    written. */
struct FolderVariable
{
    const char* name;
    SystemText::Variable value;

    explicit FolderVariable (const char* variableName)
        : name (variableName)
        , value (SystemText::environment (variableName))
    {
    }

    bool isEmpty() const { return !value.set || (value.text.has_value() && value.text->isEmpty()); }
    bool isAbsolute() const { return value.text.has_value() && value.text->startsWithChar ('/'); }

    /** The folder an absolute value names, or nothing. */
    std::optional<juce::File> absoluteFolder() const
    {
        return isAbsolute() ? std::optional<juce::File> (juce::File (*value.text)) : std::nullopt;
    }

    Status refusal() const { return Status::fail (Messages::variableNotText (name, value.readable)); }
};

/** $CORNAVOX_HOME as a folder: empty when it is not set. A relative value is
    taken from the working directory, as a command-line program takes its
    arguments, and only once: the folder it first gave stays while the value
    does, so that a later change of the working directory cannot move the
    library. */
Status cornavoxHome (juce::File& home)
{
    const FolderVariable variable ("CORNAVOX_HOME");
    home = juce::File();
    if (variable.isEmpty())
        return Status::ok();
    if (variable.value.isUnreadable())
        return variable.refusal();
    if (const auto absolute = variable.absoluteFolder())
    {
        home = *absolute;
        return Status::ok();
    }

    static std::mutex lock;
    static juce::String resolvedValue;
    static juce::File resolved;
    const std::lock_guard<std::mutex> hold (lock);
    if (*variable.value.text != resolvedValue || resolved == juce::File())
    {
        juce::File folder;
        if (auto found = SystemText::fromWorkingDirectory (*variable.value.text, folder); found.failed())
            return Status::fail (Messages::homeRelativeUnusable (found.getMessage()));
        resolvedValue = *variable.value.text;
        resolved = folder;
    }
    home = resolved;
    return Status::ok();
}

/** The user's home folder, from HOME or else the password database, as the
    framework finds it, but with a look at its bytes first. */
Status homeFolder (juce::File& folder)
{
    const FolderVariable home ("HOME");
    if (home.value.isUnreadable())
        return home.refusal();
    if (const auto absolute = home.absoluteFolder())
    {
        folder = *absolute;
        return Status::ok();
    }
    if (const auto* user = ::getpwuid (::getuid()); user != nullptr && user->pw_dir != nullptr)
    {
        const auto size = std::strlen (user->pw_dir);
        if (const auto text = SystemText::decode (user->pw_dir, size); text.has_value() && text->startsWithChar ('/'))
        {
            folder = juce::File (*text);
            return Status::ok();
        }
    }
    return Status::fail (Messages::homeNotSet());
}

Status programFilesFolder (juce::File& folder)
{
    if (auto home = cornavoxHome (folder); home.failed() || folder != juce::File())
        return home;

    // The base-directory rules have a relative XDG_DATA_HOME ignored.
    const FolderVariable dataHome ("XDG_DATA_HOME");
    if (dataHome.value.isUnreadable())
        return dataHome.refusal();
    if (const auto absolute = dataHome.absoluteFolder())
    {
        folder = *absolute;
        return Status::ok();
    }

    juce::File home;
    if (auto found = homeFolder (home); found.failed())
        return found;
    folder = home.getChildFile (".local/share");
    return Status::ok();
}

/** The folder user-dirs.dirs in configFolder names as key (XDG_DOCUMENTS_DIR),
    read as xdg-user-dirs reads it: a line `key="value"` (blanks allowed
    before the key and around '=') whose value is "$HOME/..." (under home)
    or starts with '/', a backslash taking the next byte as it stands; the
    last such line counts. Nothing when the file cannot be read as a regular
    file of at most userDirsMaximumBytes, or when no such line holds a value
    in text. */
std::optional<juce::File> userDirsFolder (const juce::File& configFolder, const juce::File& home,
                                          const std::string& key)
{
    juce::MemoryBlock bytes;
    if (RegularFile::read (configFolder.getChildFile ("user-dirs.dirs"), AppFolders::userDirsMaximumBytes, bytes)
            .failed())
        return std::nullopt;

    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    const std::string fromHome = "$HOME/";
    std::optional<juce::File> found;
    for (size_t start = 0; start < text.size();)
    {
        const auto end = std::min (text.find ('\n', start), text.size());
        const auto line = text.substr (start, end - start);
        start = end + 1;

        auto at = line.find_first_not_of (" \t");
        auto take = [&line, &at] (const std::string& word)
        {
            if (at == std::string::npos || line.compare (at, word.size(), word) != 0)
                return false;
            at = line.find_first_not_of (" \t", at + word.size());
            return at != std::string::npos;
        };
        if (!take (key) || !take ("=") || line[at] != '"')
            continue;
        ++at;
        const bool underHome = line.compare (at, fromHome.size(), fromHome) == 0;
        if (underHome)
            at += fromHome.size();
        else if (at >= line.size() || line[at] != '/')
            continue; // relative: xdg-user-dirs never writes one

        std::string value;
        for (; at < line.size() && line[at] != '"'; ++at)
        {
            if (line[at] == '\\' && at + 1 < line.size())
                ++at;
            value += line[at];
        }
        if (const auto path = SystemText::decode (value))
            found = underHome ? home.getChildFile (path->trimCharactersAtStart ("/")) : juce::File (*path);
    }
    return found;
}
} // namespace

Status AppFolders::check()
{
    juce::File folder;
    return programFilesFolder (folder);
}

juce::File AppFolders::getProgramFilesFolder()
{
    juce::File folder;
    if (programFilesFolder (folder).failed())
    {
        // Every program checks first; one that did not gets a folder no file
        // can be made in, rather than one named from text the bytes are not.
        jassertfalse;
        return juce::File ("/dev/null/Cornavox folders refused");
    }
    return folder;
}

juce::File AppFolders::getLibraryFolder()
{
    return getProgramFilesFolder().getChildFile ("Cornavox").getChildFile ("Library");
}

juce::File AppFolders::getLocalFolder()
{
    return getLibraryFolder().getChildFile ("local");
}

juce::File AppFolders::getTemporaryFolder()
{
    juce::File home;
    if (cornavoxHome (home).wasOk() && home != juce::File())
        return home.getChildFile ("tmp");

    // A TMPDIR that is not an absolute path in UTF-8 text is not used.
    return FolderVariable ("TMPDIR").absoluteFolder().value_or (juce::File ("/tmp"));
}

juce::File AppFolders::getRuntimeFolder()
{
    juce::File home;
    if (cornavoxHome (home).wasOk() && home != juce::File())
        return getTemporaryFolder();

    if (const auto runtime = FolderVariable ("XDG_RUNTIME_DIR").absoluteFolder())
    {
        struct stat info
        {
        };
        if (::lstat (runtime->getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
            && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0)
            return *runtime;
    }
    return getTemporaryFolder();
}

juce::File AppFolders::getDocumentsFolder()
{
    return getUserFolder (UserFolder::documents).value_or (getLibraryFolder());
}

std::optional<juce::File> AppFolders::getHomeFolder()
{
    juce::File home;
    if (homeFolder (home).wasOk() && isUsableFolder (home))
        return home;
    return std::nullopt;
}

std::optional<juce::File> AppFolders::getUserFolder (UserFolder which)
{
    juce::File home;
    if (homeFolder (home).failed())
        return std::nullopt;

    // As xdg-user-dirs looks for its file. A relative XDG_CONFIG_HOME is
    // ignored, as the base-directory rules have it.
    const auto configFolder
        = FolderVariable ("XDG_CONFIG_HOME").absoluteFolder().value_or (home.getChildFile (".config"));
    const bool documents = which == UserFolder::documents;
    if (const auto named = userDirsFolder (configFolder, home, documents ? "XDG_DOCUMENTS_DIR" : "XDG_DESKTOP_DIR");
        named.has_value() && isUsableFolder (*named))
        return named;
    if (const auto standard = home.getChildFile (documents ? "Documents" : "Desktop"); isUsableFolder (standard))
        return standard;
    return std::nullopt;
}

bool AppFolders::isTextPath (const juce::File& file)
{
    const auto& path = file.getFullPathName();
    const auto* bytes = path.toRawUTF8();
    return path.startsWithChar ('/') && Utf8Text::isValid (bytes, std::strlen (bytes));
}

bool AppFolders::isUsableFolder (const juce::File& folder)
{
    return isTextPath (folder) && folder.isDirectory();
}
