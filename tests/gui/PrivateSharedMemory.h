#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace cornavox::test
{
/** Whether this process has a /dev/shm of its own, and how it got it or why not. */
struct SharedMemoryIsolation
{
    bool isPrivate = false;
    juce::String description;
};

/** Gives this process, and every program it starts from then on, a /dev/shm of
    its own: a new mount namespace (in a new user namespace when the process is
    not root) with an empty tmpfs over /dev/shm. JACK keeps its table of servers
    and its sockets there, so the servers a test starts neither need a place in
    the table every program on the machine shares nor meet anyone else's.
    Tried once per process (the first call; later calls give the same answer):
    a user namespace can only be entered while the process runs one thread, so
    every interface test process makes this call before its first test. */
const SharedMemoryIsolation& usePrivateSharedMemory();

/** One place of JACK's table of servers (jackd2's "/jack-shm-registry" in /dev/shm). */
struct JackTablePlace
{
    int pid = 0; ///< the server's process, 0 for a free place
    juce::String name; ///< "jack-UID:NAME:"
    bool running = false;
};

/** The places of the JACK table this process sees; none when there is no
    table yet or it is not laid out as jackd2 1.9 lays it out. */
std::vector<JackTablePlace> readJackTable();

/** Frees the places of the JACK table this process sees whose server has ended
    without leaving it (killed, or crashed), as jackd itself does for a place
    of its own name; returns how many. A place is taken only under the table's
    lock, and only from a process that no longer exists. */
int freePlacesOfEndedJackServers();
} // namespace cornavox::test
