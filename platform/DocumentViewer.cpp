#include "platform/DocumentViewer.h"

#include "platform/ProgramRunner.h"
#include "platform/SystemText.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include <atomic>

namespace
{
struct SystemOpener final : DocumentViewer::Opener
{
    juce::Result launch (const juce::StringArray& arguments) override
    {
#if JUCE_LINUX || JUCE_BSD
        const auto launched = ProgramRunner::launch (arguments);
        if (launched.failed())
            return juce::Result::fail ("no viewer could be asked to open " + arguments[arguments.size() - 1] + " ("
                                       + launched.getErrorMessage() + ")");
        return juce::Result::ok();
#else
        const auto target = arguments[arguments.size() - 1];
        const bool opened = target.startsWith ("/") ? juce::File (target).startAsProcess()
                                                    : juce::URL (target).launchInDefaultBrowser();
        return opened ? juce::Result::ok() : juce::Result::fail ("the system could not open " + target);
#endif
    }
};

SystemOpener systemOpener;
std::atomic<DocumentViewer::Opener*> currentOpener { nullptr };

juce::Result hand (const juce::String& target)
{
    auto* opener = currentOpener.load();
    return (opener != nullptr ? *opener : static_cast<DocumentViewer::Opener&> (systemOpener))
        .launch ({ "xdg-open", target });
}

/** The path with every symbolic link on the way resolved; empty when it does not exist. */
juce::String resolvedPath (const juce::File& file)
{
    char resolved[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    // A path that is not text names no file that can be opened by its text.
    return SystemText::decode (resolved, std::strlen (resolved)).value_or (juce::String());
}

bool isInside (const juce::File& file, const juce::File& folder)
{
    const auto real = resolvedPath (file), root = resolvedPath (folder);
    return real.isNotEmpty() && root.isNotEmpty() && juce::File (real).isAChildOf (juce::File (root));
}
} // namespace

void DocumentViewer::setOpener (Opener* opener)
{
    currentOpener.store (opener);
}

juce::Result DocumentViewer::open (const juce::File& file)
{
    if (!file.existsAsFile())
        return juce::Result::fail ("nothing to open: " + file.getFullPathName() + " does not exist");
    return hand (file.getFullPathName());
}

juce::Result DocumentViewer::openFolder (const juce::File& folder)
{
    if (!folder.isDirectory())
        return juce::Result::fail ("nothing to open: " + folder.getFullPathName() + " is not a folder");
    return hand (folder.getFullPathName());
}

juce::Result DocumentViewer::openLink (const juce::String& address)
{
    const auto scheme = address.upToFirstOccurrenceOf (":", true, false).toLowerCase();
    const bool knownScheme = (scheme == "mailto:" && address.length() > 7)
        || (scheme == "https:" && address.substring (6).startsWith ("//") && address.length() > 8);
    bool plain = true;
    for (auto c : address)
        plain = plain && c > ' ' && c != 0x7f;
    if (!knownScheme || !plain)
        return juce::Result::fail ("not an address to open: \"" + address + "\"");
    return hand (address);
}

juce::Result DocumentViewer::openDocumentInside (const juce::File& file, const juce::File& folder)
{
    struct stat status
    {
    };
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0 || !S_ISREG (status.st_mode))
        return juce::Result::fail ("nothing to open: " + file.getFullPathName() + " is not a regular file");
    if ((status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return juce::Result::fail ("not opened: " + file.getFullPathName() + " is marked as a program");
    if (!isInside (file, folder))
        return juce::Result::fail ("not opened: " + file.getFullPathName() + " lies outside "
                                   + folder.getFullPathName());
    return hand (file.getFullPathName());
}
