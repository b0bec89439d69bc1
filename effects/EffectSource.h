#pragma once

#include "engine/VornVoiceSource.h"

class LibraryEntry;
class VornChanterSource;
class VornDroneSource;
class VornParameterManager;

/** The valve noise: a polyphonic voice of one channel that the engine renders
    while VALVE_ON is set and adds to the chanter before the delay, with the
    inverse of the humanize volume factor.

    This version holds no note and so sounds nothing; the engine already
    prepares it, renders it in its place and gives its first note the preset's
    VALVE_VOLUME as gain.
*/
class EffectSource : public VornVoiceSource
{
public:
    /** CT: the chanter and drones gate the noise (they must outlive it); the
        valve library is the engine's stored library entry. */
    EffectSource (VornChanterSource& chanter, VornDroneSource& drones, VornParameterManager& manager,
                  const LibraryEntry* valveLibrary);
    ~EffectSource() override;

    /** RT: clears the whole buffer, then adds the sounding noise from startSample. */
    void renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

private:
    VornChanterSource& chanter;
    VornDroneSource& drones;
};
