/*
 * Stands between the sensor chanter's MIDI stream and the rest of the program. On the audio thread
 * processMidiBlock sorts each block's events: aftertouch (per-hole pressure, driving glissando and
 * pitch glide), controllers 94/95 (the fingering, turned into note-on/off and pitch wheel through
 * the fingering map), controller 126 (the heartbeat) and controllers 102..110 (calibration slots
 * and two-part values); everything else passes on. On the message thread it turns parameter edits
 * into controller messages for the device, keeps the per-slot on/off thresholds, and reads and
 * writes calibration and preset data. Previews reach the audio thread through a small state
 * handshake, and a recorded take is replayed by injecting its messages into blocks that arrive
 * empty.
 */
#include "midi/KorvelControl.h"

#include "OwnMessageBuilders.h"

#include "base/ControlCharacters.h"
#include "midi/DefaultMidiOutput.h"
#include "midi/MidiMapper.h"
#include "params/AttributeChecks.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "platform/XmlFiles.h"

#include <cmath>
#include <iostream>
#include <thread>

namespace
{
// Calibration slots are numbered 1..10 in SENSOR_SELECTION; the threshold arrays are indexed by
// slot minus 1.
constexpr int slotCount = 10;
// The timer restarted by each heartbeat; when it fires, timerCallback clears SENSOR_IS_KORVEL.
constexpr int heartbeatMilliseconds = 2000;
// Room for the messages of a block and what their conversion adds, so that
// converting never allocates.
constexpr int blockBytes = 8192;
// Replay adds at most this many messages to one block; the rest follow.
constexpr int replayPerBlock = 600;

int toKey (int key) noexcept
{
    // Clamps keys to MIDI's 0..127, so baseKey plus a large note still builds a valid message.
    return juce::jlimit (0, 127, key);
}

juce::MidiMessage pitchWheel (int channel, int pitch) noexcept
{
    // The map stores pitch as an offset from the wheel's centre: adding 8192 and clamping to 14
    // bits maps -8192 to 0, 0 to 8192, and +9000 to 16383.
    return juce::MidiMessage::pitchWheel (channel, juce::jlimit (0, 16383, pitch + 8192));
}

juce::MidiMessage controller (int channel, int number, int value) noexcept
{
    return juce::MidiMessage::controllerEvent (channel, number, juce::jlimit (0, 127, value));
}
} // namespace

