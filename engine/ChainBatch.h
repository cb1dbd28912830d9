#pragma once

#include "engine/ChainStages.h"

/** The signal chain's costly stateless steps over a run of stereo frames, stored as pairs (left,
    right) one after another: the saturation and the pedal compressor's target gains. Free of any
    recursion, they work on two frames at a time, and where the processor has AVX on four doubles
    at once. Lane by lane they do the arithmetic of ChainStages::saturateLanes and
    ChainStages::pedalStereoTargets, so they give the same bits. Audio thread; no allocation. */
namespace ChainBatch
{
    /** samples[i] = tanh (drive * samples[i]) for count floats. */
    void saturate (float* samples, int count, float drive) noexcept;

    /** For each of numFrames pairs (left, right): the left and right target gains into targetPairs
        and the linked target gain into linked. A mono run passes pairs whose right value is 0 and
        uses the left targets only. */
    void pedalTargets (const float* pairs, int numFrames, const ChainStages::PedalParameters& p,
                       float* targetPairs, float* linked) noexcept;
}
