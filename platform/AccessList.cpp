#include "platform/AccessList.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace
{
constexpr const char* attributeName = "system.posix_acl_access";
constexpr size_t headerBytes = 4, entryBytes = 8;
constexpr unsigned owningGroupTag = 0x04, maskTag = 0x10;

/** Most bytes a list is read with: far beyond what a file system keeps. */
constexpr size_t maximumBytes = 1 << 20;

unsigned littleEndian16 (const char* at)
{
    return static_cast<unsigned char> (at[0]) | static_cast<unsigned> (static_cast<unsigned char> (at[1])) << 8;
}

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
    AccessList list (State::unknown);
    // Asked for its size, then read; again when it grew meanwhile.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto size = ::fgetxattr (fd, attributeName, nullptr, 0);
        if (size < 0)
            return meansNone (errno) ? AccessList (State::none) : list;
        if (static_cast<size_t> (size) > maximumBytes)
            return list;
        list.bytes.resize (static_cast<size_t> (size));
        const auto read = ::fgetxattr (fd, attributeName, list.bytes.data(), list.bytes.size());
        if (read >= 0)
        {
            list.bytes.resize (static_cast<size_t> (read));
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

bool AccessList::giveTo (int fd) const
{
    return state == State::held && ::fsetxattr (fd, attributeName, bytes.data(), bytes.size(), 0) == 0;
}

void AccessList::removeFrom (int fd)
{
    ::fremovexattr (fd, attributeName);
}
