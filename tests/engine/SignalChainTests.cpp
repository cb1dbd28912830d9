#include "SignalChainTestSupport.h"

#include "engine/ChainStages.h"

using namespace ChainTest;

namespace
{
    int rampSteps (juce::SmoothedValue<float> smoothed)
    {
        smoothed.setTargetValue (smoothed.getTargetValue() + 1.0f);
        int steps = 0;

        while (smoothed.isSmoothing() && steps < 1000000)
        {
            smoothed.getNextValue();
            ++steps;
        }

        return steps;
    }

    // Magnitude of the user filters, which are prewarped bilinear Butterworth sections.
    double butterworthLowPass (double f, double cutoff, double fs)
    {
        const auto w = std::tan (juce::MathConstants<double>::pi * f / fs) / std::tan (juce::MathConstants<double>::pi * cutoff / fs);
        return 1.0 / std::sqrt (1.0 + std::pow (w, 4.0));
    }

    double butterworthHighPass (double f, double cutoff, double fs)
    {
        const auto w = std::tan (juce::MathConstants<double>::pi * f / fs) / std::tan (juce::MathConstants<double>::pi * cutoff / fs);
        return w * w / std::sqrt (1.0 + std::pow (w, 4.0));
    }

    double fixedFiltersMagnitude (double f, double fs)
    {
        using C = juce::dsp::IIR::Coefficients<float>;
        return C::makeHighPass (fs, 20.0f, 0.7f)->getMagnitudeForFrequency (f, fs)
             * C::makeHighPass (fs, 12.0f, 0.707f)->getMagnitudeForFrequency (f, fs)
             * C::makeLowPass (fs, juce::jmin (0.49f * (float) fs, 20000.0f), 0.7f)->getMagnitudeForFrequency (f, fs);
    }
}

//==================================================================================================
TEST (SignalChainPrepare, rampLengthsAndDelayCapacityFollowTheSampleRate)
{
    struct Case { double fs; int ms20, ms23, ms50, maxDelay; };
    const Case cases[] { { 44100.0, 882, 1014, 2205, 265 }, { 48000.0, 960, 1104, 2400, 288 },
                         { 8000.0, 160, 184, 400, 48 }, { 0.0, 882, 1014, 2205, 265 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fs);
        VortaneAudioProcessor p;
        prepare (p, c.fs, 512);

        for (int i = 0; i < Access::chainNumSmoothed; ++i)
        {
            auto& smoothed = Access::chainSmoothed (p, i);
            EXPECT_FALSE (smoothed.isSmoothing()) << i;
            const auto expected = i == Access::chainPolarityIndex ? c.ms50 : i >= Access::chainFirst23ms ? c.ms23 : c.ms20;
            EXPECT_EQ (rampSteps (smoothed), expected) << i;
        }

        EXPECT_EQ (Access::chainMaxDelaySamples (p), c.maxDelay);
    }
}

TEST (SignalChainPrepare, startsFromTheCurrentValuesWithoutRamping)
{
    VortaneAudioProcessor p;
    setParam (p, ParamIds::delayMs, 6.0f);
    setParam (p, ParamIds::lpfHz, 20000.0f);
    setParam (p, ParamIds::limiterMode, 2.0f);
    prepare (p, 8000.0, 256);

    EXPECT_FLOAT_EQ (Access::chainSmoothed (p, 7).getCurrentValue(), 3920.0f);   // lpf at 0.49 fs
    EXPECT_FLOAT_EQ (Access::chainSmoothed (p, 12).getCurrentValue(), 48.0f);    // 6 ms at 8 kHz
    EXPECT_FLOAT_EQ (Access::chainLimiterReleaseCoeff (p), std::exp (-1.0f / (0.01f * 8000.0f)));
    EXPECT_FLOAT_EQ (Access::chainSmoothed (p, 10).getCurrentValue(), 1.0f);

    prepare (p, 48000.0, 0);
    EXPECT_EQ (Access::chainPreparedBlockSize (p), 64);
    EXPECT_FLOAT_EQ (Access::chainSmoothed (p, 12).getCurrentValue(), 288.0f);
    EXPECT_FLOAT_EQ (Access::chainSmoothed (p, 7).getCurrentValue(), 20000.0f);
}

TEST (SignalChainPrepare, fillsEmptySlotsOnceFromTheLiveState)
{
    VortaneAudioProcessor p;
    setParam (p, ParamIds::globalMix, 40.0f);
    prepare (p, 48000.0, 512);

    const auto blobA = Access::chainSlotBlob (p, 0);
    ASSERT_GT (blobA.getSize(), 0u);
    EXPECT_EQ (Access::chainSlotBlob (p, 1), blobA);

    setParam (p, ParamIds::globalMix, 70.0f);
    prepare (p, 44100.0, 256);
    EXPECT_EQ (Access::chainSlotBlob (p, 0), blobA);
    EXPECT_EQ (Access::chainSlotBlob (p, 1), blobA);
}

