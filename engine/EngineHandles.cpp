/*
 * Binds every engine parameter reference once, by key, through the manager, and moves ownership of
 * the parameters the engine applies onto a given owner. The public constructor wraps the manager
 * in a Finder and delegates to the private one, so that the long initializer list can use short
 * typed fetchers. takeOwnership and releaseOwnership work as a pair: the first saves the previous
 * owners of the three application-wide parameters, and the second restores them.
 */
#include "engine/EngineHandles.h"

#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"

// Holds the manager by reference for the constructor only. Each fetcher below asks the manager for
// the parameter of the named key, typed as the member it initialises.
struct EngineHandles::Finder
{
    VornParameterManager& manager;

    VornDoubleParameter& d (const char* key) const { return manager.requireParameter<VornDoubleParameter> (key); }
    VornBoolParameter& b (const char* key) const { return manager.requireParameter<VornBoolParameter> (key); }
    VornStringParameter& s (const char* key) const { return manager.requireParameter<VornStringParameter> (key); }
    VornNoteParameter& n (const char* key) const { return manager.requireParameter<VornNoteParameter> (key); }
    VornStringEnumParameter& l (const char* key) const
    {
        return manager.requireParameter<VornStringEnumParameter> (key);
    }
};

// Delegating through a temporary Finder lets every reference member be bound in the
// member-initializer list, the only place a reference member can be bound.
EngineHandles::EngineHandles (VornParameterManager& manager)
    : EngineHandles (Finder { manager })
{
}

// Members are initialised in declaration order, not in list order. Each key is fetched with the
// fetcher of its member's type; for example, "CHT_MUTE" goes through b and binds chanterMute as a
// bool parameter.
EngineHandles::EngineHandles (const Finder& f)
    : volume (f.d ("VOLUME"))
    , balance (f.d ("BALANCE"))
    , gain (f.d ("GAIN"))
    , presetModified (f.b ("PRESET_MODIFIED"))
    , presetUser (f.b ("PRESET_USER"))
    , presetFactory (f.b ("PRESET_FACTORY"))
    , presetName (f.s ("PRESET_NAME"))
    , presetImage (f.s ("PRESET_IMAGE"))
    , presetFolder (f.s ("PRESET_FOLDER"))
    , override_ (f.b ("OVERRIDE"))
    , la440 (f.b ("LA440"))
    , la3Frequency (f.d ("LA3_FREQUENCY"))
    , tone (f.d ("TONE"))
    , tempered (f.b ("TEMPERED"))
    , chanterMute (f.b ("CHT_MUTE"))
    , pitchBend (f.d ("PITCHBEND"))
    , pitchBendUp (f.d ("PITCHBENDUP"))
    , pitchBendDown (f.d ("PITCHBENDDOWN"))
    , glissandoNote (f.n ("GLISSANDO_NOTE"))
    , glissando (f.d ("GLISSANDO"))
    , midiGlissando (f.b ("MIDI_GLISSANDO"))
    , glissandoRate (f.d ("GLISSANDO_RATE"))
    , droneOn (f.b ("DRONE_ON"))
    , droneOnShort (f.b ("DRONE_ON_SHORT"))
    , fondTuning (f.d ("FOND_TUNING"))
    , levelLeft (f.d ("LEVEL_LEFT"))
    , levelRight (f.d ("LEVEL_RIGHT"))
    , recorderAutoStop (f.b ("RECORDER_AUTO_STOP"))
    , playerIsRecording (f.b ("PLAYER_ISRECORDING"))
    , recorderIsRecording (f.b ("RECORDER_ISRECORDING"))
    , recorderLastFile (f.s ("RECORDER_LAST_FILE"))
    , currentNote (f.n ("CURRENT_NOTE"))
    , presetLastImportExport (f.s ("PRESET_LAST_IMPORT_EXPORT"))
    , midiLastImportExport (f.s ("MIDI_LAST_IMPORT_EXPORT"))
    , midiStaccato (f.b ("MIDI_STACCATO"))
    , midiVelocity (f.b ("MIDI_VELOCITY"))
    , nextNote (f.n ("NEXT_NOTE"))
    , backgroundAllowed (f.b ("BACKGROUND_ALLOWED"))
    , pitchBendEmphasizer (f.d ("PITCHBEND_EMPHASIZER"))
    , fondamental (f.n ("FONDAMENTAL"))
    , chanterReverbOn (f.b ("REV_CHT_ON"))
    , droneReverbOn (f.b ("REV_DRO_ON"))
    , humanizeTone (f.d ("HUMANIZE_TONE"))
    , humanizeVolume (f.d ("HUMANIZE_VOLUME"))
    , humanizeRate (f.d ("HUMANIZE_RATE"))
    , humanizeOn (f.b ("HUMANIZE_ON"))
    , spreadOn (f.b ("SPREAD_ON"))
    , metronomeOn (f.b ("METRONOME_ON"))
    , metronomeTempo (f.d ("METRONOME_TEMPO"))
    , valveOn (f.b ("VALVE_ON"))
    , valveVolume (f.d ("VALVE_VOLUME"))
    , secondActive (f.b ("CHANTER_SECOND_ACTIVE"))
    , secondPresence (f.d ("CHANTER_SECOND_PRESENCE"))
    , playerIsPlaying (f.b ("PLAYER_ISPLAYING"))
    , chanterList (f.l ("CHANTER_LIST"))
    , playerDetune (f.d ("PLAYER_DETUNE"))
    , playerLastFile (f.s ("PLAYER_LAST_FILE"))
    , metronomeBeat (f.d ("METRONOME_BEAT"))
    , sensorGlissandoThreshold (f.d ("SENSOR_GLISSANDO_THRESHOLD"))
    , sensorMappingList (f.l ("SENSOR_MAPPING_LIST"))
    , audioOutputType (f.l ("AUDIO_OUTPUT_TYPE"))
    , droneAutoOnOff (f.b ("DRONE_AUTO_ON_OFF"))
    , hintNumber (f.d ("HINT_NUMBER"))
    , holdTime (f.d ("MIDI_HOLDTIME"))
    , bb3Equivalent (f.n ("MIDI_BB3_EQUIV"))
{
}

