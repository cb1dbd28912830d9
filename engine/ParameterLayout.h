#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The fourteen parameters in their three groups, in the order the host lists them. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** 10 Hz to 20 kHz with `centreHz` at the middle of the normalised range: linear below the centre,
    exponential above it. */
juce::NormalisableRange<float> makeFrequencyRange (float centreHz);

namespace ParamIds
{
    inline constexpr const char* bypassOn            = "bypassOn";
    inline constexpr const char* inputGain           = "inputGain";
    inline constexpr const char* outputGain          = "outputGain";
    inline constexpr const char* pedalSensitivity    = "vedoPedalSensitivity";
    inline constexpr const char* pedalVedo           = "vedoPedalVedo";
    inline constexpr const char* pedalOutput         = "vedoPedalOutput";
    inline constexpr const char* limiterMode         = "limiterButton";
    inline constexpr const char* channelMode         = "channelMode";
    inline constexpr const char* hpfHz               = "hpfHz";
    inline constexpr const char* lpfHz               = "lpfHz";
    inline constexpr const char* filterPlacement     = "filterButton";
    inline constexpr const char* wetPolarity         = "wetPolarity";
    inline constexpr const char* delayMs             = "msDelayForPhase";
    inline constexpr const char* globalMix           = "globalMix";

    /** Every parameter, in the order the host lists them. */
    inline constexpr std::array<const char*, 14> all {
        bypassOn, inputGain, outputGain, pedalSensitivity, pedalVedo, pedalOutput, limiterMode, channelMode,
        hpfHz, lpfHz, filterPlacement, wetPolarity, delayMs, globalMix
    };

    /** The parameters that the A/B slots compare with their baselines, in the order of the
        baseline values, which host states store by position. Bypass is not among them. */
    inline constexpr std::array<const char*, 13> compared {
        inputGain, outputGain, pedalSensitivity, pedalOutput, pedalVedo, limiterMode, filterPlacement,
        hpfHz, lpfHz, wetPolarity, delayMs, globalMix, channelMode
    };
}
