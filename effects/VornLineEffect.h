#pragma once

#include "effects/VornGenericEffect.h"

#include <atomic>

/** An effect built on a delay line (echo, flanger, vibrato): the line is sized
    in prepare, and cleared on the audio thread at the start of the next block
    that uses it whenever a clear is requested (switching on, loading an
    element), so no other thread ever writes into it.
*/
template <typename Line> class VornLineEffect : public VornGenericEffect
{
public:
    /** OFF: reallocates the line for the rate, cleared. */
    void prepare (double sampleRate) override
    {
        VornGenericEffect::prepare (sampleRate);
        line.prepare (sampleRate);
        clearRequested.store (false);
    }

    /** RT: the line holds sound it has yet to give out; none while the
        effect is off or its line is to be cleared. */
    bool holdsSound() noexcept override { return on.getValue() && !clearRequested.load() && line.holdsSound(); }

protected:
    /** CT: onKey names the effect's ON parameter, which this effect then owns. */
    VornLineEffect (VornParameterManager& manager, const char* onKey)
        : VornGenericEffect (manager)
        , on (claim<VornBoolParameter> (onKey))
    {
    }

    /** RT: false while the effect is off; otherwise clears the line first when
        a clear was requested. */
    bool startBlock() noexcept
    {
        if (!on.getValue())
            return false;
        if (clearRequested.exchange (false))
            line.reset();
        return true;
    }

    /** ANY: the line is cleared before the next block it processes. */
    void requestClear() noexcept { clearRequested.store (true); }

    VornBoolParameter& on;
    Line line;

private:
    std::atomic<bool> clearRequested { false };
};
