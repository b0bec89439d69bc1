// list-library [DIR | --library DIR]: shows what the library scan finds (the
// library folder when no DIR is given); the last line counts the instruments.
// A DIR that is no folder is refused (exit 1). DIR may be given either way, as
// the other commands that read a library take it, but only once.

#include "engine/LibraryCollection.h"
#include "offline/OfflineCommand.h"

#include <iostream>

namespace
{
int listLibrary (const offline::Arguments& args)
{
    if (!args.operands().isEmpty() && args.has ("--library"))
        throw args.refusal ("the library folder is given twice (DIR and --library DIR)");
    const auto folder = offline::libraryFolder (
        "list-library", args.operands().isEmpty() ? args.file ("--library") : args.operandFile (0));

    LibraryCollection collection (folder);
    for (int i = 0; i < collection.size(); ++i)
    {
        auto& entry = collection[i];
        std::cout << (entry.isFolder() ? "folder  " : "archive ") << offline::shown (entry.getPath()) << "\n";
        const std::pair<const char*, LibraryEntry::FileKind> kinds[]
            = { { "drones", LibraryEntry::FileKind::drone },
                { "chanters", LibraryEntry::FileKind::chanter },
                { "preset lists", LibraryEntry::FileKind::presetList },
                { "effect voices", LibraryEntry::FileKind::effect } };
        for (auto& [label, kind] : kinds)
            if (!entry.getNames (kind).isEmpty())
                std::cout << "  " << label << ": " << offline::shown (entry.getNames (kind).joinIntoString (", "))
                          << "\n";
    }
    std::cout << "instruments: " << collection.countInstruments() << std::endl;
    return 0;
}

OfflineCommand::Registration listRegistration ({ "list-library",
                                                 "[DIR]",
                                                 { { "--library", "DIR" } },
                                                 "lists the sound libraries found in DIR, given either way "
                                                 "(default: the library folder)",
                                                 listLibrary });
} // namespace
