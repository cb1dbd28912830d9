#include "engine/VortaneAudioProcessor.h"

#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"

void VortaneAudioProcessor::captureParameterState (juce::MemoryBlock& dest)
{
    auto state = valueTreeState.copyState();
    removeTransientProperties (state);

    auto xml = state.createXml();
    dest.reset();

    if (xml != nullptr)
        copyXmlToBinary (*xml, dest);
}

bool VortaneAudioProcessor::applyParameterState (const juce::MemoryBlock& blob)
{
    if (blob.isEmpty() || blob.getSize() > maxSlotBlobBytes)
    {
        finishStateLoad();
        return false;
    }

    auto incoming = ParameterState::readBlobTree (blob, valueTreeState.state.getType());

    if (! incoming.isValid())
    {
        finishStateLoad();
        return false;
    }

    // A stored state has no bypass; the live one carries over so that recalling a slot never
    // switches the effect in or out.
    const auto live = valueTreeState.copyState();
    removeTransientProperties (incoming);
    readParamValues (incoming);
    copyParamById (live, incoming, ParamIds::bypassOn);

    // The flags go up only now that the state is known to be whole: while they are up the audio
    // thread holds the last block's settings and the dirty check ignores the burst of changes.
    isLoadingState = true;
    isApplyingState = true;
    valueTreeState.replaceState (incoming);   // takes the tree's lock

    finishStateLoad();
    return true;
}

bool VortaneAudioProcessor::isValidSlotBlob (const juce::MemoryBlock& blob) const
{
    if (blob.isEmpty() || blob.getSize() > maxSlotBlobBytes)
        return false;

    return ParameterState::readBlobTree (blob, valueTreeState.state.getType()).isValid();
}

void VortaneAudioProcessor::finishStateLoad()
{
    isApplyingState = false;
    isLoadingState = false;
    triggerStateChanged();
}
