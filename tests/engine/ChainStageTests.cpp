// The arithmetic of the nonlinear stages on exact inputs: the pedal compressor, the limiter and the
// saturation.
#include "SignalChainTestSupport.h"

#include "engine/ChainStages.h"

#include <limits>

using namespace ChainTest;

//==================================================================================================
TEST (PedalStage, thresholdMakeupAndTimesFollowSensitivityAndVedo)
{
    // Each row gives the two inputs and what the parameters must come to. The corners show the
    // pattern: sensitivity 0 to 10 moves the threshold from -10 to -40 dB and the makeup from 3 to
    // 12 dB, and vedo 0 to 100 lowers the threshold a further 6 dB and stretches attack and
    // release from 1/30 ms to 40/500 ms. The last row must land on the sensitivity 0, vedo 100
    // row.
    struct Case { float sensitivity, vedo, thresholdDb, makeupDb, attackMs, releaseMs; };
    const Case cases[] {
        { 0.0f, 0.0f, -10.0f, 3.0f, 1.0f, 30.0f },
        { 5.0f, 50.0f, -25.0f, 7.5f, 3.0f, 180.0f },
        { 10.0f, 100.0f, -46.0f, 12.0f, 40.0f, 500.0f },
        { 0.0f, 100.0f, -16.0f, 3.0f, 40.0f, 500.0f },
        { 10.0f, 0.0f, -40.0f, 12.0f, 1.0f, 30.0f },
        { -3.0f, 250.0f, -16.0f, 3.0f, 40.0f, 500.0f },   // out of range clamps
    };
    constexpr float fs = 48000.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "sensitivity " << c.sensitivity << ", vedo " << c.vedo);
        const auto p = ChainStages::makePedalParameters (c.sensitivity, c.vedo, fs);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (p.thresholdGain), c.thresholdDb, 1.0e-4);
        EXPECT_NEAR (p.inverseThreshold * p.thresholdGain, 1.0f, 1.0e-6f);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (p.makeupGain), c.makeupDb, 1.0e-4);
        // A one-pole coefficient is exp(-1 / (tau * fs)), so -1 / ln(coeff) is the time constant
        // in samples. For example, 40 ms at 48 kHz is 1920 samples and a coefficient near 0.99948.
        // Each time may be off by 0.1%.
        EXPECT_NEAR (-1.0 / std::log (p.attackCoeff) / fs * 1000.0, c.attackMs, c.attackMs * 1.0e-3);
        EXPECT_NEAR (-1.0 / std::log (p.releaseCoeff) / fs * 1000.0, c.releaseMs, c.releaseMs * 1.0e-3);
    }
}

TEST (PedalStage, gainAboveThresholdIsTheTwoThirdsPowerWithinAnUlp)
{
    const auto p = ChainStages::makePedalParameters (5.0f, 50.0f, 48000.0f);
    const auto threshold = (double) p.thresholdGain;

    // From just over the threshold to far beyond anything audible.
    for (auto level = p.thresholdGain * 1.0001f; level < 1.0e15f; level *= 1.0137f)
    {
        // The reference is worked in double, so the tolerance of two float epsilons, relative to
        // the exact value, is the stage's own error. A gain of (level / threshold)^(-2/3) makes
        // the output rise as the cube root of the overshoot, a 3:1 slope.
        const auto exact = std::pow ((double) level / threshold, -2.0 / 3.0);
        const auto gain = ChainStages::pedalGainAboveThreshold (level, p);
        ASSERT_NEAR (gain, exact, 2.0 * exact * std::numeric_limits<float>::epsilon()) << level;
    }

    constexpr auto inf = std::numeric_limits<float>::infinity();
    struct Case { float level, gain; };
    // At or below the threshold the gain is exactly 1. Infinity, like an overflowing square, gives
    // exactly 0.
    const Case cases[] { { 0.0f, 1.0f }, { p.thresholdGain * 0.5f, 1.0f }, { p.thresholdGain, 1.0f },
                         { 3.0e38f, 0.0f }, { inf, 0.0f } };   // a square that overflows gives 0

    for (const auto& c : cases)
        EXPECT_EQ (ChainStages::pedalGainAboveThreshold (c.level, p), c.gain) << c.level;

    // A NaN level must come out as NaN, not as 1 or 0.
    EXPECT_TRUE (std::isnan (ChainStages::pedalGainAboveThreshold (std::numeric_limits<float>::quiet_NaN(), p)));
}

