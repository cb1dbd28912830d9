#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

/** One preset of a preset list. */
struct PresetEntry
{
    /** The name the preset manager lists: relative to the preset root, "/" separators, no extension. */
    juce::String path;

    /** The text after the last "/" when the path splits into a category and a name, else the path. */
    juce::String displayName;

    /** The path lies in the factory folder (PresetLibrary::isFactoryPreset). */
    bool isFactory = false;
};

/** A preset list grouped by category, and the presets without one. */
struct PresetCategories
{
    std::map<juce::String, std::vector<PresetEntry>> categories;
    std::vector<PresetEntry> loose;
};

/** The rules of preset names and of the list of presets that the editor shows and walks: which
    names are factory presets, how a name splits into a category and a display name, the orders of
    the list and of its groups, stepping through it and the fallback for a missing preset. */
namespace PresetLibrary
{
    /** The start of every factory preset's name: the factory folder and the separator. */
    inline constexpr const char* factoryPrefix = "Factory/";

    /** The name of the default preset's file, in the factory folder or lying in the root. */
    inline constexpr const char* defaultName = "Default";

    /** The factory folder's name, which is also the category of the factory presets. */
    inline const juce::String factoryFolder { juce::String (factoryPrefix).dropLastCharacters (1) };

    /** The default factory preset, which every list offers. */
    inline const juce::String defaultPresetPath { juce::String (factoryPrefix) + defaultName };

    /** True for a name in the factory folder: it begins with the factory prefix, letter case and
        surrounding blanks ignored. Such presets are never saved over or deleted. */
    bool isFactoryPreset (const juce::String& name);
}
