#include "platform/AccessList.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace
{
constexpr const char* attributeName = "system.posix_acl_access";
constexpr const char* defaultAttributeName = "system.posix_acl_default";
constexpr size_t headerBytes = 4, entryBytes = 8;
constexpr unsigned ownerTag = 0x01, namedUserTag = 0x02, owningGroupTag = 0x04, namedGroupTag = 0x08, maskTag = 0x10,
                   othersTag = 0x20;
/** The id of an entry that names no one (the owner, the owning group, the mask, others). */
constexpr unsigned noEntryId = 0xffffffffu;

/** Most bytes a list is read with: far beyond what a file system keeps. */
constexpr size_t maximumBytes = 1 << 20;

unsigned littleEndian16 (const char* at)
{
    return static_cast<unsigned char> (at[0]) | static_cast<unsigned> (static_cast<unsigned char> (at[1])) << 8;
}

unsigned listLittleEndian32 (const char* at)
{
    return littleEndian16 (at) | littleEndian16 (at + 2) << 16;
}

void appendListField (std::vector<char>& bytes, unsigned value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back (static_cast<char> ((value >> (8 * i)) & 0xff));
}

/** One entry of a list: whom it names (tag, id) and what they may do. */
struct ListEntry
{
    unsigned tag, permissions, id;
};

/** Whether the failure of a read of the list means that the file has none. */
bool meansNone (int error)
{
    // ENOTSUP (EOPNOTSUPP): a file system that keeps no lists (or no
    // extended attributes at all).
    return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP;
}
} // namespace

AccessList AccessList::of (int fd)
{
    return read (fd, attributeName);
}

AccessList AccessList::defaultOf (int folder)
{
    return read (folder, defaultAttributeName);
}

AccessList AccessList::read (int fd, const char* attribute)
{
    AccessList list (State::unknown);
    // Asked for its size, then read; again when it grew meanwhile.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto size = ::fgetxattr (fd, attribute, nullptr, 0);
        if (size < 0)
            return meansNone (errno) ? AccessList (State::none) : list;
        if (static_cast<size_t> (size) > maximumBytes)
            return list;
        list.bytes.resize (static_cast<size_t> (size));
        const auto got = ::fgetxattr (fd, attribute, list.bytes.data(), list.bytes.size());
        if (got >= 0)
        {
            list.bytes.resize (static_cast<size_t> (got));
            list.state = State::held;
            return list;
        }
        if (errno != ERANGE)
            return meansNone (errno) ? AccessList (State::none) : AccessList (State::unknown);
    }
    return AccessList (State::unknown);
}

int AccessList::permissionsOf (unsigned tag) const
{
    for (size_t at = headerBytes; state == State::held && at + entryBytes <= bytes.size(); at += entryBytes)
        if (littleEndian16 (bytes.data() + at) == tag)
            return static_cast<int> (littleEndian16 (bytes.data() + at + 2) & 07);
    return -1;
}

AccessList AccessList::withoutOwningGroup() const
{
    auto list = *this;
    for (size_t at = headerBytes; state == State::held && at + entryBytes <= bytes.size(); at += entryBytes)
        if (littleEndian16 (bytes.data() + at) == owningGroupTag)
            list.bytes[at + 2] = list.bytes[at + 3] = 0;
    return list;
}

mode_t AccessList::narrowestMode (mode_t mode) const
{
    if (state == State::none)
        return mode;
    mode &= static_cast<mode_t> (~S_IRWXG);
    const int group = permissionsOf (owningGroupTag), mask = permissionsOf (maskTag);
    if (group < 0)
        return mode;
    return mode | static_cast<mode_t> ((mask < 0 ? group : group & mask) << 3);
}

mode_t AccessList::modeOfFileMadeWith (mode_t mode) const
{
    // An entry missing from a list the kernel took counts as none.
    auto permissions = [this] (unsigned tag) { return static_cast<mode_t> (std::max (0, permissionsOf (tag))); };
    const auto group = permissionsOf (maskTag) >= 0 ? permissions (maskTag) : permissions (owningGroupTag);
    return (permissions (ownerTag) << 6 | group << 3 | permissions (othersTag)) & mode & 0777;
}

AccessList AccessList::naming (uid_t user, unsigned permissions, mode_t mode) const
{
    std::vector<ListEntry> entries;
    for (size_t at = headerBytes; state == State::held && at + entryBytes <= bytes.size(); at += entryBytes)
        entries.push_back ({ littleEndian16 (bytes.data() + at), littleEndian16 (bytes.data() + at + 2) & 07,
                             listLittleEndian32 (bytes.data() + at + 4) });
    if (state != State::held)
        entries = { { ownerTag, (mode >> 6) & 07u, noEntryId },
                    { owningGroupTag, (mode >> 3) & 07u, noEntryId },
                    { othersTag, mode & 07u, noEntryId } };

    // Without a mask, the owning group's entry alone is governed, and by nothing.
    unsigned oldMask = 07;
    for (const auto& entry : entries)
        if (entry.tag == maskTag)
            oldMask = entry.permissions;
    auto governed = [] (unsigned tag) { return tag == namedUserTag || tag == owningGroupTag || tag == namedGroupTag; };
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [user] (const ListEntry& entry) {
                                       return entry.tag == maskTag
                                           || (entry.tag == namedUserTag && entry.id == static_cast<unsigned> (user));
                                   }),
                   entries.end());
    entries.push_back ({ namedUserTag, permissions & 07, static_cast<unsigned> (user) });
    unsigned mask = 0;
    for (auto& entry : entries)
        if (governed (entry.tag))
        {
            if (entry.tag != namedUserTag || entry.id != static_cast<unsigned> (user))
                entry.permissions &= oldMask;
            mask |= entry.permissions;
        }
    entries.push_back ({ maskTag, mask, noEntryId });
    // The kernel takes entries in the order of their tags, and of their ids within a tag.
    std::sort (entries.begin(), entries.end(),
               [] (const ListEntry& a, const ListEntry& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });

    AccessList named (State::held);
    appendListField (named.bytes, 2, 4); // the version of the kernel's form
    for (const auto& entry : entries)
    {
        appendListField (named.bytes, entry.tag, 2);
        appendListField (named.bytes, entry.permissions, 2);
        appendListField (named.bytes, entry.id, 4);
    }
    return named;
}

bool AccessList::giveTo (int fd) const
{
    return state == State::held && ::fsetxattr (fd, attributeName, bytes.data(), bytes.size(), 0) == 0;
}

void AccessList::removeFrom (int fd)
{
    ::fremovexattr (fd, attributeName);
}