void EngineHandles::takeOwnership (VornParameterOwner& owner)
{
    // These are saved before the loop below overwrites them, and only these three are given back
    // later. A second call before releaseOwnership would save owner itself as the previous owner.
    previousStaccatoOwner = midiStaccato.getOwner();
    previousVelocityOwner = midiVelocity.getOwner();
    previousBackgroundOwner = backgroundAllowed.getOwner();

    // Only the parameters the engine applies are listed here; the read-only ones keep whatever
    // owner they had.
    VornParameter* owned[] = { &volume,
                               &balance,
                               &gain,
                               &presetModified,
                               &presetUser,
                               &presetFactory,
                               &presetName,
                               &presetImage,
                               &presetFolder,
                               &override_,
                               &la440,
                               &la3Frequency,
                               &tone,
                               &tempered,
                               &chanterMute,
                               &pitchBend,
                               &pitchBendUp,
                               &pitchBendDown,
                               &glissandoNote,
                               &glissando,
                               &midiGlissando,
                               &glissandoRate,
                               &droneOn,
                               &droneOnShort,
                               &fondTuning,
                               &levelLeft,
                               &levelRight,
                               &recorderAutoStop,
                               &playerIsRecording,
                               &recorderIsRecording,
                               &recorderLastFile,
                               &currentNote,
                               &presetLastImportExport,
                               &midiLastImportExport,
                               &midiStaccato,
                               &midiVelocity,
                               &nextNote,
                               &backgroundAllowed };
    for (auto* parameter : owned)
        parameter->setOwner (&owner);
}

void EngineHandles::releaseOwnership (VornParameterOwner& owner)
{
    // Gives a parameter back only while owner still holds it, so a parameter another owner has
    // taken since keeps that owner.
    auto giveBack = [&owner] (VornParameter& parameter, VornParameterOwner* previous)
    {
        // For example, with previousStaccatoOwner still null (no takeOwnership has run) and
        // midiStaccato held by owner, midiStaccato is left with no owner.
        if (parameter.getOwner() == &owner)
            parameter.setOwner (previous);
    };
    // The engine-only parameters that takeOwnership set are not handed back: they stay with owner.
    giveBack (midiStaccato, previousStaccatoOwner);
    giveBack (midiVelocity, previousVelocityOwner);
    giveBack (backgroundAllowed, previousBackgroundOwner);
}