//==================================================================================================
TEST (SignalChainResponse, smallSignalGainMatchesTheFiltersAndMakeup)
{
    // Far below the pedal threshold the chain is linear: filters, makeup and the saturation's slope.
    struct Case { double fs; float sensitivity, hpf, lpf, placement, frequency; };
    const Case cases[] {
        { 48000.0, 5.0f, 10.0f, 20000.0f, 0.0f, 1000.0f },
        { 48000.0, 0.0f, 10.0f, 20000.0f, 0.0f, 1000.0f },
        { 48000.0, 10.0f, 10.0f, 20000.0f, 1.0f, 1000.0f },
        { 48000.0, 5.0f, 1000.0f, 20000.0f, 0.0f, 1000.0f },   // -3 dB at the high-pass cutoff
        { 44100.0, 5.0f, 10.0f, 1000.0f, 1.0f, 1000.0f },     // -3 dB at the low-pass cutoff
        { 44100.0, 5.0f, 300.0f, 3000.0f, 0.0f, 3000.0f },
        { 48000.0, 5.0f, 10.0f, 20000.0f, 0.0f, 25.0f },      // fixed high-passes
        { 48000.0, 5.0f, 10.0f, 20000.0f, 0.0f, 18000.0f },   // fixed top low-pass
        { 8000.0, 5.0f, 10.0f, 20000.0f, 0.0f, 3000.0f },     // top low-pass at 0.49 fs
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fs << " Hz, sens " << c.sensitivity << ", hpf " << c.hpf
                                         << ", lpf " << c.lpf << ", at " << c.frequency);
        VortaneAudioProcessor p;
        setParam (p, ParamIds::pedalSensitivity, c.sensitivity);
        setParam (p, ParamIds::hpfHz, c.hpf);
        setParam (p, ParamIds::lpfHz, c.lpf);
        setParam (p, ParamIds::filterPlacement, c.placement);
        prepare (p, c.fs, 512);

        const auto length = (int) c.fs * 2;
        const auto output = run (p, sine (2, length, c.fs, c.frequency, 1.0e-4f), 512);
        const auto cycles = std::floor ((length / 2) * c.frequency / c.fs);
        const auto end = length / 2 + (int) std::round (cycles * c.fs / c.frequency);
        const auto measured = amplitudeAt (output, 1, length / 2, end, c.fs, c.frequency) / 1.0e-4;

        const auto userCutoff = juce::jmin ((double) c.lpf, 0.49 * c.fs);
        const auto expected = juce::Decibels::decibelsToGain (3.0 + 0.9 * c.sensitivity) * 1.8
                            * fixedFiltersMagnitude (c.frequency, c.fs)
                            * butterworthHighPass (c.frequency, c.hpf, c.fs)
                            * butterworthLowPass (c.frequency, userCutoff, c.fs);

        EXPECT_NEAR (juce::Decibels::gainToDecibels (measured), juce::Decibels::gainToDecibels (expected), 0.02);
    }
}

TEST (SignalChainResponse, userCutoffIsThreeDecibelsDown)
{
    EXPECT_NEAR (juce::Decibels::gainToDecibels (butterworthHighPass (1000.0, 1000.0, 48000.0)), -3.0103, 1.0e-3);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (butterworthLowPass (1000.0, 1000.0, 44100.0)), -3.0103, 1.0e-3);
}

//==================================================================================================
TEST (PedalStage, thresholdMakeupAndTimesFollowSensitivityAndVedo)
{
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
        const auto exact = std::pow ((double) level / threshold, -2.0 / 3.0);
        const auto gain = ChainStages::pedalGainAboveThreshold (level, p);
        ASSERT_NEAR (gain, exact, 2.0 * exact * std::numeric_limits<float>::epsilon()) << level;
    }

    constexpr auto inf = std::numeric_limits<float>::infinity();
    struct Case { float level, gain; };
    const Case cases[] { { 0.0f, 1.0f }, { p.thresholdGain * 0.5f, 1.0f }, { p.thresholdGain, 1.0f },
                         { 3.0e38f, 0.0f }, { inf, 0.0f } };   // a square that overflows gives 0

    for (const auto& c : cases)
        EXPECT_EQ (ChainStages::pedalGainAboveThreshold (c.level, p), c.gain) << c.level;

    EXPECT_TRUE (std::isnan (ChainStages::pedalGainAboveThreshold (std::numeric_limits<float>::quiet_NaN(), p)));
}

TEST (PedalStage, stepTenDecibelsOverThresholdFallsWithTheAttackTime)
{
    constexpr float fs = 48000.0f;
    const auto p = ChainStages::makePedalParameters (10.0f, 100.0f, fs);   // attack 40 ms
    const auto level = p.thresholdGain * juce::Decibels::decibelsToGain (10.0f);
    float gain[2] { 1.0f, 1.0f }, linked = 1.0f;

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
        EXPECT_NEAR (right / (0.001f * p.makeupGain), d > 0.5f ? 1.0f : linked, 1.0e-5f);
    }
}

