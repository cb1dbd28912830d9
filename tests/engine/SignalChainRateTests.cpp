// The chain at every rate a host may set, 8 to 768 kHz: the fixed high-passes keep their poles
// inside the unit circle and their response, and a drum loop through every corner of the settings
// comes out finite, without growth or DC, and as loud as at 48 kHz.
#include "SignalChainTestSupport.h"

#include <complex>

using namespace ChainTest;

namespace
{
    const double hostRates[] { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0,
                               176400.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0 };

    /** The analogue second-order high-pass the bilinear transform maps onto the section, at f. */
    double analogueHighPass (double f, double cutoff, double q, double fs)
    {
        const auto warp = [fs] (double hz) { return std::tan (juce::MathConstants<double>::pi * hz / fs); };
        const auto w = warp (f) / warp (cutoff);
        return w * w / std::sqrt ((1.0 - w * w) * (1.0 - w * w) + (w / q) * (w / q));
    }

    double magnitudeOf (const ChainFilters::PreciseBiquad& f, double hz, double fs)
    {
        const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / fs);   // z^-1
        return std::abs ((f.b0 + f.b1 * z + f.b2 * z * z) / (1.0 + f.a1 * z + f.a2 * z * z));
    }

    double largestPoleRadius (const ChainFilters::PreciseBiquad& f)
    {
        const auto root = std::sqrt (std::complex<double> (f.a1 * f.a1 - 4.0 * f.a2));
        return std::max (std::abs ((-f.a1 + root) / 2.0), std::abs ((-f.a1 - root) / 2.0));
    }

    /** One second of drum-like hits, eight a second: a kick (a decaying 60 Hz sine) and a snare's
        rattle (noise below about 3 kHz, at the same level per hertz at every rate, so that the loop
        is the same sound at every rate). Its mean is taken out, so that whatever DC comes out was
        made by the chain. Unscaled. */
    std::vector<float> drumHits (double fs, int channel)
    {
        const auto second = (int) fs;
        const auto period = second / 8;
        juce::Random random (77 + channel);
        const auto noiseScale = std::sqrt (fs / 48000.0);
        const auto smoothing = std::exp (-juce::MathConstants<double>::twoPi * 3000.0 / fs);
        double noise = 0.0, sum = 0.0;
        std::vector<float> hits ((size_t) second);

        for (int i = 0; i < second; ++i)
        {
            const auto t = (double) (i % period) / fs;
            noise = smoothing * noise + (1.0 - smoothing) * noiseScale * (random.nextDouble() * 2.0 - 1.0);
            const auto kick = std::sin (juce::MathConstants<double>::twoPi * 60.0 * t) * std::exp (-t / 0.04);
            hits[(size_t) i] = (float) (0.3 * kick + 2.0 * noise * std::exp (-t / 0.03));
            sum += hits[(size_t) i];
        }

        for (auto& x : hits)
            x -= (float) (sum / second);

        return hits;
    }

    /** The hits played twice in stereo, scaled by the one gain that puts the 48 kHz loop's peak at
        -6 dBFS. */
    juce::AudioBuffer<float> drumLoop (double fs)
    {
        static const auto gain = []
        {
            float peak = 0.0f;

            for (int ch = 0; ch < 2; ++ch)
                for (auto x : drumHits (48000.0, ch))
                    peak = juce::jmax (peak, std::abs (x));

            return 0.5f / peak;
        }();

        const auto second = (int) fs;
        juce::AudioBuffer<float> loop (2, 2 * second);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto hits = drumHits (fs, ch);

            for (int i = 0; i < 2 * second; ++i)
                loop.setSample (ch, i, gain * hits[(size_t) (i % second)]);
        }

        return loop;
    }

    struct Setting
    {
        float hpf, lpf, placement, limiter, delayAndFlip, mix;
    };

    /** The corners of the settings: each user filter at either end, before and after the pedal, the
        three limiter modes, no delay or 6 ms with the polarity flipped, mix 0, 50 and 100. */
    std::vector<Setting> settingsGrid()
    {
        std::vector<Setting> grid;

        for (auto hpf : { 10.0f, 20000.0f })
            for (auto lpf : { 10.0f, 20000.0f })
                for (auto placement : { 0.0f, 1.0f })
                    for (auto limiter : { 0.0f, 1.0f, 2.0f })
                        for (auto delayAndFlip : { 0.0f, 1.0f })
                            for (auto mix : { 0.0f, 50.0f, 100.0f })
                                grid.push_back ({ hpf, lpf, placement, limiter, delayAndFlip, mix });

        return grid;
    }

    struct Outcome
    {
        bool finite = true;
        double rms[2] {}, lastSecondMean = 0.0;
    };

    Outcome play (VortaneAudioProcessor& p, const Setting& s, const juce::AudioBuffer<float>& loop, double fs)
    {
        setParam (p, ParamIds::hpfHz, s.hpf);
        setParam (p, ParamIds::lpfHz, s.lpf);
        setParam (p, ParamIds::filterPlacement, s.placement);
        setParam (p, ParamIds::limiterMode, s.limiter);
        setParam (p, ParamIds::delayMs, 6.0f * s.delayAndFlip);
        setParam (p, ParamIds::wetPolarity, s.delayAndFlip);
        setParam (p, ParamIds::globalMix, s.mix);
        prepare (p, fs, 1024);   // starts the chain afresh on these settings, without ramps

        const auto output = run (p, loop, 1024);
        const auto second = loop.getNumSamples() / 2;
        Outcome outcome;
        double squares[2] {}, sums[2] {};

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* data = output.getReadPointer (ch);

            for (int i = 0; i < 2 * second; ++i)
            {
                outcome.finite = outcome.finite && std::isfinite (data[i]);
                squares[i / second] += (double) data[i] * data[i];

                if (i >= second)
                    sums[ch] += data[i];
            }
        }

        for (int half = 0; half < 2; ++half)
            outcome.rms[half] = std::sqrt (squares[half] / (2.0 * second));

        outcome.lastSecondMean = juce::jmax (std::abs (sums[0]), std::abs (sums[1])) / second;
        return outcome;
    }

    /** The grid's outcomes at one rate; the 48 kHz ones are worked out once per process. */
    std::vector<Outcome> playGrid (double fs)
    {
        VortaneAudioProcessor p;
        const auto loop = drumLoop (fs);
        std::vector<Outcome> outcomes;

        for (const auto& setting : settingsGrid())
            outcomes.push_back (play (p, setting, loop, fs));

        return outcomes;
    }

    const std::vector<Outcome>& outcomesAt48k()
    {
        static const auto outcomes = playGrid (48000.0);
        return outcomes;
    }
}

