// library-folder: prints where Cornavox keeps its library, for the scripts.

#include "offline/OfflineCommand.h"
#include "platform/AppFolders.h"

#include <iostream>

namespace
{
int printLibraryFolder (const juce::StringArray& args)
{
    if (!args.isEmpty())
        return offline::fail ("library-folder takes no arguments");
    std::cout << offline::shown (AppFolders::getLibraryFolder()) << std::endl;
    return 0;
}

OfflineCommand::Registration libraryFolderRegistration ({ "library-folder", "(no arguments): prints the library folder",
                                                          printLibraryFolder });
} // namespace
