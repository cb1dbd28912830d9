// The chain steps JUCE's filters and delay line through inline twins with both channels in one
// register; each must give JUCE's own output bit for bit. The stage lanes must give the scalar
// stages' bits and states.
#include "SignalChainTestSupport.h"

#include "engine/ChainStages.h"

#include <limits>
#include <vector>

using namespace ChainTest;

namespace
{
    using Lanes = ChainVector::Float4;

    // Lanes 0 and 1 of a run of stereo samples.
    std::vector<Lanes> lanesOf (const juce::AudioBuffer<float>& stereo)
    {
        // Lanes 2 and 3 are zero, so each entry carries only the stereo pair; the biquad test
        // fills the upper pair itself with withHigh. Channel 1 is read, so the buffer must have at
        // least two channels.
        std::vector<Lanes> result;

        for (int i = 0; i < stereo.getNumSamples(); ++i)
            result.push_back (Lanes::lanes (stereo.getSample (0, i), stereo.getSample (1, i), 0.0f, 0.0f));

        return result;
    }
}

//==================================================================================================
TEST (ChainTwins, biquadsGiveJuceFiltersOutputBitForBit)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    // Each rate rebuilds the sections, so the twins are checked against JUCE on three different
    // sets of coefficients.
    for (const auto fs : { 44100.0, 48000.0, 96000.0 })
    {
        // Two high-passes and one low-pass. The loop below pairs each section with the next, so
        // every section runs in both the lower and the upper half of the register.
        const Coefficients::Ptr sections[] { Coefficients::makeHighPass (fs, 20.0f, 0.7f), Coefficients::makeHighPass (fs, 12.0f, 0.707f),
                                             Coefficients::makeLowPass (fs, 20000.0f, 0.7f) };
        const auto input = lanesOf (drums (2, 6000, fs));

        for (int first = 0; first < 3; ++first)
        {
            // The pairs are (0, 1), (1, 2) and (2, 0); for first = 2, second = (2 + 1) % 3 = 0.
            const auto second = (first + 1) % 3;
            SCOPED_TRACE (testing::Message() << fs << " Hz, sections " << first << " and " << second);

            // One reference per lane, each with its own state. References 0 and 1 run the first
            // section on left and right; 2 and 3 run the second section on the first section's
            // delayed output.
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
            // Holds the first section's output from the step before and starts at zero, so the
            // second stage first sees silence and then lags the first by one sample.
            float previous[2] {};

            for (const auto& x : input)
            {
                const auto y = single.step (x);
                // withHigh puts the delayed pair into lanes 2 and 3 while lanes 0 and 1 keep the
                // new input, so one step advances both stages.
                const auto z = paired.step (x.withHigh (Lanes::lanes (previous[0], previous[1], 0.0f, 0.0f)));
                const float expected[4] { reference[0].processSample (x.lane0()), reference[1].processSample (x.lane1()),
                                          reference[2].processSample (previous[0]), reference[3].processSample (previous[1]) };

                // Both the single and the paired form must match the first section's reference.
                // Running a second section beside it must therefore leave lanes 0 and 1 unchanged.
                ASSERT_TRUE (sameBits (y.lane0(), expected[0]) && sameBits (y.lane1(), expected[1]));
                ASSERT_TRUE (sameBits (z.lane0(), expected[0]) && sameBits (z.lane1(), expected[1]));
                ASSERT_TRUE (sameBits (z.high().lane0(), expected[2]) && sameBits (z.high().lane1(), expected[3]));
                // The reference outputs are carried forward. The assertions above have just shown
                // they equal the twins' lanes bit for bit, so either source would feed the same
                // values.
                previous[0] = expected[0];
                previous[1] = expected[1];
            }
        }
    }
}