//==============================================================================
KorvelControl::KorvelControl (VornParameterManager& manager, MidiMapper& midiMapper, const juce::File& library)
    : mapper (midiMapper)
    , sensorMapping (manager.requireParameter<VornStringEnumParameter> ("SENSOR_MAPPING"))
    , mappingList (manager.requireParameter<VornStringEnumParameter> ("SENSOR_MAPPING_LIST"))
    , selection (manager.requireParameter<VornStringEnumParameter> ("SENSOR_SELECTION"))
    , sensorNote (manager.requireParameter<VornNoteParameter> ("SENSOR_NOTE"))
    , fondamental (manager.requireParameter<VornNoteParameter> ("FONDAMENTAL"))
    , sensorPitch (manager.requireParameter<VornDoubleParameter> ("SENSOR_PITCH"))
    , level (manager.requireParameter<VornDoubleParameter> ("SENSOR_LEVEL"))
    , onThreshold (manager.requireParameter<VornDoubleParameter> ("SENSOR_ON_THRESHOLD"))
    , offThreshold (manager.requireParameter<VornDoubleParameter> ("SENSOR_OFF_THRESHOLD"))
    , glissandoThreshold (manager.requireParameter<VornDoubleParameter> ("SENSOR_GLISSANDO_THRESHOLD"))
    , playSpeed (manager.requireParameter<VornDoubleParameter> ("SENSOR_PLAY_SPEED"))
    , glissandoRate (manager.requireParameter<VornDoubleParameter> ("GLISSANDO_RATE"))
    , calibrationOn (manager.requireParameter<VornBoolParameter> ("SENSOR_CALIBRATION_ON"))
    , calibrationSlow (manager.requireParameter<VornBoolParameter> ("SENSOR_CALIBRATION_SLOW"))
    , rawMode (manager.requireParameter<VornBoolParameter> ("SENSOR_RAW_MODE"))
    , krmMode (manager.requireParameter<VornBoolParameter> ("SENSOR_KRM_MODE"))
    , follow (manager.requireParameter<VornBoolParameter> ("SENSOR_FOLLOW"))
    , startChanter (manager.requireParameter<VornBoolParameter> ("SENSOR_START_CHT_PRESSURE"))
    , startDrones (manager.requireParameter<VornBoolParameter> ("SENSOR_START_DRO_PRESSURE"))
    , play (manager.requireParameter<VornBoolParameter> ("SENSOR_PLAY"))
    , isKorvel (manager.requireParameter<VornBoolParameter> ("SENSOR_IS_KORVEL"))
    , presetModified (manager.requireParameter<VornBoolParameter> ("PRESET_MODIFIED"))
    , chanterType (manager.requireParameter<VornStringEnumParameter> ("MIDI_CHANTER_TYPE_CURRENT"))
    , map (manager, library, [this] (bool withNote, int key, int pitch) { queuePreview (withNote, key, pitch); })
    , deferred (
          [this] (unsigned items)
          {
              // handleHeartbeat only requests this; the timer is restarted from this deferred
              // callback.
              if ((items & heartbeatArrived) != 0)
                  startTimer (heartbeatMilliseconds);
          })
{
    // Sensors 1..9 use indices 0..8, each with an on/off flag and a pressure value.
    for (size_t i = 0; i < 9; ++i)
    {
        const auto n = juce::String (static_cast<int> (i) + 1);
        sensors[i] = &manager.requireParameter<VornBoolParameter> ("SENSOR_" + n);
        sensorPitches[i] = &manager.requireParameter<VornDoubleParameter> ("SENSOR_PITCH_" + n);
    }
    // Each of these parameters takes this control as owner; the destructor undoes it.
    for (auto* p : ownedParameters())
        p->setOwner (this);

    // FONDAMENTAL and GLISSANDO_RATE relabel the map and MIDI_CHANTER_TYPE_CURRENT sends a program
    // change, as changeListenerCallback handles them.
    for (auto* p : std::initializer_list<juce::ChangeBroadcaster*> { &fondamental, &glissandoRate, &chanterType })
        p->addChangeListener (this);

    {
        // The Refill scope brackets the clearing and refilling of SENSOR_SELECTION with ten slot
        // items; slot 1 is selected and the list version bumped after it ends.
        const VornEnumParameter::Refill refill (selection);
        selection.clearItems();
        for (int slot = 1; slot <= slotCount; ++slot)
            selection.addItem (slot, "_sensor_" + juce::String (slot));
    }
    selection.selectId (1, true);
    selection.bumpListVersion();

    // Reserving both buffers here lets processMidiBlock clear and fill them on the audio thread
    // without allocating, up to blockBytes.
    injected.ensureSize (blockBytes);
    output.ensureSize (blockBytes);
}

KorvelControl::~KorvelControl()
{
    // The timer and the listeners go first, so no callback reaches a control being destroyed.
    stopTimer();
    for (auto* p : std::initializer_list<juce::ChangeBroadcaster*> { &fondamental, &glissandoRate, &chanterType })
        p->removeChangeListener (this);

    // Nothing may call a control that is gone.
    for (auto* p : ownedParameters())
        if (p->getOwner() == this)
            p->setOwner (nullptr);
}

std::vector<VornParameter*> KorvelControl::ownedParameters() const
{
    // Rebuilt on each call: the parameters parameterChanged handles itself, the nine sensor pairs,
    // and the map's, which it passes on.
    std::vector<VornParameter*> owned { &krmMode,       &selection,       &level,   &onThreshold,        &offThreshold,
                                        &calibrationOn, &calibrationSlow, &rawMode, &glissandoThreshold, &startChanter,
                                        &startDrones,   &follow,          &play,    &playSpeed };
    for (size_t i = 0; i < 9; ++i)
        owned.insert (owned.end(), { sensors[i], sensorPitches[i] });
    for (auto* p : map.getParameters())
        owned.push_back (p);
    return owned;
}

