#include "engine/ParameterLayout.h"

#include <cmath>

namespace
{
    constexpr float minFrequency = 10.0f;
    constexpr float maxFrequency = 20000.0f;

    std::unique_ptr<juce::AudioParameterFloat> makeLinear (const char* id, const char* name,
                                                           float minimum, float maximum, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name,
                                                            minimum, maximum, defaultValue);
    }

    std::unique_ptr<juce::AudioParameterFloat> makeFrequency (const char* id, const char* name,
                                                              float centre, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name,
                                                            makeFrequencyRange (centre), defaultValue);
    }

    std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name,
                                                            juce::StringArray choices)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 0 }, name, choices, 0);
    }

    std::unique_ptr<juce::AudioParameterBool> makeBool (const char* id, const char* name)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, false);
    }
}

juce::NormalisableRange<float> makeFrequencyRange (float centreHz)
{
    const auto centre = centreHz < 10.0001f ? 10.0001f : juce::jmin (centreHz, maxFrequency);

    auto fromNormalised = [centre] (float start, float end, float proportion)
    {
        const auto v = juce::jlimit (0.0f, 1.0f, proportion);

        if (v <= 0.5f)
            return start + 2.0f * v * (centre - start);

        const auto power = std::pow ((double) end / (double) centre, ((double) v - 0.5) * 2.0);
        return (float) ((double) centre * power);
    };

    auto toNormalised = [centre] (float start, float end, float frequency)
    {
        const auto x = juce::jlimit (start, end, frequency);

        if (x <= centre)
            return (x - start) / juce::jmax (centre - start, 0.0001f) * 0.5f;

        const auto ratio = (float) (std::log ((double) x / (double) centre) / std::log ((double) end / (double) centre));
        return juce::jlimit (0.5f, 1.0f, 0.5f + 0.5f * ratio);
    };

    auto snap = [] (float start, float end, float value)
    {
        return value < start ? start : juce::jmin (value, end);
    };

    return { minFrequency, maxFrequency, fromNormalised, toNormalised, snap };
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    auto general = std::make_unique<juce::AudioProcessorParameterGroup> ("general", "General", "/");
    general->addChild (makeBool (ParamIds::bypassOn, "Bypass"),
                       makeLinear (ParamIds::inputGain, "Input", -30.0f, 30.0f, 0.0f),
                       makeLinear (ParamIds::outputGain, "Output", -30.0f, 30.0f, 0.0f));

    auto pedal = std::make_unique<juce::AudioProcessorParameterGroup> ("pedal", "Pedal", "/");
    pedal->addChild (makeLinear (ParamIds::pedalSensitivity, "Sensitivity", 0.0f, 10.0f, 5.0f),
                     makeLinear (ParamIds::pedalVedo, "Vedo", 0.0f, 100.0f, 50.0f),
                     makeLinear (ParamIds::pedalOutput, "Output", -16.0f, 16.0f, 0.0f));

    auto advanced = std::make_unique<juce::AudioProcessorParameterGroup> ("advanced", "Advanced", "/");
    advanced->addChild (makeChoice (ParamIds::limiterMode, "Limiter Mode", { "Off", "Safe", "Aggro" }),
                        makeChoice (ParamIds::channelMode, "Channel Mode (ignored in mono)", { "Stereo", "Dual Mono" }),
                        makeFrequency (ParamIds::hpfHz, "HPF", 200.0f, 10.0f),
                        makeFrequency (ParamIds::lpfHz, "LPF", 2000.0f, 20000.0f),
                        makeChoice (ParamIds::filterPlacement, "Filters Placement", { "Pre Pedal", "Post Pedal" }),
                        makeBool (ParamIds::wetPolarity, "Phase Flip"),
                        std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParamIds::delayMs, 0 }, "Delay (ms)",
                                                                     juce::NormalisableRange<float> (0.0f, 6.0f, 0.01f, 1.0f, false),
                                                                     0.0f),
                        makeLinear (ParamIds::globalMix, "Global Mix", 0.0f, 100.0f, 100.0f));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::move (general), std::move (pedal), std::move (advanced));
    return layout;
}
