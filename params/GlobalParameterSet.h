#pragma once

#include "params/VornParameter.h"

#include <memory>
#include <vector>

/** The application-wide parameters, in their fixed order, and the
    registration of the MIDI-mappable parameters. Used by the shared parameter
    model at start-up.
*/
struct GlobalParameterSet
{
    using List = std::vector<std::unique_ptr<VornParameter>>;

    /** CT: LANGUAGE, NOTATION, the device lists, BACKGROUND_ALLOWED,
        AUDIO_OUTPUT_TYPE (filled, item 1 selected), CPU, NEED_INIT,
        HINT_NUMBER and TOUCH_SCREEN. sharedManager owns AUDIO_OUTPUT_TYPE,
        NEED_INIT, HINT_NUMBER and TOUCH_SCREEN; the others get their owners later. */
    static List makeSharedParameters (VornParameterOwner& sharedManager);

    /** CT: DRONE_AUTO_ON_OFF and the twelve application-wide MIDI preferences,
        all owned by sharedManager (the MIDI mapper fills their lists). */
    static List makeGlobalMidiParameters (VornParameterOwner& sharedManager);

    /** CT: registers the 64 MIDI-mappable sound parameters, 44 continuous and 20 switches. */
    static void registerMidiMappableParameters();
};
