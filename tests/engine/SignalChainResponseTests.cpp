// What the whole chain does to a signal: its small-signal gain through the filters and makeup, the
// dry input through mix 0 and bypass, the delay as a shift of the wet path, the limiter's ceiling.
#include "SignalChainTestSupport.h"

#include <limits>

using namespace ChainTest;

namespace
{
    // Magnitude of a second-order Butterworth low-pass after a prewarped bilinear transform: w is
    // the ratio of warped frequencies, so at f equal to the cutoff w is 1 and the gain is 1 / sqrt
    // 2, -3.01 dB.
    double butterworthLowPass (double f, double cutoff, double fs)
    {
        const auto w = std::tan (juce::MathConstants<double>::pi * f / fs) / std::tan (juce::MathConstants<double>::pi * cutoff / fs);
        return 1.0 / std::sqrt (1.0 + std::pow (w, 4.0));
    }

    // The matching high-pass, w^2 / sqrt (1 + w^4): also 1 / sqrt 2 at the cutoff, and falling 12
    // dB per octave well below it.
    double butterworthHighPass (double f, double cutoff, double fs)
    {
        const auto w = std::tan (juce::MathConstants<double>::pi * f / fs) / std::tan (juce::MathConstants<double>::pi * cutoff / fs);
        return w * w / std::sqrt (1.0 + std::pow (w, 4.0));
    }

    // The expected response of the fixed filters, designed with JUCE: two double-precision
    // high-passes (20 Hz at Q 0.7, 12 Hz at Q 0.707) and a float low-pass at 20 kHz or 0.49 times
    // the rate, whichever is lower; at 8 kHz that is 3920 Hz.
    double fixedFiltersMagnitude (double f, double fs)
    {
        using C = juce::dsp::IIR::Coefficients<float>;
        using PreciseC = juce::dsp::IIR::Coefficients<double>;
        return PreciseC::makeHighPass (fs, 20.0, 0.7)->getMagnitudeForFrequency (f, fs)
             * PreciseC::makeHighPass (fs, 12.0, 0.707)->getMagnitudeForFrequency (f, fs)
             * C::makeLowPass (fs, juce::jmin (0.49f * (float) fs, 20000.0f), 0.7f)->getMagnitudeForFrequency (f, fs);
    }

    /** The chain's gain for a sine far below the pedal threshold, measured over the second second. */
    double measuredGain (double fs, float sensitivity, float hpf, float lpf, float placement, double frequency)
    {
        // A fresh processor for each measurement, so nothing of an earlier case's state carries
        // over.
        VortaneAudioProcessor p;
        setParam (p, ParamIds::pedalSensitivity, sensitivity);
        setParam (p, ParamIds::hpfHz, hpf);
        setParam (p, ParamIds::lpfHz, lpf);
        setParam (p, ParamIds::filterPlacement, placement);
        prepare (p, fs, 512);

        // Two seconds: the first lets the filters and the pedal settle, and only the second is
        // measured.
        const auto length = (int) fs * 2;
        const auto output = run (p, sine (2, length, fs, frequency, 1.0e-4f), 512);
        // The measured span ends on a whole number of the tone's cycles counted from the start of
        // the second second, so the correlation in amplitudeAt has no leakage from a part-cycle.
        const auto cycles = std::floor ((length / 2) * frequency / fs);
        const auto end = length / 2 + (int) std::round (cycles * fs / frequency);
        // Only channel 1 is measured, divided by the input's amplitude of 1e-4 to give the gain.
        return amplitudeAt (output, 1, length / 2, end, fs, frequency) / 1.0e-4;
    }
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
        const auto measured = measuredGain (c.fs, c.sensitivity, c.hpf, c.lpf, c.placement, c.frequency);

        // The expected user low-pass is clamped to 0.49 times the rate, so a 20 kHz setting at 8
        // kHz is modelled as 3920 Hz.
        const auto userCutoff = juce::jmin ((double) c.lpf, 0.49 * c.fs);
        // Makeup is 3 dB plus 0.9 dB per step of sensitivity, times 1.8 for the saturation's
        // slope: at sensitivity 5 that is 7.5 dB, a gain of about 2.37, and 4.27 with the slope.
        const auto expected = juce::Decibels::decibelsToGain (3.0 + 0.9 * c.sensitivity) * 1.8
                            * fixedFiltersMagnitude (c.frequency, c.fs)
                            * butterworthHighPass (c.frequency, c.hpf, c.fs)
                            * butterworthLowPass (c.frequency, userCutoff, c.fs);

        // 0.02 dB: the model and the chain should differ only by rounding and by what the
        // correlation leaves.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (measured), juce::Decibels::gainToDecibels (expected), 0.02);
    }
}