//==================================================================================================
TEST (Limiter, fullScaleSquareIsHeldAtTheCeilingFromTheFirstSample)
{
    const auto ceiling = std::pow (10.0f, -0.0005f);

    for (const auto stereo : { false, true })
    {
        float gain[2] { 1.0f, 1.0f }, linked = 1.0f;

        for (int i = 0; i < 4800; ++i)
        {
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

TEST (Limiter, holdsTheCeilingUnderFullOutputGainInEveryLimitingMode)
{
    const auto ceiling = std::pow (10.0f, -0.0005f);

    for (const auto mode : { 1.0f, 2.0f })
    {
        for (const auto dual : { 0.0f, 1.0f })
        {
            VortaneAudioProcessor p;
            setParam (p, ParamIds::limiterMode, mode);
            setParam (p, ParamIds::channelMode, dual);
            setParam (p, ParamIds::outputGain, 30.0f);
            setParam (p, ParamIds::pedalOutput, 16.0f);
            prepare (p, 48000.0, 256);

            const auto output = run (p, drums (2, 48000, 48000.0), 256);
            float peak = 0.0f;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    peak = juce::jmax (peak, std::abs (output.getSample (ch, i)));

            EXPECT_LE (peak, ceiling + 1.0e-6f) << mode << " " << dual;
            EXPECT_GT (peak, ceiling - 1.0e-3f) << mode << " " << dual;
        }
    }
}

TEST (Limiter, switchingAggroToOffRampsOutAndRestsAtUnity)
{
    VortaneAudioProcessor p;
    setParam (p, ParamIds::limiterMode, 2.0f);
    setParam (p, ParamIds::outputGain, 20.0f);
    prepare (p, 48000.0, 480);

    auto signal = drums (2, 4800, 48000.0);
    run (p, signal, 480);
    EXPECT_LT (Access::chainLimiterGainLinked (p), 1.0f);

    setParam (p, ParamIds::limiterMode, 0.0f);
    juce::AudioBuffer<float> block (2, 480);
    block.makeCopyOf (signal);
    block.setSize (2, 480, true);
    process (p, block);

    auto& amount = Access::chainSmoothed (p, 10);
    auto& release = Access::chainSmoothed (p, 11);
    EXPECT_NEAR (amount.getCurrentValue(), 1.0f - 480.0f / 1104.0f, 1.0e-4f);
    EXPECT_TRUE (release.isSmoothing());
    EXPECT_FLOAT_EQ (release.getTargetValue(), std::exp (-1.0f / (0.15f * 48000.0f)));

    for (int i = 0; i < 3; ++i)
        process (p, block);

    EXPECT_FALSE (amount.isSmoothing());
    EXPECT_FLOAT_EQ (amount.getCurrentValue(), 0.0f);
    EXPECT_FLOAT_EQ (Access::chainLimiterGain (p)[0], 1.0f);
    EXPECT_FLOAT_EQ (Access::chainLimiterGain (p)[1], 1.0f);
    EXPECT_FLOAT_EQ (Access::chainLimiterGainLinked (p), 1.0f);
}

//==================================================================================================
TEST (SignalChainIdentity, mixZeroAndSettledBypassGiveTheDryInputBitForBit)
{
    for (const auto channels : { 1, 2 })
    {
        for (const auto bypass : { false, true })
        {
            VortaneAudioProcessor p;
            setParam (p, ParamIds::outputGain, 12.0f);
            setParam (p, ParamIds::limiterMode, 2.0f);
            setParam (p, ParamIds::delayMs, 3.0f);
            setParam (p, bypass ? ParamIds::bypassOn : ParamIds::globalMix, bypass ? 1.0f : 0.0f);
            prepare (p, 44100.0, 512, channels);

            auto input = drums (channels, 44100, 44100.0);
            input.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
            const auto output = run (p, input, 512);
            input.setSample (0, 1000, 0.0f);

            for (int ch = 0; ch < channels; ++ch)
                EXPECT_TRUE (bitEqual (input, output, ch, 0, input.getNumSamples())) << channels << " " << bypass;
        }
    }
}

TEST (SignalChainIdentity, mixRampTakesTwentyMilliseconds)
{
    for (const auto fs : { 44100.0, 48000.0 })
    {
        VortaneAudioProcessor p;
        prepare (p, fs, 4096);
        const auto input = drums (2, 4096, fs);
        run (p, input, 4096);

        setParam (p, ParamIds::globalMix, 0.0f);
        const auto output = run (p, input, 4096);
        const auto steps = (int) std::floor (0.02 * fs);

        EXPECT_TRUE (bitEqual (input, output, 0, steps - 1, 4096)) << fs;
        EXPECT_FALSE (bitEqual (input, output, 0, steps - 2, steps - 1)) << fs;
    }
}

TEST (SignalChainIdentity, polarityFlipNegatesTheWetSignalAfterFiftyMilliseconds)
{
    // A burst followed by silence: where the dry signal is 0 the output is the wet signal itself.
    VortaneAudioProcessor straight, flipped;

    for (auto* p : { &straight, &flipped })
        prepare (*p, 48000.0, 512);

    setParam (flipped, ParamIds::wetPolarity, 1.0f);
    auto input = drums (2, 9600, 48000.0);

    for (int ch = 0; ch < 2; ++ch)
        input.clear (ch, 1000, 9600 - 1000);

    const auto a = run (straight, input, 512);
    const auto b = run (flipped, input, 512);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 2399; i < 9600; ++i)
            ASSERT_EQ (b.getSample (ch, i), -a.getSample (ch, i)) << i;

        EXPECT_NE (b.getSample (ch, 2397), -a.getSample (ch, 2397));
        EXPECT_NEAR (b.getSample (ch, 1199), 0.0f, std::abs (a.getSample (ch, 1199)) * 1.0e-3f + 1.0e-9f);
    }
}

TEST (SignalChainIdentity, delayIsAnExactShiftOfTheWetPath)
{
    // A burst followed by silence: where the dry signal is 0 the output is the wet signal itself.
    VortaneAudioProcessor plain, delayed;
    setParam (delayed, ParamIds::delayMs, 6.0f);

    for (auto* p : { &plain, &delayed })
        prepare (*p, 48000.0, 512);

    auto input = drums (2, 4096, 48000.0);

    for (int ch = 0; ch < 2; ++ch)
        input.clear (ch, 100, 4096 - 100);

    const auto a = run (plain, input, 512);
    const auto b = run (delayed, input, 512);
    constexpr int k = 288;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 100; i < k; ++i)
            ASSERT_EQ (b.getSample (ch, i), 0.0f) << i;

        for (int i = k + 100; i < 4096; ++i)
            ASSERT_EQ (b.getSample (ch, i), a.getSample (ch, i - k)) << i;
    }
}

