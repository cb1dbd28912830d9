#include "kit/SimpleVUMeter.h"
#include "kit/KitTestSupport.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr juce::uint32 startMs = 100000;
constexpr juce::uint32 tickMs = 16;

// A visible meter whose sources read plain variables and whose clock starts at startMs.
struct MeterFixture : ::testing::Test
{
    SimpleVUMeter meter;
    float level = 0.0f;
    bool active = true;
    juce::uint32 now = startMs;

    void SetUp() override
    {
        meter.setBounds (0, 0, 8, 100);
        meter.setVisible (true);
        meter.setSources ([this] { return level; }, [this] { return active; });
        meter.lastTickMs = now;
    }

    void step (juce::uint32 ms = tickMs)
    {
        now += ms;
        meter.tick (now);
    }
};
} // namespace

TEST_F (MeterFixture, InvalidLevelsAreClampedBeforeTheyReachTheTarget)
{
    struct Case { float in; float target; };
    const Case cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { -0.5f, 0.0f },
        { 3.0f, 1.0f },
        { 0.25f, 0.25f },
    };

    for (const auto& c : cases)
    {
        level = c.in;
        step();
        EXPECT_FLOAT_EQ (meter.targetLevel, c.target) << "level " << c.in;
        EXPECT_TRUE (std::isfinite (meter.displayLevel));
        EXPECT_GE (meter.displayLevel, 0.0f);
        EXPECT_LE (meter.displayLevel, 1.0f);
    }
}

TEST_F (MeterFixture, SilenceGateZeroesAtOnceAfterStartAndAfterThreeQuietTicksOnceActive)
{
    // Freshly started, the first quiet tick already targets zero.
    active = false;
    level = 0.0001f;
    step();
    EXPECT_FLOAT_EQ (meter.targetLevel, 0.0f);

    // After activity a faint level survives two quiet ticks and is gated from the third.
    active = true;
    level = 0.5f;
    step();
    EXPECT_EQ (meter.quietTicks, 0);

    active = false;
    level = 0.0003f;
    const float expected[] = { 0.0003f, 0.0003f, 0.0f, 0.0f };

    for (auto e : expected)
    {
        step();
        EXPECT_FLOAT_EQ (meter.targetLevel, e);
    }

    EXPECT_EQ (meter.quietTicks, 3);

    // A level above the gate counts as activity even when the source says otherwise.
    level = 0.001f;
    step();
    EXPECT_EQ (meter.quietTicks, 0);
    EXPECT_FLOAT_EQ (meter.targetLevel, 0.001f);
}

TEST_F (MeterFixture, WithoutActivitySourceTheLevelIsNeverGated)
{
    meter.setSources ([this] { return level; }, nullptr);
    meter.lastTickMs = now;
    level = 0.0002f;

    for (int i = 0; i < 5; ++i)
        step();

    EXPECT_FLOAT_EQ (meter.targetLevel, 0.0002f);
}

TEST_F (MeterFixture, RiseAndFallFollowTheirTimeConstantsWithinTheSlewLimits)
{
    // A small step is shaped by the 50 ms rise and 200 ms fall constants alone.
    level = 0.01f;
    step();
    EXPECT_NEAR (meter.displayLevel, 0.01f * (1.0f - std::exp (-0.016f / 0.05f)), 1.0e-6f);

    const auto before = meter.displayLevel;
    level = 0.0f;
    active = true;
    step();
    EXPECT_NEAR (meter.displayLevel, before * std::exp (-0.016f / 0.2f), 1.0e-6f);

    // Full-scale jumps: each tick follows the same curve and stays inside the slew limits of
    // 20 dt up and 10 dt down (0.32 and 0.16 at 16 ms).
    meter.displayLevel = 0.0f;
    level = 1.0f;
    float previous = 0.0f;

    for (int i = 0; i < 3; ++i)
    {
        step();
        const auto rise = meter.displayLevel - previous;
        EXPECT_NEAR (rise, (1.0f - previous) * (1.0f - std::exp (-0.016f / 0.05f)), 1.0e-5f) << "rise tick " << i;
        EXPECT_LE (rise, 0.32f);
        previous = meter.displayLevel;
    }

    meter.displayLevel = 1.0f;
    previous = 1.0f;
    level = 0.0f;

    for (int i = 0; i < 3; ++i)
    {
        step();
        const auto fall = previous - meter.displayLevel;
        EXPECT_NEAR (fall, previous * (1.0f - std::exp (-0.016f / 0.2f)), 1.0e-5f) << "fall tick " << i;
        EXPECT_LE (fall, 0.16f);
        previous = meter.displayLevel;
    }
}

