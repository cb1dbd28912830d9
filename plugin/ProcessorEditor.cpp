#include "editor/VortaneAudioProcessorEditor.h"
#include "engine/VortaneAudioProcessor.h"

// The engine knows nothing of its editor; this is where the two meet.
juce::AudioProcessorEditor* VortaneAudioProcessor::createEditor()
{
    return new VortaneAudioProcessorEditor (*this);
}
