// The block frame: long host blocks in prepared-size pieces, hostile rates, blocks, values and
// input, blocks before preparation, and the loading path.
#include "SignalChainTestSupport.h"

#include <limits>
#include <optional>

using namespace ChainTest;

//==================================================================================================
TEST (SignalChainIdentity, longBlocksEqualPreparedSizePiecesWhileValuesRamp)
{
    // Both processors start with the same settings; one takes 1000-sample blocks, larger than the
    // prepared 512, the other the same audio as 512 plus 488. The outputs must match bit for bit,
    // so the long block has to run as prepared-size pieces with the same ramps.
    VortaneAudioProcessor whole, pieces;

    for (auto* p : { &whole, &pieces })
    {
        setParam (*p, ParamIds::limiterMode, 1.0f);
        prepare (*p, 48000.0, 512);
    }

    const auto input = drums (2, 4000, 48000.0);

    // Each round changes seven parameters before its block, so every block starts with ramps under
    // way and the split falls in the middle of them.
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
            // Round r takes input samples [1000 r, 1000 r + 1000), the same audio for both
            // processors.
            block.copyFrom (ch, 0, input, ch, round * 1000, 1000);
            first.copyFrom (ch, 0, input, ch, round * 1000, 512);
            second.copyFrom (ch, 0, input, ch, round * 1000 + 512, 488);
        }

        process (whole, block);
        process (pieces, first);
        process (pieces, second);

        for (int ch = 0; ch < 2; ++ch)
        {
            // The first 512 samples of the long block against the first piece, and the remaining
            // 488 against the second.
            EXPECT_EQ (std::memcmp (block.getReadPointer (ch), first.getReadPointer (ch), 512 * sizeof (float)), 0);
            EXPECT_EQ (std::memcmp (block.getReadPointer (ch, 512), second.getReadPointer (ch), 488 * sizeof (float)), 0);
        }
    }
}

//==================================================================================================
TEST (SignalChainHostile, outputStaysFiniteAndBoundedForHostileRatesBlocksAndValues)
{
    // Rates of 0, negative and NaN, and block sizes of 0, 1 and 8192, alongside ordinary values.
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
                // Raw writes before prepare put the gains at their extremes from the first sample,
                // with no host range in the way.
                setRaw (p, ParamIds::outputGain, 30.0f);
                setRaw (p, ParamIds::inputGain, 30.0f);
                setRaw (p, ParamIds::pedalOutput, 16.0f);
                setRaw (p, ParamIds::filterPlacement, 1.0f);
                prepare (p, rate, blockSize, channels);

                // The drums are always made at 44.1 kHz with a peak of 1, whatever rate the
                // processor was given.
                auto input = drums (channels, 9000, 44100.0, 1.0f);

                // Every 97th sample is made non-finite, cycling NaN, +inf and -inf, on channel i %
                // channels.
                for (int i = 0; i < 9000; i += 97)
                    input.setSample (i % channels, i, i % 3 == 0 ? nan : (i % 3 == 1 ? inf : -inf));

                // Hostile parameter values arrive in the middle of the run.
                const char* ids[] { ParamIds::inputGain, ParamIds::hpfHz, ParamIds::lpfHz, ParamIds::delayMs,
                                    ParamIds::globalMix, ParamIds::limiterMode, ParamIds::channelMode,
                                    ParamIds::pedalSensitivity, ParamIds::pedalVedo, ParamIds::filterPlacement };
                int step = 0;

                // Six pieces of 1500 samples; step 0 to 5 writes NaN, +inf, -inf, 1e30, -1e30 and
                // then 3 into all ten parameters in turn.
                for (int start = 0; start < 9000; start += 1500, ++step)
                {
                    const float values[] { nan, inf, -inf, 1.0e30f, -1.0e30f, 3.0f };

                    for (auto* id : ids)
                        setRaw (p, id, values[step % 6]);

                    // The piece points into input, so after the loop input holds the processed
                    // output.
                    juce::AudioBuffer<float> piece (input.getArrayOfWritePointers(), channels, start, 1500);
                    process (p, piece);
                }

                // Every sample must be finite and below 200 in magnitude, about +46 dBFS.
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < 9000; ++i)
                        ASSERT_TRUE (std::isfinite (input.getSample (ch, i)) && std::abs (input.getSample (ch, i)) < 200.0f)
                            << ch << ":" << i << " = " << input.getSample (ch, i);

                // The meters are read from outside the audio thread and must stay finite as well.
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
            // At 30 dB of input gain, about 31.6 times, a spike of -3e38 would become about
            // -9.5e39, beyond the float range of about 3.4e38.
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

        // At mix 0 the output must be the input bit for bit, spikes included.
        if (juce::exactlyEqual (mix, 0.0f))
        {
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_TRUE (bitEqual (input, output, ch, 0, 48000));
        }

        // Right after the spike the chain sounds again (the next 50 ms carry the reference's level),
        // and half a second later it matches a chain that never saw the spike, up to what the
        // pedal's slow release still remembers of its reset gain.
        juce::AudioBuffer<float> clean (input);
        // The reference hears the same drums with the spikes replaced by 0.
        clean.setSample (0, 300, 0.0f);
        clean.setSample (1, 301, 0.0f);
        const auto expected = run (reference, clean, 512);

        for (int ch = 0; ch < 2; ++ch)
        {
            // 2400 samples from just after the spike are 50 ms at 48 kHz; the level there must be
            // within 25 % of the reference's.
            EXPECT_NEAR (output.getRMSLevel (ch, 302, 2400), expected.getRMSLevel (ch, 302, 2400),
                         0.25f * expected.getRMSLevel (ch, 302, 2400));

            // From half a second on, each sample must be within 5e-3 of the reference.
            for (int i = 24000; i < 48000; ++i)
                ASSERT_NEAR (output.getSample (ch, i), expected.getSample (ch, i), 5.0e-3f) << mix << " " << i;
        }
    }
}