//==============================================================================
double KorvelControl::glissandoRamp (double clockSeconds, double thresholdMilliseconds) noexcept
{
    // Rises from 0 towards 1 over the threshold and is exactly 1 from twice the threshold on. With
    // 100 ms: at 0 it gives 0; at 50 ms r = 0.5 and exp(-2) ≈ 0.135, giving 0.5/0.635 ≈ 0.79; at
    // 100 ms exp(-6) ≈ 0.0025 gives ≈ 0.998.
    const double threshold = thresholdMilliseconds * 0.001;
    if (clockSeconds >= 2.0 * threshold)
        return 1.0;
    const double r = clockSeconds / threshold;
    return r / (std::exp (2.0 - 8.0 * clockSeconds / threshold) + r);
}

void KorvelControl::processMidiBlock (juce::MidiBuffer& block, float elapsedSeconds) noexcept
{
    // A restart requested from parameterChanged when play switches on is taken here, so the replay
    // position is reset on the thread that advances it.
    if (replayRestart.exchange (false))
    {
        playTime = 0.0;
        replayIndex = -1;
    }

    // Output is built in its own buffer and swapped into block at the end, so the events being
    // read are never written during the loop.
    output.clear();
    injected.clear();
    bool wasInjected = false;
    const double elapsed = juce::jmax (0.0, static_cast<double> (elapsedSeconds));

    // Previews and replay are injected only into empty blocks. When anything was injected, those
    // messages are processed in place of the empty block, and wasInjected tells the handlers not
    // to record them into the take.
    if (block.isEmpty())
    {
        injectPreview (injected);
        if (play.getValue())
            injectReplay (injected, elapsed);
        wasInjected = !injected.isEmpty();
    }

    for (const auto event : wasInjected ? injected : block)
    {
        const int pos = event.samplePosition;
        // Longer messages (system exclusive) concern no sensor: passed on as they are.
        if (event.numBytes > 3)
        {
            output.addEvent (event.data, event.numBytes, pos);
            continue;
        }
        const auto message = event.getMessage();

        if (message.isAftertouch())
        {
            // Aftertouch is passed on after it is handled, so the glide messages handleAftertouch
            // adds come before it at the same position.
            handleAftertouch (message, pos, wasInjected);
            emit (message, pos);
        }
        else if (message.isController())
        {
            const int number = message.getControllerNumber();
            const int value = message.getControllerValue();
            // The fingering controllers are not passed on; handleFingering emits note and pitch
            // messages in their place.
            if (number == 95 || number == 94)
                handleFingering (message, pos, wasInjected);
            else if (number == 126)
            {
                // The heartbeat is both handled and passed on.
                handleHeartbeat (value);
                emit (message, pos);
            }
            else if (number >= 102 && number <= 110)
                handleSlotMessage (number, value);
            else
                emit (message, pos);
        }
        else
        {
            emit (message, pos);
        }
    }

    // During replay, time runs at SENSOR_PLAY_SPEED, otherwise at real time. Both clocks advance
    // after the whole block, so every event of one block sees the same time.
    const double advance = elapsed * (play.getValue() ? playSpeed.getValue() : 1.0);
    playTime += advance;
    glissClock += advance;

    // The caller gets the built output; output now holds the old block, which the next call clears
    // and reuses.
    block.swapWith (output);
}

void KorvelControl::emit (const juce::MidiMessage& message, int pos) noexcept
{
    output.addEvent (message, pos);
}

void KorvelControl::injectPreview (juce::MidiBuffer& into) noexcept
{
    // Only a pending preview is taken: moving Pending to Reading makes queuePreview wait until the
    // copy is done. Any other state leaves the preview for a later empty block.
    int expected = previewPending;
    if (!previewState.compare_exchange_strong (expected, previewReading))
        return;
    for (int i = 0; i < previewSize; ++i)
        into.addEvent (previewQueue[(size_t)i], 0);
    previewState.store (previewIdle);
}

