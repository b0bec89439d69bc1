/*
 * Keeps the switch in one atomic flag, read and written with relaxed ordering, starting off.
 */
#include "engine/MonoRender.h"

#include <atomic>

namespace
{
std::atomic<bool> monoRenderOn { false };
}

bool MonoRender::isOn() noexcept
{
    return monoRenderOn.load (std::memory_order_relaxed);
}

void MonoRender::set (bool on) noexcept
{
    monoRenderOn.store (on, std::memory_order_relaxed);
}
