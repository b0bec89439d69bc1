#pragma once

class VornParameterManager;

/** OFF: creates every sound parameter into the engine's manager, in their
    fixed order with VOLUME first (called once by its constructor). */
void buildSoundParameters (VornParameterManager& manager);
