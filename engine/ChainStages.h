#pragma once

#include "engine/ChainVector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

/** The arithmetic of the signal chain's nonlinear stages and meters, kept free of the processor so
    that the audio loop inlines it and tests can drive it with exact inputs. All functions are
    real-time safe: no allocation, no locks. */
namespace ChainStages
{
    //==============================================================================================
    /** Per-block settings of the pedal compressor. */
    struct PedalParameters
    {
        static constexpr float detectorFloor = 1.0e-12f;

        float attackCoeff = 0.0f;
        float releaseCoeff = 0.0f;
        float thresholdGain = 1.0f;
        float inverseThreshold = 1.0f;
        float makeupGain = 1.0f;
    };

    /** Sensitivity 0..10 sets threshold (-10..-40 dB) and makeup (+3..+12 dB); Vedo 0..100 sets the
        attack and release times and lowers the threshold by up to 6 dB in its upper half. */
    inline PedalParameters makePedalParameters (float sensitivity, float vedo, float sampleRate) noexcept
    {
        const auto s = juce::jlimit (0.0f, 1.0f, sensitivity / 10.0f);
        const auto p = juce::jlimit (0.0f, 100.0f, vedo) * 0.01f;

        auto thresholdDb = -10.0f - 30.0f * s;

        if (p > 0.5f)
            thresholdDb -= 6.0f * (2.0f * p - 1.0f);

        const auto attackMs  = p <= 0.5f ? 1.0f + 4.0f * p    : 3.0f + 74.0f * (p - 0.5f);
        const auto releaseMs = p <= 0.5f ? 30.0f + 300.0f * p : 180.0f + 640.0f * (p - 0.5f);

        PedalParameters result;
        result.thresholdGain = juce::Decibels::decibelsToGain (thresholdDb);
        result.inverseThreshold = 1.0f / juce::jmax (PedalParameters::detectorFloor, result.thresholdGain);
        result.makeupGain = juce::Decibels::decibelsToGain (3.0f + 9.0f * s);
        result.attackCoeff = std::exp (-1.0f / juce::jmax (1.0f, attackMs * 0.001f * sampleRate));
        result.releaseCoeff = std::exp (-1.0f / juce::jmax (1.0f, releaseMs * 0.001f * sampleRate));
        return result;
    }

