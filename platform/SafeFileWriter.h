#pragma once

#include "platform/FilePlace.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <string>
#include <sys/types.h>

/** Writes whole files so that a failure or a crash mid-write never leaves a
    broken file: the bytes go to a temporary file beside the target, are flushed
    to disk, and the temporary file is then renamed over the target, and the
    folder is flushed so the rename itself survives a power cut. On failure the
    old file is untouched and the result says why.

    A write replaces only a regular file, or creates one where there is
    nothing. A symbolic link is written through: the regular file it leads to
    is replaced and the link stays, provided the link, and each link it leads
    through to that file, is the user's own (or the system's); the folders
    named in a link's path are followed as the system follows them. Anything
    else at the target (a folder, a named pipe, a device, a socket, a link to
    nothing or to one of those, a chain holding another user's link) is
    refused with a clear message and left alone.

    A file replaced keeps its owner, its group, its permission bits and its
    access list (AccessList): a file the user made private stays private,
    and one shared with a few users stays shared with them alone. Where its
    file system will not take the list, the new file has none and its group
    bits say what the owning group could do (the named users lose their
    access). Its temporary file is open to its writer alone (0600, no list)
    until it is in place, and only then given all that: no one else ever
    opens what a write may keep after a failure. It is put in place by
    exchanging its name with the file's (RENAME_EXCHANGE), and what left the
    name must be the very file the write's first look found: another put at
    the name meanwhile gets it back and the write fails. Where nothing
    stood, it is put in place only while nothing stands there yet. A new
    file's temporary file is made 0600 too (its folder's default list gives
    it its named entries, with a mask that lets them do nothing), and only
    once it holds the name is it given the permission bits of a file made there
    with 0644 at that moment: 0644 under the umask, or what the folder's
    default list gives such a file. What a write of a new file keeps after
    a failure (replaceWithTemporary) is its writer's alone (0600, no list).

    Only root may give a file away, so a file whose owner or group the new
    file cannot have is written in place instead, keeping its owner, group,
    mode and list (as one of another user's that its list lets this user
    write: replaced, it would be the writer's, and the owner could no longer
    read it). The new bytes are still written whole
    to the temporary file first; the old ones are then copied beside it as
    "NAME-previous.EXT" (numbered when taken), a name the removal of stale
    temporary files never takes, with what the file has (owner, group, mode
    and list, as a new file takes them) and, where the copy cannot be the
    owner's, an entry of its list that lets the owner read and write it as
    they could the file; the copy and its name are flushed before the file
    is touched. The copy is removed once the new bytes are in, or once its
    bytes are put back when the new ones cannot be written whole; when even
    that fails it stays, as the message says. A crash in the middle of such
    a write leaves the copy beside the file, which holds its old bytes, the
    new ones, or part of each.

    Where writing in place is not safe, the write fails and the file is left
    as it was, never replaced by one of the writer's: another user's file in
    a folder whose sticky bit keeps each user's files their own (as /tmp,
    and whoever owns the folder); one the writer may not write; one with
    other names (hard links), which would change under each of them (so a
    file in a sticky folder is not written into through a name elsewhere
    that links to it); one the writer may write but not read, whose old
    bytes could not be kept first; one whose owner the copy could not be
    opened to (a file system that keeps no lists).

    Each file a write opens after looking at its name (the file written in
    place, its temporary file, the pipe or device a stream writes into) is
    opened without following a link put there since and compared, by
    device and inode, with what was looked at: a file swapped in at its
    name meanwhile is never written into nor read from, and the write fails
    saying so. What was looked at is what the write's first look found:
    every later look (at what the new file replaces, what it is exchanged
    with, what is written in place) must find that very file, or nothing
    where nothing stood, even where the one found instead is a file the
    writer may write. The copy of the old bytes is read back through the
    descriptor it was written through.

    The temporary file of target "name" is ".name.<hex>.tmp" in the same folder.
    Such files left by a process killed mid-write are removed by the next write
    of the same target by the same user (writeNew too, whether or not it
    writes) once they are older than staleTemporarySeconds, so that a write
    still running in another instance is never disturbed; another user's are
    left, even in a folder of the writer's.

    The library's own files are written at a FilePlace named through the
    library folder held: every step (the folder made, the file looked at, the
    temporary file made, renamed or removed) goes through that folder's
    descriptor, and a write withdrawn or failed removes its temporary file
    from the folder it was written in.
*/
struct SafeFileWriter
{
    /** How old a temporary file of the target must be before a write removes it. */
    static constexpr int staleTemporarySeconds = 60 * 60;

