#pragma once

#include "engine/PresetManager.h"

/** How a load of a preset into a slot ended. */
enum class PresetLoadResult
{
    loaded,          // the slot holds the preset (or the fallback that stood in for a missing one)
    nothingToLoad,   // no preset file exists at all: the slot keeps its values and takes the fallback's name
    notFound,        // the preset asked for has gone, and the caller wanted to hear of it: nothing changed
    unreadable       // the file is no readable preset: nothing changed
};

/** What a load does when the preset asked for has no file. */
enum class MissingPreset
{
    fallBack,   // load the first default that exists instead
    report      // change nothing and report notFound: the user chose it from a list that showed it
};

/** The outcome of one preset operation on a slot: what happened, the preset it concerned and, when
    the user should be told, the title and the text of the message. */
template <typename Result>
struct SlotPresetOutcome
{
    Result result {};
    juce::String presetName;
    juce::String title, message;

    bool hasMessage() const noexcept { return title.isNotEmpty(); }
};

using PresetLoadOutcome = SlotPresetOutcome<PresetLoadResult>;
using PresetSaveOutcome = SlotPresetOutcome<PresetSaveCode>;
using PresetDeleteOutcome = SlotPresetOutcome<PresetDeleteResult>;
