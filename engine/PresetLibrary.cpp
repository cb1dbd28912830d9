/*
 * Turns the names a store lists into the editor's preset list and its views. makePresetList trims,
 * sorts and completes the list with the default preset; groupPresets splits that list by category
 * and sorts each group; orderedGroupNames and orderedLoosePresets reorder those views for the menu
 * in small letters. stepPresetIndex walks the list from the current path, and findFallbackPreset
 * and presetToLoad choose a name through the caller's `exists` test. Nothing is kept between
 * calls: each function works only on its arguments and the namespace's constants.
 */
#include "engine/PresetLibrary.h"

#include <algorithm>

namespace
{
    PresetEntry defaultEntry()
    {
        return { PresetLibrary::defaultPresetPath, PresetLibrary::defaultName, true };
    }

    bool pathNaturallyBefore (const PresetEntry& a, const PresetEntry& b)
    {
        return PresetLibrary::naturallyBefore (a.path, b.path);
    }

    // The preset menu's own order, which compares the texts in small letters.
    bool lowerCaseNaturallyBefore (const juce::String& a, const juce::String& b)
    {
        return a.toLowerCase().compareNatural (b.toLowerCase()) < 0;
    }
}

bool PresetLibrary::isFactoryPreset (const juce::String& name)
{
    return name.trim().startsWithIgnoreCase (factoryPrefix);
}

juce::String PresetLibrary::nameOrDefault (const juce::String& name)
{
    const auto trimmed = name.trim();
    // The length is checked after trimming: "  Kick  " gives "Kick", while a blank name or one
    // past maxSlotNameLength gives "Factory/Default".
    return trimmed.isEmpty() || trimmed.length() > maxSlotNameLength ? defaultPresetPath : trimmed;
}

bool PresetLibrary::splitPresetPath (const juce::String& path, juce::String& category, juce::String& name)
{
    const auto firstSlash = path.indexOfChar ('/');

    // "/Kick" fails here with firstSlash 0, and "User/" with the slash last; "a/b/" passes, sets
    // both outputs and then fails on its empty name.
    if (firstSlash <= 0 || firstSlash == path.length() - 1)
        return false;

    category = path.substring (0, firstSlash);
    // "User/Drums/Kick" gives category "User" (firstSlash 4) and name "Kick"; any middle folders
    // ("Drums") appear in neither output.
    name = path.fromLastOccurrenceOf ("/", false, false);
    return category.isNotEmpty() && name.isNotEmpty();
}

bool PresetLibrary::naturallyBefore (const juce::String& a, const juce::String& b)
{
    // The false argument makes the comparison ignore letter case, and digit runs compare by value,
    // so "kick 2" sorts before "Kick 10".
    return a.compareNatural (b, false) < 0;
}

std::vector<PresetEntry> PresetLibrary::makePresetList (const juce::StringArray& listedNames)
{
    std::vector<PresetEntry> list;

    for (const auto& listed : listedNames)
    {
        const auto path = listed.trim();

        if (path.isEmpty())
            continue;

        juce::String category, name;
        // The display name is the text after the last "/" when the path splits, otherwise the
        // whole path; the factory test is made on the trimmed path.
        list.push_back ({ path, splitPresetPath (path, category, name) ? name : path, isFactoryPreset (path) });
    }

    // Sorting before the default is appended is what puts a missing default last rather than in
    // its sorted place.
    std::sort (list.begin(), list.end(), pathNaturallyBefore);

    // The default preset is always offered, last when its file is missing.
    if (std::none_of (list.begin(), list.end(),
                      [] (const PresetEntry& entry) { return entry.path.equalsIgnoreCase (defaultPresetPath); }))
        list.push_back (defaultEntry());

    return list;
}

PresetCategories PresetLibrary::groupPresets (const std::vector<PresetEntry>& list)
{
    PresetCategories result;

    for (const auto& entry : list)
    {
        juce::String category, name;

        if (splitPresetPath (entry.path, category, name))
            result.categories[category].push_back ({ entry.path, name, entry.isFactory });
        else
            result.loose.push_back (entry);
    }

    for (auto& [category, entries] : result.categories)
    {
        // comparePresetNames's order, with each name put in small letters once rather than at
        // every comparison: a group may hold thousands of presets.
        const auto defaultFirst = category.equalsIgnoreCase (factoryFolder);
        // Each key pairs a lower-cased display name with the entry's index, so the sort moves only
        // small pairs and each entry is moved once afterwards.
        std::vector<std::pair<juce::String, size_t>> keys;
        keys.reserve (entries.size());

        for (size_t i = 0; i < entries.size(); ++i)
            keys.emplace_back (entries[i].displayName.toLowerCase(), i);

        // A structured binding cannot be captured in C++17: the lambda takes a reference of its own.
        const auto& group = entries;

        std::sort (keys.begin(), keys.end(), [&group, defaultFirst] (const auto& a, const auto& b)
        {
            // Only the factory group asks this; a default path in any other group sorts by name
            // like the rest.
            if (defaultFirst)
            {
                const auto aIsDefault = group[a.second].path.equalsIgnoreCase (defaultPresetPath);
                const auto bIsDefault = group[b.second].path.equalsIgnoreCase (defaultPresetPath);

                if (aIsDefault != bIsDefault)
                    return aIsDefault;
            }

            return naturallyBefore (a.first, b.first);
        });

        std::vector<PresetEntry> sorted;
        sorted.reserve (entries.size());

        for (const auto& key : keys)
            sorted.push_back (std::move (entries[key.second]));

        entries = std::move (sorted);
    }

    std::sort (result.loose.begin(), result.loose.end(), pathNaturallyBefore);

    // makePresetList's output always holds the default, so this applies only to an empty list
    // passed in from elsewhere.
    if (result.categories.empty() && result.loose.empty())
        result.loose.push_back (defaultEntry());

    return result;
}

