#include "engine/PresetManager.h"

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameters,
                              const juce::String&, const juce::String&,
                              std::atomic<bool>* loading, std::atomic<bool>* applying,
                              std::function<void (const juce::String&)> loaded)
    : valueTreeState (parameters), isLoadingState (loading), isApplyingState (applying),
      onPresetLoaded (std::move (loaded))
{
}

bool PresetManager::loadDefaultPreset()
{
    return false;
}
