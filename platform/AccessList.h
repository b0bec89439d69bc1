#pragma once

#include <sys/types.h>

#include <vector>

/** A file's POSIX access list: the users and groups it is open to beyond its
    owner, owning group and others, as the kernel hands it over (the
    "system.posix_acl_access" extended attribute: a version 2 header, then one
    entry per tag, permissions and id, little-endian). A file that has one
    keeps, in the group bits of its mode, the list's mask (the most any
    group or named user may do), not what its owning group may do.

    Read and given by descriptor, so that the list read is that of the file
    looked at and the list given is that of the file written.
*/
class AccessList
{
public:
    enum class State
    {
        none, ///< the file has no list (or its file system keeps none): its mode says it all
        held, ///< the file has a list
        unknown ///< whether it has one could not be read
    };

    /** CT: the list of the file open as fd. */
    static AccessList of (int fd);

    /** CT: the default list of the folder open as fd (the
        "system.posix_acl_default" attribute, in the same form): the list a
        file made in it takes, in place of the umask. */
    static AccessList defaultOf (int folder);

    /** A list that could not be read. */
    static AccessList unknown() { return AccessList (State::unknown); }

    AccessList() = default;

    State getState() const noexcept { return state; }

    /** The same list with the owning group's entry given no permissions:
        for a file that cannot keep its owning group, whose entry would
        otherwise open it to the group it has instead. */
    AccessList withoutOwningGroup() const;

    /** The permission bits, from mode (that of the file the list belongs
        to), that open a file without this list to nobody the file with it
        is not open to: where it has one, the group bits say what the owning
        group may do under the mask, in place of the mask (the named users
        and groups lose their access); where it may have one, no group bits;
        where it has none, mode itself. */
    mode_t narrowestMode (mode_t mode) const;

    /** For a folder's default list (held): the permission bits a file made
        there with mode has, the umask aside, as the kernel makes it: the
        owner's, the mask's (the owning group's where there is no mask) and
        others' entries of the list, each no more than mode gives. A file made
        there with fewer bits has the list's other entries already, and given
        these bits, the entries a file made with mode would have. */
    mode_t modeOfFileMadeWith (mode_t mode) const;

    /** This list (or, where the file has none or it is unknown, the one mode
        amounts to) with an entry naming user, given permissions (rwx, 0 to
        7) in place of any it had: for a copy of a file that cannot be its
        owner's, so that the owner may still reach it. The mask is widened
        to let user do that much, and every other entry it governs narrowed
        by the old mask, so that no one else may do more than before. */
    AccessList naming (uid_t user, unsigned permissions, mode_t mode) const;

    /** CT: gives the file open as fd this list (held only); false when its
        file system refuses it. The file's mode is set from the list. */
    bool giveTo (int fd) const;

    /** CT: takes any list off the file open as fd (one it got from its
        folder's default list when it was made). */
    static void removeFrom (int fd);

    /** The bytes as the kernel hands them over (empty unless held). */
    const std::vector<char>& getBytes() const noexcept { return bytes; }

private:
    static AccessList read (int fd, const char* attribute);

    explicit AccessList (State s)
        : state (s)
    {
    }

    /** The permissions (rwx, 0 to 7) of the first entry tagged tag, or -1. */
    int permissionsOf (unsigned tag) const;

    State state = State::none;
    std::vector<char> bytes;
};
