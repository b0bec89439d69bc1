#pragma once

/** The application-wide mono-render switch.

    The engine sets it for the output types that take only the left channel of
    each voice (chanter left and drones right, and mono). While it is on, sample
    notes and voices write channel 0 of their buffers only and leave channel 1
    untouched, which halves the work.
*/
class MonoRender
{
public:
    /** ANY: whether voices render channel 0 only. */
    static bool isOn() noexcept;

    /** ANY: turns the switch on or off; takes effect from the next render call. */
    static void set (bool on) noexcept;
};
