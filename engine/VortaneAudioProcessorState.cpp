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
        triggerStateChanged();
        return false;
    }

    auto incoming = ParameterState::readBlobTree (blob, ParameterState::stateType);

    if (! incoming.isValid())
    {
        triggerStateChanged();
        return false;
    }

    // From the read of the live bypass to the replacement, no other load may come in between.
    const StateLoadGate::Turn turn (loadGate);

    // Only the stored parameters come in. A stored state has no bypass; the live one carries
    // over so that recalling a slot never switches the effect in or out.
    const auto live = valueTreeState.copyState();
    incoming = ParameterState::rebuildFromParameters (incoming);
    copyParamById (live, incoming, ParamIds::bypassOn);

    {
        // The load begins only now that the state is known to be whole: while it runs the audio
        // thread holds the last block's settings and the dirty check ignores the burst of changes.
        // It ends on every way out, a listener's exception included.
        const StateLoadGate::Load load (loadGate);
        valueTreeState.replaceState (incoming);   // takes the tree's lock
    }

    triggerStateChanged();
    return true;
}

bool VortaneAudioProcessor::isValidSlotBlob (const juce::MemoryBlock& blob) const
{
    if (blob.isEmpty() || blob.getSize() > maxSlotBlobBytes)
        return false;

    return ParameterState::readBlobTree (blob, ParameterState::stateType).isValid();
}
