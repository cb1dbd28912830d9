#include "engine/VortaneAudioProcessor.h"

// Placeholder until the signal chain lands: audio passes through unchanged.
void VortaneAudioProcessor::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    preparedBlockSize = maximumExpectedSamplesPerBlock;
}

void VortaneAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

void VortaneAudioProcessor::timerCallback()
{
}