TEST (SignalChainResponse, aUserFilterSetToTheToneTakesItThreeDecibelsDown)
{
    // Moving one user filter onto the tone's frequency lowers the chain's gain there by 3 dB,
    // whichever filter it is and wherever the filters sit.
    struct Case { double fs; float hpf, lpf, placement; };
    const Case cases[] {
        { 48000.0, 1000.0f, 20000.0f, 0.0f },
        { 48000.0, 1000.0f, 20000.0f, 1.0f },
        { 44100.0, 10.0f, 1000.0f, 0.0f },
        { 44100.0, 10.0f, 1000.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fs << " Hz, hpf " << c.hpf << ", lpf " << c.lpf << ", placement " << c.placement);
        // The ratio to the open setting cancels the makeup and the fixed filters, leaving the one
        // user filter at its cutoff, 20 log10 (1 / sqrt 2) = -3.0103 dB.
        const auto open = measuredGain (c.fs, 5.0f, 10.0f, 20000.0f, c.placement, 1000.0);
        const auto atCutoff = measuredGain (c.fs, 5.0f, c.hpf, c.lpf, c.placement, 1000.0);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (atCutoff / open), -3.0103, 0.02);
    }
}

TEST (SignalChainIdentity, mixZeroAndSettledBypassGiveTheDryInputBitForBit)
{
    for (const auto channels : { 1, 2 })
    {
        for (const auto bypass : { false, true })
        {
            VortaneAudioProcessor p;
            // Output gain, the limiter and a delay are all set so that any of them reaching the
            // output would break the bit-for-bit match.
            setParam (p, ParamIds::outputGain, 12.0f);
            setParam (p, ParamIds::limiterMode, 2.0f);
            setParam (p, ParamIds::delayMs, 3.0f);
            setParam (p, bypass ? ParamIds::bypassOn : ParamIds::globalMix, bypass ? 1.0f : 0.0f);
            prepare (p, 44100.0, 512, channels);

            auto input = drums (channels, 44100, 44100.0);
            // A NaN in the input must come out as 0; the input's sample is zeroed after the run so
            // the comparison expects exactly that.
            input.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
            const auto output = run (p, input, 512);
            input.setSample (0, 1000, 0.0f);

            for (int ch = 0; ch < channels; ++ch)
                EXPECT_TRUE (bitEqual (input, output, ch, 0, input.getNumSamples())) << channels << " " << bypass;
        }
    }
}

TEST (SignalChainIdentity, delayIsAnExactShiftOfTheWetPath)
{
    // A burst followed by silence: where the dry signal is 0 the output is the wet signal itself.
    VortaneAudioProcessor plain, delayed;
    // 6 ms at 48 kHz is k = 288 samples.
    setParam (delayed, ParamIds::delayMs, 6.0f);

    for (auto* p : { &plain, &delayed })
        prepare (*p, 48000.0, 512);

    auto input = drums (2, 4096, 48000.0);

    // Only the first 100 samples carry signal; everything after them is silence.
    for (int ch = 0; ch < 2; ++ch)
        input.clear (ch, 100, 4096 - 100);

    const auto a = run (plain, input, 512);
    const auto b = run (delayed, input, 512);
    constexpr int k = 288;

    for (int ch = 0; ch < 2; ++ch)
    {
        // Between the end of the burst and the delay's arrival the dry signal is 0 and the delayed
        // wet signal has not arrived, so the output must be exactly 0.
        for (int i = 100; i < k; ++i)
            ASSERT_EQ (b.getSample (ch, i), 0.0f) << i;

        // From k + 100 on, the undelayed output at i - k lies in the silent part, where it is pure
        // wet, so the delayed output must match it sample for sample.
        for (int i = k + 100; i < 4096; ++i)
            ASSERT_EQ (b.getSample (ch, i), a.getSample (ch, i - k)) << i;
    }
}

TEST (Limiter, holdsTheCeilingUnderFullOutputGainInEveryLimitingMode)
{
    // The ceiling is 10^-0.0005, about -0.01 dBFS in amplitude.
    const auto ceiling = std::pow (10.0f, -0.0005f);

    for (const auto mode : { 1.0f, 2.0f })
    {
        for (const auto dual : { 0.0f, 1.0f })
        {
            VortaneAudioProcessor p;
            setParam (p, ParamIds::limiterMode, mode);
            setParam (p, ParamIds::channelMode, dual);
            // Full output and pedal gain drive the drums well over the ceiling, so the limiter has
            // work to do in every mode.
            setParam (p, ParamIds::outputGain, 30.0f);
            setParam (p, ParamIds::pedalOutput, 16.0f);
            prepare (p, 48000.0, 256);

            const auto output = run (p, drums (2, 48000, 48000.0), 256);
            float peak = 0.0f;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    peak = juce::jmax (peak, std::abs (output.getSample (ch, i)));

            // The peak may exceed the ceiling by no more than 1e-6 and must come within 1e-3 below
            // it, so the limiter holds the ceiling without pulling the level far under it.
            EXPECT_LE (peak, ceiling + 1.0e-6f) << mode << " " << dual;
            EXPECT_GT (peak, ceiling - 1.0e-3f) << mode << " " << dual;
        }
    }
}
