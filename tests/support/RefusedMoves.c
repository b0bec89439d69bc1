/* Loaded into a program with LD_PRELOAD, plays a file system that cannot do
   some of the calls that put a file in place, as FAT through FUSE or some
   network file systems cannot, or one that fails a write with an I/O error:
   each call named by a variable fails with the errno number the variable
   holds, and every other call is the system's own.
     CORNAVOX_REFUSE_RENAME_FLAGS  renameat2 with flags (RENAME_NOREPLACE)
     CORNAVOX_REFUSE_LINK          linkat
     CORNAVOX_REFUSE_RENAME        renameat
     CORNAVOX_REFUSE_ACCESS_LIST   fsetxattr of a file's access list
     CORNAVOX_REFUSE_PWRITE        pwrite, the write at an offset that
                                   brings a file cut short to read as
                                   what it holds (the stream's own writes
                                   are plain writes)
   CORNAVOX_REFUSALS_LOG names a file that gets the name of each call refused,
   one a line, so that a test sees that the library was loaded and asked.
   CORNAVOX_SLOW_PWRITE holds a number of milliseconds that each pwrite
   waits before it is made, as on a slow disk: ending a file cut short then
   takes that long. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

/* Whether the call is refused by variable; if so, errno is set and the call logged. */
static int refused (const char* variable, const char* call)
{
    const char* value = getenv (variable);
    const int error = value == NULL ? 0 : atoi (value);
    if (error == 0)
        return 0;

    const char* log = getenv ("CORNAVOX_REFUSALS_LOG");
    const int fd = log == NULL ? -1 : open (log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
    {
        const size_t length = strlen (call);
        char line[64];
        if (length < sizeof line)
        {
            memcpy (line, call, length);
            line[length] = '\n';
            if (write (fd, line, length + 1) < 0)
                errno = 0; /* the refusal counts all the same */
        }
        close (fd);
    }
    errno = error;
    return 1;
}

int renameat2 (int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    if (flags != 0 && refused ("CORNAVOX_REFUSE_RENAME_FLAGS", "renameat2"))
        return -1;
    int (*call) (int, const char*, int, const char*, unsigned int) = dlsym (RTLD_NEXT, "renameat2");
    return call (fromFolder, from, toFolder, to, flags);
}

int linkat (int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    if (refused ("CORNAVOX_REFUSE_LINK", "linkat"))
        return -1;
    int (*call) (int, const char*, int, const char*, int) = dlsym (RTLD_NEXT, "linkat");
    return call (fromFolder, from, toFolder, to, flags);
}

int renameat (int fromFolder, const char* from, int toFolder, const char* to)
{
    if (refused ("CORNAVOX_REFUSE_RENAME", "renameat"))
        return -1;
    int (*call) (int, const char*, int, const char*) = dlsym (RTLD_NEXT, "renameat");
    return call (fromFolder, from, toFolder, to);
}

int fsetxattr (int fd, const char* name, const void* value, size_t size, int flags)
{
    if (strcmp (name, "system.posix_acl_access") == 0 && refused ("CORNAVOX_REFUSE_ACCESS_LIST", "fsetxattr"))
        return -1;
    int (*call) (int, const char*, const void*, size_t, int) = dlsym (RTLD_NEXT, "fsetxattr");
    return call (fd, name, value, size, flags);
}

/* Waits the milliseconds CORNAVOX_SLOW_PWRITE holds, if any. */
static void slowed (void)
{
    const char* value = getenv ("CORNAVOX_SLOW_PWRITE");
    const long milliseconds = value == NULL ? 0 : atol (value);
    if (milliseconds <= 0)
        return;
    struct timespec wait = { milliseconds / 1000, (milliseconds % 1000) * 1000000L };
    while (nanosleep (&wait, &wait) != 0 && errno == EINTR)
        continue;
}

ssize_t pwrite (int fd, const void* bytes, size_t size, off_t offset)
{
    slowed();
    if (refused ("CORNAVOX_REFUSE_PWRITE", "pwrite"))
        return -1;
    ssize_t (*call) (int, const void*, size_t, off_t) = dlsym (RTLD_NEXT, "pwrite");
    return call (fd, bytes, size, offset);
}

ssize_t pwrite64 (int fd, const void* bytes, size_t size, off64_t offset)
{
    slowed();
    if (refused ("CORNAVOX_REFUSE_PWRITE", "pwrite"))
        return -1;
    ssize_t (*call) (int, const void*, size_t, off64_t) = dlsym (RTLD_NEXT, "pwrite64");
    return call (fd, bytes, size, offset);
}
