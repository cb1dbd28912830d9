#pragma once

#include "engine/VortaneAudioProcessor.h"

#include <gtest/gtest.h>

/** Parameters in their own units, set as a host would (normalised, with notification). */
inline void setPlain (VortaneAudioProcessor& p, const char* id, float plain)
{
    auto* parameter = p.valueTreeState.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

inline float plainOf (VortaneAudioProcessor& p, const char* id)
{
    return p.valueTreeState.getRawParameterValue (id)->load();
}
