#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** The preset store. (Being written: the folders, factory presets and preset files.) */
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& parameters,
                   const juce::String& makerFolder,
                   const juce::String& productFolder,
                   std::atomic<bool>* isLoadingState,
                   std::atomic<bool>* isApplyingState,
                   std::function<void (const juce::String&)> onPresetLoaded);

    bool loadDefaultPreset();

private:
    juce::AudioProcessorValueTreeState& valueTreeState;
    std::atomic<bool>* isLoadingState;
    std::atomic<bool>* isApplyingState;
    std::function<void (const juce::String&)> onPresetLoaded;
};
