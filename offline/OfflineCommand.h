#pragma once

#include "base/Message.h"
#include "offline/OfflineArguments.h"
#include "platform/LibraryLock.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/** One subcommand of cornavox-offline, the developer's command line.

    Each subcommand lives in its own source file and registers itself with a
    static OfflineCommand::Registration, so adding one touches no other file.
    It says what it takes (its arguments and its options), from which its
    usage line is written and its command line read (offline::Arguments):
    run() gets them read, and returns the exit code. Errors go to the
    standard error, and so do warnings (the console's alerts,
    Alerts::printToStandardError): the standard output holds what the command
    makes, a listing's rows alone.
*/
struct OfflineCommand
{
    juce::String name;
    /** The arguments besides the options, as the usage shows them and the
        command takes them: a word each, in brackets when it may be left out,
        followed by "..." when more may follow ("FILE", "[DIR]", "LABEL..."). */
    juce::String arguments;
    std::vector<offline::Option> options;
    juce::String description; ///< what the command does, after its synopsis in the usage
    std::function<int (const offline::Arguments& args)> run;

    /** The command as its usage line shows it: "presets [--library DIR]". */
    juce::String synopsis() const;

    static const std::vector<OfflineCommand>& all();

    /** The command of that name, or nullptr. */
    static const OfflineCommand* find (const juce::String& name);

    struct Registration
    {
        explicit Registration (OfflineCommand command);
    };
};

/** Small helpers shared by the subcommands. */
namespace offline
{
/** Prints to the standard error and returns 1. */
int fail (const juce::String& message);

/** A message of the core, in English, printed the same way. */
int fail (const Message& message);

/** A status of the core as this command line's results are: in English. */
juce::Result english (const Status& status);

/** A path given on the command line: absolute when it starts with '/', else
    taken from the working directory ('~' is a name: only a shell expands it).
    Throws Refusal when the path is relative and the working directory is not
    named in UTF-8 text. */
juce::File file (const juce::String& path);
/** The library folder a command reads: folder, or the library folder when
    folder is juce::File(). Throws Refusal, naming command, when no folder
    stands there (nothing at all, or a file): a listing of a folder that is
    not there would show an empty library as if it were one. */
juce::File libraryFolder (const juce::String& command, const juce::File& folder);

/** For a command that writes the shared files of the library folder (the
    user's preset list, the configuration, the preferences): holds folder as a
    Cornavox window does, so that the command never writes its own copy of a
    file over what a window or another command saves meanwhile. Keep the
    result until the last write is done. When another process holds the
    folder, says so on the standard error and returns nullptr: the command
    then ends with 1 before it reads or writes anything. A folder that cannot
    be held (see LibraryLock) is used as before, with a line saying why. */
std::unique_ptr<LibraryLock> holdLibrary (const juce::String& command, const juce::File& folder);

/** A text kept as it stands (an argument, a path, a name read from a file)
    as this command line prints it: its control characters escaped
    (ControlCharacters), so that it never drives the terminal, and a tab or a
    line end in it never splits a line or a field of a listing. */
juce::String shown (const juce::String& text);

/** A file's full path, shown. */
juce::String shown (const juce::File& file);
} // namespace offline
