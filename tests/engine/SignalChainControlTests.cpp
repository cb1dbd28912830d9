// The control update: each parameter becomes the target of its ramp, which takes its own time,
// and a limiter switched off rests at unity once its amount has ramped out.
#include "SignalChainTestSupport.h"

using namespace ChainTest;

//==================================================================================================
TEST (SignalChainIdentity, mixRampTakesTwentyMilliseconds)
{
    // At each rate, a first block at full mix settles the mix ramp before the switch to 0.
    for (const auto fs : { 44100.0, 48000.0 })
    {
        VortaneAudioProcessor p;
        prepare (p, fs, 4096);
        const auto input = drums (2, 4096, fs);
        run (p, input, 4096);

        setParam (p, ParamIds::globalMix, 0.0f);
        const auto output = run (p, input, 4096);
        // The ramp takes floor(0.02 fs) steps: 882 at 44.1 kHz and 960 at 48 kHz.
        const auto steps = (int) std::floor (0.02 * fs);

        // From sample steps-1 on, the output equals the input bit for bit, while the sample before
        // it still differs.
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

    // Silent after the first 1000 samples, so the later output is the wet tail alone.
    for (int ch = 0; ch < 2; ++ch)
        input.clear (ch, 1000, 9600 - 1000);

    const auto a = run (straight, input, 512);
    const auto b = run (flipped, input, 512);

    for (int ch = 0; ch < 2; ++ch)
    {
        // The 50 ms polarity ramp is 2400 steps at 48 kHz, so from 2399 on the flipped output is
        // the exact negative.
        for (int i = 2399; i < 9600; ++i)
            ASSERT_EQ (b.getSample (ch, i), -a.getSample (ch, i)) << i;

        EXPECT_NE (b.getSample (ch, 2397), -a.getSample (ch, 2397));
        // At 1199, about halfway through the ramp, the polarity passes near zero, so the flipped
        // output is almost silent.
        EXPECT_NEAR (b.getSample (ch, 1199), 0.0f, std::abs (a.getSample (ch, 1199)) * 1.0e-3f + 1.0e-9f);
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
    // Mode 2 with 20 dB of output gain pulls the linked limiter gain below unity.
    EXPECT_LT (Access::chainLimiterGainLinked (p), 1.0f);

    setParam (p, ParamIds::limiterMode, 0.0f);
    juce::AudioBuffer<float> block (2, 480);
    block.makeCopyOf (signal);
    block.setSize (2, 480, true);
    process (p, block);

    auto& amount = Access::chainSmoothed (p, 10);
    auto& release = Access::chainSmoothed (p, 11);
    // One 480-sample block covers 480 of the 1104 steps of the 23 ms ramp at 48 kHz, leaving 1 -
    // 480/1104, about 0.565.
    EXPECT_NEAR (amount.getCurrentValue(), 1.0f - 480.0f / 1104.0f, 1.0e-4f);
    EXPECT_TRUE (release.isSmoothing());
    // The release target is the coefficient for 150 ms, exp(-1/(0.15 × 48000)).
    EXPECT_FLOAT_EQ (release.getTargetValue(), std::exp (-1.0f / (0.15f * 48000.0f)));

    // Three more blocks bring the total to 1920 samples, past the 1104-step ramp.
    for (int i = 0; i < 3; ++i)
        process (p, block);

    EXPECT_FALSE (amount.isSmoothing());
    EXPECT_FLOAT_EQ (amount.getCurrentValue(), 0.0f);
    EXPECT_FLOAT_EQ (Access::chainLimiterGain (p)[0], 1.0f);
    EXPECT_FLOAT_EQ (Access::chainLimiterGain (p)[1], 1.0f);
    EXPECT_FLOAT_EQ (Access::chainLimiterGainLinked (p), 1.0f);
}