TEST (ChainTwins, preciseBiquadsGiveJuceDoubleFiltersOutputBitForBit)
{
    // The fixed high-passes run in double: JUCE's double filter, fed the float samples, rounded back.
    using Coefficients = juce::dsp::IIR::Coefficients<double>;

    // The rates run from 8 kHz to 768 kHz, so the same 20 Hz and 12 Hz cutoffs give widely
    // different coefficients.
    for (const auto fs : { 8000.0, 48000.0, 768000.0 })
    {
        for (const auto& section : { Coefficients::makeHighPass (fs, 20.0, 0.7), Coefficients::makeHighPass (fs, 12.0, 0.707) })
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz");
            // Declared inside the section loop, so each section starts with fresh references and a
            // fresh twin. One reference per channel keeps the two channels' states apart.
            juce::dsp::IIR::Filter<double> reference[2];
            ChainFilters::PreciseBiquad twin;
            twin.setCoefficients (*section);

            for (auto& r : reference)
                r.coefficients = section;

            auto lanes = ChainFilters::lanesOf (twin);

            for (const auto& x : lanesOf (drums (2, 6000, fs)))
            {
                const auto y = lanes.step (x);
                // The double result is cast to float before comparing. The twin must therefore
                // round at the same point, after the whole section has run in double.
                ASSERT_TRUE (sameBits (y.lane0(), (float) reference[0].processSample (x.lane0())));
                ASSERT_TRUE (sameBits (y.lane1(), (float) reference[1].processSample (x.lane1())));
            }
        }
    }
}

