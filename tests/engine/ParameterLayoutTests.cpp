#include "engine/ParameterHost.h"
#include "engine/ParameterLayout.h"

#include <gtest/gtest.h>

namespace
{
    struct LayoutRow
    {
        const char* group;
        const char* id;
        const char* name;
        float minimum, maximum, defaultValue, interval;
        juce::StringArray choices;
    };

    const std::vector<LayoutRow> expectedLayout {
        { "general",  "bypassOn",             "Bypass",                         0,   1,     0,     1,    {} },
        { "general",  "inputGain",            "Input",                          -30, 30,    0,     0.01f, {} },
        { "general",  "outputGain",           "Output",                         -30, 30,    0,     0.01f, {} },
        { "pedal",    "vedoPedalSensitivity", "Sensitivity",                    0,   10,    5,     0.01f, {} },
        { "pedal",    "vedoPedalVedo",        "Vedo",                           0,   100,   50,    0.01f, {} },
        { "pedal",    "vedoPedalOutput",      "Output",                         -16, 16,    0,     0.01f, {} },
        { "advanced", "limiterButton",        "Limiter Mode",                   0,   2,     0,     1,    { "Off", "Safe", "Aggro" } },
        { "advanced", "channelMode",          "Channel Mode (ignored in mono)", 0,   1,     0,     1,    { "Stereo", "Dual Mono" } },
        { "advanced", "hpfHz",                "HPF",                            10,  20000, 10,    0,    {} },
        { "advanced", "lpfHz",                "LPF",                            10,  20000, 20000, 0,    {} },
        { "advanced", "filterButton",         "Filters Placement",              0,   1,     0,     1,    { "Pre Pedal", "Post Pedal" } },
        { "advanced", "wetPolarity",          "Phase Flip",                     0,   1,     0,     1,    {} },
        { "advanced", "msDelayForPhase",      "Delay (ms)",                     0,   6,     0,     0.01f, {} },
        { "advanced", "globalMix",            "Global Mix",                     0,   100,   100,   0.01f, {} },
    };

}

TEST (ParameterLayout, holdsFourteenParametersInOrderWithTheirGroupsRangesAndDefaults)
{
    ParameterHost host;
    const auto& parameters = host.getParameters();
    ASSERT_EQ (parameters.size(), (int) expectedLayout.size());

    const auto groups = host.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 3);
    EXPECT_EQ (groups[0]->getID(), "general");   EXPECT_EQ (groups[0]->getName(), "General");
    EXPECT_EQ (groups[1]->getID(), "pedal");     EXPECT_EQ (groups[1]->getName(), "Pedal");
    EXPECT_EQ (groups[2]->getID(), "advanced");  EXPECT_EQ (groups[2]->getName(), "Advanced");

    for (size_t i = 0; i < expectedLayout.size(); ++i)
    {
        const auto& row = expectedLayout[i];
        SCOPED_TRACE (row.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getParameterID(), ParamIds::all[i]);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_EQ (parameter->getName (64), row.name);
        EXPECT_TRUE (parameter->getLabel().isEmpty());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);

        const auto* group = host.getParameterTree().getGroupsForParameter (parameter).getFirst();
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (group->getID(), row.group);

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            EXPECT_EQ (choice->choices, row.choices);
        }
        else
        {
            EXPECT_TRUE (row.choices.isEmpty());
        }
    }
}

TEST (FrequencyRange, mapsTheCentreToTheMiddleLinearlyBelowAndExponentiallyAbove)
{
    struct Case { float centre, normalised, hz, tolerance; };

    const Case cases[] {
        { 200.0f,  0.0f,  10.0f,    1.0e-4f },
        { 200.0f,  0.25f, 105.0f,   1.0e-3f },
        { 200.0f,  0.5f,  200.0f,   1.0e-3f },
        { 200.0f,  1.0f,  20000.0f, 0.05f },
        { 2000.0f, 0.5f,  2000.0f,  1.0e-2f },
        { 2000.0f, 0.75f, 6324.56f, 0.05f },
        { 2000.0f, 1.0f,  20000.0f, 0.05f },
        { 2000.0f, 1.2f,  20000.0f, 0.05f },   // out-of-range proportions are clamped
        { 2000.0f, -0.3f, 10.0f,    1.0e-4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.centre) + " Hz centre at " + juce::String (c.normalised));
        const auto range = makeFrequencyRange (c.centre);
        EXPECT_NEAR (range.convertFrom0to1 (c.normalised), c.hz, c.tolerance);

        if (c.normalised >= 0.0f && c.normalised <= 1.0f)
        {
            EXPECT_NEAR (range.convertTo0to1 (c.hz), c.normalised, 1.0e-5f);
        }
    }

    EXPECT_EQ (makeFrequencyRange (200.0f).convertTo0to1 (200.0f), 0.5f);
}

TEST (FrequencyRange, clampsAndSnapsPlainValuesAndDegenerateCentres)
{
    const auto range = makeFrequencyRange (200.0f);
    EXPECT_EQ (range.convertTo0to1 (1.0f), 0.0f);
    EXPECT_EQ (range.convertTo0to1 (50000.0f), 1.0f);
    EXPECT_EQ (range.snapToLegalValue (3.0f), 10.0f);
    EXPECT_EQ (range.snapToLegalValue (30000.0f), 20000.0f);
    EXPECT_EQ (range.snapToLegalValue (1234.5f), 1234.5f);

    // A centre at or below the start still gives a monotonic, finite mapping.
    for (auto centre : { 0.0f, 10.0f, 25000.0f })
    {
        const auto degenerate = makeFrequencyRange (centre);
        float previous = -1.0f;

        for (int i = 0; i <= 100; ++i)
        {
            const auto hz = degenerate.convertFrom0to1 ((float) i / 100.0f);
            ASSERT_TRUE (std::isfinite (hz));
            EXPECT_GE (hz, previous);
            previous = hz;
        }

        EXPECT_TRUE (std::isfinite (degenerate.convertTo0to1 (10.0f)));
    }
}

TEST (ParameterLayout, theSlotsCompareEveryParameterButBypassInTheStoredBaselineOrder)
{
    // Host states store the baselines by position: this order is part of the stored format.
    const std::vector<juce::String> storedOrder { "inputGain", "outputGain", "vedoPedalSensitivity", "vedoPedalOutput",
                                                  "vedoPedalVedo", "limiterButton", "filterButton", "hpfHz", "lpfHz",
                                                  "wetPolarity", "msDelayForPhase", "globalMix", "channelMode" };
    const std::vector<juce::String> compared (ParamIds::compared.begin(), ParamIds::compared.end());
    EXPECT_EQ (compared, storedOrder);

    ParameterHost host;
    juce::StringArray layoutIds;

    for (auto* parameter : host.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            layoutIds.add (ranged->getParameterID());

    layoutIds.removeString (ParamIds::bypassOn);
    layoutIds.sort (false);

    juce::StringArray comparedIds;

    for (auto* id : ParamIds::compared)
        comparedIds.add (id);

    comparedIds.sort (false);
    EXPECT_EQ (comparedIds, layoutIds);
}
