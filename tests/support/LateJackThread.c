/* Loaded into a program with LD_PRELOAD, starts the JACK client's process
   thread late, as a heavily loaded machine does: the one thread that libjack
   creates for the client's process callback, inside jack_activate, sleeps
   CORNAVOX_LATE_THREAD_MS milliseconds before it runs. When CORNAVOX_LATE_THREAD_LOG names a file, a line
   "held" is appended to it as that thread is created and "started" once it
   goes on, after its sleep. Every other thread starts as ever. Built without
   the sanitizers, so that it loads into programs that have none. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef int (*CreateFunction) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);

struct Held
{
    void* (*routine) (void*);
    void* argument;
    long milliseconds;
};

static void note (const char* line)
{
    const char* log = getenv ("CORNAVOX_LATE_THREAD_LOG");
    const int fd = log == NULL ? -1 : open (log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const ssize_t written = write (fd, line, strlen (line));
    (void) written; /* a line cut short is no line to the test */
    close (fd);
}

static void* startLate (void* heldThread)
{
    struct Held held = *(struct Held*) heldThread;
    free (heldThread);

    struct timespec left = { held.milliseconds / 1000, (held.milliseconds % 1000) * 1000000L };
    while (nanosleep (&left, &left) != 0 && errno == EINTR)
    {
    }
    note ("started\n");
    return held.routine (held.argument);
}

/* Whether address lies inside the exported function name, by its symbol's
   size (the nearest symbol before an address may be that of another
   function: libjack's own functions are hidden). */
static int isInside (const void* address, const char* name)
{
    Dl_info info;
    const ElfW (Sym)* symbol = NULL;
    if (dladdr1 (address, &info, (void**) &symbol, RTLD_DL_SYMENT) == 0 || info.dli_sname == NULL || symbol == NULL
        || strcmp (info.dli_sname, name) != 0)
        return 0;
    const char* start = (const char*) info.dli_saddr;
    return (const char*) address > start && (const char*) address <= start + symbol->st_size;
}

/* Whether libjack creates this thread for a client's process callback.
   libjack creates its threads in jack_client_open (its message and server
   channel threads) and in jack_activate (the process thread), but
   jack_activate leaves no frame of its own (it ends with a jump into the
   client's activation): a thread that libjack creates outside
   jack_client_open is the process thread. */
static int isJackProcessThread (void)
{
    void* returns[64];
    const int count = backtrace (returns, 64);
    Dl_info self, caller;
    if (dladdr ((void*) isJackProcessThread, &self) == 0)
        return 0;
    /* pthread_create's caller: the first call after those of this library
       (a sanitizer's backtrace may come before them). */
    int first = 0;
    while (first < count && (dladdr (returns[first], &caller) == 0 || caller.dli_fbase != self.dli_fbase))
        ++first;
    while (first < count && dladdr (returns[first], &caller) != 0 && caller.dli_fbase == self.dli_fbase)
        ++first;
    if (first == count || dladdr (returns[first], &caller) == 0 || caller.dli_fname == NULL
        || strstr (caller.dli_fname, "libjack") == NULL)
        return 0;
    for (int i = first; i < count; ++i)
        if (isInside (returns[i], "jack_client_open") || isInside (returns[i], "jack_client_create_thread"))
            return 0;
    return 1;
}

int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*routine) (void*), void* argument)
{
    static CreateFunction create = NULL;
    if (create == NULL)
        create = (CreateFunction) dlsym (RTLD_NEXT, "pthread_create");

    const char* late = getenv ("CORNAVOX_LATE_THREAD_MS");
    if (late == NULL || !isJackProcessThread())
        return create (thread, attributes, routine, argument);

    struct Held* held = malloc (sizeof *held);
    if (held == NULL)
        return EAGAIN;
    held->routine = routine;
    held->argument = argument;
    held->milliseconds = atol (late);
    note ("held\n");
    const int result = create (thread, attributes, startLate, held);
    if (result != 0)
        free (held);
    return result;
}
