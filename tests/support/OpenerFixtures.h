#pragma once

// What tests of opening documents, folders and links share: the opener
// replaced by a recorder, or the system's opener program replaced by a
// stand-in on a PATH of the test's own.

#include "platform/DocumentViewer.h"

#include <cstdlib>

namespace cornavox::test
{
/** Points PATH at one folder for its lifetime. */
struct ScopedPath
{
    explicit ScopedPath (const juce::File& folder)
        : previous (std::getenv ("PATH"))
    {
        ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedPath() { ::setenv ("PATH", previous.toRawUTF8(), 1); }
    juce::String previous;
};

/** While it lives, records every argument list the viewer would have
    started ("xdg-open|/a/b") and starts nothing. */
struct RecordingOpener final : DocumentViewer::Opener
{
    RecordingOpener() { DocumentViewer::setOpener (this); }
    ~RecordingOpener() override { DocumentViewer::setOpener (nullptr); }

    Status launch (const juce::StringArray& arguments) override
    {
        launched.add (arguments.joinIntoString ("|"));
        return Status::ok();
    }

    juce::StringArray launched;
};

/** Writes bin/xdg-open, a program that writes into record what the shell
    word recorded expands to, by default how many arguments it got and the
    first ("1|/a/b"), and ends. The record appears whole (written aside, then renamed), so a test
    that sees it exist reads all of it. False when the program could not be
    written. */
inline bool writeStandInOpener (const juce::File& bin, const juce::File& record,
                                const juce::String& recorded = "\"$#|$1\"")
{
    const auto program = bin.getChildFile ("xdg-open");
    const auto path = record.getFullPathName();
    return (bin.isDirectory() || bin.createDirectory().wasOk())
        && program.replaceWithText ("#!/bin/sh\nprintf '%s' " + recorded + " > '" + path + ".part' && /bin/mv '"
                                        + path + ".part' '" + path + "'\n",
                                    false, false, "\n")
        && program.setExecutePermission (true);
}
} // namespace cornavox::test