void KorvelControl::injectReplay (juce::MidiBuffer& into, double elapsed) noexcept
{
    // Messages become due when their time is at most playTime plus this block's elapsed time
    // scaled by the speed. At most replayPerBlock are added per block; the rest follow in later
    // empty blocks.
    const double until = elapsed * playSpeed.getValue() + playTime;
    for (int added = 0;
         replayIndex + 1 < take.size() && take.timeAt (replayIndex + 1) <= until && added < replayPerBlock; ++added)
    {
        ++replayIndex;
        into.addEvent (take.messageAt (replayIndex), 0);
    }

    // Also true for an empty take, so play switches off at once.
    if (replayIndex + 1 >= take.size())
    {
        // The take's end releases its note as an all-open fingering would.
        play.setValue (false, true);
        into.addEvent (controller (1, 95, 0), 0);
    }
}

void KorvelControl::clearSensorPitches (int except) noexcept
{
    // An except of -1 clears all nine.
    for (int i = 0; i < 9; ++i)
        if (i != except)
            sensorPitches[(size_t)i]->setValue (0.0, true);
}

void KorvelControl::handleAftertouch (const juce::MidiMessage& message, int pos, bool injectedEvent) noexcept
{
    const int sensor = message.getNoteNumber();
    const int pressure = message.getAfterTouchValue();
    const int channel = message.getChannel();

    // Only live pressure is recorded, at playTime; replayed or previewed events are not recorded
    // again.
    if (!injectedEvent)
        take.add (playTime, message);

    // Keys past the ninth sensor name no hole: they only pass on.
    if (sensor > 8)
        return;

    // Sensor keys 0..8 index sensorPitches directly.
    sensorPitches[(size_t)sensor]->setValue (pressure, true);

    // Both entries from one snapshot: a map replaced meanwhile cannot mix in.
    const int held = fingering.load();
    // target is the held fingering with this sensor's hole toggled, the one the finger is moving
    // to: held 3 (holes 1 and 2 closed) with sensor 1 gives target 1.
    const auto [target, current] = map.bestMatchesFor (held ^ (1 << sensor), held);
    if (target.index >= 0)
    {
        // A glide towards a different note: controller 96 announces the next key (FONDAMENTAL plus
        // note) once per new target, and controller 97 carries the pressure.
        if (target.note != currentNote)
        {
            if (target.note != nextNote)
            {
                nextNote = target.note;
                output.addEvent (controller (channel, 96, fondamental.getValue() + nextNote), pos);
                // Resetting this makes the next step send 97 with 0 and restart the glissando
                // clock.
                glissPressure = -1;
            }
            if (glissPressure == -1)
            {
                output.addEvent (controller (channel, 97, 0), pos);
                glissClock = 0.0;
            }
            else
            {
                // Later events send the previous event's pressure scaled by the ramp over the time
                // since that restart.
                const double ramp = glissandoRamp (glissClock, glissandoThreshold.getValue());
                output.addEvent (controller (channel, 97, static_cast<int> (glissPressure * ramp)), pos);
            }
            glissPressure = pressure;
        }

        // Without an entry for the held fingering no note sounds: glide from the centre.
        const int from = current.index >= 0 ? current.pitch : 0;
        // A linear blend by pressure: 0 gives the current entry's pitch and 127 the target's; from
        // 0 towards 800 at pressure 64 gives (63*0 + 64*800)/127 = 403.
        const int pitch = ((127 - pressure) * from + pressure * target.pitch) / 127;
        // The pitch wheel is sent only when the blended value changes.
        if (pitch != lastPitch)
        {
            lastPitch = pitch;
            output.addEvent (pitchWheel (channel, pitch), pos);
        }
    }

    // Every other sensor is zeroed, so only the hole being moved shows pressure.
    clearSensorPitches (sensor);
}

