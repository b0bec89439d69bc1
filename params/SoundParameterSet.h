#pragma once

class VornParameterManager;

/** Creates every sound parameter of the engine into the given manager, in the
    fixed order that screens, presets and the MIDI assignment table rely on:
    223 parameters, VOLUME first and SENSOR_IS_KORVEL last. Each parameter is
    created enabled, visible, without owner and without list items; the engine
    objects that own them claim them and fill their lists later.
    Called once by the engine's manager while it is built. OFF */
void buildSoundParameters (VornParameterManager& manager);
