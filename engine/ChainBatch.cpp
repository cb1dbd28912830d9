// The helpers here take and return 32-byte vectors; they are always inlined and never cross a
// call, so the warning that such a call's ABI depends on AVX does not apply.
#if defined (__GNUC__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "engine/ChainBatch.h"

#include <cstring>
#include <limits>

// The batch steps are written once with the compiler's generic vectors and compiled for the
// baseline and for AVX where the compiler can dispatch (VORTANE_AVX_CLONES).

#if defined (__GNUC__) || defined (__clang__)
 #define VORTANE_BATCH_INLINE inline __attribute__ ((always_inline))

namespace
{
    using F4 = float __attribute__ ((vector_size (16)));
    using I4 = int __attribute__ ((vector_size (16)));
    using D4 = double __attribute__ ((vector_size (32)));
    using U4 = unsigned long long __attribute__ ((vector_size (32)));

    constexpr auto infinity = std::numeric_limits<float>::infinity();

    VORTANE_BATCH_INLINE F4 broadcast (float x) noexcept   { return F4 { x, x, x, x }; }
    VORTANE_BATCH_INLINE D4 broadcast (double x) noexcept  { return D4 { x, x, x, x }; }

    VORTANE_BATCH_INLINE F4 load (const float* p) noexcept
    {
        F4 x;
        std::memcpy (&x, p, sizeof (x));
        return x;
    }

    VORTANE_BATCH_INLINE void store (float* p, F4 x) noexcept { std::memcpy (p, &x, sizeof (x)); }

    VORTANE_BATCH_INLINE F4 abs (F4 x) noexcept { return (F4) ((I4) x & 0x7fffffff); }

    /** Lanes 1, 0, 3, 2: each frame's two channels swapped. */
    VORTANE_BATCH_INLINE F4 swapChannels (F4 x) noexcept
    {
       #if defined (__clang__)
        return __builtin_shufflevector (x, x, 1, 0, 3, 2);
       #else
        return __builtin_shuffle (x, I4 { 1, 0, 3, 2 });
       #endif
    }

    // A comparison gives all-ones lanes where it holds: mask ? a : b.
    VORTANE_BATCH_INLINE F4 select (I4 mask, F4 a, F4 b) noexcept { return (F4) ((mask & (I4) a) | (~mask & (I4) b)); }

    /** ChainStages::exponential on four lanes. */
    VORTANE_BATCH_INLINE D4 exponential (D4 y) noexcept
    {
        return ChainStages::exponentialOf (y, [] (double x) { return broadcast (x); },
                                           [] (D4 shifted) { return (D4) (((U4) shifted << 52) + (U4) broadcast (1.0)); });
    }

    /** ChainStages::saturateLanes on four lanes. */
    VORTANE_BATCH_INLINE F4 saturate (F4 x) noexcept
    {
        const auto magnitude = abs (x);
        const auto e = exponential (broadcast (2.0) * __builtin_convertvector (x, D4));
        const auto tanhOfX = __builtin_convertvector ((e - broadcast (1.0)) / (e + broadcast (1.0)), F4);

        const auto one = (F4) (((I4) broadcast (1.0f) & 0x7fffffff) | ((I4) x & (int) 0x80000000));
        const auto outside = select (magnitude >= broadcast (10.0f), one, x);
        const auto inside = select (magnitude < broadcast (1.0e-8f), x, tanhOfX);
        return select (magnitude < broadcast (10.0f), inside, outside);
    }

    /** ChainStages::inverseCubeRoot on four lanes. */
    VORTANE_BATCH_INLINE D4 inverseCubeRoot (D4 u) noexcept
    {
        constexpr unsigned long long magic = 0x553ef0ff289dd796ull;
        return ChainStages::inverseCubeRootOf (u, (D4) (U4 { magic, magic, magic, magic } - (U4) u / 3),
                                               [] (double x) { return broadcast (x); });
    }

