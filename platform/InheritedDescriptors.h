#pragma once

#include <initializer_list>

/** The descriptors a program is handed when it starts: whatever its parent
    held open without close-on-exec. A program the window starts by forking
    itself (the web page's process, which the framework starts that way)
    receives the window's display connection, the sound server's sockets and
    the pipes of other programs, which it must not keep: a pipe held by the
    wrong process never reports its end, and a socket keeps its server's
    client alive.
*/
struct InheritedDescriptors
{
    /** The descriptor text names: decimal digits only, above standard error
        (3 or more) and at most INT_MAX; -1 for anything else. */
    static int parse (const char* text) noexcept;

    /** Closes every descriptor but standard input, output and error and those
        of kept (any of them below 3 is ignored). Called first thing, before
        anything of the program opens a descriptor of its own. */
    static void closeAllBut (std::initializer_list<int> kept) noexcept;
};
