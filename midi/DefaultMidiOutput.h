#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The application's default MIDI output, through which the engine talks to
    devices (the sensor chanter). The device manager installs the output it
    opened; until then, and after it is removed, messages are dropped without
    a word.

    A device output has no lock of its own, and both the audio thread (the
    reply to the device's heartbeat) and the message thread (settings) talk to
    it. So nobody sends directly: send() puts the message in a fixed-size,
    lock-free queue, and one thread of its own, the "MIDI Output Thread",
    takes messages out in order and hands them to the sink. That thread runs
    while a sink is installed and looks for messages every millisecond.
*/
class DefaultMidiOutput
{
public:
    /** Where messages go. */
    struct Sink
    {
        virtual ~Sink() = default;
        /** Sends message to the device now. Called on the MIDI output thread only. */
        virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    };

    /** Messages the queue holds; more wait-free sends in one burst are dropped. */
    static constexpr int queueCapacity = 1024;
    /** Longest message sent, in bytes (the fingering table's are 7); longer ones are dropped. */
    static constexpr int maxMessageBytes = 32;

    /** CT: installs sink (nullptr: none), starting or stopping the sending
        thread. Returns once the one it replaces is no longer used, so that
        one may then be deleted. Messages still queued for an output that is
        removed are dropped. */
    static void setSink (Sink* sink);

    /** ANY: whether an output is installed. */
    static bool isAvailable() noexcept;

    /** ANY, the audio thread included: queues message for the installed
        output, without waiting or allocating; dropped when there is none or
        the queue is full. */
    static void send (const juce::MidiMessage& message) noexcept;

    /** CT: waits until every message queued so far has been handed to the
        sink, at most timeoutMilliseconds; false on timeout. */
    static bool waitUntilSent (int timeoutMilliseconds = 2000);
};