bool PresetLibrary::comparePresetNames (bool defaultFirst, const PresetEntry& a, const PresetEntry& b)
{
    if (defaultFirst)
    {
        const auto aIsDefault = a.path.equalsIgnoreCase (defaultPresetPath);
        const auto bIsDefault = b.path.equalsIgnoreCase (defaultPresetPath);

        if (aIsDefault != bIsDefault)
            return aIsDefault;
    }

    return naturallyBefore (a.displayName.toLowerCase(), b.displayName.toLowerCase());
}

juce::StringArray PresetLibrary::orderedGroupNames (const PresetCategories& groups)
{
    juce::StringArray names;

    for (const auto& group : groups.categories)
        names.add (group.first);

    std::sort (names.begin(), names.end(), lowerCaseNaturallyBefore);

    for (int i = 0; i < names.size(); ++i)
    {
        if (names[i].equalsIgnoreCase (factoryFolder))
        {
            // move() shifts the factory group to the front and keeps the order of the others; only
            // the first name that matches is moved.
            names.move (i, 0);
            break;
        }
    }

    return names;
}

std::vector<PresetEntry> PresetLibrary::orderedLoosePresets (const PresetCategories& groups)
{
    auto loose = groups.loose;
    std::sort (loose.begin(), loose.end(),
               [] (const PresetEntry& a, const PresetEntry& b) { return lowerCaseNaturallyBefore (a.path, b.path); });
    return loose;
}

int PresetLibrary::stepPresetIndex (const std::vector<PresetEntry>& list, const juce::String& current, int direction)
{
    if (list.empty())
        return -1;

    const auto count = (int) list.size();
    // A blank current path starts from the first entry, so a step of +1 then gives index 1.
    const auto name = current.trim().isEmpty() ? list.front().path : current.trim();
    // A true modulo for negative steps: with count 5, index -1 gives 4 and index 5 gives 0.
    const auto wrapped = [count] (int index) { return (index % count + count) % count; };

    // "User/Kick" and "User/kick" are two presets where the file system tells them apart.
    auto found = std::find_if (list.begin(), list.end(), [&name] (const PresetEntry& entry) { return entry.path == name; });

    if (found == list.end())
        found = std::find_if (list.begin(), list.end(), [&name] (const PresetEntry& entry) { return entry.path.equalsIgnoreCase (name); });

    if (found != list.end())
        return wrapped ((int) std::distance (list.begin(), found) + direction);

    // The first entry after the name, or the last before it, wrapping past either end.
    if (direction >= 0)
    {
        // For a path the list lacks, only the sign of `direction` counts, and 0 counts as forward:
        // with paths [a, c, e] and current "d", forward gives 2 ("e") and back gives 1 ("c").
        for (int i = 0; i < count; ++i)
            if (naturallyBefore (name, list[(size_t) i].path))
                return i;

        return 0;
    }

    for (int i = count; --i >= 0;)
        if (naturallyBefore (list[(size_t) i].path, name))
            return i;

    return count - 1;
}

juce::StringArray PresetLibrary::defaultFallbacks()
{
    // Tried in this order: "Factory/Default", then a "Default" lying in the root.
    return { defaultPresetPath, defaultName };
}

juce::String PresetLibrary::findFallbackPreset (const std::vector<PresetEntry>& list,
                                                const std::function<bool (const juce::String&)>& exists)
{
    for (const auto& candidate : defaultFallbacks())
        if (exists (candidate))
            return candidate;

    for (const auto& entry : list)
        if (exists (entry.path))
            return entry.path;

    // Returned even when `exists` denies it, so the caller always gets a name.
    return defaultPresetPath;
}

juce::String PresetLibrary::presetToLoad (const juce::String& name, const std::function<bool (const juce::String&)>& exists)
{
    if (exists (name))
        return name;

    for (const auto& fallback : defaultFallbacks())
        if (! name.equalsIgnoreCase (fallback) && exists (fallback))
            return fallback;

    return name;
}
