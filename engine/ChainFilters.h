#pragma once

#include "engine/ChainVector.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>
#include <vector>

/** The signal chain's filters and delay line, stepped inline with the left and right channel in
    one register.

    Each is a twin of a JUCE processor the chain used to call sample by sample through out-of-line
    functions: the same state, the same arithmetic in the same order, so that it gives JUCE's output
    sample for sample, bit for bit (the chain's tests run each against its JUCE original). The
    per-sample steps take their coefficients as lanes so that the chain can hold them in registers
    for a whole block. */
namespace ChainFilters
{
    using ChainVector::Float4;

    //==============================================================================================
    /** A second-order juce::dsp::IIR::Filter<Sample> for both channels, sharing one set of
        coefficients: transposed direct form II, as JUCE steps it. */
    template <typename Sample>
    struct BiquadSection
    {
        Sample b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
        Sample s1[2] {}, s2[2] {};

        /** Copies JUCE's coefficients (already divided by a0). The section must be second order. */
        void setCoefficients (const juce::dsp::IIR::Coefficients<Sample>& coefficients) noexcept
        {
            jassert (coefficients.getFilterOrder() == 2);
            const auto* c = coefficients.getRawCoefficients();
            b0 = c[0]; b1 = c[1]; b2 = c[2]; a1 = c[3]; a2 = c[4];
            reset();
        }

        void reset() noexcept
        {
            s1[0] = s1[1] = s2[0] = s2[1] = Sample {};
        }
    };

    using Biquad = BiquadSection<float>;

    /** A section for a cutoff tiny next to the rate: coefficients and states in double precision.
        Its poles sit so close to 1 that float coefficients cannot place them (for a 20 Hz high-pass
        at 768 kHz, 1 + a1 + a2 is about 1e-8, below float's resolution, and the rounded poles lie on
        or outside the unit circle); at lower rates the rounding moves the cutoff, and float states
        let a DC offset wander. In double the section keeps its response far above any host's rate. */
    using PreciseBiquad = BiquadSection<double>;

    /** A Biquad's coefficients and states as lanes. The lanes may hold different filters (the chain
        runs two sections side by side, each on both channels). */
    struct BiquadLanes
    {
        Float4 b0, b1, b2, a1, a2, s1, s2;

        /** One input per lane; JUCE's processSample for order 2, lane by lane. */
        Float4 step (Float4 x) noexcept
        {
            const auto out = b0 * x + s1;
            s1 = (b1 * x - a1 * out) + s2;
            s2 = b2 * x - a2 * out;
            return out;
        }
    };

    /** Lanes 0 and 1 run the filter on the left and right channel. */
    inline BiquadLanes lanesOf (const Biquad& f) noexcept
    {
        using V = Float4;
        return { V::broadcast (f.b0), V::broadcast (f.b1), V::broadcast (f.b2), V::broadcast (f.a1), V::broadcast (f.a2),
                 V::loadPair (f.s1, f.s1 + 1), V::loadPair (f.s2, f.s2 + 1) };
    }

    /** Lanes 0 and 1 run first, lanes 2 and 3 run second, each on the left and right channel. */
    inline BiquadLanes lanesOf (const Biquad& first, const Biquad& second) noexcept
    {
        using V = Float4;
        return { V::lanes (first.b0, first.b0, second.b0, second.b0), V::lanes (first.b1, first.b1, second.b1, second.b1),
                 V::lanes (first.b2, first.b2, second.b2, second.b2), V::lanes (first.a1, first.a1, second.a1, second.a1),
                 V::lanes (first.a2, first.a2, second.a2, second.a2),
                 V::lanes (first.s1[0], first.s1[1], second.s1[0], second.s1[1]),
                 V::lanes (first.s2[0], first.s2[1], second.s2[0], second.s2[1]) };
    }

    //==============================================================================================
    /** A PreciseBiquad's coefficients and states as two double lanes, the left and right channel. */
    struct PreciseBiquadLanes
    {
        using Double2 = ChainVector::Double2;

        Double2 b0, b1, b2, a1, a2, s1, s2;