    /** ChainStages::pedalTargetLanes on four levels. */
    VORTANE_BATCH_INLINE F4 pedalTargets (F4 level, const ChainStages::PedalParameters& p) noexcept
    {
        const auto one = broadcast (1.0f);
        const auto over = level * broadcast (p.inverseThreshold);
        const auto square = over * over;
        const auto root = __builtin_convertvector (inverseCubeRoot (__builtin_convertvector (square, D4)), F4);

        const auto aboveOne = select (square < broadcast (infinity), root, broadcast (0.0f));
        const auto gain = select (over > one, aboveOne, select (over <= one, one, over));
        return select (level <= broadcast (p.thresholdGain), one, gain);
    }

    VORTANE_BATCH_INLINE F4 detectorLevel (F4 x) noexcept
    {
        const auto magnitude = abs (x);
        const auto floor = broadcast (ChainStages::PedalParameters::detectorFloor);
        return select (magnitude < floor, floor, magnitude);
    }
}

VORTANE_AVX_CLONES void ChainBatch::saturate (float* samples, int count, float drive) noexcept
{
    int i = 0;

    for (; i + 4 <= count; i += 4)
        store (samples + i, ::saturate (broadcast (drive) * load (samples + i)));

    for (; i < count; ++i)
        samples[i] = ChainStages::saturate (drive * samples[i]);
}

VORTANE_AVX_CLONES void ChainBatch::pedalTargets (const float* pairs, int numFrames, const ChainStages::PedalParameters& p,
                                                    float* targetPairs, float* linked) noexcept
{
    I4 anyNaN {};
    int frame = 0;

    for (; frame + 2 <= numFrames; frame += 2)
    {
        const auto level = detectorLevel (load (pairs + 2 * frame));
        const auto targets = ::pedalTargets (level, p);
        store (targetPairs + 2 * frame, targets);

        // The linked level is the larger channel level, so its gain is that channel's.
        const auto swappedLevel = swapChannels (level);
        const auto swappedTargets = swapChannels (targets);
        const auto linkedTargets = select (level < swappedLevel, swappedTargets, targets);
        linked[frame] = linkedTargets[0];
        linked[frame + 1] = linkedTargets[2];
        anyNaN |= ~(level <= broadcast (infinity));   // levels are at least the floor, or NaN
    }

    const auto lanes = ChainStages::PedalLaneParameters::of (p);

    for (; frame < numFrames; ++frame)
    {
        const auto x = ChainVector::Float4::lanes (pairs[2 * frame], pairs[2 * frame + 1], 0.0f, 0.0f);
        const auto targets = ChainStages::pedalStereoTargets (x, lanes);
        targetPairs[2 * frame] = targets.lane0();
        targetPairs[2 * frame + 1] = targets.lane1();
        linked[frame] = targets.lane2();
    }

    // A NaN level makes the linked level differ from both channel levels: those frames again,
    // through the stage's own handling.
    if ((anyNaN[0] | anyNaN[1] | anyNaN[2] | anyNaN[3]) != 0)
        for (int f = 0; f < (numFrames & ~1); ++f)
            linked[f] = ChainStages::pedalStereoTargets (ChainVector::Float4::lanes (pairs[2 * f], pairs[2 * f + 1], 0.0f, 0.0f), lanes).lane2();
}

#else
//==================================================================================================
// Without the compiler's generic vectors: the stages' own lanes, one frame at a time.
void ChainBatch::saturate (float* samples, int count, float drive) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = ChainStages::saturate (drive * samples[i]);
}

void ChainBatch::pedalTargets (const float* pairs, int numFrames, const ChainStages::PedalParameters& p,
                               float* targetPairs, float* linked) noexcept
{
    const auto lanes = ChainStages::PedalLaneParameters::of (p);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        const auto x = ChainVector::Float4::lanes (pairs[2 * frame], pairs[2 * frame + 1], 0.0f, 0.0f);
        const auto targets = ChainStages::pedalStereoTargets (x, lanes);
        targetPairs[2 * frame] = targets.lane0();
        targetPairs[2 * frame + 1] = targets.lane1();
        linked[frame] = targets.lane2();
    }
}
#endif