TEST (SignalChainIdentity, longBlocksEqualPreparedSizePiecesWhileValuesRamp)
{
    VortaneAudioProcessor whole, pieces;

    for (auto* p : { &whole, &pieces })
    {
        setParam (*p, ParamIds::limiterMode, 1.0f);
        prepare (*p, 48000.0, 512);
    }

    const auto input = drums (2, 4000, 48000.0);

    for (int round = 0; round < 4; ++round)
    {
        for (auto* p : { &whole, &pieces })
        {
            setParam (*p, ParamIds::inputGain, 6.0f * (float) round);
            setParam (*p, ParamIds::pedalVedo, 25.0f * (float) round);
            setParam (*p, ParamIds::hpfHz, 100.0f + 200.0f * (float) round);
            setParam (*p, ParamIds::filterPlacement, (float) (round % 2));
            setParam (*p, ParamIds::channelMode, (float) (round % 2));
            setParam (*p, ParamIds::delayMs, 1.5f * (float) round);
            setParam (*p, ParamIds::globalMix, 100.0f - 20.0f * (float) round);
        }

        juce::AudioBuffer<float> block (2, 1000), first (2, 512), second (2, 488);

        for (int ch = 0; ch < 2; ++ch)
        {
            block.copyFrom (ch, 0, input, ch, round * 1000, 1000);
            first.copyFrom (ch, 0, input, ch, round * 1000, 512);
            second.copyFrom (ch, 0, input, ch, round * 1000 + 512, 488);
        }

        process (whole, block);
        process (pieces, first);
        process (pieces, second);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (std::memcmp (block.getReadPointer (ch), first.getReadPointer (ch), 512 * sizeof (float)), 0);
            EXPECT_EQ (std::memcmp (block.getReadPointer (ch, 512), second.getReadPointer (ch), 488 * sizeof (float)), 0);
        }
    }
}

TEST (SignalChainIdentity, blockWithoutRampsMatchesTheRampingForm)
{
    // The same settled state run once in the fast form and once forced through the per-sample form
    // (a ramp of a value that does not touch the signal: Vedo only moves the next block's pedal times).
    VortaneAudioProcessor fast, slow;

    for (auto* p : { &fast, &slow })
    {
        setParam (*p, ParamIds::filterPlacement, 1.0f);
        setParam (*p, ParamIds::limiterMode, 2.0f);
        setParam (*p, ParamIds::channelMode, 1.0f);
        prepare (*p, 48000.0, 512);
    }

    Access::chainSmoothed (slow, 3).setTargetValue (51.0f);
    const auto input = drums (2, 512, 48000.0);
    const auto a = run (fast, input, 512);
    const auto b = run (slow, input, 512);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_TRUE (bitEqual (a, b, ch, 0, 512));
}

TEST (SignalChainIdentity, overflowResetsBothFormsAtTheSameSample)
{
    // Overflowing samples in the middle of a block and on consecutive samples: each form drops the
    // same samples and goes on from the same reset states, in mono and stereo, with the user
    // filters before and after the pedal, with and without the limiter.
    struct Case { int channels; float placement; float limiterMode; };
    const Case cases[] { { 2, 0.0f, 0.0f }, { 2, 1.0f, 2.0f }, { 1, 0.0f, 1.0f }, { 1, 1.0f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " ch, placement " << c.placement << ", limiter " << c.limiterMode);
        VortaneAudioProcessor fast, slow;

        for (auto* p : { &fast, &slow })
        {
            setParam (*p, ParamIds::inputGain, 30.0f);
            setParam (*p, ParamIds::filterPlacement, c.placement);
            setParam (*p, ParamIds::limiterMode, c.limiterMode);
            setParam (*p, ParamIds::globalMix, 50.0f);
            prepare (*p, 48000.0, 512, c.channels);
        }

        Access::chainSmoothed (slow, 3).setTargetValue (51.0f);
        auto input = drums (c.channels, 512, 48000.0);
        input.setSample (0, 100, 1.0e38f);
        input.setSample (c.channels - 1, 101, -3.0e38f);
        input.setSample (0, 300, 2.0e38f);
        const auto a = run (fast, input, 512);
        const auto b = run (slow, input, 512);

        for (int ch = 0; ch < c.channels; ++ch)
        {
            EXPECT_TRUE (bitEqual (a, b, ch, 0, 512));

            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (a.getSample (ch, i))) << ch << ":" << i;
        }
    }
}

