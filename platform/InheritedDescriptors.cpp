#include "platform/InheritedDescriptors.h"

#include <climits>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
/** Closes first to last, both included. */
void closeRange (unsigned int first, unsigned int last) noexcept
{
    if (first > last || ::close_range (first, last, 0) == 0)
        return;
    // Before Linux 5.9: each descriptor the process may have open.
    rlimit limit {};
    const auto end = ::getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        ? static_cast<unsigned long long> (limit.rlim_cur)
        : 1ULL << 20;
    for (unsigned long long fd = first; fd <= last && fd < end; ++fd)
        ::close (static_cast<int> (fd));
}
} // namespace

int InheritedDescriptors::parse (const char* text) noexcept
{
    if (text == nullptr || *text == '\0')
        return -1;
    long long value = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c < '0' || *c > '9')
            return -1;
        value = value * 10 + (*c - '0');
        if (value > INT_MAX)
            return -1;
    }
    return value >= 3 ? static_cast<int> (value) : -1;
}

void InheritedDescriptors::closeAllBut (std::initializer_list<int> kept) noexcept
{
    // From one kept descriptor to the next, lowest first, without allocating.
    unsigned int next = 3; // the first descriptor not yet closed nor kept
    for (;;)
    {
        int nearest = -1;
        for (int fd : kept)
            if (fd >= 0 && static_cast<unsigned int> (fd) >= next && (nearest < 0 || fd < nearest))
                nearest = fd;
        if (nearest < 0)
        {
            closeRange (next, UINT_MAX);
            return;
        }
        if (static_cast<unsigned int> (nearest) > next)
            closeRange (next, static_cast<unsigned int> (nearest) - 1);
        next = static_cast<unsigned int> (nearest) + 1;
    }
}