void KorvelControl::handleHeartbeat (int value) noexcept
{
    // Each heartbeat restarts the timeout, and SENSOR_IS_KORVEL turns true at once.
    deferred.request (heartbeatArrived);
    isKorvel.setValue (true, true);
    // The low five bits of the value are compared with lastProgram and, when they differ,
    // lastProgram is sent again; raw mode sends 127 on every heartbeat. Bits 5 and 6 report the
    // two start-pressure flags.
    if (rawMode.getValue())
        sendProgramChange (127);
    else if ((value & 31) != lastProgram.load())
        sendProgramChange (lastProgram.load());
    startChanter.setValue ((value & 32) != 0, true);
    startDrones.setValue ((value & 64) != 0, true);
}

void KorvelControl::handleSlotMessage (int number, int value) noexcept
{
    if (number == 106)
    {
        // Only slots 1..10 exist; other values name nothing.
        if (value < 1 || value > slotCount)
            return;
        // Controller 106 switches the slot: that slot's stored thresholds are shown and the level
        // history restarts.
        selection.selectId (value, true);
        onThreshold.setValue (onThresholds[(size_t)value - 1].load(), true);
        offThreshold.setValue (offThresholds[(size_t)value - 1].load(), true);
        levelHistory.clear();
        return;
    }

    // Each value comes as a high part (102, 104, 107, 109) and then a low part (103, 105, 108,
    // 110); one latch per pair holds the high part until the low part arrives.
    const auto latchFor = [this] (int n) -> Latch&
    {
        switch (n)
        {
        case 102:
        case 103:
            return onLatch;
        case 104:
        case 105:
            return offLatch;
        case 107:
        case 108:
            return levelLatch;
        default:
            return secondLatch;
        }
    };
    auto& latch = latchFor (number);
    const bool highPart = number == 102 || number == 104 || number == 107 || number == 109;
    if (highPart)
    {
        latch.high = value;
        latch.received = true;
        return;
    }
    // A low part without a high part before it is dropped.
    if (!latch.received)
        return;

    // High 3 and low 20 give 3*128 + 20 = 404. Clearing the latch makes a repeated low part be
    // dropped.
    const int combined = latch.high * 128 + value;
    latch.received = false;
    // A received threshold is stored in the selected slot only when that slot is valid, but it is
    // always shown.
    const int slot = selection.getSelectedId();
    switch (number)
    {
    case 103:
        if (slot >= 1 && slot <= slotCount)
            onThresholds[(size_t)slot - 1].store (combined);
        onThreshold.setValue (combined, true);
        break;
    case 105:
        if (slot >= 1 && slot <= slotCount)
            offThresholds[(size_t)slot - 1].store (combined);
        offThreshold.setValue (combined, true);
        break;
    case 108:
        level.setValue (combined, true);
        levelHistory.add (combined);
        break;
    // Controller 110's combined value is only kept in its history.
    default:
        secondHistory.add (combined);
        break;
    }
}

void KorvelControl::applyFollowState() noexcept
{
    // While SENSOR_FOLLOW is on, the controls showing the current entry are disabled, so the
    // stream's updates are not edited meanwhile.
    const bool editable = !follow.getValue();
    for (auto* p : std::initializer_list<VornParameter*> { &sensorNote, &sensorPitch, &sensorMapping, &playSpeed })
        p->setEnabled (editable);
}