//==================================================================================================
TEST (SignalChainHostile, outputStaysFiniteAndBoundedForHostileRatesBlocksAndValues)
{
    const double rates[] { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), 8000.0, 44100.0, 48000.0, 96000.0, 384000.0 };
    const int blockSizes[] { 0, 1, 8192 };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    for (const auto rate : rates)
    {
        for (const auto blockSize : blockSizes)
        {
            for (const auto channels : { 1, 2 })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, block " << blockSize << ", " << channels << " ch");
                VortaneAudioProcessor p;
                setRaw (p, ParamIds::outputGain, 30.0f);
                setRaw (p, ParamIds::inputGain, 30.0f);
                setRaw (p, ParamIds::pedalOutput, 16.0f);
                setRaw (p, ParamIds::filterPlacement, 1.0f);
                prepare (p, rate, blockSize, channels);

                auto input = drums (channels, 9000, 44100.0, 1.0f);

                for (int i = 0; i < 9000; i += 97)
                    input.setSample (i % channels, i, i % 3 == 0 ? nan : (i % 3 == 1 ? inf : -inf));

                // Hostile parameter values arrive in the middle of the run.
                const char* ids[] { ParamIds::inputGain, ParamIds::hpfHz, ParamIds::lpfHz, ParamIds::delayMs,
                                    ParamIds::globalMix, ParamIds::limiterMode, ParamIds::channelMode,
                                    ParamIds::pedalSensitivity, ParamIds::pedalVedo, ParamIds::filterPlacement };
                int step = 0;

                for (int start = 0; start < 9000; start += 1500, ++step)
                {
                    const float values[] { nan, inf, -inf, 1.0e30f, -1.0e30f, 3.0f };

                    for (auto* id : ids)
                        setRaw (p, id, values[step % 6]);

                    juce::AudioBuffer<float> piece (input.getArrayOfWritePointers(), channels, start, 1500);
                    process (p, piece);
                }

                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < 9000; ++i)
                        ASSERT_TRUE (std::isfinite (input.getSample (ch, i)) && std::abs (input.getSample (ch, i)) < 200.0f)
                            << ch << ":" << i << " = " << input.getSample (ch, i);

                EXPECT_TRUE (std::isfinite (p.inputMeterPosition.load()));
                EXPECT_TRUE (std::isfinite (p.outputMeterPosition.load()));
            }
        }
    }
}

TEST (SignalChainHostile, hugeFiniteInputDoesNotPoisonTheChain)
{
    for (const auto mix : { 0.0f, 50.0f, 100.0f })
    {
        VortaneAudioProcessor p, reference;

        for (auto* q : { &p, &reference })
        {
            setParam (*q, ParamIds::inputGain, 30.0f);
            setParam (*q, ParamIds::globalMix, mix);
            prepare (*q, 48000.0, 512);
        }

        auto input = drums (2, 48000, 48000.0);
        input.setSample (0, 300, 1.0e38f);
        input.setSample (1, 301, -3.0e38f);
        const auto output = run (p, input, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (output.getSample (ch, i))) << mix << " " << ch << ":" << i;

        if (juce::exactlyEqual (mix, 0.0f))
        {
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_TRUE (bitEqual (input, output, ch, 0, 48000));
        }

        // Right after the spike the chain sounds again (the next 50 ms carry the reference's level),
        // and half a second later it matches a chain that never saw the spike, up to what the
        // pedal's slow release still remembers of its reset gain.
        juce::AudioBuffer<float> clean (input);
        clean.setSample (0, 300, 0.0f);
        clean.setSample (1, 301, 0.0f);
        const auto expected = run (reference, clean, 512);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (output.getRMSLevel (ch, 302, 2400), expected.getRMSLevel (ch, 302, 2400),
                         0.25f * expected.getRMSLevel (ch, 302, 2400));

            for (int i = 24000; i < 48000; ++i)
                ASSERT_NEAR (output.getSample (ch, i), expected.getSample (ch, i), 5.0e-3f) << mix << " " << i;
        }
    }
}

TEST (SignalChainHostile, blocksBeforePrepareOnlySanitise)
{
    VortaneAudioProcessor p;
    auto input = drums (2, 3000, 44100.0);
    input.setSample (1, 7, std::numeric_limits<float>::infinity());
    auto buffer = input;
    process (p, buffer);
    input.setSample (1, 7, 0.0f);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_TRUE (bitEqual (input, buffer, ch, 0, 3000));
}

