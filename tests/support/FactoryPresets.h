#pragma once

#include "engine/PresetManager.h"

/* The factory presets in a test's own preset store. The processor writes them once per process,
   into the first store it opens, so a test on a store of its own writes them itself. */
namespace testing_support
{
    inline const juce::StringArray factoryPresetFiles { "Default.qel", "Drumzilla Hug.qel", "Glue Factory.qel",
                                                        "Punchy Pancakes.qel", "Whisper Smasher.qel" };

    /** Writes the five factory presets, or "Default" alone, over any there; true when every one was written. */
    inline bool writeFactoryPresets (PresetManager& presets, bool defaultOnly = false)
    {
        bool written = true;

        for (const auto& file : factoryPresetFiles)
            if (! defaultOnly || file == "Default.qel")
                written = presets.writeFactoryPreset (file, PresetManager::getFactoryPresetXml (file), true) && written;

        return written;
    }

    /** A readable preset file (the text of the factory "Default") at `relativePath` plus ".qel"
        below `root`, its folders made; true when it was written. */
    inline bool writePresetFile (const juce::File& root, const juce::String& relativePath)
    {
        const auto file = root.getChildFile (relativePath + ".qel");
        return file.getParentDirectory().createDirectory() && file.replaceWithText (PresetManager::getFactoryPresetXml ("Default.qel"));
    }
}
