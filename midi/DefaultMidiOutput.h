#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The application's default MIDI output, through which the engine talks to
    devices (the sensor chanter). The device manager installs the output it
    opened; until then, and after it is removed, messages are dropped without
    a word.

    Sending takes no lock and may happen on any thread, the audio thread
    included: the message goes to the device at once on the calling thread.
*/
class DefaultMidiOutput
{
public:
    /** Where messages go. */
    struct Sink
    {
        virtual ~Sink() = default;
        /** Sends message to the device now, on the calling thread. */
        virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    };

    /** CT: installs sink (nullptr: none). Returns once no send still uses the
        one it replaces, so that one may then be deleted. */
    static void setSink (Sink* sink);

    /** ANY: whether an output is installed. */
    static bool isAvailable() noexcept;

    /** ANY: sends message to the installed output; dropped when there is none. */
    static void send (const juce::MidiMessage& message) noexcept;
};
