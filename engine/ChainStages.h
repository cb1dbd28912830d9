#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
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

    /** The pedal compressor over a run of samples, the same arithmetic as pedalCompressorStage per
        sample: the cube roots of all targets come first, free of the gain recursion, so that they
        overlap in the pipeline. right is unused in mono. */
    template <int maxSamples>
    void pedalCompressorRun (float* left, float* right, int numSamples, bool stereo, float d,
                             const PedalParameters& p, float (&gain)[2], float& linked) noexcept
    {
        jassert (numSamples <= maxSamples);
        constexpr auto floor = PedalParameters::detectorFloor;
        const auto numChannels = stereo ? 2 : 1;
        const auto numLevels = numSamples * numChannels;

        // Levels interleaved by channel. Which of them lie above the threshold changes from sample
        // to sample on drums, so instead of a branch per level the ones above are listed without
        // branches and only those take a cube root; each level still gets pedalTargetGain's value.
        float levels[(size_t) (2 * maxSamples)], targets[(size_t) (2 * maxSamples)];
        int above[(size_t) (2 * maxSamples)];
        int numAbove = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            levels[numChannels * i] = juce::jmax (std::abs (left[i]), floor);

            if (stereo)
                levels[2 * i + 1] = juce::jmax (std::abs (right[i]), floor);
        }

        for (int k = 0; k < numLevels; ++k)
        {
            targets[k] = 1.0f;
            above[numAbove] = k;
            numAbove += levels[k] <= p.thresholdGain ? 0 : 1;
        }

        for (int n = 0; n < numAbove; ++n)
            targets[above[n]] = pedalGainAboveThreshold (levels[above[n]], p);

        // The gain states are held in locals so that the recursion stays in registers.
        float runGain[2] { gain[0], gain[1] };
        auto runLinked = linked;

        if (! stereo)
        {
            for (int i = 0; i < numSamples; ++i)
                applyPedalTarget (left[i], targets[i], p, runGain[0]);
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                PedalTargets t;
                t.left = targets[2 * i];
                t.right = targets[2 * i + 1];

                // The linked level is the larger channel level, unless one of them is NaN.
                const auto levelLeft = levels[2 * i], levelRight = levels[2 * i + 1];

                if (std::isnan (levelLeft) || std::isnan (levelRight))
                    t.linked = pedalTargetGain (juce::jmax (std::abs (left[i]), std::abs (right[i]), floor), p);
                else
                    t.linked = levelLeft < levelRight ? t.right : t.left;

                applyPedalTargets (left[i], right[i], t, d, p, runGain, runLinked);
            }
        }

        gain[0] = runGain[0];
        gain[1] = runGain[1];
        linked = runLinked;
    }

    //==============================================================================================
    /** tanh in single precision, through one double-precision exp instead of the C library's
        tanhf (which goes through expm1f and was the chain's most expensive step). The double
        intermediate keeps the result within two ulps of tanhf; beyond |x| = 10 tanh rounds to +-1. */
    inline float saturate (float x) noexcept
    {
        const auto magnitude = std::abs (x);

        if (! (magnitude < 10.0f))
            return magnitude >= 10.0f ? std::copysign (1.0f, x) : x;   // NaN stays NaN

        if (magnitude < 1.0e-8f)
            return x;

        const auto e = std::exp (2.0 * (double) x);
        return (float) ((e - 1.0) / (e + 1.0));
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

    /** limiterStage over a run of samples, with the gain states held in registers. right is
        unused in mono. */
    inline void limiterRun (float* left, float* right, int numSamples, bool stereo, float release, float d,
                            float m, float (&gain)[2], float& linked) noexcept
    {
        float runGain[2] { gain[0], gain[1] };
        auto runLinked = linked;

        for (int i = 0; i < numSamples; ++i)
            limiterStage (left[i], right[i], stereo, release, d, m, runGain, runLinked);

        gain[0] = runGain[0];
        gain[1] = runGain[1];
        linked = runLinked;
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