//==================================================================================================
TEST (SignalChainLoading, aBlockWhileAStateLoadsRunsTheChainWithTheLastBlocksSettings)
{
    // Two processors hear the same sine; one of them takes a state that is still being applied.
    // While the flag is up its half-applied values must not reach the chain, and nothing may pass
    // dry: the block is the one the other processor makes with the settings it already had.
    struct Case { const char* name; float bypass, mix; bool dry; };

    const Case cases[] {
        { "processing", 0.0f, 100.0f, false },
        { "bypassed",   1.0f, 100.0f, true },
        { "mix 0",      0.0f, 0.0f,   true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VortaneAudioProcessor loading, steady;

        for (auto* p : { &loading, &steady })
        {
            setParam (*p, ParamIds::bypassOn, c.bypass);
            setParam (*p, ParamIds::globalMix, c.mix);
            setParam (*p, ParamIds::outputGain, -20.0f);
            prepare (*p, 48000.0, 128);
        }

        const auto input = sine (2, 128 * 8, 48000.0, 1000.0f, 0.5f);
        auto blockOf = [&input] (int index)
        {
            juce::AudioBuffer<float> block (2, 128);

            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, index * 128, 128);

            return block;
        };

        for (int index = 0; index < 4; ++index)
        {
            auto a = blockOf (index), b = blockOf (index);
            process (loading, a);
            process (steady, b);
        }

        Access::chainIsLoadingState (loading) = true;
        setParam (loading, ParamIds::inputGain, 3.0f);
        setParam (loading, ParamIds::outputGain, -17.0f);
        setParam (loading, ParamIds::hpfHz, 500.0f);
        setParam (loading, ParamIds::limiterMode, 2.0f);

        for (int index = 4; index < 6; ++index)
        {
            auto a = blockOf (index), b = blockOf (index);
            process (loading, a);
            process (steady, b);

            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_TRUE (bitEqual (a, b, ch, 0, 128)) << "block " << index;
                EXPECT_EQ (bitEqual (a, blockOf (index), ch, 0, 128), c.dry) << "block " << index;
            }
        }

        // Once the state is whole its values ramp in from where the chain stood.
        Access::chainIsLoadingState (loading) = false;
        auto a = blockOf (6), b = blockOf (6);
        process (loading, a);
        process (steady, b);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (bitEqual (a, b, ch, 0, 128), c.dry);
            EXPECT_EQ (bitEqual (a, blockOf (6), ch, 0, 128), c.dry);

            for (int i = 0; i < 8; ++i)
                EXPECT_NEAR (a.getSample (ch, i), b.getSample (ch, i), 0.02f * b.getMagnitude (ch, 0, 128)) << i;
        }
    }
}

TEST (Saturation, staysWithinTwoUlpsOfSinglePrecisionTanh)
{
    for (float x = -12.0f; x <= 12.0f; x += 0.000731f)
    {
        const auto expected = std::tanh (x);
        ASSERT_LE (std::abs (ChainStages::saturate (x) - expected), 2.0f * (std::nextafter (std::abs (expected), 2.0f) - std::abs (expected))) << x;
    }

    EXPECT_EQ (ChainStages::saturate (1.0e-30f), 1.0e-30f);
    EXPECT_EQ (ChainStages::saturate (-50.0f), -1.0f);
    EXPECT_TRUE (std::isnan (ChainStages::saturate (std::numeric_limits<float>::quiet_NaN())));
}

//==================================================================================================
// The chain steps JUCE's filters and delay line through inline twins with both channels in one
// register; each must give JUCE's own output bit for bit.
namespace
{
    using Lanes = ChainVector::Float4;

    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    // Lanes 0 and 1 of a run of stereo samples.
    std::vector<Lanes> lanesOf (const juce::AudioBuffer<float>& stereo)
    {
        std::vector<Lanes> result;

        for (int i = 0; i < stereo.getNumSamples(); ++i)
            result.push_back (Lanes::lanes (stereo.getSample (0, i), stereo.getSample (1, i), 0.0f, 0.0f));

        return result;
    }
}

TEST (ChainTwins, biquadsGiveJuceFiltersOutputBitForBit)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    for (const auto fs : { 44100.0, 48000.0, 96000.0 })
    {
        const Coefficients::Ptr sections[] { Coefficients::makeHighPass (fs, 20.0f, 0.7f), Coefficients::makeHighPass (fs, 12.0f, 0.707f),
                                             Coefficients::makeLowPass (fs, 20000.0f, 0.7f) };
        const auto input = lanesOf (drums (2, 6000, fs));

        for (int first = 0; first < 3; ++first)
        {
            const auto second = (first + 1) % 3;
            SCOPED_TRACE (testing::Message() << fs << " Hz, sections " << first << " and " << second);

            juce::dsp::IIR::Filter<float> reference[4];
            ChainFilters::Biquad twinFirst, twinSecond;
            twinFirst.setCoefficients (*sections[first]);
            twinSecond.setCoefficients (*sections[second]);

            for (int ch = 0; ch < 4; ++ch)
                reference[ch].coefficients = sections[ch < 2 ? first : second];

            // One section on lanes 0 and 1, and the same section beside another on all four lanes
            // (the second one fed the first one's previous output, as a two-stage wavefront).
            auto single = ChainFilters::lanesOf (twinFirst);
            auto paired = ChainFilters::lanesOf (twinFirst, twinSecond);
            float previous[2] {};

            for (const auto& x : input)
            {
                const auto y = single.step (x);
                const auto z = paired.step (x.withHigh (Lanes::lanes (previous[0], previous[1], 0.0f, 0.0f)));
                const float expected[4] { reference[0].processSample (x.lane0()), reference[1].processSample (x.lane1()),
                                          reference[2].processSample (previous[0]), reference[3].processSample (previous[1]) };

                ASSERT_TRUE (sameBits (y.lane0(), expected[0]) && sameBits (y.lane1(), expected[1]));
                ASSERT_TRUE (sameBits (z.lane0(), expected[0]) && sameBits (z.lane1(), expected[1]));
                ASSERT_TRUE (sameBits (z.high().lane0(), expected[2]) && sameBits (z.high().lane1(), expected[3]));
                previous[0] = expected[0];
                previous[1] = expected[1];
            }
        }
    }
}

