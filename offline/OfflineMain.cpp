#include "offline/OfflineCommand.h"

#include "base/ControlCharacters.h"
#include "params/Translation.h"
#include "platform/Alerts.h"
#include "platform/AppFolders.h"
#include "platform/SystemText.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>

namespace
{
std::vector<OfflineCommand>& registry()
{
    static std::vector<OfflineCommand> commands;
    return commands;
}

void printUsage()
{
    std::cerr << "usage: cornavox-offline COMMAND [ARGS]\n\ncommands:\n";
    for (auto& c : OfflineCommand::all())
        std::cerr << "  " << c.name << " " << c.usage << "\n";
}
} // namespace

const std::vector<OfflineCommand>& OfflineCommand::all()
{
    return registry();
}

OfflineCommand::Registration::Registration (OfflineCommand command)
{
    registry().push_back (std::move (command));
}

juce::String offline::option (const juce::StringArray& args, const juce::String& name, const juce::String& fallback)
{
    auto values = options (args, name);
    return values.isEmpty() ? fallback : values[values.size() - 1];
}

juce::StringArray offline::options (const juce::StringArray& args, const juce::String& name)
{
    juce::StringArray values;
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name)
            values.add (args[++i]);
    return values;
}

juce::StringArray offline::positional (const juce::StringArray& args)
{
    juce::StringArray result;
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i].startsWith ("--"))
            ++i;
        else
            result.add (args[i]);
    }
    return result;
}

int offline::fail (const juce::String& message)
{
    std::cerr << "cornavox-offline: " << message << std::endl;
    return 1;
}

int offline::fail (const Message& message)
{
    return fail (message.inEnglish());
}

juce::Result offline::english (const Status& status)
{
    return status.failed() ? juce::Result::fail (status.getMessage().inEnglish()) : juce::Result::ok();
}

juce::File offline::file (const juce::String& path)
{
    juce::File found;
    if (auto taken = SystemText::fromWorkingDirectory (path, found); taken.failed())
        throw Refusal { taken.getMessage().inEnglish() };
    return found;
}

juce::File offline::libraryFolder (const juce::String& command, const juce::String& path)
{
    const auto folder = path.isEmpty() ? AppFolders::getLibraryFolder() : file (path);
    if (folder.isDirectory())
        return folder;
    const auto what = folder.exists() ? "is not a folder" : "does not exist";
    throw Refusal { command + ": the library folder " + shown (folder) + " " + what };
}

std::unique_ptr<LibraryLock> offline::holdLibrary (const juce::String& command, const juce::File& folder)
{
    auto lock = std::make_unique<LibraryLock> (folder);
    switch (lock->getOutcome())
    {
    case LibraryLock::Outcome::held:
        break;
    case LibraryLock::Outcome::heldElsewhere:
        fail (command + ": another Cornavox (a window or a command) is using the library folder " + shown (folder)
              + ", and only that one saves into it; nothing was changed. Run " + command + " again once it has ended.");
        return nullptr;
    case LibraryLock::Outcome::unavailable:
        std::cerr << "cornavox-offline: " << command
                  << ": the library folder is not held for this command alone: " << lock->getProblem() << std::endl;
        break;
    }
    return lock;
}

juce::String offline::shown (const juce::String& text)
{
    return ControlCharacters::escaped (text);
}

juce::String offline::shown (const juce::File& file)
{
    return shown (file.getFullPathName());
}

int main (int argc, char** argv)
{
    // A file-size limit (ulimit -f) would end the tool by SIGXFSZ at its first
    // write past it, silently, its temporary file left behind. Ignored, the
    // write fails with EFBIG: the command says so, exits with 1 and keeps what
    // was written. First, before anything can write.
    std::signal (SIGXFSZ, SIG_IGN);
    // Warnings go with the errors: the standard output holds what a command
    // makes, a listing's rows alone.
    Alerts::printToStandardError();

    if (argc < 2)
    {
        printUsage();
        return 2;
    }

    // Arguments and environment values are bytes: text only when they are UTF-8.
    juce::StringArray args;
    if (auto read = SystemText::arguments (argc, argv, args); read.failed())
        return offline::fail (read.getMessage());
    const auto name = args[0];
    args.remove (0);

    for (auto& command : OfflineCommand::all())
    {
        if (command.name == name)
        {
            if (auto folders = AppFolders::check(); folders.failed())
                return offline::fail (folders.getMessage());
            juce::ScopedJuceInitialiser_GUI juce;
            // A warning's title may be a text of the dictionaries ("_error"):
            // the console writes it in English words, never as its label.
            const Translation::Hold translation;
            try
            {
                return command.run (args);
            }
            catch (const offline::Refusal& refusal)
            {
                return offline::fail (refusal.message);
            }
        }
    }

    std::cerr << "cornavox-offline: unknown command " << offline::shown (name) << "\n\n";
    printUsage();
    return 2;
}
