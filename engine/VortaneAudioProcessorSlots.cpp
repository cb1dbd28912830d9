#include "engine/VortaneAudioProcessor.h"

// Placeholder until the A/B slots land: the host state is the live parameter state alone.
void VortaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    captureParameterState (destData);
}

void VortaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    applyParameterState (juce::MemoryBlock (data, (size_t) sizeInBytes));
}

void VortaneAudioProcessor::parameterChanged (const juce::String&, float)
{
}

void VortaneAudioProcessor::onPresetLoaded (const juce::String&)
{
    triggerStateChanged();
}
