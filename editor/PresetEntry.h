#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** One preset of the editor's preset list. */
struct PresetEntry
{
    /** The name the preset manager lists: relative to the preset root, "/" separators, no extension. */
    juce::String path;

    /** The text after the last "/" when the path splits into a category and a name, else the path. */
    juce::String displayName;

    /** The path starts with "Factory/", letter case ignored. */
    bool isFactory = false;
};

/** The preset list grouped for the preset menu: by category, and the presets without one. */
struct PresetCategories
{
    std::map<juce::String, std::vector<PresetEntry>> categories;
    std::vector<PresetEntry> loose;
};