void KorvelControl::handleFingering (const juce::MidiMessage& message, int pos, bool injectedEvent) noexcept
{
    const int channel = message.getChannel();
    // Controller 94 means hole 8 closed and 95 hole 8 open, while v holds holes 1..7, so held
    // spans 0..255.
    const bool highHole = message.getControllerNumber() == 94;
    const int v = message.getControllerValue();

    // A new fingering ends any glide in progress: pressures cleared, no next note, and
    // glissPressure reset.
    clearSensorPitches (-1);
    nextNote = noNote;
    glissPressure = -1;

    const int held = highHole ? v + 128 : v;
    // Stored for handleAftertouch, which toggles sensor bits of this value.
    fingering.store (held);
    const auto entry = map.bestMatchFor (held);
    const int index = entry.index;

    if (!injectedEvent)
    {
        // A live fingering with any hole closed, while not following, clears the take and starts a
        // new recording at time 0. Each live fingering is then appended, with replayIndex kept at
        // its end. All holes open stops following and clears the first seven sensor flags.
        if (held != 0)
        {
            if (!follow.getValue())
            {
                take.clear();
                replayIndex = -1;
                follow.setValue (true, true);
                applyFollowState();
                playTime = 0.0;
            }
            take.add (playTime, message);
            replayIndex = take.size() - 1;
        }
        else
        {
            follow.setValue (false, true);
            applyFollowState();
            for (size_t i = 0; i < 7; ++i)
                sensors[i]->setValue (false, true);
        }
    }

    // The sensor flags follow the stream only when following or replaying. previewLock, set by
    // queuePreview and cleared at the end of this call, keeps that display unchanged.
    const bool shows = follow.getValue() || injectedEvent;
    if (shows && !previewLock.load())
    {
        sensors[7]->setValue (highHole, true);
        for (size_t i = 0; i < 7; ++i)
            sensors[i]->setValue ((v & (1 << i)) != 0, true);
    }

    // With no matching entry a sounding note stops, and previewLock is cleared as on every other
    // way out.
    if (index < 0)
    {
        if (currentNote != noNote)
        {
            output.addEvent (juce::MidiMessage::noteOff (channel, toKey (baseKey + currentNote), (juce::uint8)127),
                             pos);
            currentNote = noNote;
        }
        previewLock.store (false);
        return;
    }

    if (entry.note != currentNote)
    {
        // A different note starts unless all holes are open, and each note-on is followed by
        // controller 96 with 0.
        if (held != 0 || currentNote == noNote)
        {
            currentNote = entry.note;
            output.addEvent (juce::MidiMessage::noteOn (channel, toKey (baseKey + currentNote), (juce::uint8)127), pos);
            output.addEvent (controller (channel, 96, 0), pos);
        }
        else
        {
            // All holes open while a note sounds: the chanter stops.
            output.addEvent (juce::MidiMessage::noteOff (channel, toKey (baseKey + currentNote), (juce::uint8)127),
                             pos);
            currentNote = noNote;
        }
    }

    if (entry.pitch != lastPitch)
    {
        lastPitch = entry.pitch;
        output.addEvent (pitchWheel (channel, entry.pitch), pos);
    }

    // The matched entry becomes the selection and, without a preview pending, is shown together
    // with its fingering.
    if (shows)
    {
        map.selectEntryQuietly (index);
        if (!previewLock.load())
            map.applySelectedMapping (true);
    }
    previewLock.store (false);
}

//==============================================================================
void KorvelControl::sendController (int number, int value) noexcept
{
    // Controllers for the device always go on channel 1.
    DefaultMidiOutput::send (controller (1, number, value));
}

void KorvelControl::sendTwoParts (int highController, int value) noexcept
{
    // Clamped to KorvelFiles::thresholdLimit and then split into two 7-bit parts: 404 sends 3 on
    // highController and 20 on highController + 1.
    value = juce::jlimit (0, KorvelFiles::thresholdLimit, value);
    sendController (highController, value / 128);
    sendController (highController + 1, value & 127);
}

void KorvelControl::sendProgramChange (int program) noexcept
{
    // -1 resends the current program (127 in raw mode, else lastProgram) and leaves lastProgram
    // unchanged; any other value is remembered. The mask keeps it within 7 bits.
    if (program == -1)
        program = rawMode.getValue() ? 127 : lastProgram.load();
    else
        lastProgram.store (program);
    DefaultMidiOutput::send (juce::MidiMessage::programChange (1, program & 127));
}

void KorvelControl::sendStartFlags() noexcept
{
    // Bit 0 is the chanter and bit 1 the drones, so both on send 3.
    sendController (109, (startChanter.getValue() ? 1 : 0) + (startDrones.getValue() ? 2 : 0));
}