    /** Asked with the target as given, once the new bytes are on disk and
        just before they are put in place (LibraryLock::mayWrite for the
        library's own files): false withdraws the write, which then leaves
        everything as it was and succeeds without a word of its own, since
        whoever said no has said why. */
    using Guard = FilePlace::Guard;

    static Status write (const juce::File& target, const void* data, size_t numBytes, Guard guard = nullptr);
    static Status write (const juce::File& target, const juce::MemoryBlock& bytes, Guard guard = nullptr);

    /** Writes the bytes into fd, the descriptor of a new temporary file;
        returns no message, or why it could not (a few words, without the path). */
    using Fill = std::function<Message (int fd)>;

    /** A fill that writes every byte left to read from source, a descriptor open for reading. */
    static Fill bytesFrom (int source);

    /** CT: writes at place as write does at a path, with the place's guard.
        Through a folder held, every step goes through it (FilePlace), and a
        write withdrawn, or failed when the guard, asked then, says no (the
        folder has gone meanwhile), leaves nothing of its own behind (its
        temporary file, a folder it made) and succeeds without a word. */
    static Status write (const FilePlace& place, const void* data, size_t numBytes);
    static Status write (const FilePlace& place, const juce::MemoryBlock& bytes);
    /** CT: as above, with the bytes written by fill. */
    static Status write (const FilePlace& place, const Fill& fill);

    /** Writes all of data into fd, again after an interrupted call; returns
        no message, or why it could not (a few words). */
    static Message writeWhole (int fd, const void* data, size_t numBytes);

    /** CT: writes a new file at target, as write does, only where nothing
        stands: whatever is there (a file, a folder, a symbolic link, even to
        nothing), or appears there while the bytes are written, is kept as it
        is, and written says whether the file was made (the bytes are put in
        place with moveWhereMissing). */
    static Status writeNew (const juce::File& target, const void* data, size_t numBytes, bool& written);
    static Status writeNew (const juce::File& target, const juce::MemoryBlock& bytes, bool& written);

    /** What a write finds where it is asked to write, symbolic links followed. */
    struct Target
    {
        enum class Kind
        {
            missing, ///< nothing there: a new regular file is made at file
            regular, ///< a regular file, at file (where a link leads, when target is one)
            stream, ///< a named pipe or a device (or a link to one): bytes can only be written into it
            refused ///< anything else; problem says what it is
        };

        Kind kind = Kind::missing;
        juce::File file;
        Message problem;
        bool link = false; ///< what stands at the target is itself a symbolic link
        bool folder = false; ///< a folder stands there (or a link to one)
        /** Which file was found (where a link leads): what is opened later is
            written into only when it has this device and inode. */
        dev_t device = 0;
        ino_t inode = 0;
    };

    /** CT: looks at target without changing anything. */
    static Target examine (const juce::File& target);
    /** CT: looks at place (through its folder) without changing anything;
        file is where a link leads as far as it can be named. */
    static Target examine (const FilePlace& place);

    /** CT: writes at place as write (place, fill) does, but only into what
        examined (the caller's first look at place, examine) found there:
        the same regular file, or nothing; anything else standing there by
        then is left as it is and the write fails saying that it changed. */
    static Status write (const FilePlace& place, const Fill& fill, const Target& examined);

