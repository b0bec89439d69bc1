#include "platform/AppFolders.h"

#include "platform/SystemText.h"
#include "platform/Utf8Text.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <pwd.h>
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

    juce::Result refusal() const
    {
        return juce::Result::fail (juce::String (name) + " is \"" + value.readable
                                   + "\", which is not UTF-8 text: Cornavox cannot name its folders from it. Set "
                                   + name + " to a folder whose path is UTF-8 text (or unset it) and start again.");
    }
};

/** $CORNAVOX_HOME as a folder: empty when it is not set. A relative value is
    taken from the working directory, as a command-line program takes its
    arguments, and only once: the folder it first gave stays while the value
    does, so that a later change of the working directory cannot move the
    library. */
juce::Result cornavoxHome (juce::File& home)
{
    const FolderVariable variable ("CORNAVOX_HOME");
    home = juce::File();
    if (variable.isEmpty())
        return juce::Result::ok();
    if (variable.value.isUnreadable())
        return variable.refusal();
    if (const auto absolute = variable.absoluteFolder())
    {
        home = *absolute;
        return juce::Result::ok();
    }

    static std::mutex lock;
    static juce::String resolvedValue;
    static juce::File resolved;
    const std::lock_guard<std::mutex> hold (lock);
    if (*variable.value.text != resolvedValue || resolved == juce::File())
    {
        juce::File folder;
        if (auto found = SystemText::fromWorkingDirectory (*variable.value.text, folder); found.failed())
            return juce::Result::fail ("CORNAVOX_HOME " + found.getErrorMessage()
                                       + ": Cornavox cannot tell where its folders are. Set CORNAVOX_HOME to an "
                                         "absolute path, or start Cornavox from another folder.");
        resolvedValue = *variable.value.text;
        resolved = folder;
    }
    home = resolved;
    return juce::Result::ok();
}

/** The user's home folder, from HOME or else the password database, as the
    framework finds it, but with a look at its bytes first. */
juce::Result homeFolder (juce::File& folder)
{
    const FolderVariable home ("HOME");
    if (home.value.isUnreadable())
        return home.refusal();
    if (const auto absolute = home.absoluteFolder())
    {
        folder = *absolute;
        return juce::Result::ok();
    }
    if (const auto* user = ::getpwuid (::getuid()); user != nullptr && user->pw_dir != nullptr)
    {
        const auto size = std::strlen (user->pw_dir);
        if (const auto text = SystemText::decode (user->pw_dir, size); text.has_value() && text->startsWithChar ('/'))
        {
            folder = juce::File (*text);
            return juce::Result::ok();
        }
    }
    return juce::Result::fail ("HOME is not set to an absolute path in UTF-8 text, nor are CORNAVOX_HOME and "
                               "XDG_DATA_HOME: Cornavox cannot tell where its folders are. Set one of them and "
                               "start again.");
}

juce::Result programFilesFolder (juce::File& folder)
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
        return juce::Result::ok();
    }

    juce::File home;
    if (auto found = homeFolder (home); found.failed())
        return found;
    folder = home.getChildFile (".local/share");
    return juce::Result::ok();
}
} // namespace

juce::Result AppFolders::check()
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
    if (cornavoxHome (home).ok() && home != juce::File())
        return home.getChildFile ("tmp");

    // A TMPDIR that is not an absolute path in UTF-8 text is not used.
    return FolderVariable ("TMPDIR").absoluteFolder().value_or (juce::File ("/tmp"));
}

juce::File AppFolders::getDocumentsFolder()
{
    return getUserFolder (juce::File::userDocumentsDirectory).value_or (getLibraryFolder());
}

std::optional<juce::File> AppFolders::getHomeFolder()
{
    juce::File home;
    if (homeFolder (home).ok() && isUsableFolder (home))
        return home;
    return std::nullopt;
}

std::optional<juce::File> AppFolders::getUserFolder (juce::File::SpecialLocationType type)
{
    // The framework expands "~" from HOME as it stands, else from the
    // password database: only when that is the home folder found here, in text.
    const FolderVariable home ("HOME");
    juce::File checked;
    if ((home.value.set && !home.isAbsolute()) || homeFolder (checked).failed())
        return std::nullopt;
    const auto folder = juce::File::getSpecialLocation (type);
    if (isUsableFolder (folder))
        return folder;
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
