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

    /** The start of the name of every preset saved by the user: the user folder and the separator. */
    inline constexpr const char* userPrefix = "User/";

    /** The user folder's name. */
    inline const juce::String userFolder { juce::String (userPrefix).dropLastCharacters (1) };

    /** The default factory preset, which every list offers. */
    inline const juce::String defaultPresetPath { juce::String (factoryPrefix) + defaultName };

    /** True for a name in the factory folder: it begins with the factory prefix, letter case and
        surrounding blanks ignored. Such presets are never saved over or deleted. */
    bool isFactoryPreset (const juce::String& name);

    /** The longest preset name a slot keeps. A preset's name is a path below the preset root, and
        no file system gives a path this long (Windows' longest is 32,767 UTF-16 units, Linux's
        4,096 bytes); a longer name from outside names no preset, and would make the host state that
        carries it grow past what the plug-in reads back. */
    inline constexpr int maxSlotNameLength = 32767;

    /** The name a slot keeps for this preset name: trimmed; the default factory preset for a blank
        one or one longer than maxSlotNameLength. */
    juce::String nameOrDefault (const juce::String& name);

    /** Splits "User/Drums/Kick" into the category before the first "/" ("User") and the name after
        the last ("Kick"). False, with both outputs untouched, when the path has no "/" or one at
        its start or end; false also when the name is empty ("a/b/" sets both and gives false). */
    bool splitPresetPath (const juce::String& path, juce::String& category, juce::String& name);

    /** Natural order with letter case ignored: "Kick 2" before "Kick 10". */
    bool naturallyBefore (const juce::String& a, const juce::String& b);

    /** The list of a store's listed names: trimmed, empty ones skipped, in natural order of the
        path, with the default factory preset appended last when the listing lacks it (letter case
        ignored), so that a list is never empty. */
    std::vector<PresetEntry> makePresetList (const juce::StringArray& listedNames);

    /** The list grouped by the category of each path; a path that does not split is loose. Each
        group is in comparePresetNames order, the default first in the factory group only; the loose
        presets in natural order of the path. An empty list gives the default alone, loose. */
    PresetCategories groupPresets (const std::vector<PresetEntry>& list);

    /** The order inside a group: with `defaultFirst`, the default factory preset before every other;
        then natural order of the display names. */
    bool comparePresetNames (bool defaultFirst, const PresetEntry& a, const PresetEntry& b);

    /** The groups in the order of the preset menu: natural order of the names in small letters,
        then the factory group moved to the front. */
    juce::StringArray orderedGroupNames (const PresetCategories& groups);

    /** The loose presets in the order of the preset menu: natural order of the paths in small letters. */
    std::vector<PresetEntry> orderedLoosePresets (const PresetCategories& groups);

    /** The index of the entry `direction` (+1 or -1) steps from the current one, wrapping at both
        ends; -1 for an empty list. The current entry is the one whose path is `current`, else the
        first whose path equals it ignoring letter case, the first entry when `current` is empty.
        A `current` the list lacks (its file has gone) steps from where it would sort: to the first
        entry after it, or the last before it. */
    int stepPresetIndex (const std::vector<PresetEntry>& list, const juce::String& current, int direction);

    /** The presets a missing preset falls back to, in the order they are tried: the default factory
        preset, then a "Default" lying in the preset root or the user folder. */
    juce::StringArray defaultFallbacks();

    /** The preset to offer when a name is missing: the first of defaultFallbacks that exists, else
        the first entry of the list that exists, else the default factory preset all the same. */
    juce::String findFallbackPreset (const std::vector<PresetEntry>& list,
                                     const std::function<bool (const juce::String&)>& exists);

    /** The preset that a load of `name` loads: the name itself when it exists, else the first of
        defaultFallbacks (other than the name itself) that exists, else the name, which then loads
        nothing. */
    juce::String presetToLoad (const juce::String& name, const std::function<bool (const juce::String&)>& exists);
}
