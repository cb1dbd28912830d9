#include "editor/SlotClipboard.h"

SlotClipboard& slotClipboard()
{
    static SlotClipboard clipboard;
    return clipboard;
}

bool isPastableSlotState (const juce::MemoryBlock& state, const juce::Identifier& stateType)
{
    if (state.getSize() == 0 || state.getSize() > maxPastableSlotStateBytes)
        return false;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (xml == nullptr)
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);
    return tree.isValid() && tree.hasType (stateType);
}
