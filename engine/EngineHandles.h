#pragma once

class VornBoolParameter;
class VornDoubleParameter;
class VornNoteParameter;
class VornParameterManager;
class VornParameterOwner;
class VornStringEnumParameter;
class VornStringParameter;

/** The parameters the engine reads and writes, looked up once by key from the
    engine's manager (application-wide ones through its lookup). The engine,
    its block processing, its tuning and its preset loading share them.
*/
struct EngineHandles
{
    /** CT: looks every key up; a missing key throws std::logic_error naming it. */
    explicit EngineHandles (VornParameterManager& manager);

    /** CT: makes owner the owner of the parameters the engine applies. The
        application-wide ones it takes over get their previous owner back from
        releaseOwnership. */
    void takeOwnership (VornParameterOwner& owner);

    /** CT: hands the application-wide parameters back to their previous owner. */
    void releaseOwnership (VornParameterOwner& owner);

    // Owned by the engine.
    VornDoubleParameter &volume, &balance, &gain;
    VornBoolParameter &presetModified, &presetUser, &presetFactory;
    VornStringParameter &presetName, &presetImage, &presetFolder;
    VornBoolParameter &override_, &la440;
    VornDoubleParameter &la3Frequency, &tone;
    VornBoolParameter &tempered, &chanterMute;
    VornDoubleParameter &pitchBend, &pitchBendUp, &pitchBendDown;
    VornNoteParameter& glissandoNote;
    VornDoubleParameter& glissando;
    VornBoolParameter& midiGlissando;
    VornDoubleParameter& glissandoRate;
    VornBoolParameter &droneOn, &droneOnShort;
    VornDoubleParameter &fondTuning, &levelLeft, &levelRight;
    VornBoolParameter &recorderAutoStop, &playerIsRecording, &recorderIsRecording;
    VornStringParameter& recorderLastFile;
    VornNoteParameter& currentNote;
    VornStringParameter &presetLastImportExport, &midiLastImportExport;
    VornBoolParameter &midiStaccato, &midiVelocity; // application-wide
    VornNoteParameter& nextNote;
    VornBoolParameter& backgroundAllowed; // application-wide

    // Read only.
    VornDoubleParameter& pitchBendEmphasizer;
    VornNoteParameter& fondamental;
    VornBoolParameter &chanterReverbOn, &droneReverbOn;
    VornDoubleParameter &humanizeTone, &humanizeVolume, &humanizeRate;
    VornBoolParameter &humanizeOn, &spreadOn, &metronomeOn;
    VornDoubleParameter& metronomeTempo;
    VornBoolParameter& valveOn;
    VornDoubleParameter& valveVolume;
    VornBoolParameter& secondActive;
    VornDoubleParameter& secondPresence;
    VornBoolParameter& playerIsPlaying;
    VornStringEnumParameter& chanterList;
    VornDoubleParameter& playerDetune;
    VornStringParameter& playerLastFile;
    VornDoubleParameter &metronomeBeat, &sensorGlissandoThreshold;
    VornStringEnumParameter& sensorMappingList;

    // Application-wide, read only.
    VornStringEnumParameter& audioOutputType;
    VornBoolParameter& droneAutoOnOff;
    VornDoubleParameter &hintNumber, &holdTime;
    VornNoteParameter& bb3Equivalent;

private:
    struct Finder;
    explicit EngineHandles (const Finder& finder);

    VornParameterOwner *previousStaccatoOwner = nullptr, *previousVelocityOwner = nullptr,
                       *previousBackgroundOwner = nullptr;
};
