#pragma once

#include "engine/ChainStages.h"

// Marks a function to be compiled twice, for the x86-64 baseline (SSE2) and for AVX, the copy
// chosen at load time on the processor. Both give the same bits: each is the plain IEEE operation
// per lane, and AVX brings no fused multiply-add. Only GCC builds for x86-64 Linux dispatch.
// Clang's clones of member functions and function templates do not link, so its builds (the fuzz
// targets) run the baseline only; so do thread sanitizer builds, whose instrumented resolvers the
// loader would run before the sanitizer's runtime has started.
#if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__) && defined (__linux__) && ! defined (__SANITIZE_THREAD__)
 #define VORTANE_AVX_CLONES __attribute__ ((target_clones ("avx", "default")))
#else
 #define VORTANE_AVX_CLONES
#endif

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
