#pragma once

#include "params/VornParameterOwner.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>

class MidiControlRecord;

/** A named, observable value. Every setting and every published state of
    Cornavox is one, found by its key.

    Every value setter follows one change protocol on the caller's thread: the
    value is brought into the parameter's domain; an unchanged value does
    nothing; otherwise it is stored, the owner is called at once unless the set
    is quiet, and one change message is posted for the listeners. Several
    changes before the message thread runs reach each listener once, and the
    listener reads the value current at that time.

    Values are atomics and texts are copied in and out under a short lock, so
    the audio thread may set and read parameters. Listeners are added and
    removed on the message thread only.

    Change messages from other threads. A set on the message thread posts its
    change message at once (JUCE's asynchronous update). Posting takes the
    message queue's lock, may allocate and writes to a pipe, none of which the
    audio thread may do; so a set on any other thread only raises the
    parameter's "change pending" flag (a duplicate finds it raised and does
    nothing more) and a bit of one DeferredWork. Its 10 ms timer on the
    message thread scans the live parameters and posts one change message for
    each flagged one, so listeners run on the message thread within about
    10 ms, once for many sets, and read the value current then. Live
    parameters are kept in a registry under a mutex that only constructors,
    destructors and that timer take. Parameters are made and deleted on the
    message thread (or while no message loop runs).
*/
class VornParameter : public juce::ChangeBroadcaster, public juce::ChangeListener
{
public:
    /** The type codes of the concrete classes. */
    enum Type
    {
        doubleType = 0,
        stringType = 1,
        noteType = 2,
        boolType = 3,
        listType = 4
    };

    VornParameter (const juce::String& key, const juce::String& label, const juce::String& group);
    ~VornParameter() override;

    /** ANY: the key, upper case with underscores ("DRONE_ON_1"); never changes. */
    const juce::String& getKey() const noexcept { return key; }
    /** ANY: translation label of the caption ("_drone_on"). */
    juce::String getLabel() const;
    /** ANY: translation label of the group ("_drones"). */
    const juce::String& getGroup() const noexcept { return group; }
    /** ANY: one of Type. */
    int getType() const noexcept { return type; }
    bool isEnabled() const noexcept { return enabled.load(); }
    bool isHidden() const noexcept { return hidden.load(); }
    /** ANY: true between beginGesture and endGesture. */
    bool isGestureActive() const noexcept { return gesture.load(); }
    VornParameterOwner* getOwner() const noexcept { return owner.load(); }
    /** ANY: the MIDI assignment, or nullptr for a parameter that is not MIDI-mappable. */
    MidiControlRecord* getMidiControl() const noexcept { return midiControl.load(); }

    /** CT: the object that applies this parameter, replacing any earlier one.
        The owner must outlive every set of the parameter. */
    void setOwner (VornParameterOwner* newOwner) noexcept { owner.store (newOwner); }
    /** CT: the MIDI assignment (not owned), set once by the parameter manager. */
    void setMidiControl (MidiControlRecord* record) noexcept { midiControl.store (record); }
    /** ANY: calls the owner's parameterChanged when there is an owner. */
    void notifyOwner();

    /** ANY: store the flag and post a change message, only when it differs; no owner call. */
    void setEnabled (bool shouldBeEnabled);
    void setHidden (bool shouldBeHidden);
    /** CT: replaces the caption label and posts a change message, even for the same label. */
    void setLabel (const juce::String& newLabel);

    /** ANY: the value as display text. */
    virtual juce::String getValueText() const;
    /** ANY: the value mapped to 0..1. */
    virtual float getNormalisedValue() const;
    /** ANY: the text that a 0..1 position would show. */
    virtual juce::String getTextForNormalisedValue (double position) const;
    /** ANY: sets the value from a 0..1 position (calling the owner). */
    virtual void setNormalisedValue (double position);
    /** CT: a touch or drag on a bound control starts and ends. */
    virtual void beginGesture();
    virtual void endGesture();

    /** RT: applies a continuous MIDI value 0..127 through this parameter's
        assignment. Each class does what fits it, so the MIDI mapper never looks
        at the class: numerical values spread over the display range, on/off
        parameters switch at 64, lists and texts ignore it. */
    virtual void setFromMidi (int midiValue);

    /** CT: subclasses follow Translation or NotationManager here. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    /** Steps 4 and 5 of the change protocol, for a value already stored. */
    void reportChange (bool quiet);

    /** ANY: posts a change message when there are listeners; a pending one is
        not posted again. Off the message thread it only marks the parameter,
        and the message is posted from the message thread (see above). */
    void postChange();

    /** Guards the texts; held only to copy. */
    mutable juce::SpinLock textLock;

    int type = doubleType;

private:
    const juce::String key;
    juce::String label;
    const juce::String group;
    std::atomic<bool> gesture { false };
    std::atomic<bool> enabled { true };
    std::atomic<bool> hidden { false };
    std::atomic<VornParameterOwner*> owner { nullptr };
    std::atomic<MidiControlRecord*> midiControl { nullptr };
    std::atomic<bool> changePending { false };

    /** CT: posts the change messages of every marked parameter. */
    static void postPendingChanges();

    JUCE_DECLARE_NON_COPYABLE (VornParameter)
};
