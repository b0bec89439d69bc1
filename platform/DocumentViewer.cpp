/*
 * Each request is checked first, then passed to hand. hand gives the argument list "xdg-open" and
 * the target to the installed opener, or to the built-in SystemOpener when none is installed. On
 * Linux and BSD the built-in opener launches that list through ProgramRunner; elsewhere it opens
 * the last argument with the framework. openDocumentInside hands nothing over unless the file's
 * kind, its execute bits and its resolved path all pass.
 */
#include "platform/DocumentViewer.h"

#include "platform/ProgramRunner.h"
#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include <atomic>

namespace
{
struct SystemOpener final : DocumentViewer::Opener
{
    Status launch (const juce::StringArray& arguments) override
    {
#if JUCE_LINUX || JUCE_BSD
        const auto launched = ProgramRunner::launch (arguments);
        if (launched.failed())
            return Status::fail (Messages::noViewer (arguments[arguments.size() - 1], launched.getMessage()));
        return Status::ok();
#else
        const auto target = arguments[arguments.size() - 1];
        // Elsewhere only the target counts: one beginning with '/' is started as a file, anything
        // else goes to the default browser as a URL.
        const bool opened = target.startsWith ("/") ? juce::File (target).startAsProcess()
                                                    : juce::URL (target).launchInDefaultBrowser();
        return opened ? Status::ok() : Status::fail (Messages::systemCouldNotOpen (target));
#endif
    }
};

SystemOpener systemOpener;
// Read on every hand; nullptr selects systemOpener.
std::atomic<DocumentViewer::Opener*> currentOpener { nullptr };

Status hand (const juce::String& target)
{
    auto* opener = currentOpener.load();
    return (opener != nullptr ? *opener : static_cast<DocumentViewer::Opener&> (systemOpener))
        .launch ({ "xdg-open", target });
}

/** The path with every symbolic link on the way resolved; empty when it does not exist. */
juce::String resolvedPath (const juce::File& file)
{
    char resolved[PATH_MAX];
    // realpath resolves every link and fails on a missing path, which gives empty here.
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    // A path that is not text names no file that can be opened by its text.
    return SystemText::decode (resolved, std::strlen (resolved)).value_or (juce::String());
}

bool isInside (const juce::File& file, const juce::File& folder)
{
    const auto real = resolvedPath (file), root = resolvedPath (folder);
    // The paths are compared after resolving, so a file whose link leads outside folder fails, and
    // so does either path that cannot be resolved.
    return real.isNotEmpty() && root.isNotEmpty() && juce::File (real).isAChildOf (juce::File (root));
}
} // namespace

void DocumentViewer::setOpener (Opener* opener)
{
    currentOpener.store (opener);
}

Status DocumentViewer::open (const juce::File& file)
{
    if (!file.existsAsFile())
        return Status::fail (Messages::nothingToOpen (file.getFullPathName()));
    return hand (file.getFullPathName());
}

Status DocumentViewer::openFolder (const juce::File& folder)
{
    if (!folder.isDirectory())
        return Status::fail (Messages::nothingToOpenNotFolder (folder.getFullPathName()));
    return hand (folder.getFullPathName());
}

Status DocumentViewer::openLink (const juce::String& address)
{
    const auto scheme = address.upToFirstOccurrenceOf (":", true, false).toLowerCase();
    const bool knownScheme = (scheme == "mailto:" && address.length() > 7)
        || (scheme == "https:" && address.substring (6).startsWith ("//") && address.length() > 8);
    bool plain = true;
    for (auto c : address)
        plain = plain && c > ' ' && c != 0x7f;
    if (!knownScheme || !plain)
        return Status::fail (Messages::notAnAddress (address));
    return hand (address);
}

Status DocumentViewer::openDocumentInside (const juce::File& file, const juce::File& folder)
{
    struct stat status
    {
    };
    // stat follows links, so a link is judged by what it leads to.
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0 || !S_ISREG (status.st_mode))
        return Status::fail (Messages::nothingToOpenNotRegular (file.getFullPathName()));
    if ((status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return Status::fail (Messages::notOpenedProgram (file.getFullPathName()));
    if (!isInside (file, folder))
        return Status::fail (Messages::notOpenedOutside (file.getFullPathName(), folder.getFullPathName()));
    return hand (file.getFullPathName());
}