// Processing before prepare only replaces non-finite samples with 0; the input's infinity is
// zeroed after the call so the comparison expects exactly that.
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
    // While the load runs its half-applied values must not reach the chain, and nothing may pass
    // dry: the block is the one the other processor makes with the settings it already had.
    struct Case { const char* name; float bypass, mix; bool dry; };

    // dry marks the cases whose output must be the input itself.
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
            // -20 dB of output gain makes processed output differ from the input, so a dry block
            // is easy to tell apart.
            setParam (*p, ParamIds::outputGain, -20.0f);
            prepare (*p, 48000.0, 128);
        }

        // Eight blocks of 128 samples of the same sine for both processors.
        const auto input = sine (2, 128 * 8, 48000.0, 1000.0f, 0.5f);
        auto blockOf = [&input] (int index)
        {
            juce::AudioBuffer<float> block (2, 128);

            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, index * 128, 128);

            return block;
        };

        // Four blocks run through both with identical settings before the load begins.
        for (int index = 0; index < 4; ++index)
        {
            auto a = blockOf (index), b = blockOf (index);
            process (loading, a);
            process (steady, b);
        }

        // While the optional holds the Load the state counts as still loading; the settings
        // changed after it are the half-applied values.
        auto load = std::make_optional<StateLoadGate::Load> (Access::chainLoadGate (loading));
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
                // During the load the loading processor's blocks must be exactly the steady one's,
                // and must equal the input only in the dry cases.
                EXPECT_TRUE (bitEqual (a, b, ch, 0, 128)) << "block " << index;
                EXPECT_EQ (bitEqual (a, blockOf (index), ch, 0, 128), c.dry) << "block " << index;
            }
        }

        // Once the state is whole its values ramp in from where the chain stood.
        load.reset();
        // The first block after the load has ended.
        auto a = blockOf (6), b = blockOf (6);
        process (loading, a);
        process (steady, b);

        for (int ch = 0; ch < 2; ++ch)
        {
            // The new values now apply: the output differs from the steady processor's unless the
            // case is dry.
            EXPECT_EQ (bitEqual (a, b, ch, 0, 128), c.dry);
            EXPECT_EQ (bitEqual (a, blockOf (6), ch, 0, 128), c.dry);

            // The first eight samples stay within 2 % of the steady block's peak, so the new
            // values ramp in from where the chain stood rather than jumping.
            for (int i = 0; i < 8; ++i)
                EXPECT_NEAR (a.getSample (ch, i), b.getSample (ch, i), 0.02f * b.getMagnitude (ch, 0, 128)) << i;
        }
    }
}