    /** u^(-1/3) for a positive, finite u: a first guess from the exponent bits, within 3.5 %, then
        three Newton steps, each of which squares the relative error, so that the result is within
        one float ulp. It is several times cheaper than the C library's cbrtf, whose exponent
        handling made it the pedal compressor's costliest step. */
    inline double inverseCubeRoot (double u) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &u, sizeof (bits));
        bits = 0x553ef0ff289dd796ull - bits / 3;

        double y;
        std::memcpy (&y, &bits, sizeof (y));

        for (int step = 0; step < 3; ++step)
            y *= (4.0 - u * y * y * y) * (1.0 / 3.0);

        return y;
    }

    /** (x/T)^(-2/3), clamped to 0..1. A level whose square overflows gives 0, which the chain
        relies on to notice and recover from the overflow; NaN stays NaN. */
    inline float pedalGainAboveThreshold (float level, const PedalParameters& p) noexcept
    {
        const auto over = level * p.inverseThreshold;

        if (! (over > 1.0f))
            return over <= 1.0f ? 1.0f : over;

        const auto square = over * over;
        return square < std::numeric_limits<float>::infinity() ? (float) inverseCubeRoot ((double) square) : 0.0f;
    }

    /** 3:1 above the threshold with a hard knee: (x/T)^(-2/3), clamped to 0..1. */
    inline float pedalTargetGain (float level, const PedalParameters& p) noexcept
    {
        if (level <= p.thresholdGain)
            return 1.0f;

        return pedalGainAboveThreshold (level, p);
    }

    inline void smoothPedalGain (float& state, float target, const PedalParameters& p) noexcept
    {
        const auto coeff = state > target ? p.attackCoeff : p.releaseCoeff;
        state = target * (1.0f - coeff) + state * coeff;
    }

    /** Target gains of a stereo sample pair: each channel's own and the linked detector's. */
    struct PedalTargets
    {
        float left = 1.0f, right = 1.0f, linked = 1.0f;
    };

    /** The linked level is one of the two channel levels, so its gain is taken from that channel
        instead of from a third cube root; the gain is a pure function of the level, so the result
        is the same to the bit. */
    inline PedalTargets pedalTargets (float absLeft, float absRight, const PedalParameters& p) noexcept
    {
        constexpr auto floor = PedalParameters::detectorFloor;
        const auto levelLeft = juce::jmax (absLeft, floor);
        const auto levelRight = juce::jmax (absRight, floor);
        const auto level = juce::jmax (absLeft, absRight, floor);

        PedalTargets targets;
        targets.left = pedalTargetGain (levelLeft, p);
        targets.right = pedalTargetGain (levelRight, p);

        if (juce::exactlyEqual (level, levelLeft))
            targets.linked = targets.left;
        else if (juce::exactlyEqual (level, levelRight))
            targets.linked = targets.right;
        else
            targets.linked = pedalTargetGain (level, p);

        return targets;
    }

    /** Moves the three gain states one stereo sample toward their targets and applies them. */
    inline void applyPedalTargets (float& left, float& right, const PedalTargets& targets, float d,
                                   const PedalParameters& p, float (&gain)[2], float& linked) noexcept
    {
        smoothPedalGain (linked, targets.linked, p);
        smoothPedalGain (gain[0], targets.left, p);
        smoothPedalGain (gain[1], targets.right, p);

        left  = p.makeupGain * left  * (d * gain[0] + (1.0f - d) * linked);
        right = p.makeupGain * right * (d * gain[1] + (1.0f - d) * linked);
    }

    inline void applyPedalTarget (float& sample, float target, const PedalParameters& p, float& gain) noexcept
    {
        smoothPedalGain (gain, target, p);
        sample = gain * p.makeupGain * sample;
    }

    /** One sample pair through the pedal compressor. All three gain states move every stereo sample
        so that a change of the dual-mono amount d crossfades between settled gains. */
    inline void pedalCompressorStage (float& left, float& right, bool stereo, float d,
                                      const PedalParameters& p, float (&gain)[2], float& linked) noexcept
    {
        const auto absLeft = std::abs (left);

        if (! stereo)
        {
            applyPedalTarget (left, pedalTargetGain (juce::jmax (absLeft, PedalParameters::detectorFloor), p), p, gain[0]);
            return;
        }

        applyPedalTargets (left, right, pedalTargets (absLeft, std::abs (right), p), d, p, gain, linked);
    }

    //==============================================================================================
    /** e^y for |y| below about 700, in double precision, for any vector of doubles: y = n ln 2 + r
        with |r| <= ln 2 / 2, e^r by its Taylor series to r^13 (the remainder is below 1e-17) in
        Estrin's scheme, whose short dependency chains let neighbouring samples overlap, scaled by
        2^n through the exponent bits. Within a couple of double ulps of the C library's exp, so
        that a float rounded from a result rarely differs from one rounded from exp's. The
        per-sample lanes and the batch steps share it, so that they round alike. */
    template <typename D, typename Broadcast, typename PowerOfTwo>
    forcedinline D exponentialOf (D y, Broadcast broadcast, PowerOfTwo powerOfTwoFromShifted) noexcept
    {
        constexpr double log2e = 1.4426950408889634074;
        constexpr double ln2High = 6.93147180369123816490e-01;   // n * ln2High is exact for |n| < 2^20
        constexpr double ln2Low = 1.90821492927058770002e-10;
        constexpr double roundingShifter = 6755399441055744.0;   // 1.5 * 2^52

        const D shifted = y * broadcast (log2e) + broadcast (roundingShifter);
        const D n = shifted - broadcast (roundingShifter);
        const D r = (y - n * broadcast (ln2High)) - n * broadcast (ln2Low);

        const D r2 = r * r;
        const D r4 = r2 * r2;
        const D r8 = r4 * r4;
        auto pair = [&] (double low, double high) { return broadcast (low) + broadcast (high) * r; };

        const D s0 = pair (1.0, 1.0) + pair (1.0 / 2.0, 1.0 / 6.0) * r2;
        const D s1 = pair (1.0 / 24.0, 1.0 / 120.0) + pair (1.0 / 720.0, 1.0 / 5040.0) * r2;
        const D s2 = pair (1.0 / 40320.0, 1.0 / 362880.0) + pair (1.0 / 3628800.0, 1.0 / 39916800.0) * r2;
        const D s3 = pair (1.0 / 479001600.0, 1.0 / 6227020800.0);
        const D p = (s0 + s1 * r4) + (s2 + s3 * r4) * r8;

        return p * powerOfTwoFromShifted (shifted);
    }

    inline ChainVector::Double2 exponential (ChainVector::Double2 y) noexcept
    {
        using D = ChainVector::Double2;
        return exponentialOf (y, [] (double x) { return D::broadcast (x); },
                              [] (D shifted) { return shifted.powerOfTwoFromShifted(); });
    }

    /** tanh in single precision on lanes 0 and 1, as (e^2x - 1) / (e^2x + 1) in double precision.
        The double intermediate keeps the result within two ulps of tanhf; beyond |x| = 10 tanh
        rounds to +-1, below 1e-8 it is x, and NaN stays NaN. */
    inline ChainVector::Float4 saturateLanes (ChainVector::Float4 x) noexcept
    {
        using F = ChainVector::Float4;
        using D = ChainVector::Double2;
        const auto magnitude = ChainVector::abs (x);

        const auto e = exponential (D::broadcast (2.0) * D::fromLow (x));
        const auto tanhOfX = ((e - D::broadcast (1.0)) / (e + D::broadcast (1.0))).toFloat();

        const auto outside = ChainVector::select (magnitude >= F::broadcast (10.0f), ChainVector::copySign (F::broadcast (1.0f), x), x);
        const auto inside = ChainVector::select (magnitude < F::broadcast (1.0e-8f), x, tanhOfX);
        return ChainVector::select (magnitude < F::broadcast (10.0f), inside, outside);
    }

    inline float saturate (float x) noexcept
    {
        return saturateLanes (ChainVector::Float4::broadcast (x)).lane0();
    }

    //==============================================================================================
    inline const float limiterCeiling = std::pow (10.0f, -0.0005f);     // -0.01 dBFS
    inline const float limiterClipLevel = std::pow (10.0f, -0.00015f);  // -0.003 dBFS

    /** Release coefficient of a limiter mode: 10 ms for "Aggro" (2), 150 ms otherwise. */
    inline float limiterReleaseCoefficient (int mode, float sampleRate) noexcept
    {
        const auto seconds = mode == 2 ? 0.01f : 0.15f;
        return std::exp (-1.0f / (juce::jmax (1.0f, sampleRate) * seconds));
    }

    /** Instant attack, one-pole release toward the target; returns the clipped limited sample. */
    inline float limitWith (float& state, float level, float sample, float release) noexcept
    {
        const auto target = level > limiterCeiling ? limiterCeiling / level : 1.0f;
        state = state > target ? target : (1.0f - release) * target + release * state;
        return juce::jlimit (-limiterClipLevel, limiterClipLevel, sample * state);
    }

    /** One sample pair through the limiter, blended in by the limiter amount m. */
    inline void limiterStage (float& left, float& right, bool stereo, float release, float d, float m,
                              float (&gain)[2], float& linked) noexcept
    {
        const auto absLeft = std::abs (left);

        if (! stereo)
        {
            const auto y = limitWith (gain[0], absLeft, left, release);
            left = left + (y - left) * m;
            return;
        }

        const auto absRight = std::abs (right);
        const auto level = juce::jmax (absLeft, absRight);
        const auto yLeftLinked  = limitWith (linked, level, left, release);
        const auto yRightLinked = juce::jlimit (-limiterClipLevel, limiterClipLevel, right * linked);
        const auto yLeftOwn  = limitWith (gain[0], absLeft, left, release);
        const auto yRightOwn = limitWith (gain[1], absRight, right, release);

        const auto yLeft  = d * yLeftOwn  + (1.0f - d) * yLeftLinked;
        const auto yRight = d * yRightOwn + (1.0f - d) * yRightLinked;

        left  = left  + (yLeft  - left)  * m;
        right = right + (yRight - right) * m;
    }

    //==============================================================================================
    // The pedal compressor and the limiter with the left and right sample in lanes 0 and 1 and the
    // gain states as lanes (left, right, linked). Lane by lane they do the arithmetic of
    // pedalCompressorStage and limiterStage above in the same order, so they give the same bits.

    /** A block's pedal settings as lanes. */
    struct PedalLaneParameters
    {
        PedalParameters scalar;
        ChainVector::Float4 threshold, inverseThreshold, makeup, attack, release, oneMinusAttack, oneMinusRelease;

        static PedalLaneParameters of (const PedalParameters& p) noexcept
        {
            using F = ChainVector::Float4;
            return { p, F::broadcast (p.thresholdGain), F::broadcast (p.inverseThreshold), F::broadcast (p.makeupGain),
                     F::broadcast (p.attackCoeff), F::broadcast (p.releaseCoeff),
                     F::broadcast (1.0f - p.attackCoeff), F::broadcast (1.0f - p.releaseCoeff) };
        }
    };

    /** inverseCubeRoot on any vector of doubles, given its first guesses (from the bits, as
        there); shared by the per-sample lanes and the batch steps, so that they round alike. */
    template <typename D, typename Broadcast>
    forcedinline D inverseCubeRootOf (D u, D y, Broadcast broadcast) noexcept
    {
        for (int step = 0; step < 3; ++step)
            y = y * ((broadcast (4.0) - u * y * y * y) * broadcast (1.0 / 3.0));

        return y;
    }

    /** inverseCubeRoot on both lanes. */
    inline ChainVector::Double2 inverseCubeRoot (ChainVector::Double2 u) noexcept
    {
        using D = ChainVector::Double2;
        constexpr std::uint64_t magic = 0x553ef0ff289dd796ull;
        return inverseCubeRootOf (u, D::fromBits (magic - u.bits0() / 3, magic - u.bits1() / 3),
                                  [] (double x) { return D::broadcast (x); });
    }

    /** pedalTargetGain of the levels in lanes 0 and 1 (lanes 2 and 3 give 1 for a level of 0). */
    inline ChainVector::Float4 pedalTargetLanes (ChainVector::Float4 level, const PedalLaneParameters& p) noexcept
    {
        using F = ChainVector::Float4;
        using ChainVector::select;
        const auto one = F::broadcast (1.0f);
        const auto over = level * p.inverseThreshold;
        const auto square = over * over;
        const auto root = inverseCubeRoot (ChainVector::Double2::fromLow (square)).toFloat();

        const auto aboveOne = select (square < F::broadcast (std::numeric_limits<float>::infinity()), root, F::zero());
        const auto gain = select (over > one, aboveOne, select (over <= one, one, over));
        return select (level <= p.threshold, one, gain);
    }

    /** The target gains of a stereo sample pair: left, right and linked in lanes 0 to 2. */
    inline ChainVector::Float4 pedalStereoTargets (ChainVector::Float4 x, const PedalLaneParameters& p) noexcept
    {
        using F = ChainVector::Float4;
        const auto level = ChainVector::max (ChainVector::abs (x), F::broadcast (PedalParameters::detectorFloor));
        const auto targets = pedalTargetLanes (level, p);

        // The linked level is the larger channel level, so its gain is that channel's; a NaN level
        // makes the linked level differ from both, and its gain is worked out on its own.
        if ((ChainVector::ordered (level, level).signMask() & 3) != 3)
            return targets.withLane2 (pedalTargetGain (juce::jmax (std::abs (x.lane0()), std::abs (x.lane1()), PedalParameters::detectorFloor),
                                                       p.scalar));

        const auto linked = ChainVector::select (level < level.lane1IntoLane0(), targets.lane1IntoLane0(), targets);
        return targets.withHigh (linked);
    }

    /** The target gain of a mono sample in lane 0. */
    inline ChainVector::Float4 pedalMonoTargets (ChainVector::Float4 x, const PedalLaneParameters& p) noexcept
    {
        using F = ChainVector::Float4;
        return pedalTargetLanes (ChainVector::max (ChainVector::abs (x), F::broadcast (PedalParameters::detectorFloor)), p);
    }

    /** Moves the gain states (left, right, linked) one sample toward their targets. */
    inline void smoothPedalGains (ChainVector::Float4 targets, const PedalLaneParameters& p, ChainVector::Float4& gains) noexcept
    {
        using ChainVector::select;
        const auto falling = gains > targets;
        gains = targets * select (falling, p.oneMinusAttack, p.oneMinusRelease) + gains * select (falling, p.attack, p.release);
    }

    /** One stereo sample pair through the pedal compressor, given its targets; gains holds the
        left, right and linked states in lanes 0 to 2. d and oneMinusD are broadcast. */
    inline ChainVector::Float4 applyPedalStereo (ChainVector::Float4 x, ChainVector::Float4 targets, ChainVector::Float4 d,
                                                 ChainVector::Float4 oneMinusD, const PedalLaneParameters& p, ChainVector::Float4& gains) noexcept
    {
        smoothPedalGains (targets, p, gains);
        return p.makeup * x * (d * gains + oneMinusD * gains.lane2InLow());
    }

    /** One mono sample (lane 0) through the pedal compressor, its state in lane 0 of gains. */
    inline ChainVector::Float4 applyPedalMono (ChainVector::Float4 x, ChainVector::Float4 targets, const PedalLaneParameters& p,
                                               ChainVector::Float4& gains) noexcept
    {
        smoothPedalGains (targets, p, gains);
        return gains * p.makeup * x;
    }

    /** The limiter's fixed levels and a block's (or a sample's) release and amount, as lanes. */
    struct LimiterLaneParameters
    {
        ChainVector::Float4 release, oneMinusRelease, amount;

        static LimiterLaneParameters of (float release, float amount) noexcept
        {
            using F = ChainVector::Float4;
            return { F::broadcast (release), F::broadcast (1.0f - release), F::broadcast (amount) };
        }
    };

    /** limitWith on every lane: the states move toward the levels' targets; returns the states. */
    inline ChainVector::Float4 limiterGainLanes (ChainVector::Float4 level, const LimiterLaneParameters& p, ChainVector::Float4& gains) noexcept
    {
        using F = ChainVector::Float4;
        using ChainVector::select;
        const auto ceiling = F::broadcast (limiterCeiling);
        const auto target = select (level > ceiling, ceiling / level, F::broadcast (1.0f));
        gains = select (gains > target, target, p.oneMinusRelease * target + p.release * gains);
        return gains;
    }

    inline ChainVector::Float4 clipLanes (ChainVector::Float4 x) noexcept
    {
        using F = ChainVector::Float4;
        return ChainVector::limit (F::broadcast (-limiterClipLevel), F::broadcast (limiterClipLevel), x);
    }

    /** One stereo sample pair through the limiter; gains holds the left, right and linked states. */
    inline ChainVector::Float4 limiterStereoLanes (ChainVector::Float4 x, ChainVector::Float4 d, ChainVector::Float4 oneMinusD,
                                                   const LimiterLaneParameters& p, ChainVector::Float4& gains) noexcept
    {
        const auto magnitude = ChainVector::abs (x);
        const auto linkedLevel = ChainVector::max (magnitude, magnitude.lane1IntoLane0());
        limiterGainLanes (magnitude.withLane2 (linkedLevel.lane0()), p, gains);

        const auto own = clipLanes (x * gains);
        const auto linked = clipLanes (x * gains.lane2InLow());
        const auto y = d * own + oneMinusD * linked;
        return x + (y - x) * p.amount;
    }

    /** One mono sample (lane 0) through the limiter, its state in lane 0 of gains. */
    inline ChainVector::Float4 limiterMonoLanes (ChainVector::Float4 x, const LimiterLaneParameters& p, ChainVector::Float4& gains) noexcept
    {
        limiterGainLanes (ChainVector::abs (x), p, gains);
        const auto y = clipLanes (x * gains);
        return x + (y - x) * p.amount;
    }

    //==============================================================================================
    /** Meter position 0..1: -80..-30 dB on the lower 45 %, -24..0 dB on the upper half, a
        smoothstep between -30 and -18 dB. */
    inline float computeMeterPosition (float dB) noexcept
    {
        if (! (dB > -80.0f))
            return 0.0f;

        const auto b = juce::jmin (0.0f, dB);
        const auto t = juce::jlimit (0.0f, 1.0f, (b + 30.0f) / 12.0f);
        const auto w = t * t * (3.0f - 2.0f * t);
        const auto lo = (b + 80.0f) / 56.0f * 0.5f;
        const auto hi = (b + 24.0f) / 24.0f * 0.5f + 0.5f;
        const auto position = lo + (hi - lo) * w;

        if (! std::isfinite (position) || position < 0.0f)
            return 0.0f;

        const auto limited = juce::jmin (1.0f, position);
        return limited < 0.0005f ? 0.0f : limited;
    }

    inline float meterPositionForLevel (float level) noexcept
    {
        return computeMeterPosition (20.0f * std::log10 (juce::jmax (1.0e-7f, level)));
    }

    /** The factor by which a meter falls over one block: 100 ms release, none without a usable rate. */
    inline float meterBlockRelease (double sampleRate, int numSamples) noexcept
    {
        if (sampleRate > 1.0 && numSamples > 0 && numSamples / sampleRate > 0.0)
            return (float) std::exp (-((double) numSamples / sampleRate) / 0.1);

        return 1.0f;
    }

    /** Instant rise, then a fall by the block's release factor. Audio thread. */
    inline void updateMeter (std::atomic<float>& level, std::atomic<float>& position, float peak, float release) noexcept
    {
        if (! std::isfinite (peak) || peak < 0.0f)
            peak = 0.0f;

        const auto previous = level.load (std::memory_order_relaxed);
        const auto next = peak >= previous ? peak : (1.0f - release) * peak + release * previous;

        level.store (next, std::memory_order_relaxed);
        position.store (meterPositionForLevel (next), std::memory_order_relaxed);
    }

    inline void updateMeter (std::atomic<float>& level, std::atomic<float>& position,
                             float peak, double sampleRate, int numSamples) noexcept
    {
        updateMeter (level, position, peak, meterBlockRelease (sampleRate, numSamples));
    }
}