        /** Lanes 0 and 1 of x through the section, in lanes 0 and 1 of the result (lanes 2 and 3
            zero); JUCE's processSample for order 2 in double, lane by lane. */
        Float4 step (Float4 x) noexcept
        {
            const auto in = Double2::fromLow (x);
            const auto out = b0 * in + s1;
            s1 = (b1 * in - a1 * out) + s2;
            s2 = b2 * in - a2 * out;
            return out.toFloat();
        }

        void reset() noexcept { s1 = s2 = Double2::zero(); }
    };

    inline PreciseBiquadLanes lanesOf (const PreciseBiquad& f) noexcept
    {
        using D = ChainVector::Double2;
        return { D::broadcast (f.b0), D::broadcast (f.b1), D::broadcast (f.b2), D::broadcast (f.a1), D::broadcast (f.a2),
                 D::lanes (f.s1[0], f.s1[1]), D::lanes (f.s2[0], f.s2[1]) };
    }

    //==============================================================================================
    /** Coefficients of juce::dsp::StateVariableTPTFilter<float> for one cutoff, worked out as its
        update() does; the chain's four user filters share one resonance. */
    struct StateVariableCoefficients
    {
        float cutoff = -1.0f;
        float g = 0.0f, R2 = 0.0f, h = 0.0f;

