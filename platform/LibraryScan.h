#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <functional>

/** The walk through the library folder that every library scan shares
    (libraries, chanter definitions, fingering maps, tunes).

    It lists regular files only: a named pipe, a device or a socket is never
    listed. It stays inside the folder: a symbolic link, to a file or to a
    folder, whose resolved path leaves the folder is skipped with a warning,
    and no folder is visited twice however links repeat or loop. Each such
    warning is shown once per program run, however many scans meet the link.
*/
struct LibraryScan
{
    /** Says whether a file name is one the scan looks for. */
    using NameFilter = std::function<bool (const juce::String& fileName)>;

    /** CT: the regular files below root (at any depth when recursive, else
        directly in it) whose names wanted accepts, in no particular order.
        Files are listed by the path the walk meets them under, so a link
        inside the folder is listed under its own name.

        userFiles are the user's own files (such as the preset list kept in
        the library folder): when wanted and present they are listed as they
        stand, whatever they are or lead to, since their readers follow them
        and judge them. */
    static juce::Array<juce::File> findFiles (const juce::File& root, bool recursive, const NameFilter& wanted,
                                              const juce::Array<juce::File>& userFiles = {});

    /** CT: whether file, every symbolic link resolved, is folder or lies
        inside it (folder's own links resolved too). False when either does
        not exist. */
    static bool isInside (const juce::File& file, const juce::File& folder);

    /** CT: where file leads, every symbolic link on its path resolved; an
        empty File when it does not exist. */
    static juce::File resolved (const juce::File& file);

    /** CT: the whole of file, a file of the library folder root, into bytes,
        judged as the scans judge what they meet: a file whose path leads
        outside root, anything but a regular file, one holding more than
        maximumBytes, or one that cannot be read is refused with the scans'
        warning (once per program run) and the same words in the result. A
        missing file (or a link to nothing) fails without a warning. Nothing
        outside root is ever opened. */
    static Status readFile (const juce::File& file, const juce::File& root, juce::int64 maximumBytes,
                            juce::MemoryBlock& bytes);
};
