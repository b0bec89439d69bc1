// The tests' JACK servers against a full table of servers, in the test
// process's own table (filling the machine's would stop other programs').

#include "PrivateSharedMemory.h"
#include "SmokeHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

namespace cornavox::test
{
namespace
{
/** As many running servers as JACK's table holds. */
std::vector<std::unique_ptr<DummyJackServer>> fillTheTable()
{
    std::vector<std::unique_ptr<DummyJackServer>> servers;
    for (int i = 0; i < 8; ++i)
    {
        servers.push_back (std::make_unique<DummyJackServer>());
        if (!servers.back()->isRunning())
            break;
    }
    return servers;
}
} // namespace

TEST (DummyJackServer, TakesThePlaceOfAServerThatEndedWithoutLeavingIt)
{
    if (!usePrivateSharedMemory().isPrivate)
        GTEST_SKIP() << "no table of the test's own: " << usePrivateSharedMemory().description;
    const auto others = fillTheTable();
    ASSERT_EQ (others.size(), 8u);
    ASSERT_TRUE (others.back()->isRunning()) << others.back()->getLog();

    // Killed outright, as by a crash, and not yet waited for by their parent:
    // every place stays taken.
    for (auto& place : readJackTable())
        ::kill (place.pid, SIGKILL);
    ASSERT_TRUE (waitUntil (
        []
        {
            const auto table = readJackTable();
            return std::none_of (table.begin(), table.end(), [] (auto& place) { return place.running; });
        },
        30000));

    DummyJackServer jack;
    EXPECT_TRUE (jack.isRunning()) << jack.getLog();
}

TEST (DummyJackServer, SaysWhyItDidNotStartWhenEveryPlaceIsTaken)
{
    if (!usePrivateSharedMemory().isPrivate)
        GTEST_SKIP() << "no table of the test's own: " << usePrivateSharedMemory().description;
    const auto others = fillTheTable();
    ASSERT_EQ (others.size(), 8u);
    ASSERT_TRUE (others.back()->isRunning()) << others.back()->getLog();

    DummyJackServer jack;
    EXPECT_FALSE (jack.isRunning());
    EXPECT_TRUE (jack.getLog().contains ("JACK's table of servers holds 8 servers and every one of them runs"))
        << jack.getLog();
}
} // namespace cornavox::test
