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

void printUsage (std::ostream& out)
{
    out << "usage: cornavox-offline COMMAND [ARGS]\n"
           "       cornavox-offline help [COMMAND]    (or --help, -h; COMMAND --help)\n\ncommands:\n";
    for (auto& c : OfflineCommand::all())
        out << "  " << c.synopsis() << "  " << c.description << "\n";
}

void printUsage (std::ostream& out, const OfflineCommand& command)
{
    out << "usage: cornavox-offline " << command.synopsis() << "\n  " << command.description << "\n";
}
} // namespace

juce::String OfflineCommand::synopsis() const
{
    auto line = name;
    if (arguments.isNotEmpty())
        line << " " << arguments;
    for (auto& option : options)
    {
        const auto both = option.name + " " + option.value;
        line << " " << (option.kind == offline::Option::Kind::required ? both : "[" + both + "]")
             << (option.kind == offline::Option::Kind::repeated ? "..." : "");
    }
    return line;
}

const OfflineCommand* OfflineCommand::find (const juce::String& name)
{
    for (auto& command : all())
        if (command.name == name)
            return &command;
    return nullptr;
}

const std::vector<OfflineCommand>& OfflineCommand::all()
{
    return registry();
}

OfflineCommand::Registration::Registration (OfflineCommand command)
{
    registry().push_back (std::move (command));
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

juce::File offline::libraryFolder (const juce::String& command, const juce::File& given)
{
    const auto folder = given == juce::File() ? AppFolders::getLibraryFolder() : given;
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
        printUsage (std::cerr);
        return 2;
    }

    // Arguments and environment values are bytes: text only when they are UTF-8.
    juce::StringArray args;
    if (auto read = SystemText::arguments (argc, argv, args); read.failed())
        return offline::fail (read.getMessage());
    const auto name = args[0];
    args.remove (0);

    // The usage, asked for, is what the program makes: on the standard output.
    if (name == "help" || name == "--help" || name == "-h")
    {
        if (args.isEmpty())
        {
            printUsage (std::cout);
            return 0;
        }
        if (auto* asked = OfflineCommand::find (args[0]); asked != nullptr && args.size() == 1)
        {
            printUsage (std::cout, *asked);
            return 0;
        }
        std::cerr << "cornavox-offline: " << name << " takes one command's name, not "
                  << offline::shown (args.joinIntoString (" ")) << "\n\n";
        printUsage (std::cerr);
        return 2;
    }

    const auto* command = OfflineCommand::find (name);
    if (command == nullptr)
    {
        std::cerr << "cornavox-offline: unknown command " << offline::shown (name) << "\n\n";
        printUsage (std::cerr);
        return 2;
    }

    if (auto folders = AppFolders::check(); folders.failed())
        return offline::fail (folders.getMessage());
    try
    {
        // What the command does not take is refused before anything is read or made.
        const offline::Arguments arguments (*command, args);
        if (arguments.asksForHelp())
        {
            printUsage (std::cout, *command);
            return 0;
        }
        juce::ScopedJuceInitialiser_GUI juce;
        // A warning's title may be a text of the dictionaries ("_error"):
        // the console writes it in English words, never as its label.
        const Translation::Hold translation;
        return command->run (arguments);
    }
    catch (const offline::Refusal& refusal)
    {
        return offline::fail (refusal.message);
    }
}
