#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Everything one A/B slot holds, taken or put back as a whole: its parameter-state blob, the
    preset it is named after, whether it was modified, and the values it was modified against. */
struct SlotContents
{
    juce::MemoryBlock state;
    juce::String presetName;
    bool modified = false;
    bool hasBaseline = false;
    std::vector<float> baseline;
};
