#pragma once

#include "params/VornParameterOwner.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>

class VornEnumParameter;

/** Names MIDI notes in the notation the user chose through the
    application-wide list NOTATION (international, bretonne, scottish), and
    tells its listeners when the notation changes.

    One shared instance lives from start-up (after the application-wide
    parameters exist) to shut-down (after they are gone). The notation index is
    atomic, so notes may be named on any thread.
*/
class NotationManager : public juce::ChangeBroadcaster, public VornParameterOwner
{
public:
    enum Notation
    {
        international = 0,
        bretonne = 1,
        scottish = 2
    };

    /** CT: adds a reference; the first creates the shared instance, which takes NOTATION. */
    static void acquire();
    /** CT: drops a reference; the last deletes the shared instance. */
    static void release();
    /** ANY: the shared instance, or nullptr. */
    static NotationManager* getInstance() noexcept;

    /** ANY: the name of a MIDI note in the shared instance's notation
        (international without one): "-" outside 0..127; scottish names for
        68..83 without octave; otherwise the pitch-class name and the octave
        note / 12 - 2, so 60 is "C3" (bretonne "Do3"). */
    static juce::String getNoteName (int note);

    /** CT: reads the notation attribute of the configuration root (default 0)
        into the shared instance and selects it in NOTATION quietly; nothing
        without a shared instance. An index outside the table names notes
        internationally. */
    static void loadFromConfig (const juce::XmlElement& configuration);

    /** Takes NOTATION, becomes its owner, adds its three items, selects id 1
        quietly and bumps its list version. */
    NotationManager();
    ~NotationManager() override;

    /** ANY: the notation index as last chosen or read (may lie outside 0..2). */
    int getNotation() const noexcept { return notation.load(); }

    /** The owner call of NOTATION: takes the new notation, writes the
        configuration file and tells the listeners. */
    void parameterChanged (VornParameter* parameter) override;

private:
    std::atomic<int> notation { international };
    VornEnumParameter* notationParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (NotationManager)
};