//==============================================================================
void KorvelControl::parameterChanged (VornParameter* parameter)
{
    // The slot is read before dispatch; thresholds edited without a valid slot are sent but not
    // stored.
    const int slot = selection.getSelectedId();
    const bool slotValid = slot >= 1 && slot <= slotCount;

    if (parameter == &startChanter || parameter == &startDrones)
        sendStartFlags();
    else if (parameter == &play)
    {
        // Only switching play on restarts it; the reset itself happens in processMidiBlock.
        if (play.getValue())
            replayRestart.store (true);
    }
    else if (parameter == &krmMode)
        rawMode.setEnabled (!krmMode.getValue());
    else if (parameter == &follow)
        applyFollowState();
    else if (parameter == &rawMode)
        sendProgramChange (-1);
    else if (parameter == &glissandoThreshold)
        sendTwoParts (107, static_cast<int> (glissandoThreshold.getValue()));
    else if (parameter == &onThreshold)
    {
        const int value = static_cast<int> (onThreshold.getValue());
        if (slotValid)
            onThresholds[(size_t)slot - 1].store (value);
        sendTwoParts (102, value);
    }
    else if (parameter == &offThreshold)
    {
        const int value = static_cast<int> (offThreshold.getValue());
        if (slotValid)
            offThresholds[(size_t)slot - 1].store (value);
        sendTwoParts (104, value);
    }
    else if (parameter == &selection)
    {
        // Slot 0 is sent when the selection is not a valid slot.
        sendController (106, slotValid ? slot : 0);
        showSelectedSlot();
        levelHistory.clear();
    }
    else if (parameter == &calibrationOn)
        sendController (106, calibrationOn.getValue() && slotValid ? slot : 0);
    else
    {
        // Any other parameter belongs to the map.
        map.parameterChanged (parameter);
        // Choosing a map file in KRM mode marks the preset modified.
        if (parameter == &mappingList && krmMode.getValue())
            presetModified.setValue (true, false);
    }
}

void KorvelControl::refreshParameterList (VornParameter* parameter)
{
    // Only the map file list is refilled on request.
    if (parameter == &mappingList)
        map.listMappingFiles();
}

void KorvelControl::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &chanterType)
    {
        // No program change is sent without a current chanter definition.
        if (auto* definition = mapper.getCurrentDefinition())
            sendProgramChange (definition->pc);
    }
    else if (source == &fondamental || source == &glissandoRate)
    {
        // Labels are rebuilt with the selection kept, and the selected entry's fields refreshed
        // without touching the FINGERING_n flags.
        map.rebuildMappingList (true);
        map.applySelectedMapping (false);
    }
}

void KorvelControl::timerCallback()
{
    // Fires only when no heartbeat restarted the timer within heartbeatMilliseconds.
    isKorvel.setValue (false, true);
}

//==============================================================================
void KorvelControl::queuePreview (bool withNote, int key, int pitch)
{
    // The audio thread copies the two messages in nanoseconds: wait for that only.
    for (;;)
    {
        // Yields while the audio thread is reading; otherwise claims the queue by moving to
        // Writing. A preview still pending is overwritten by this one.
        int state = previewState.load();
        if (state != previewReading && previewState.compare_exchange_weak (state, previewWriting))
            break;
        std::this_thread::yield();
    }
    previewSize = 0;
    if (withNote)
        previewQueue[(size_t)previewSize++] = juce::MidiMessage::noteOn (1, toKey (key), (juce::uint8)127);
    previewQueue[(size_t)previewSize++] = pitchWheel (1, pitch);
    // previewLock is set before Pending is published, so it is already set when the audio thread
    // takes the preview.
    previewLock.store (true);
    previewState.store (previewPending);
}

//==============================================================================
int KorvelControl::getOnThreshold (int slot) const noexcept
{
    // Slots outside 1..10 read as 0.
    return slot >= 1 && slot <= slotCount ? onThresholds[(size_t)slot - 1].load() : 0;
}

int KorvelControl::getOffThreshold (int slot) const noexcept
{
    return slot >= 1 && slot <= slotCount ? offThresholds[(size_t)slot - 1].load() : 0;
}

void KorvelControl::showSelectedSlot()
{
    const int slot = selection.getSelectedId();
    onThreshold.setValue (getOnThreshold (slot), true);
    offThreshold.setValue (getOffThreshold (slot), true);
}

