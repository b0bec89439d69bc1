#pragma once

#include "base/Message.h"
#include "platform/LibraryLock.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/** One subcommand of cornavox-offline, the developer's command line.

    Each subcommand lives in its own source file and registers itself with a
    static OfflineCommand::Registration, so adding one touches no other file.
    run() gets the arguments after the subcommand's name and returns the exit
    code; errors go to the standard error, and so do warnings (the console's
    alerts, Alerts::printToStandardError): the standard output holds what the
    command makes, a listing's rows alone.
*/
struct OfflineCommand
{
    juce::String name;
    juce::String usage; ///< one line: arguments and what the command does
    std::function<int (const juce::StringArray& args)> run;

    static const std::vector<OfflineCommand>& all();

    struct Registration
    {
        explicit Registration (OfflineCommand command);
    };
};

/** Small helpers shared by the subcommands. */
namespace offline
{
/** Value of "--name VALUE" in args, or fallback. */
juce::String option (const juce::StringArray& args, const juce::String& name, const juce::String& fallback = {});

/** Every value of a repeatable "--name VALUE" option, in order. */
juce::StringArray options (const juce::StringArray& args, const juce::String& name);

/** Arguments that are neither options nor option values. Every option takes a value. */
juce::StringArray positional (const juce::StringArray& args);

/** Prints to the standard error and returns 1. */
int fail (const juce::String& message);

/** A message of the core, in English, printed the same way. */
int fail (const Message& message);

/** A status of the core as this command line's results are: in English. */
juce::Result english (const Status& status);

/** What file() throws when a path cannot be taken; main prints it and exits with 1. */
struct Refusal
{
    juce::String message;
};

/** A path given on the command line: absolute when it starts with '/', else
    taken from the working directory ('~' is a name: only a shell expands it).
    Throws Refusal when the path is relative and the working directory is not
    named in UTF-8 text. */
juce::File file (const juce::String& path);
/** The library folder a command reads: path as file() takes it, or the
    library folder when path is empty. Throws Refusal, naming command, when
    no folder stands there (nothing at all, or a file): a listing of a folder
    that is not there would show an empty library as if it were one. */
juce::File libraryFolder (const juce::String& command, const juce::String& path);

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