//==================================================================================================
TEST (SignalChainRates, fixedHighPassesAreStableAndKeepTheirResponseAtEveryRate)
{
    // Every rate from 8 to 768 kHz in steps of 1 kHz, and the hosts' own rates.
    std::vector<double> rates (std::begin (hostRates), std::end (hostRates));

    for (auto kHz = 8; kHz <= 768; ++kHz)
        rates.push_back (kHz * 1000.0);

    VortaneAudioProcessor p;

    for (const auto fs : rates)
    {
        prepare (p, fs, 512);
        const auto sections = Access::chainFixedHighPasses (p);

        struct Section { const ChainFilters::PreciseBiquad& filter; double cutoff, q; };

        for (const auto& [filter, cutoff, q] : { Section { sections.first, 20.0, 0.7 }, Section { sections.second, 12.0, 0.707 } })
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, " << cutoff << " Hz section");
            ASSERT_LT (largestPoleRadius (filter), 1.0 - 1.0e-6);

            // 0.01 dB: the bilinear transform maps the analogue section exactly, so what is left
            // is rounding.
            for (const auto f : { cutoff / 4.0, cutoff / 2.0, cutoff, 2.0 * cutoff, 8.0 * cutoff, 1000.0 })
                EXPECT_NEAR (juce::Decibels::gainToDecibels (magnitudeOf (filter, f, fs)),
                             juce::Decibels::gainToDecibels (analogueHighPass (f, cutoff, q, fs)), 0.01) << f << " Hz";
        }
    }
}

