#pragma once

#include <array>
#include <atomic>

/** The reverb core: per channel eight parallel damped comb filters and four
    all-pass filters in series (the Freeverb structure), with filter lengths that
    do not depend on the sample rate. Both channels are fed the sum of the inputs.

    The settings may be changed from any thread; the audio thread reads them once
    per call of `processStereo`. The filter memory lives inside the object and is
    zero after construction.
*/
class ExtReverb
{
public:
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;
    static constexpr int stereoSpread = 23;
    static constexpr int combLengths[numCombs] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    static constexpr int allPassLengths[numAllPasses] = { 556, 441, 341, 225 };
    static constexpr float inputGain = 0.015f;
    static constexpr float allPassFeedback = 0.5f;

    ExtReverb();

    /** ANY: comb feedback (the room size), 0.7 .. 0.98 in use. */
    void setRoom (float room) noexcept;
    /** ANY: wet level, 0 .. 1. */
    void setWet (float wet) noexcept;
    /** ANY: dry level, 0 .. 1. */
    void setDry (float dry) noexcept;
    /** ANY: stereo width, 0 .. 2.5; above 1 the other channel's reverberation is subtracted. */
    void setWidth (float width) noexcept;

    float getRoom() const noexcept { return room.load(); }
    float getDry() const noexcept { return dry.load(); }
    float getWet1() const noexcept { return wet1.load(); }
    float getWet2() const noexcept { return wet2.load(); }

    /** RT: reverberates count samples; the output arrays may be the input arrays. */
    void processStereo (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count) noexcept;

    /** RT: silences every filter. */
    void mute() noexcept;

    /** RT: whether the filters still hold sound that would be given out at
        the wet levels at EffectConfig::silentLevel or above. Looks through
        the filter memory once after each processStereo, so that asking
        again before the next costs nothing. */
    bool holdsSound() noexcept;

private:
    struct Comb
    {
        float* buffer;
        int length;
        int index = 0;
        float store = 0.0f;
    };

    struct AllPass
    {
        float* buffer;
        int length;
        int index = 0;
    };

    static constexpr int maxPiece = 256;
    static constexpr int memorySize = 25450;

    void update() noexcept;
    static void runCombs (Comb* combs, const float* input, float* acc, int count, float feedback, float damp1,
                          float damp2) noexcept;
    static void runAllPass (AllPass& allPass, float* samples, int count) noexcept;

    std::array<float, memorySize> memory {};
    Comb combs[2][numCombs];
    AllPass allPasses[2][numAllPasses];

    std::atomic<float> room { 0.84f }, damping { 0.2f }, wet { 0.5f }, dry { 0.5f }, width { 1.0f };
    std::atomic<float> wet1 { 0.0f }, wet2 { 0.0f };

    // The largest magnitude in the filter memory, known until the next processStereo.
    float heldPeak = 0.0f;
    bool heldPeakKnown = true;
};