TEST_F (MeterFixture, LongGapsCountAsAQuarterSecondAndHiddenTicksOnlyRestamp)
{
    level = 1.0f;
    step (5000);
    const auto risen = 1.0f - std::exp (-0.25f / 0.05f); // the gap counts as 0.25 s
    EXPECT_NEAR (meter.displayLevel, risen, 1.0e-5f);

    meter.setVisible (false);
    level = 0.0f;
    step (3000);
    EXPECT_EQ (meter.lastTickMs, now);
    EXPECT_FLOAT_EQ (meter.displayLevel, risen);

    // Shown again, the next tick measures 16 ms, not the time spent hidden.
    meter.setVisible (true);
    step();
    EXPECT_NEAR (meter.displayLevel, risen * std::exp (-0.016f / 0.2f), 1.0e-5f);
}

TEST_F (MeterFixture, RepaintIsRequestedOnlyForAVisibleChange)
{
    level = 0.5f;
    step();
    const auto painted = meter.lastPaintedLevel;
    EXPECT_FLOAT_EQ (painted, meter.displayLevel);

    // Settled on a steady level: ticks move the bar by less than 0.002 and request nothing.
    for (int i = 0; i < 40; ++i)
        step();

    const auto settled = meter.lastPaintedLevel;
    step();
    step();
    EXPECT_FLOAT_EQ (meter.lastPaintedLevel, settled);
    EXPECT_LT (std::abs (meter.displayLevel - settled), 0.002f);

    // Crossing the visibility threshold always repaints, however small the move.
    meter.displayLevel = 0.00052f;
    meter.lastPaintedLevel = 0.00052f;
    level = 0.0f;
    step();
    EXPECT_LE (meter.displayLevel, 0.0005f);
    EXPECT_FLOAT_EQ (meter.lastPaintedLevel, meter.displayLevel);
}

TEST_F (MeterFixture, ClearSourcesStopsTicksAndReturnsToZero)
{
    level = 1.0f;
    step();
    meter.clearSources();

    EXPECT_FALSE ((bool) meter.levelSource);
    EXPECT_FALSE ((bool) meter.activeSource);
    EXPECT_EQ (meter.lastTickMs, 0u);
    EXPECT_FLOAT_EQ (meter.displayLevel, 0.0f);
    EXPECT_FLOAT_EQ (meter.lastPaintedLevel, -1.0f);

    step();
    EXPECT_FLOAT_EQ (meter.displayLevel, 0.0f);
}

TEST (SimpleVUMeter, PaintsBackgroundWhiteBarAndRedTopZone)
{
    SimpleVUMeter meter;
    meter.setBounds (0, 0, 10, 100);
    const auto background = Palette::charcoal;
    const auto red = Palette::red;

    meter.displayLevel = 0.0f;
    auto image = kittest::paintToImage (meter);
    EXPECT_TRUE (kittest::near (image.getPixelAt (5, 50), background));

    // A bar topping out at y = 20 is white all the way.
    meter.displayLevel = 0.8f;
    image = kittest::paintToImage (meter);
    EXPECT_TRUE (kittest::near (image.getPixelAt (5, 10), background));
    EXPECT_TRUE (kittest::near (image.getPixelAt (5, 22), juce::Colours::white));
    EXPECT_TRUE (kittest::near (image.getPixelAt (5, 90), juce::Colours::white));

    // A full-scale bar is red in its top 16 pixels and white below.
    meter.displayLevel = 1.0f;
    image = kittest::paintToImage (meter);
    EXPECT_TRUE (kittest::near (image.getPixelAt (5, 8), red));
    EXPECT_TRUE (kittest::near (image.getPixelAt (5, 15), red));
    EXPECT_TRUE (kittest::near (image.getPixelAt (5, 16), juce::Colours::white));
    EXPECT_TRUE (kittest::near (image.getPixelAt (5, 60), juce::Colours::white));

    EXPECT_FALSE (meter.hitTest (5, 50));
}
