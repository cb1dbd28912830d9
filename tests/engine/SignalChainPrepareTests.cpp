// Preparation: ramp lengths, the delay capacity and the starting values follow the sample rate and
// the parameters; the A/B slots are filled once.
#include "SignalChainTestSupport.h"

using namespace ChainTest;

namespace
{
    // Counts the steps taken to reach a target one above the current one. The ramp is taken by
    // value, so the processor's own ramp is untouched, and the cap of a million steps ends the
    // loop if the ramp never settles.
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

}

//==================================================================================================
TEST (SignalChainPrepare, rampLengthsAndDelayCapacityFollowTheSampleRate)
{
    struct Case { double fs; int ms20, ms23, ms50, maxDelay; };
    // The expected lengths are 20, 23 and 50 ms in samples, and the delay capacity is about 6 ms
    // of samples, 288 at 48 kHz. A rate of 0 yields the 44.1 kHz values.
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
            // Index 13 ramps for 50 ms, indices 9 to 12 for 23 ms, and all the others for 20 ms.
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

    // 20 kHz lies above 0.49 × 8000 = 3920 Hz, so the low-pass starts clamped at 3920.
    EXPECT_FLOAT_EQ (Access::chainSmoothed (p, 7).getCurrentValue(), 3920.0f);   // lpf at 0.49 fs
    EXPECT_FLOAT_EQ (Access::chainSmoothed (p, 12).getCurrentValue(), 48.0f);    // 6 ms at 8 kHz
    // With limiter mode 2 at 8 kHz, the release coefficient is exp(-1/80).
    EXPECT_FLOAT_EQ (Access::chainLimiterReleaseCoeff (p), std::exp (-1.0f / (0.01f * 8000.0f)));
    EXPECT_FLOAT_EQ (Access::chainSmoothed (p, 10).getCurrentValue(), 1.0f);

    // A block size of 0 is prepared as 64. At 48 kHz the 6 ms delay becomes 288 samples, and 20
    // kHz fits under 0.49 × 48000.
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

    // Both empty slots are filled with the same blob, taken from the live state.
    const auto blobA = Access::chainSlotBlob (p, 0);
    ASSERT_GT (blobA.getSize(), 0u);
    EXPECT_EQ (Access::chainSlotBlob (p, 1), blobA);

    // Preparing again after the state has changed leaves both filled slots unchanged.
    setParam (p, ParamIds::globalMix, 70.0f);
    prepare (p, 44100.0, 256);
    EXPECT_EQ (Access::chainSlotBlob (p, 0), blobA);
    EXPECT_EQ (Access::chainSlotBlob (p, 1), blobA);
}
