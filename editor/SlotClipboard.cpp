#include "editor/SlotClipboard.h"

#include "engine/ParameterState.h"

SlotClipboard& slotClipboard()
{
    static SlotClipboard clipboard;
    return clipboard;
}

bool isPastableSlotState (const juce::MemoryBlock& state, const juce::Identifier& stateType)
{
    // Read as every other document from outside is, refusing what would hang or trip the parser.
    return state.getSize() > 0 && state.getSize() <= maxPastableSlotStateBytes
        && ParameterState::readBlobTree (state, stateType).isValid();
}