    /** CT: creates and opens for writing a temporary file of target (beside
        it, named as above) that no other writer uses, open to its owner
        alone (0600) until replaceWithTemporary puts it in place. Returns its
        descriptor, or -1 with the reason in error. */
    static int openTemporary (const juce::File& target, juce::File& temporary, Message& error);

    /** CT: flushes fd (the descriptor of temporary), puts temporary in
        place of examined.file, the target as the first look at it found it
        (examine): names exchanged with the regular file found there and
        then given its owner, group, permission bits and access list, or
        written in place, as above, or renamed where nothing stood. Only
        that very file is replaced or written into, or the name taken only
        while nothing stands there: whatever else stands there by then is
        left as it is and the write fails. Then closes it and flushes the
        folder. On failure the temporary file is removed unless
        keepOnFailure (it is then its writer's alone), the target is left as
        it was, and the message gives the reason in a few words (without the
        path). A guard is asked with asked just before it is put in place;
        when it says no, the temporary file is removed and the target left
        as it was. */
    static Status replaceWithTemporary (int fd, const juce::File& temporary, const Target& examined,
                                        bool keepOnFailure = false, Guard guard = nullptr,
                                        const juce::File& asked = {});

    /** CT: renames source to destination only where nothing stands at
        destination (whatever stands there is kept); moved says whether it
        was moved. A failure leaves source where it is, and its message gives
        the reason in a few words (without the paths): what the file system
        refused. On a file system that can neither rename without replacing
        nor make a link (FAT through FUSE, some network file systems), the
        name is looked at just before a plain rename. */
    static Status moveWhereMissing (const juce::File& source, const juce::File& destination, bool& moved);

    /** CT: as above, with source named in fromFolder and destination in
        toFolder (descriptors of folders, or AT_FDCWD for paths): the one way
        every file is put where nothing stands. */
    static Status moveWhereMissing (int fromFolder, const std::string& source, int toFolder,
                                    const std::string& destination, bool& moved);

    /** The name of the number-th choice (from 1) for a file kept aside. */
    using NameOf = std::function<juce::String (int number)>;

    /** CT: copies the regular file open for reading as source (its bytes,
        its permission bits, group and access list, and its owner where it
        may be given, as a write keeps those of the file it replaces) to a new file beside place, at the first of
        nameOf (1), nameOf (2), ... where nothing stands. Nothing standing
        at a name, or put there while the copy is made, is ever replaced:
        the next name is tried. It goes through the place's folder as a write at the place
        does, asks the place's guard before the copy is put in place, and
        leaves nothing of it behind when it fails or is withdrawn. */
    static Status copyBeside (const FilePlace& place, int source, const NameOf& nameOf);

    /** CT: moves what stands at place itself (a symbolic link, never what it
        leads to) beside it, to the first free name as copyBeside does. */
    static Status moveBeside (const FilePlace& place, const NameOf& nameOf);

    /** CT: removes an empty folder standing at target (never a link to one), for
        the saves that replace an empty folder in their way. */
    static void removeEmptyFolder (const juce::File& target);
    static void removeEmptyFolder (const FilePlace& place);

    /** Whether file is named as a temporary file of target (whatever its age). */
    static bool isTemporaryOf (const juce::File& file, const juce::File& target);
    /** Whether name is that of a temporary file of the file named targetName. */
    static bool isTemporaryName (const juce::String& name, const juce::String& targetName);

    /** Removes the temporary files of target older than staleTemporarySeconds
        (regular files of the calling thread's user only: anything else
        named like one is not ours); returns how many were removed. */
    static int removeStaleTemporaries (const juce::File& target);

    /** For tests only: when set, called with the name of each step of a write
        ("folder", "temporary", "rename", "remove"; "rename" too before each
        name a kept file is tried at; "in place" before the new bytes are
        written over a file written in place, "truncate" before it is cut
        to the length of the bytes written over it) just before it is taken,
        so that a test can change the file system between two steps. */
    static std::atomic<void (*) (const char* step)> beforeStep;
};
