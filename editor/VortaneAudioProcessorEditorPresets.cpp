// The editor's preset list, preset navigation and loading, and the preset display.

#include "editor/VortaneAudioProcessorEditor.h"

bool VortaneAudioProcessorEditor::splitPresetPath (const juce::String&, juce::String&, juce::String&) const
{
    return false;
}

void VortaneAudioProcessorEditor::refreshPresetList() {}

PresetCategories VortaneAudioProcessorEditor::buildPresetCategories() const
{
    return {};
}

bool VortaneAudioProcessorEditor::comparePresetNames (bool, const PresetEntry&, const PresetEntry&)
{
    return false;
}

void VortaneAudioProcessorEditor::loadPresetEntry (const juce::String&) {}
void VortaneAudioProcessorEditor::stepPreset (int) {}

juce::String VortaneAudioProcessorEditor::findFallbackPreset()
{
    return {};
}

bool VortaneAudioProcessorEditor::presetFileExists (const juce::String&) const
{
    return false;
}

void VortaneAudioProcessorEditor::refreshPresetDisplay() {}