TEST (ChainTwins, stateVariableFiltersGiveJuceFiltersOutputBitForBit)
{
    // Fixed cutoffs, and a cutoff that moves every sample as it does while the filter ramps.
    struct Case { double fs; float fromHz, toHz; };
    const Case cases[] { { 48000.0, 60.0f, 60.0f }, { 48000.0, 16000.0f, 16000.0f }, { 44100.0, 10.0f, 10.0f },
                         { 44100.0, 21609.0f, 21609.0f }, { 96000.0, 300.0f, 9000.0f }, { 8000.0, 3920.0f, 20.0f } };
    constexpr float resonance = 0.70710678f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fs << " Hz, cutoff " << c.fromHz << " to " << c.toHz);
        juce::dsp::StateVariableTPTFilter<float> highPass, lowPass;
        const juce::dsp::ProcessSpec spec { c.fs, 512, 2 };

        for (auto* filter : { &highPass, &lowPass })
        {
            filter->prepare (spec);
            filter->setResonance (resonance);
        }

        highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
        lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);

        ChainFilters::StateVariableState highState, lowState;
        ChainFilters::StateVariableCoefficients coefficients;
        auto highLanes = ChainFilters::StateVariableLanes::of (highState);
        auto lowLanes = ChainFilters::StateVariableLanes::of (lowState);

        const auto input = lanesOf (drums (2, 3000, c.fs));

        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto cutoff = c.fromHz + (c.toHz - c.fromHz) * (float) i / (float) input.size();
            highPass.setCutoffFrequency (cutoff);
            lowPass.setCutoffFrequency (cutoff);
            coefficients.set (cutoff, resonance, c.fs);
            const auto lanes = ChainFilters::StateVariableCoefficientLanes::of (coefficients);

            const auto high = highLanes.step<true> (input[i], lanes);
            const auto low = lowLanes.step<false> (input[i], lanes);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto x = ch == 0 ? input[i].lane0() : input[i].lane1();
                ASSERT_TRUE (sameBits (ch == 0 ? high.lane0() : high.lane1(), highPass.processSample (ch, x))) << i;
                ASSERT_TRUE (sameBits (ch == 0 ? low.lane0() : low.lane1(), lowPass.processSample (ch, x))) << i;
            }
        }
    }
}

TEST (ChainTwins, stereoDelayGivesJuceDelayLinesOutputBitForBit)
{
    // Whole and fractional delays up to the longest, a delay that moves every sample, and a
    // signal whose interpolation overflows, after which the chain clears the line: when the left
    // output is not finite that happens before the right channel takes its sample.
    constexpr int maxDelay = 288 + 8;
    struct Case { float fromSamples, toSamples; bool overflow; };
    const Case cases[] { { 0.0f, 0.0f, false }, { 0.25f, 0.25f, false }, { 3.5f, 3.5f, false }, { 288.0f, 288.0f, false },
                         { 296.0f, 296.0f, false }, { 0.0f, 288.0f, false }, { 0.5f, 0.5f, true }, { 2.75f, 2.75f, true } };

    for (const auto& c : cases)
    {
        for (const auto form : { 0, 1, 2 })   // processPair, processPairs over runs, process on one channel
        {
            SCOPED_TRACE (testing::Message() << "delay " << c.fromSamples << " to " << c.toSamples
                                             << (c.overflow ? ", overflowing" : "") << ", form " << form);
            juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> reference;
            reference.setMaximumDelayInSamples (maxDelay);
            reference.prepare ({ 48000.0, 512, 2 });

            ChainFilters::StereoDelay twin;
            twin.setMaximumDelayInSamples (maxDelay);

            auto signal = drums (2, 2000, 48000.0);

            if (c.overflow)
            {
                for (const auto at : { 700, 1300 })
                {
                    signal.setSample (0, at, 3.0e38f);
                    signal.setSample (0, at + 1, -3.0e38f);
                }

                signal.setSample (1, 1000, -3.0e38f);
                signal.setSample (1, 1001, 3.0e38f);
            }

            const auto input = lanesOf (signal);
            const auto moving = ! juce::exactlyEqual (c.fromSamples, c.toSamples);
            std::vector<Lanes> output (input);

            if (form == 1 && ! moving)
            {
                std::vector<float> pairs;

                for (const auto& x : input)
                    pairs.insert (pairs.end(), { x.lane0(), x.lane1() });

                twin.setDelay (c.fromSamples);

                for (size_t start = 0; start < input.size(); start += 64)
                    twin.processPairs (pairs.data() + 2 * start, (int) juce::jmin ((size_t) 64, input.size() - start));

                for (size_t i = 0; i < input.size(); ++i)
                    output[i] = Lanes::lanes (pairs[2 * i], pairs[2 * i + 1], 0.0f, 0.0f);
            }

            for (size_t i = 0; i < input.size(); ++i)
            {
                const auto delay = c.fromSamples + (c.toSamples - c.fromSamples) * (float) i / (float) input.size();
                reference.setDelay (delay);
                float expected[2];

                for (int ch = 0; ch < 2; ++ch)
                {
                    reference.pushSample (ch, ch == 0 ? input[i].lane0() : input[i].lane1());
                    expected[ch] = reference.popSample (ch);

                    if (! std::isfinite (expected[ch]))
                    {
                        expected[ch] = 0.0f;
                        reference.reset();
                    }
                }

                if (form == 0 || (form == 1 && moving))
                {
                    twin.setDelay (delay);
                    output[i] = twin.processPair (input[i]);
                }
                else if (form == 2)
                {
                    twin.setDelay (delay);
                    const auto left = twin.processFinite (0, input[i].lane0());
                    output[i] = Lanes::lanes (left, twin.processFinite (1, input[i].lane1()), 0.0f, 0.0f);
                }

                ASSERT_TRUE (sameBits (output[i].lane0(), expected[0]) && sameBits (output[i].lane1(), expected[1]))
                    << i << ": " << output[i].lane0() << " " << output[i].lane1() << " against " << expected[0] << " " << expected[1];
            }
        }
    }
}

