#include "SignalChainTestSupport.h"

#include "engine/ChainStages.h"

using namespace ChainTest;

TEST (MeterPosition, curveSpreadsTheTopOverTheUpperHalf)
{
    struct Case { float dB, position; };
    const Case cases[] { { 6.0f, 1.0f }, { 0.0f, 1.0f }, { -6.0f, 0.875f }, { -18.0f, 0.625f }, { -24.0f, 0.5f },
                         { -30.0f, 50.0f / 112.0f }, { -60.0f, 20.0f / 112.0f }, { -79.9f, 0.1f / 112.0f },
                         { -79.95f, 0.0f }, { -80.0f, 0.0f }, { -200.0f, 0.0f },
                         { std::numeric_limits<float>::quiet_NaN(), 0.0f }, { -std::numeric_limits<float>::infinity(), 0.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (ChainStages::computeMeterPosition (c.dB), c.position, 1.0e-5f) << c.dB;
}

TEST (MeterLevel, risesAtOnceAndFallsWithTheBlockRelease)
{
    std::atomic<float> level { 0.0f }, position { 0.0f };

    ChainStages::updateMeter (level, position, 1.0f, 48000.0, 480);
    EXPECT_FLOAT_EQ (level.load(), 1.0f);
    EXPECT_FLOAT_EQ (position.load(), 1.0f);

    ChainStages::updateMeter (level, position, 0.0f, 48000.0, 480);
    EXPECT_NEAR (level.load(), std::exp (-0.1f), 1.0e-6f);

    ChainStages::updateMeter (level, position, 0.5f, 48000.0, 480);   // the gap to 0.5 shrinks by the same factor
    EXPECT_NEAR (level.load() - 0.5f, (std::exp (-0.1f) - 0.5f) * std::exp (-0.1f), 1.0e-6f);

    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), -1.0f, std::numeric_limits<float>::infinity() })
    {
        const auto before = level.load();
        ChainStages::updateMeter (level, position, bad, 48000.0, 480);
        EXPECT_NEAR (level.load(), before * std::exp (-0.1f), 1.0e-6f) << bad;
        EXPECT_TRUE (std::isfinite (position.load()));
    }

    const auto held = level.load();
    ChainStages::updateMeter (level, position, 0.0f, 0.0, 480);   // no usable rate: no release
    EXPECT_FLOAT_EQ (level.load(), held);
}

TEST (ProcessorMeters, followTheBlockPeaksOfInputAndOutput)
{
    VortaneAudioProcessor p;
    setParam (p, ParamIds::inputGain, 6.0f);
    setParam (p, ParamIds::globalMix, 0.0f);
    prepare (p, 48000.0, 512);

    auto buffer = sine (2, 512, 48000.0, 375.0f, 0.25f);
    buffer.setSample (1, 10, 0.5f);
    process (p, buffer);

    EXPECT_FLOAT_EQ (p.outputMeterLevel.load(), 0.5f);
    EXPECT_NEAR (p.inputMeterLevel.load(), 0.5f * juce::Decibels::decibelsToGain (6.0f), 1.0e-6f);
    EXPECT_NEAR (p.outputMeterPosition.load(), ChainStages::computeMeterPosition (20.0f * std::log10 (0.5f)), 1.0e-6f);
    EXPECT_TRUE (p.transportActive.load());   // no play head: assume it plays
}

TEST (ProcessorMeters, timerDecaysThemToExactSilenceOnceAudioStops)
{
    VortaneAudioProcessor p;
    prepare (p, 48000.0, 512);

    auto buffer = sine (2, 512, 48000.0, 375.0f, 1.0f);
    process (p, buffer);
    const auto level = p.outputMeterLevel.load();
    ASSERT_GT (level, 0.5f);

    // Audio still arriving: the timer only notes the time.
    Access::chainTimerTick (p);
    EXPECT_FLOAT_EQ (p.outputMeterLevel.load(), level);
    EXPECT_TRUE (p.transportActive.load());

    // 100 ms without audio: one tick that stands for at least 150 ms decays by e^-1; the transport
    // flag still holds.
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    Access::chainLastAudioTime (p) = now - 0.1;
    Access::chainLastTimerTime (p) = now - 1.0;
    Access::chainTimerTick (p);
    EXPECT_NEAR (p.outputMeterLevel.load(), level * std::exp (-1.0f), 1.0e-6f);
    EXPECT_NEAR (p.outputMeterPosition.load(), ChainStages::meterPositionForLevel (level * std::exp (-1.0f)), 1.0e-6f);
    EXPECT_TRUE (p.transportActive.load());

    Access::chainLastAudioTime (p) = now - 0.3;

    for (int tick = 0; tick < 12; ++tick)
    {
        Access::chainLastTimerTime (p) = Access::chainLastTimerTime (p) - 1.0;
        Access::chainTimerTick (p);
    }

    EXPECT_FALSE (p.transportActive.load());
    EXPECT_EQ (p.inputMeterLevel.load(), 0.0f);
    EXPECT_EQ (p.outputMeterLevel.load(), 0.0f);
    EXPECT_EQ (p.inputMeterPosition.load(), 0.0f);
    EXPECT_EQ (p.outputMeterPosition.load(), 0.0f);
}

namespace
{
    struct StoppedPlayHead : juce::AudioPlayHead
    {
        bool answer = true, playing = false, recording = false;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! answer)
                return {};

            PositionInfo info;
            info.setIsPlaying (playing);
            info.setIsRecording (recording);
            return info;
        }
    };
}

TEST (ProcessorMeters, transportFlagFollowsThePlayHead)
{
    struct Case { bool answer, playing, recording, expected; };
    const Case cases[] { { true, false, false, false }, { true, true, false, true },
                         { true, false, true, true }, { false, false, false, true } };

    for (const auto& c : cases)
    {
        VortaneAudioProcessor p;
        StoppedPlayHead head;
        head.answer = c.answer;
        head.playing = c.playing;
        head.recording = c.recording;
        p.setPlayHead (&head);
        prepare (p, 48000.0, 64);

        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        process (p, buffer);
        EXPECT_EQ (p.transportActive.load(), c.expected);
        p.setPlayHead (nullptr);
    }
}