Status KorvelControl::loadCalibrationFile (const juce::File& file)
{
    Message error;
    const auto calibration = KorvelFiles::readCalibration (file, currentCalibration(), error);
    if (!calibration.has_value())
        return Status::fail (Messages::fileProblem (file.getFileName(), error));

    // Thresholds change only after the whole file was read, so a failure leaves every slot as it
    // was.
    for (size_t i = 0; i < slotCount; ++i)
    {
        onThresholds[i].store (calibration->on[i]);
        offThresholds[i].store (calibration->off[i]);
    }
    showSelectedSlot();
    return Status::ok();
}

Status KorvelControl::saveCalibrationFile (const juce::File& file) const
{
    return KorvelFiles::writeCalibration (file, currentCalibration());
}

KorvelFiles::Calibration KorvelControl::currentCalibration() const noexcept
{
    KorvelFiles::Calibration calibration;
    for (size_t i = 0; i < slotCount; ++i)
    {
        calibration.on[i] = onThresholds[i].load();
        calibration.off[i] = offThresholds[i].load();
    }
    return calibration;
}

juce::File KorvelControl::getFingeringTablesFile()
{
    return AppFolders::getTemporaryFolder().getChildFile ("korvel_fingering_tables.h");
}

Status KorvelControl::exportFingeringTables()
{
    juce::String analysis;
    const auto file = getFingeringTablesFile();
    auto result = map.exportFingeringTables (file, baseKey, analysis);
    // The analysis and the outcome go to the standard output, with the path escaped before
    // printing.
    std::cout << analysis;
    std::cout << (result.wasOk() ? "Tables written to " + ControlCharacters::escaped (file.getFullPathName())
                                 : "Tables not written: " + result.getMessage().inEnglish())
              << std::endl;
    return result;
}

void KorvelControl::sendCalibration()
{
    // Each slot is selected on the device and then given its two thresholds; the final 106
    // restores the selected slot, or 0 when none is valid.
    for (int slot = 1; slot <= slotCount; ++slot)
    {
        sendController (106, slot);
        sendTwoParts (102, getOnThreshold (slot));
        sendTwoParts (104, getOffThreshold (slot));
    }
    const int selected = selection.getSelectedId();
    sendController (106, selected >= 1 && selected <= slotCount ? selected : 0);
}

//==============================================================================
std::array<KorvelControl::PresetNumber, 2> KorvelControl::presetNumbers() const
{
    // Each preset number's name, parameter and value used when its attribute is absent: 150 and 0.
    return { { { "glissando_threshold", glissandoThreshold, 150.0 }, { "glissando_rate", glissandoRate, 0.0 } } };
}

Message KorvelControl::refusalOfPresetXml (const juce::XmlElement* korvel) const
{
    // A null element is accepted; the first invalid number gives the refusal.
    if (korvel != nullptr)
        for (auto& number : presetNumbers())
            if (auto reason = AttributeChecks::number (*korvel, number.name, number.parameter); !reason.isEmpty())
                return AttributeChecks::within ("KORVEL", reason);
    return {};
}

void KorvelControl::loadPresetXml (const juce::XmlElement* korvel)
{
    if (korvel == nullptr)
        return;

    // Each number is read, or given its absent value, and set quantised.
    for (auto& number : presetNumbers())
        if (auto value = XmlFiles::readNumberAttribute (*korvel, number.name, number.absent))
            number.parameter.setValueQuantised (*value, false);

    const auto name = korvel->getStringAttribute ("fingering");
    // An empty fingering name keeps the current map.
    if (name.isEmpty())
        return;
    map.selectAndLoadFile (name); // a name the list does not hold changes nothing
}

void KorvelControl::savePresetXml (juce::XmlElement& preset) const
{
    auto* korvel = preset.createNewChildElement ("KORVEL");
    // An empty name is written when no map file is selected.
    korvel->setAttribute ("fingering", map.getSelectedFileName());
    for (auto& number : presetNumbers())
        korvel->setAttribute (number.name, number.parameter.getValue());
}