TEST (ChainTwins, pedalAndLimiterLanesGiveTheScalarStagesBitsAndStates)
{
    // Levels around the thresholds and the ceiling, silence, huge values, and NaN in either channel.
    auto signal = drums (2, 4000, 48000.0, 1.4f);
    const float specials[] { 0.0f, -0.0f, 1.0e-30f, 3.0e38f, -3.0e38f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN() };

    for (int k = 0; k < (int) std::size (specials); ++k)
    {
        signal.setSample (k % 2, 500 + 300 * k, specials[k]);
        signal.setSample (1 - k % 2, 501 + 300 * k, specials[(k + 3) % (int) std::size (specials)]);
    }

    const auto pedal = ChainStages::makePedalParameters (7.0f, 30.0f, 48000.0f);
    const auto pedalLanes = ChainStages::PedalLaneParameters::of (pedal);
    const auto release = ChainStages::limiterReleaseCoefficient (2, 48000.0f);

    for (const auto stereo : { true, false })
    {
        for (const auto d : { 0.0f, 0.37f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << (stereo ? "stereo" : "mono") << ", d " << d);
            float pedalGain[2] { 1.0f, 1.0f }, pedalLinked = 1.0f, limiterGain[2] { 1.0f, 1.0f }, limiterLinked = 1.0f;
            auto pedalGains = Lanes::broadcast (1.0f), limiterGains = Lanes::broadcast (1.0f);
            const auto dLanes = Lanes::broadcast (d), oneMinusD = Lanes::broadcast (1.0f - d);
            const auto limiterLanes = ChainStages::LimiterLaneParameters::of (release, 0.8f);

            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                auto left = signal.getSample (0, i), right = stereo ? signal.getSample (1, i) : 0.0f;
                auto x = stereo ? Lanes::lanes (left, right, 0.0f, 0.0f) : Lanes::lanes (left, 0.0f, 0.0f, 0.0f);

                ChainStages::pedalCompressorStage (left, right, stereo, d, pedal, pedalGain, pedalLinked);
                x = stereo ? ChainStages::applyPedalStereo (x, ChainStages::pedalStereoTargets (x, pedalLanes), dLanes, oneMinusD, pedalLanes, pedalGains)
                           : ChainStages::applyPedalMono (x, ChainStages::pedalMonoTargets (x, pedalLanes), pedalLanes, pedalGains);

                ChainStages::limiterStage (left, right, stereo, release, d, 0.8f, limiterGain, limiterLinked);
                x = stereo ? ChainStages::limiterStereoLanes (x, dLanes, oneMinusD, limiterLanes, limiterGains)
                           : ChainStages::limiterMonoLanes (x, limiterLanes, limiterGains);

                ASSERT_TRUE (sameBits (x.lane0(), left)) << i << ": " << x.lane0() << " against " << left;
                ASSERT_TRUE (sameBits (pedalGains.lane0(), pedalGain[0]) && sameBits (limiterGains.lane0(), limiterGain[0])) << i;

                if (stereo)
                {
                    ASSERT_TRUE (sameBits (x.lane1(), right)) << i << ": " << x.lane1() << " against " << right;
                    ASSERT_TRUE (sameBits (pedalGains.lane1(), pedalGain[1]) && sameBits (pedalGains.lane2(), pedalLinked)) << i;
                    ASSERT_TRUE (sameBits (limiterGains.lane1(), limiterGain[1]) && sameBits (limiterGains.lane2(), limiterLinked)) << i;
                }
            }
        }
    }
}

TEST (Saturation, roundsLikeTheCLibrarysExponentialWithinOneUlp)
{
    // The saturation's exponential is a polynomial of its own; against the C library's exp in the
    // same formula it may differ only where a float rounds a double result that lies within a
    // couple of double ulps of a rounding boundary: by one ulp, and rarely.
    int differing = 0, total = 0;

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
        ASSERT_EQ (std::abs (std::nextafter (reference, saturated) - reference), std::abs (saturated - reference)) << x;
    }

    EXPECT_GT (total, 1000000);
    EXPECT_LT (differing, total / 10000) << differing << " of " << total;
}
