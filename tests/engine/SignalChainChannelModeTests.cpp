// The channel-mode crossfade set-up: a switch in stereo makes the gain states of the pedal and the
// limiter agree before the dual-mono amount ramps; a mono buffer ignores the channel mode.
#include "SignalChainTestSupport.h"

#include <limits>

using namespace ChainTest;

//==================================================================================================
TEST (ChannelModeCrossfade, aSwitchStartsFromGainStatesThatAgree)
{
    // Drums with noise of their own in each channel hold the linked detector's gain apart from
    // either channel's. Switching to dual mono hands both channels the linked gain; switching to
    // linked hands the linked detector the more reduced channel's gain. A state that is not finite
    // is repaired to unity first, so that it neither spreads nor costs the sample (the chain would
    // drop a sample that came out not finite). The drums fade out before the switch, so that the
    // quiet sample after it stays below the pedal's threshold and the limiter's ceiling in every
    // detector: every state then takes the same release step, and the states that were made to
    // agree stay equal to the bit.
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    struct Case { const char* name; float from, to; bool broken; };
    const Case cases[] { { "to dual mono", 0.0f, 1.0f, false },
                         { "to linked", 1.0f, 0.0f, false },
                         { "to dual mono from broken linked states", 0.0f, 1.0f, true },
                         { "to linked from broken channel states", 1.0f, 0.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VortaneAudioProcessor p;
        setParam (p, ParamIds::limiterMode, 2.0f);
        setParam (p, ParamIds::outputGain, 20.0f);
        setParam (p, ParamIds::channelMode, c.from);
        prepare (p, 48000.0, 512);
        auto input = drums (2, 4096, 48000.0);

        for (int ch = 0; ch < 2; ++ch)
        {
            input.applyGainRamp (ch, 1024, 2048, 1.0f, 0.0f);
            input.clear (ch, 3072, 1024);
        }

        run (p, input, 512);

        auto* pedal = Access::chainPedalGain (p);
        auto* limiter = Access::chainLimiterGain (p);
        auto& pedalLinked = Access::chainPedalGainLinked (p);
        auto& limiterLinked = Access::chainLimiterGainLinked (p);

        for (auto* stage : { pedal, limiter })
            ASSERT_FALSE (sameBits (stage[0], stage[1])) << "the drums leave the channels' gains apart";

        ASSERT_FALSE (sameBits (pedalLinked, pedal[0]) || sameBits (pedalLinked, pedal[1]));
        ASSERT_FALSE (sameBits (limiterLinked, limiter[0]) || sameBits (limiterLinked, limiter[1]));

        const auto toDualMono = c.to > 0.5f;

        if (c.broken && toDualMono)
        {
            pedalLinked = nan;
            limiterLinked = inf;
        }
        else if (c.broken)
        {
            pedal[1] = inf;
            limiter[0] = nan;
        }

        setParam (p, ParamIds::channelMode, c.to);
        constexpr auto quiet = 1.0e-3f;
        juce::AudioBuffer<float> sample (2, 1);
        sample.setSample (0, 0, quiet);
        sample.setSample (1, 0, -quiet);
        process (p, sample);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_GT (std::abs (sample.getSample (ch, 0)), 0.1f * quiet) << "the wet sample is kept";

        for (const auto state : { pedal[0], pedal[1], pedalLinked, limiter[0], limiter[1], limiterLinked })
            EXPECT_TRUE (std::isfinite (state)) << state;

        if (toDualMono)
        {
            EXPECT_TRUE (sameBits (pedal[0], pedalLinked) && sameBits (pedal[1], pedalLinked))
                << pedal[0] << " " << pedal[1] << " " << pedalLinked;
            EXPECT_TRUE (sameBits (limiter[0], limiterLinked) && sameBits (limiter[1], limiterLinked))
                << limiter[0] << " " << limiter[1] << " " << limiterLinked;
        }
        else
        {
            EXPECT_TRUE (sameBits (pedalLinked, juce::jmin (pedal[0], pedal[1]))) << pedal[0] << " " << pedal[1] << " " << pedalLinked;
            EXPECT_TRUE (sameBits (limiterLinked, juce::jmin (limiter[0], limiter[1]))) << limiter[0] << " " << limiter[1] << " " << limiterLinked;
        }
    }
}

TEST (ChannelModeCrossfade, monoBuffersIgnoreTheChannelMode)
{
    VortaneAudioProcessor steady, switched;

    for (auto* p : { &steady, &switched })
    {
        setParam (*p, ParamIds::limiterMode, 2.0f);
        setParam (*p, ParamIds::outputGain, 20.0f);
        prepare (*p, 48000.0, 512, 1);
    }

    const auto input = drums (1, 4096, 48000.0);
    juce::AudioBuffer<float> a (input), b (input);

    for (int start = 0; start < 4096; start += 512)
    {
        setParam (switched, ParamIds::channelMode, (float) ((start / 512 + 1) % 2));
        juce::AudioBuffer<float> pieceA (a.getArrayOfWritePointers(), 1, start, 512), pieceB (b.getArrayOfWritePointers(), 1, start, 512);
        process (steady, pieceA);
        process (switched, pieceB);

        EXPECT_FLOAT_EQ (Access::chainSmoothed (switched, 9).getTargetValue(), 0.0f) << start;
    }

    EXPECT_TRUE (bitEqual (a, b, 0, 0, 4096));
}