TEST (ChainTwins, stateVariableFiltersGiveJuceFiltersOutputBitForBit)
{
    // Fixed cutoffs, and a cutoff that moves every sample as it does while the filter ramps.
    struct Case { double fs; float fromHz, toHz; };
    // Four fixed cutoffs and two moving ones, one rising over the run and one falling.
    const Case cases[] { { 48000.0, 60.0f, 60.0f }, { 48000.0, 16000.0f, 16000.0f }, { 44100.0, 10.0f, 10.0f },
                         { 44100.0, 21609.0f, 21609.0f }, { 96000.0, 300.0f, 9000.0f }, { 8000.0, 3920.0f, 20.0f } };
    constexpr float resonance = 0.70710678f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fs << " Hz, cutoff " << c.fromHz << " to " << c.toHz);
        juce::dsp::StateVariableTPTFilter<float> highPass, lowPass;
        // Two channels are prepared so that processSample on channel 0 and on channel 1 each keeps
        // its own state.
        const juce::dsp::ProcessSpec spec { c.fs, 512, 2 };

        for (auto* filter : { &highPass, &lowPass })
        {
            filter->prepare (spec);
            filter->setResonance (resonance);
        }

        highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
        lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);

        // State and coefficients are held apart: one set of coefficient lanes is built per sample
        // and passed to both the high and the low lanes.
        ChainFilters::StateVariableState highState, lowState;
        ChainFilters::StateVariableCoefficients coefficients;
        auto highLanes = ChainFilters::StateVariableLanes::of (highState);
        auto lowLanes = ChainFilters::StateVariableLanes::of (lowState);

        const auto input = lanesOf (drums (2, 3000, c.fs));

        for (size_t i = 0; i < input.size(); ++i)
        {
            // The cutoff moves linearly with the sample index. With 3000 samples from 300 to 9000
            // Hz, sample 1500 gets 300 + 8700 × 0.5 = 4650 Hz. The last sample stops one step
            // short of toHz. In the fixed cases the difference is zero, so the cutoff stays
            // exactly fromHz.
            const auto cutoff = c.fromHz + (c.toHz - c.fromHz) * (float) i / (float) input.size();
            highPass.setCutoffFrequency (cutoff);
            lowPass.setCutoffFrequency (cutoff);
            // Set again every sample from the same cutoff, resonance and rate given to JUCE, so
            // every intermediate cutoff is compared, not only the endpoints.
            coefficients.set (cutoff, resonance, c.fs);
            const auto lanes = ChainFilters::StateVariableCoefficientLanes::of (coefficients);

            // Here the template flag is true for the high-pass lanes and false for the low-pass
            // lanes; the same input step feeds both.
            const auto high = highLanes.step<true> (input[i], lanes);
            const auto low = lowLanes.step<false> (input[i], lanes);

            // JUCE is stepped channel by channel, left first, and each filter advances once per
            // channel per sample to stay in step with the lanes.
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
    // The cases are fixed whole and fractional delays, one delay ramping from 0 to 288, and two
    // fractional delays on the overflowing signal, where interpolation mixes a huge sample with
    // its neighbour. The largest fixed delay, 296, equals the maximum the line is sized for.
    const Case cases[] { { 0.0f, 0.0f, false }, { 0.25f, 0.25f, false }, { 3.5f, 3.5f, false }, { 288.0f, 288.0f, false },
                         { 296.0f, 296.0f, false }, { 0.0f, 288.0f, false }, { 0.5f, 0.5f, true }, { 2.75f, 2.75f, true } };

    for (const auto& c : cases)
    {
        for (const auto form : { 0, 1, 2 })   // processPair, processPairs over runs, process on one channel
        {
            SCOPED_TRACE (testing::Message() << "delay " << c.fromSamples << " to " << c.toSamples
                                             << (c.overflow ? ", overflowing" : "") << ", form " << form);
            // A fresh reference and twin for every case and form, so no state carries over between
            // them.
            juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> reference;
            reference.setMaximumDelayInSamples (maxDelay);
            reference.prepare ({ 48000.0, 512, 2 });

            ChainFilters::StereoDelay twin;
            twin.setMaximumDelayInSamples (maxDelay);

            auto signal = drums (2, 2000, 48000.0);

            // Neighbouring samples of opposite sign near the float maximum. With linear
            // interpolation, the difference between them leaves the float range. Left overflows
            // twice and right once, between left's two, so the line is cleared and refilled more
            // than once.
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
            // exactlyEqual separates the fixed cases from the ramp. processPairs is given a single
            // setDelay for the whole run, so only fixed delays go through it.
            const auto moving = ! juce::exactlyEqual (c.fromSamples, c.toSamples);
            // Starts as a copy of the input so it has the right size; each form overwrites every
            // entry before that entry is checked.
            std::vector<Lanes> output (input);

            // For fixed delays, form 1 processes the whole signal in place before the comparison
            // loop, in runs of 64 pairs. The 2000 samples give 31 full runs and a last run of 16.
            if (form == 1 && ! moving)
            {
                std::vector<float> pairs;

                for (const auto& x : input)
                    pairs.insert (pairs.end(), { x.lane0(), x.lane1() });

                twin.setDelay (c.fromSamples);

                // jmin trims the last run to the pairs that remain, so the final call stays inside
                // the buffer.
                for (size_t start = 0; start < input.size(); start += 64)
                    twin.processPairs (pairs.data() + 2 * start, (int) juce::jmin ((size_t) 64, input.size() - start));

                for (size_t i = 0; i < input.size(); ++i)
                    output[i] = Lanes::lanes (pairs[2 * i], pairs[2 * i + 1], 0.0f, 0.0f);
            }

            for (size_t i = 0; i < input.size(); ++i)
            {
                // The same ramp as in the filter test; for 0 to 288 over 2000 samples, sample 1000
                // gets a delay of 144.
                const auto delay = c.fromSamples + (c.toSamples - c.fromSamples) * (float) i / (float) input.size();
                reference.setDelay (delay);
                float expected[2];

                for (int ch = 0; ch < 2; ++ch)
                {
                    // Each channel pushes and pops in turn, left first. On a non-finite output,
                    // that sample becomes zero and reset clears the whole line. When left
                    // overflows, right therefore pushes into an empty line, and the twin has to
                    // clear at the same point to match.
                    reference.pushSample (ch, ch == 0 ? input[i].lane0() : input[i].lane1());
                    expected[ch] = reference.popSample (ch);

                    if (! std::isfinite (expected[ch]))
                    {
                        expected[ch] = 0.0f;
                        reference.reset();
                    }
                }

                // Form 0 always, and form 1 when the delay moves, step one pair at a time.
                if (form == 0 || (form == 1 && moving))
                {
                    twin.setDelay (delay);
                    output[i] = twin.processPair (input[i]);
                }
                else if (form == 2)
                {
                    twin.setDelay (delay);
                    // Left is taken into its own variable first. C++ leaves the order in which
                    // function arguments are evaluated unspecified, so this guarantees left steps
                    // before right, as in the reference.
                    const auto left = twin.processFinite (0, input[i].lane0());
                    output[i] = Lanes::lanes (left, twin.processFinite (1, input[i].lane1()), 0.0f, 0.0f);
                }

                // On failure, the sample index, both outputs and both expected values are printed.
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
    // Signed zeros, a tiny value, both huge signs, infinity and NaN.
    const float specials[] { 0.0f, -0.0f, 1.0e-30f, 3.0e38f, -3.0e38f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN() };

    // Special k goes into channel k % 2 at sample 500 + 300k, and special (k + 3) % 7 into the
    // other channel one sample later. For k = 0, left at 500 gets 0 and right at 501 gets 3.0e38.
    // For k = 6, left at 2300 gets NaN and right at 2301 gets 1.0e-30.
    for (int k = 0; k < (int) std::size (specials); ++k)
    {
        signal.setSample (k % 2, 500 + 300 * k, specials[k]);
        signal.setSample (1 - k % 2, 501 + 300 * k, specials[(k + 3) % (int) std::size (specials)]);
    }

    // The scalar and lane forms use parameters built from the same values, so any difference lies
    // in the stages themselves.
    const auto pedal = ChainStages::makePedalParameters (7.0f, 30.0f, 48000.0f);
    const auto pedalLanes = ChainStages::PedalLaneParameters::of (pedal);
    const auto release = ChainStages::limiterReleaseCoefficient (2, 48000.0f);

    for (const auto stereo : { true, false })
    {
        // d is checked at both ends and in between, with d and 1 - d broadcast to every lane for
        // the stereo lane calls.
        for (const auto d : { 0.0f, 0.37f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << (stereo ? "stereo" : "mono") << ", d " << d);
            // The scalar and lane gain states both start at 1 and are declared inside the loops,
            // so each mode and d starts fresh with the two forms equal.
            float pedalGain[2] { 1.0f, 1.0f }, pedalLinked = 1.0f, limiterGain[2] { 1.0f, 1.0f }, limiterLinked = 1.0f;
            auto pedalGains = Lanes::broadcast (1.0f), limiterGains = Lanes::broadcast (1.0f);
            const auto dLanes = Lanes::broadcast (d), oneMinusD = Lanes::broadcast (1.0f - d);
            // Uses the same release and 0.8 as the scalar limiter call below.
            const auto limiterLanes = ChainStages::LimiterLaneParameters::of (release, 0.8f);

            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                // In mono the right input is 0 in both forms, and only lane 0 is checked.
                auto left = signal.getSample (0, i), right = stereo ? signal.getSample (1, i) : 0.0f;
                auto x = stereo ? Lanes::lanes (left, right, 0.0f, 0.0f) : Lanes::lanes (left, 0.0f, 0.0f, 0.0f);

                // The scalar stages rewrite left and right in place, pedal then limiter. x takes
                // the same two stages in the same order, so after both they must hold the same
                // bits.
                ChainStages::pedalCompressorStage (left, right, stereo, d, pedal, pedalGain, pedalLinked);
                x = stereo ? ChainStages::applyPedalStereo (x, ChainStages::pedalStereoTargets (x, pedalLanes), dLanes, oneMinusD, pedalLanes, pedalGains)
                           : ChainStages::applyPedalMono (x, ChainStages::pedalMonoTargets (x, pedalLanes), pedalLanes, pedalGains);

                ChainStages::limiterStage (left, right, stereo, release, d, 0.8f, limiterGain, limiterLinked);
                x = stereo ? ChainStages::limiterStereoLanes (x, dLanes, oneMinusD, limiterLanes, limiterGains)
                           : ChainStages::limiterMonoLanes (x, limiterLanes, limiterGains);

                ASSERT_TRUE (sameBits (x.lane0(), left)) << i << ": " << x.lane0() << " against " << left;
                // Gain states are compared as well, so a drift in state is caught before it shows
                // in the output.
                ASSERT_TRUE (sameBits (pedalGains.lane0(), pedalGain[0]) && sameBits (limiterGains.lane0(), limiterGain[0])) << i;

                if (stereo)
                {
                    ASSERT_TRUE (sameBits (x.lane1(), right)) << i << ": " << x.lane1() << " against " << right;
                    // Lanes 0 and 1 hold the per-channel gains and lane 2 the linked gain, for
                    // both the pedal and the limiter.
                    ASSERT_TRUE (sameBits (pedalGains.lane1(), pedalGain[1]) && sameBits (pedalGains.lane2(), pedalLinked)) << i;
                    ASSERT_TRUE (sameBits (limiterGains.lane1(), limiterGain[1]) && sameBits (limiterGains.lane2(), limiterLinked)) << i;
                }
            }
        }
    }
}
