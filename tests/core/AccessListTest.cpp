// A file's access list, read from one file and given to another, and what a
// save makes of it where it cannot be kept whole: the owning group's entry
// emptied for a file that cannot keep its group, the mode narrowed to the
// list's own entries for a file that cannot keep the list, a user named in it
// (the owner of a file whose copy cannot be theirs) without opening it to more.

#include "platform/AccessList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cornavox::test
{

TEST (AccessList, IsGivenAsReadOrNarrowedToWhatItsEntriesAllow)
{
    const struct
    {
        const char* list; // of the file read
        mode_t mode; // its mode: with a list, the group bits are the list's mask
        AccessList::State state;
        const char* withoutOwningGroup;
        mode_t narrowest;
        const char* namingUser; // with user 1000 named, given rw-
    } cases[] = {
        { "", 0640, AccessList::State::none, "", 0640, "u::rw-,u:1000:rw-,g::r--,m::rw-,o::---" },
        { "u::rw-,u:1001:rw-,g::---,m::rw-,o::---", 0660, AccessList::State::held,
          "u::rw-,u:1001:rw-,g::---,m::rw-,o::---", 0600, "u::rw-,u:1000:rw-,u:1001:rw-,g::---,m::rw-,o::---" },
        // The mask widened for the one named, the others stay within the old one.
        { "u::rw-,g::rw-,g:1001:r--,m::r--,o::r--", 0644, AccessList::State::held,
          "u::rw-,g::---,g:1001:r--,m::r--,o::r--", 0644, "u::rw-,u:1000:rw-,g::r--,g:1001:r--,m::rw-,o::r--" },
        { "u::rwx,u:1001:rwx,g::r-x,m::rwx,o::---", 0770, AccessList::State::held,
          "u::rwx,u:1001:rwx,g::---,m::rwx,o::---", 0750, "u::rwx,u:1000:rw-,u:1001:rwx,g::r-x,m::rwx,o::---" },
        // An entry that named the user already is replaced.
        { "u::rw-,u:1000:---,u:1001:rw-,g::---,m::r--,o::---", 0640, AccessList::State::held,
          "u::rw-,u:1000:---,u:1001:rw-,g::---,m::r--,o::---", 0600,
          "u::rw-,u:1000:rw-,u:1001:r--,g::---,m::rw-,o::---" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.list);
        ScratchFolder scratch;
        const auto from = scratch.file ("from"), to = scratch.file ("to");
        ASSERT_TRUE (from.replaceWithText ("shared") && to.replaceWithText ("new"));
        ASSERT_EQ (::chmod (from.getFullPathName().toRawUTF8(), c.mode), 0);
        ASSERT_EQ (::chmod (to.getFullPathName().toRawUTF8(), 0600), 0);
        if (*c.list != 0)
            ASSERT_TRUE (setAccessList (from, c.list));

        const int in = ::open (from.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        const int out = ::open (to.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
        ASSERT_TRUE (in >= 0 && out >= 0);
        const auto list = AccessList::of (in);
        struct stat info
        {
        };
        ASSERT_EQ (::fstat (in, &info), 0);
        EXPECT_EQ (info.st_mode & 0777, c.mode);
        EXPECT_EQ (list.getState(), c.state);
        EXPECT_EQ (list.narrowestMode (info.st_mode & 0777), c.narrowest);

        // Given whole, the list sets the mode as it stood; without the owning group, the mask stays.
        EXPECT_EQ (list.giveTo (out), c.state == AccessList::State::held);
        EXPECT_EQ (accessListOf (to), c.list);
        if (list.giveTo (out))
        {
            ASSERT_EQ (::fstat (out, &info), 0);
            EXPECT_EQ (info.st_mode & 0777, c.mode);
            ASSERT_TRUE (list.withoutOwningGroup().giveTo (out));
            EXPECT_EQ (accessListOf (to), c.withoutOwningGroup);
            ASSERT_EQ (::fstat (out, &info), 0);
            EXPECT_EQ (info.st_mode & 0777, c.mode);
        }
        ASSERT_TRUE (list.naming (1000, 06, c.mode).giveTo (out));
        EXPECT_EQ (accessListOf (to), c.namingUser);
        ::close (in);
        ::close (out);
    }
    EXPECT_EQ (AccessList::unknown().narrowestMode (0664), 0604u);
}
} // namespace cornavox::test