TEST (SignalChainRates, fixedHighPassesRemoveDcFromAStepAtTheHighestRates)
{
    // A step of DC through the running filters: it must decay away, not settle on an offset or
    // grow. With float states and coefficients the 768 kHz sections did neither.
    for (const auto fs : { 352800.0, 384000.0, 705600.0, 768000.0 })
    {
        VortaneAudioProcessor p;
        prepare (p, fs, 512);
        const auto sections = Access::chainFixedHighPasses (p);

        for (auto filter : { sections.first, sections.second })
        {
            auto lanes = ChainFilters::lanesOf (filter);
            const auto one = ChainVector::Float4::lanes (1.0f, -1.0f, 0.0f, 0.0f);
            auto last = one;

            for (int i = 0; i < (int) fs; ++i)   // a second: over fifty times the slower section's time constant
                last = lanes.step (one);

            EXPECT_LT (std::abs (last.lane0()), 1.0e-5f) << fs;
            EXPECT_LT (std::abs (last.lane1()), 1.0e-5f) << fs;
        }
    }
}

//==================================================================================================
class SignalChainAtRate : public testing::TestWithParam<double> {};

TEST_P (SignalChainAtRate, aDrumLoopThroughEveryCornerOfTheSettingsIsFiniteSteadyFreeOfDcAndAsLoudAsAt48k)
{
    const auto fs = GetParam();
    const auto grid = settingsGrid();
    const auto outcomes = juce::exactlyEqual (fs, 48000.0) ? outcomesAt48k() : playGrid (fs);
    const auto& reference = outcomesAt48k();

    for (size_t i = 0; i < grid.size(); ++i)
    {
        const auto& s = grid[i];
        const auto& o = outcomes[i];
        const auto& r = reference[i];
        SCOPED_TRACE (testing::Message() << fs << " Hz: hpf " << s.hpf << ", lpf " << s.lpf << ", placement " << s.placement
                                         << ", limiter " << s.limiter << ", delay and flip " << s.delayAndFlip << ", mix " << s.mix
                                         << " (rms " << o.rms[0] << ", " << o.rms[1] << "; 48 kHz " << r.rms[1] << ")");

        ASSERT_TRUE (o.finite);
        EXPECT_LE (o.rms[1], 1.1 * o.rms[0] + 1.0e-4);   // the loop repeats: the second second is no louder
        EXPECT_LT (o.lastSecondMean, 0.001);

        // With the user high-pass at 10 Hz the loop is the same sound at every rate, and so is the
        // output: within 12 % (1 dB), with a floor of -60 dBFS for the settings that shut almost
        // everything out. A high-pass at 20 kHz (0.49 times the rate below 44.1 kHz) leaves only
        // what lies near and above it, which grows with the rate's band and, near the top of a low
        // rate's band, shrinks in the delay's interpolation: a different sound, held to no more
        // than twice the level at 48 kHz. (The faults this guards against were 3 to 9 times.)
        if (s.hpf < 1000.0f)
            EXPECT_NEAR (o.rms[1], r.rms[1], 0.12 * r.rms[1] + 1.0e-3);
        else
            EXPECT_LE (o.rms[1], 2.0 * r.rms[1] + 1.0e-3);
    }
}

// A sanitizer build runs the same code several times slower and looks for faults of memory and
// undefined arithmetic, which every rate reaches alike: it takes the lowest rate, the two common
// ones, 192 kHz and the highest.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 const double testedRates[] { 8000.0, 44100.0, 48000.0, 192000.0, 768000.0 };
#else
 const auto& testedRates = hostRates;
#endif

INSTANTIATE_TEST_SUITE_P (HostRates, SignalChainAtRate, testing::ValuesIn (testedRates),
                          [] (const testing::TestParamInfo<double>& rate) { return std::to_string ((int) rate.param) + "Hz"; });