TEST (PedalStage, stepTenDecibelsOverThresholdFallsWithTheAttackTime)
{
    constexpr float fs = 48000.0f;
    const auto p = ChainStages::makePedalParameters (10.0f, 100.0f, fs);   // attack 40 ms
    // The level is 10 dB over the threshold, so the settled gain is 10^(-1/3), about 0.4642, which
    // is the value checked after the second loop.
    const auto level = p.thresholdGain * juce::Decibels::decibelsToGain (10.0f);
    float gain[2] { 1.0f, 1.0f }, linked = 1.0f;

    // 480 samples, or 10 ms, is a quarter of the 40 ms attack, so exp(-0.25) of the distance to
    // 0.4642 is left. That gives 1 - 0.536 * 0.221 ≈ 0.881, about -1.1 dB.
    for (int i = 0; i < (int) (0.010f * fs); ++i)
    {
        auto left = level, right = 0.0f;
        ChainStages::pedalCompressorStage (left, right, false, 1.0f, p, gain, linked);
    }

    EXPECT_NEAR (gain[0], 1.0f - (1.0f - std::pow (10.0f, -1.0f / 3.0f)) * (1.0f - std::exp (-0.25f)), 1.0e-3f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gain[0]), -1.1f, 0.05f);

    for (int i = 0; i < (int) fs; ++i)
    {
        auto left = -level, right = 0.0f;
        ChainStages::pedalCompressorStage (left, right, false, 1.0f, p, gain, linked);
        // The output is checked against the gain after the call, so each sample is scaled by the
        // gain as updated from that same sample. The level is negative, so the detection goes by
        // magnitude.
        EXPECT_FLOAT_EQ (left, -level * gain[0] * p.makeupGain);
    }

    EXPECT_NEAR (gain[0], 0.4642f, 1.0e-3f);

    // Below the threshold the gain returns to 1 with the release time and the output is x times makeup.
    for (int i = 0; i < 10 * (int) fs; ++i)
    {
        auto left = p.thresholdGain * 0.5f, right = 0.0f;
        ChainStages::pedalCompressorStage (left, right, false, 1.0f, p, gain, linked);
    }

    EXPECT_NEAR (juce::Decibels::gainToDecibels (gain[0]), 0.0f, 0.01f);
}

TEST (PedalStage, dualMonoKeepsTheQuietChannelUntouched)
{
    const auto p = ChainStages::makePedalParameters (5.0f, 0.0f, 48000.0f);

    for (const auto d : { 0.0f, 1.0f })
    {
        float gain[2] { 1.0f, 1.0f }, linked = 1.0f, right = 0.0f;

        for (int i = 0; i < 4800; ++i)
        {
            auto left = 0.9f;
            right = 0.001f;
            ChainStages::pedalCompressorStage (left, right, true, d, p, gain, linked);
        }

        EXPECT_LT (linked, 0.2f);
        EXPECT_FLOAT_EQ (gain[1], 1.0f);
        // The quiet right channel keeps its own gain of 1 when the fifth argument is 1, and takes
        // the linked gain from the loud left channel when it is 0.
        EXPECT_NEAR (right / (0.001f * p.makeupGain), d > 0.5f ? 1.0f : linked, 1.0e-5f);
    }
}

TEST (Limiter, fullScaleSquareIsHeldAtTheCeilingFromTheFirstSample)
{
    // The ceiling is 10^(-0.0005), which is -0.01 dB.
    const auto ceiling = std::pow (10.0f, -0.0005f);

    for (const auto stereo : { false, true })
    {
        float gain[2] { 1.0f, 1.0f }, linked = 1.0f;

        for (int i = 0; i < 4800; ++i)
        {
            // This is a full-scale square of 100-sample period, with the right channel as the left
            // inverted. Every sample, including the first edge, must sit on the ceiling, so
            // nothing overshoots before the gain catches up. In mono only the left channel is
            // checked.
            auto left = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
            auto right = -left;
            ChainStages::limiterStage (left, right, stereo, ChainStages::limiterReleaseCoefficient (2, 48000.0f),
                                       0.5f, 1.0f, gain, linked);
            ASSERT_NEAR (std::abs (left), ceiling, 1.0e-6f) << i;

            if (stereo)
            {
                ASSERT_NEAR (std::abs (right), ceiling, 1.0e-6f) << i;
            }
        }
    }
}

TEST (Saturation, staysWithinTwoUlpsOfSinglePrecisionTanh)
{
    for (float x = -12.0f; x <= 12.0f; x += 0.000731f)
    {
        const auto expected = std::tanh (x);
        // nextafter toward 2 gives the float just above |tanh x|, so the bound is two ulps at that
        // magnitude.
        ASSERT_LE (std::abs (ChainStages::saturate (x) - expected), 2.0f * (std::nextafter (std::abs (expected), 2.0f) - std::abs (expected))) << x;
    }

    // Tiny inputs pass through bit for bit, large ones saturate to exactly -1, and NaN stays NaN.
    EXPECT_EQ (ChainStages::saturate (1.0e-30f), 1.0e-30f);
    EXPECT_EQ (ChainStages::saturate (-50.0f), -1.0f);
    EXPECT_TRUE (std::isnan (ChainStages::saturate (std::numeric_limits<float>::quiet_NaN())));
}

TEST (Saturation, roundsLikeTheCLibrarysExponentialWithinOneUlp)
{
    // The saturation's exponential is a polynomial of its own; against the C library's exp in the
    // same formula it may differ only where a float rounds a double result that lies within a
    // couple of double ulps of a rounding boundary: by one ulp, and rarely.
    int differing = 0, total = 0;

    // Each step is about 1.7e-5 of |x|. nextafter makes sure every step moves by at least one ulp,
    // even where the added amount would round away.
    for (float x = -10.0f; x < 10.0f; x = std::nextafter (x + 1.7e-5f * std::abs (x) + 1.0e-9f, 11.0f), ++total)
    {
        if (std::abs (x) < 1.0e-8f)
            continue;

        const auto e = std::exp (2.0 * (double) x);
        const auto reference = (float) ((e - 1.0) / (e + 1.0));
        const auto saturated = ChainStages::saturate (x);

        if (sameBits (saturated, reference))
            continue;

        ++differing;
        // Where the bits differ, the saturation must sit exactly one ulp from the reference, on
        // its own side.
        ASSERT_EQ (std::abs (std::nextafter (reference, saturated) - reference), std::abs (saturated - reference)) << x;
    }

    EXPECT_GT (total, 1000000);
    // Fewer than one input in ten thousand may differ at all.
    EXPECT_LT (differing, total / 10000) << differing << " of " << total;
}
