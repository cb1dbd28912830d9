// The two forms of the sample loop: the settled pass, stage by stage over runs, gives the bits of
// the ramping pass, sample by sample, also where an overflow resets the chain.
#include "SignalChainTestSupport.h"

#include <cmath>

using namespace ChainTest;

//==================================================================================================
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
