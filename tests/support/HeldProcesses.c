/* Loaded into a program with LD_PRELOAD, holds one process back as a hung
   or starved one would be: the process that CORNAVOX_HOLD names stops itself
   (SIGSTOP) as it starts, before it has done anything, once it has written
   its process id, a line, to the file CORNAVOX_HELD_LOG. CORNAVOX_HOLD names
   a program by the file name of its executable ("WebKitWebProcess"), or is
   "page" for Cornavox started as the page process of the what's-new page.
   Every other process runs as ever. Built without the sanitizers, so that it
   loads into programs that have none. */

#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int isHeld (const char* hold, int argc, char** argv)
{
    if (strcmp (hold, "page") == 0)
        return argc >= 2 && strcmp (argv[1], "--juce-gtkwebkitfork-child") == 0;

    char executable[4096];
    const ssize_t length = readlink ("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0)
        return 0;
    executable[length] = '\0';
    const char* name = strrchr (executable, '/');
    return strcmp (name != NULL ? name + 1 : executable, hold) == 0;
}

__attribute__ ((constructor)) static void holdBack (int argc, char** argv, char** environment)
{
    (void) environment;
    const char* hold = getenv ("CORNAVOX_HOLD");
    if (hold == NULL || !isHeld (hold, argc, argv))
        return;

    const char* log = getenv ("CORNAVOX_HELD_LOG");
    const int fd = log == NULL ? -1 : open (log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
    {
        char line[32];
        const int count = snprintf (line, sizeof line, "%d\n", (int) getpid());
        if (count > 0)
        {
            const ssize_t written = write (fd, line, (size_t) count);
            (void) written; /* a line cut short is no process id to the test */
        }
        close (fd);
    }
    raise (SIGSTOP);
}
