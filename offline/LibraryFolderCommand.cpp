// library-folder: prints where Cornavox keeps its library, for the scripts.

#include "offline/OfflineCommand.h"
#include "platform/AppFolders.h"

#include <iostream>

namespace
{
int printLibraryFolder (const offline::Arguments&)
{
    std::cout << offline::shown (AppFolders::getLibraryFolder()) << std::endl;
    return 0;
}

OfflineCommand::Registration
    libraryFolderRegistration ({ "library-folder", "", {}, "prints the library folder", printLibraryFolder });
} // namespace
