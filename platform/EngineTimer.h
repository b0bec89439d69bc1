#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A timer on the message thread whose clock a render takes over.

    In the application it runs as a juce::Timer does: on the wall clock, while
    the message loop runs. A render plays its blocks far faster than real time
    on the message thread itself, so a timer of the wall clock would fire
    between other blocks in every run, and what it does (a note map rebuilt,
    a learning window closed, work the blocks handed over) would fall
    elsewhere in the sound. While a RenderedTime lives, no EngineTimer fires by
    itself: between two blocks the render calls RenderedTime::step with the
    time the block lasted, and each timer fires in the step in which its
    interval runs out, as often as it fits (the earliest first, the timer made
    first first on a tie). A timer that hands work over (DeferredWork) fires
    at every step instead, so what a block hands over is done before the next.

    Thread tags: CT message thread, ANY either.
*/
class EngineTimer
{
public:
    /** While it lives, every EngineTimer follows the time a render has
        rendered instead of the wall clock; timers running when it is made
        or ended go on under the other clock. One at a time, made and ended
        on the message thread (a render makes it before it builds the engine). */
    class RenderedTime
    {
    public:
        RenderedTime();
        ~RenderedTime();

        /** How often, in milliseconds rendered, a step delivers the messages
            posted (change messages among them). */
        static constexpr double deliveryMilliseconds = 10.0;

        /** CT: what the message thread does between two blocks of a render,
            the block having lasted milliseconds: the timers that hand work
            over, then every other timer due, then, once deliveryMilliseconds
            have been rendered since the last time, the messages posted so far
            and what they post meanwhile (no turn of the loop when nothing has
            been posted since the last). */
        static void step (double milliseconds);

        JUCE_DECLARE_NON_COPYABLE (RenderedTime)
    };

    /** ANY: whether a RenderedTime lives. */
    static bool followsRenderedTime() noexcept;

    /** ANY: handsOver: a timer that the blocks' hand-over runs on, fired at
        every step of a render whatever its interval. */
    explicit EngineTimer (bool handsOver = false);

    /** ANY: stops the timer. */
    virtual ~EngineTimer();

    /** ANY: fires every intervalMilliseconds (at least 1) from now on,
        starting the count again when it runs. */
    void startTimer (int intervalMilliseconds);

    /** ANY */
    void stopTimer();
    bool isTimerRunning() const noexcept;

protected:
    /** CT */
    virtual void timerCallback() = 0;

private:
    class WallTimer;
    struct Clock;
    static Clock& clock();
    static bool fireNextDue();

    const bool handsOver;
    const std::unique_ptr<WallTimer> wall;
    int interval = 1;
    bool running = false;
    double due = 0.0; // rendered milliseconds

    JUCE_DECLARE_NON_COPYABLE (EngineTimer)
};