        void set (float cutoffHz, float resonance, double sampleRate) noexcept
        {
            cutoff = cutoffHz;
            g  = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate));
            R2 = static_cast<float> (1.0 / resonance);
            h  = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
        }
    };

    /** The two states of a state-variable filter, one per channel. */
    struct StateVariableState
    {
        float s1[2] {}, s2[2] {};

        void reset() noexcept { s1[0] = s1[1] = s2[0] = s2[1] = 0.0f; }
    };

    struct StateVariableCoefficientLanes
    {
        Float4 g, gPlusR2, h;

        static StateVariableCoefficientLanes of (const StateVariableCoefficients& c) noexcept
        {
            return { Float4::broadcast (c.g), Float4::broadcast (c.g + c.R2), Float4::broadcast (c.h) };
        }
    };

    struct StateVariableLanes
    {
        Float4 s1, s2;

        static StateVariableLanes of (const StateVariableState& s) noexcept
        {
            return { Float4::loadPair (s.s1, s.s1 + 1), Float4::loadPair (s.s2, s.s2 + 1) };
        }

        /** JUCE's processSample, lane by lane; returns the high-pass output when highPass, else the
            low-pass output. */
        template <bool highPass>
        Float4 step (Float4 x, const StateVariableCoefficientLanes& c) noexcept
        {
            const auto yHP = c.h * (x - s1 * c.gPlusR2 - s2);
            const auto yBP = yHP * c.g + s1;
            s1 = yHP * c.g + yBP;
            const auto yLP = yBP * c.g + s2;
            s2 = yBP * c.g + yLP;
            return highPass ? yHP : yLP;
        }
    };

    //==============================================================================================
    /** juce::dsp::DelayLine<float, Linear> for two channels: a ring buffer written downwards, read
        with linear interpolation at the delay's whole and fractional part. Each channel's ring is
        stored twice in a row, so that a read never wraps. */
    class StereoDelay
    {
    public:
        /** Message thread: sizes the rings as JUCE does for this maximum delay and clears them. */
        void setMaximumDelayInSamples (int maximumDelay)
        {
            totalSize = juce::jmax (4, maximumDelay + 2);

            for (auto& ring : rings)
                ring.assign ((size_t) (2 * totalSize), 0.0f);

            reset();
        }

        void reset() noexcept
        {
            for (auto& ring : rings)
                std::fill (ring.begin(), ring.end(), 0.0f);

            position[0] = position[1] = 0;
        }

        void setDelay (float delayInSamples) noexcept
        {
            const auto delay = juce::jlimit (0.0f, (float) (totalSize - 2), delayInSamples);
            delayInt = static_cast<int> (std::floor (delay));
            delayFrac = delay - (float) delayInt;
        }

        /** pushSample, then popSample with the set delay, on one channel. */
        float process (int channel, float sample) noexcept
        {
            auto* ring = rings[(size_t) channel].data();
            auto& p = position[channel];
            ring[p] = ring[p + totalSize] = sample;

            const auto value1 = ring[p + delayInt];
            const auto value2 = ring[p + delayInt + 1];
            p = p == 0 ? totalSize - 1 : p - 1;
            return value1 + delayFrac * (value2 - value1);
        }

        /** process() on both channels, the left in lane 0 and the right in lane 1. */
        Float4 processPair (Float4 samples) noexcept
        {
            auto delayed = stepPair (samples, rings[0].data(), rings[1].data(), position[0], position[1], Float4::broadcast (delayFrac));
            return isFinitePair (delayed) ? delayed : afterNonFinite (delayed, samples);
        }

        /** processPair over a run of stereo frames stored as pairs (left, right), each replaced
            by its delayed value. */
        void processPairs (float* pairs, int numFrames) noexcept
        {
            auto* left = rings[0].data();
            auto* right = rings[1].data();
            auto p0 = position[0], p1 = position[1];
            const auto frac = Float4::broadcast (delayFrac);

            for (int i = 0; i < numFrames; ++i)
            {
                const auto samples = Float4::loadAdjacentPair (pairs + 2 * i);
                auto delayed = stepPair (samples, left, right, p0, p1, frac);

                if (! isFinitePair (delayed))
                {
                    position[0] = p0;
                    position[1] = p1;
                    delayed = afterNonFinite (delayed, samples);
                    p0 = position[0];
                    p1 = position[1];
                }

                delayed.storeAdjacentPair (pairs + 2 * i);
            }

            position[0] = p0;
            position[1] = p1;
        }

        /** process() on the left channel of a run of frames stored as pairs. */
        void processLefts (float* pairs, int numFrames) noexcept
        {
            for (int i = 0; i < numFrames; ++i)
                pairs[2 * i] = processFinite (0, pairs[2 * i]);
        }

        /** process(), where a delayed value that is not finite becomes 0 and clears the line. */
        float processFinite (int channel, float sample) noexcept
        {
            const auto delayed = process (channel, sample);

            if (std::isfinite (delayed))
                return delayed;

            reset();
            return 0.0f;
        }

    private:
        Float4 stepPair (Float4 samples, float* left, float* right, int& p0, int& p1, Float4 frac) const noexcept
        {
            samples.storeLane0 (left + p0);
            samples.storeLane0 (left + p0 + totalSize);
            samples.storeLane1 (right + p1);
            samples.storeLane1 (right + p1 + totalSize);

            const auto value1 = Float4::loadPair (left + p0 + delayInt, right + p1 + delayInt);
            const auto value2 = Float4::loadPair (left + p0 + delayInt + 1, right + p1 + delayInt + 1);
            p0 = p0 == 0 ? totalSize - 1 : p0 - 1;
            p1 = p1 == 0 ? totalSize - 1 : p1 - 1;
            return value1 + frac * (value2 - value1);
        }

        static bool isFinitePair (Float4 x) noexcept
        {
            const auto finite = ChainVector::abs (x) < Float4::broadcast (std::numeric_limits<float>::infinity());
            return (finite.signMask() & 3) == 3;
        }

        /** Both channels were pushed and popped, and one output is not finite. Sample by sample
            the left channel pops before the right one pushes, so a left output that is not finite
            clears the line in between: that order is replayed here. */
        Float4 afterNonFinite (Float4 delayed, Float4 samples) noexcept
        {
            const auto delayedLeft = delayed.lane0();
            reset();

            if (! std::isfinite (delayedLeft))
                return Float4::lanes (0.0f, processFinite (1, samples.lane1()), 0.0f, 0.0f);

            return Float4::lanes (delayedLeft, 0.0f, 0.0f, 0.0f);   // the right output was not finite
        }

        std::vector<float> rings[2];
        int totalSize = 4;
        int position[2] {};
        int delayInt = 0;
        float delayFrac = 0.0f;
    };
}
